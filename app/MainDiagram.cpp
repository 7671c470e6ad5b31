// The signal-flow diagram of the main window.
#include "app/FMain.h"

#include "app/Globals.h"
#include "device/McsCommands.h"

namespace {
const TFont kTopBarFont{.Name = "Times New Roman", .Height = -16, .Color = clWhite, .Style = fsBold};
constexpr int kClientWidth = 1054;
constexpr int kClientHeight = 509;
} // namespace

// The top bar and the diagram, as laid out at the design size.
void TfmMain::BuildDiagram() {
    imLeftDown = Add<TImage>("imLeftDown", {0, kClientHeight - 714, 1246, 714}, {.Picture = ":/art/main_bottom_left.jpg"});
    imRightDown = Add<TImage>("imRightDown", {728, kClientHeight - 732, 326, 732}, {.Picture = ":/art/main_bottom_right.jpg"});
    imLeftUp = Add<TImage>("imLeftUp", {0, 0, 1206, 86}, {.Picture = ":/art/main_top_left.jpg"});
    imRightUp = Add<TImage>("imRightUp", {900, 0, 154, 86}, {.Picture = ":/art/main_top_right.jpg"});
    lbPstNum = Add<TLabel>("lbPstNum", {16, 8}, {.Font = kTopBarFont, .Caption = "F00   :"});
    lbPstName = Add<TLabel>("lbPstName", {88, 8}, {.Font = kTopBarFont, .Caption = " Default Preset"});
    bStore = Add<TButton>("bStore", {256, 6, 64, 24}, {.Caption = "Store", .OnClick = Method(this, &TfmMain::bStoreClick)});
    bRecall = Add<TButton>("bRecall", {326, 6, 64, 24}, {.Caption = "Recall", .OnClick = Method(this, &TfmMain::bRecallClick)});
    lbShowIdNumber = Add<TLabel>("lbShowIdNumber", {420, 8}, {.Font = kTopBarFont, .Caption = "ID : 1"});
    lbLinkPort = Add<TLabel>("lbLinkPort", {520, 8}, {.Font = kTopBarFont, .Caption = ""});
    lbStatus = Add<TLabel>("lbStatus", {800, 8}, {.Visible = false, .Font = kTopBarFont, .Caption = ""});
    rzbMenuLink = Add<TRzBmpButton>("rzbMenuLink", {924, 28, 120, 30},
                                    {.Font = TFont{.Name = "Tahoma", .Height = -13, .Color = clWhite, .Style = fsBold},
                                     .Caption = "OffLine", .PictureUp = ":/art/link_up.png",
                                     .PictureDown = ":/art/link_down.png", .PictureDisabled = ":/art/link_disabled.png",
                                     .GroupIndex = 9, .AllowAllUp = true,
                                     .OnClick = Method(this, &TfmMain::rzbMenuLinkClick)});
    pbMatrix = Add<TPaintBox>("pbMatrix", {0, 40, kClientWidth, kClientHeight - 40},
                              {.OnPaint = Method(this, &TfmMain::pbMatrixPaint)});
}

void TfmMain::DrawRouting() {
    ++FRoutingDraws;
    pbMatrix->Invalidate();
}

void TfmMain::pbMatrixPaint(TObject*, TCanvas&) {}
