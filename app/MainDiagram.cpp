// The signal-flow diagram of the main window: one row per input and output,
// block labels that open their windows, and the routing lines between them.
#include "app/FMain.h"

#include "app/Globals.h"
#include "app/MainRouting.h"
#include "device/McsCommands.h"

#include <algorithm>
#include <array>
#include <span>

namespace {
const TFont kTopBarFont{.Name = "Times New Roman", .Height = -16, .Color = clWhite, .Style = fsBold};
const TFont kCellFont{.Name = "Tahoma", .Height = -10, .Color = clWhite, .Style = fsBold};
const TFont kTitleFont{.Name = "Tahoma", .Height = -11, .Color = clWhite, .Style = fsBold};
// The client size at which the fixed coordinates below hold. FormResize measures the window's
// growth against it, so a client width of 1294 gives W = 240.
constexpr int kClientWidth = 1054;
constexpr int kClientHeight = 509;

constexpr TColor kGroupColor = RGBColor(105, 105, 105);
constexpr TColor kCellColor = RGBColor(0, 86, 108);
constexpr TColor kCellRim = RGBColor(0, 52, 66);
constexpr TColor kBusColor = RGBColor(0, 255, 0);

// Placement of the diagram at the design size, inside rzgFftMatrix.
constexpr TPlace kGroup{8, 78, 1026, 426};
constexpr int kRowHeight = 22;
constexpr int kInputLeft = 5;
constexpr int kInputWidth = 415;
constexpr int kOutputLeft = 530;
constexpr int kOutputWidth = 500;

using Handler = void (TfmMain::*)(TObject*);

// One block label of a row: its role (the middle of its name), caption,
// column, how many columns it spans, its width at the design size and
// whether it shows.
struct Cell {
    // Role and row suffix together form the control names: "Gain" in row "InA" gives
    // spMatrixGainInA and lbMatrixGainInA. FormResize finds the controls again by these names, so
    // a role must be unique within its row.
    const char* role;
    const char* caption;
    int column;
    int span;
    int width;
    // Null for a label that opens nothing, such as the fixed names of the AutoMix and Effect rows.
    Handler onClick;
    bool visible = true;
};

// Input side: columns 1..7; output side: columns 0..7. A name sits on a
// block as wide as the label itself, so that it is centred on its block.
// The output names are a little narrower than the row's grid would give
// them, so that the last column ends inside the group's frame.
constexpr int kOutputNameWidth = 76;
// Left edges inside the row panel. No input cell uses column 0; its entry only keeps the index
// equal to the column number.
constexpr std::array<int, 8> kInputColumn = {0, 0, 77, 134, 191, 248, 305, 362};
// The name column ends at 418 + 76 = 494 in its panel. With the panel at 530 that is 1024 in the
// group, just inside its width of 1026.
constexpr std::array<int, 8> kOutputColumn = {2, 61, 121, 180, 240, 298, 359, 418};

// Neighbouring blocks can share a window: GATE and FBQ open the gate window of the channel, PEQ
// and HPF its equaliser window.
const Cell kAnalogIn[] = {
    {"ChName", "", 1, 1, 58, &TfmMain::lbMatrixChNameClick},  {"Gain", "GAIN", 2, 1, 50, &TfmMain::lbMatrixGainInClick},
    {"Gate", "GATE", 3, 1, 50, &TfmMain::lbMatrixGateInClick}, {"Fbq", "FBQ", 4, 1, 50, &TfmMain::lbMatrixGateInClick},
    {"Peq", "PEQ", 5, 1, 50, &TfmMain::lbMatrixPeqClick},      {"HpLp", "HPF", 6, 1, 50, &TfmMain::lbMatrixPeqClick},
    {"Sel", "SEL", 7, 1, 50, &TfmMain::lbMatrixAuxClick},
};
// The DANTE block covers columns 2 to 5. It starts at 77 and is 221 wide, so it ends at 298, where
// a 50-wide block in column 5 (left edge 248) would end.
const Cell kDanteIn[] = {
    {"ChName", "", 1, 1, 58, &TfmMain::lbMatrixChNameClick},
    {"Dante", "DANTE", 2, 4, 221, &TfmMain::lbMatrixDanteInClick},
    {"Gain", "GAIN", 6, 1, 50, &TfmMain::lbMatrixDanteInClick},
    {"Phase", "PHASE", 7, 1, 50, &TfmMain::lbMatrixDanteInClick},
};
// The hidden cells lie in columns that a wider block covers: PEQ under GAIN, which spans 3 and 4,
// and Camera and COMP under AutoMix, which spans 5 to 7. Showing one of them means narrowing the
// block over it.
const Cell kAux[] = {
    {"ChName", "AutoMix", 1, 1, 58, nullptr},
    {"Gain", "GAIN", 3, 2, 108, &TfmMain::lbMatrixAuxClick},
    {"Peq", "PEQ", 4, 1, 50, &TfmMain::lbMatrixPeqClick, false},
    {"AutoMix", "AutoMix", 5, 3, 165, &TfmMain::lbMatrixAuxClick},
    {"Camera", "Camera", 6, 1, 50, &TfmMain::lbMatrixAuxClick, false},
    {"Comp", "COMP", 7, 1, 50, &TfmMain::lbMatrixCompAuxClick, false},
};
const Cell kEff[] = {
    {"ChName", "Effect", 1, 1, 58, nullptr},
    {"Gain", "GAIN", 3, 1, 50, &TfmMain::lbMatrixEffClick},
    {"Peq", "PEQ", 4, 3, 164, &TfmMain::lbMatrixPeqClick},
    {"Efx", "EFX", 7, 1, 50, &TfmMain::lbMatrixEffClick},
};
const Cell kAnalogOut[] = {
    {"Xover", "XOVER", 0, 1, 50, &TfmMain::lbMatrixPeqClick},    {"Peq", "PEQ", 1, 1, 50, &TfmMain::lbMatrixPeqClick},
    {"Gain", "GAIN", 2, 1, 50, &TfmMain::lbMatrixOutGainClick},  {"Comp", "COMP", 3, 1, 50, &TfmMain::lbMatrixCompClick},
    {"Phase", "PHASE", 4, 1, 50, &TfmMain::lbMatrixOutGainClick}, {"Delay", "DELAY", 5, 1, 50, &TfmMain::lbMatrixOutDelayClick},
    {"Mute", "MUTE", 6, 1, 50, &TfmMain::lbMatrixOutGainClick},   {"ChName", "", 7, 1, kOutputNameWidth, &TfmMain::lbMatrixChNameClick},
};
// The roles match those of the analog outputs although the first two captions differ: the block
// captioned HPF is still named Xover and the one captioned LPF is Peq. Look the controls up by
// role, not by caption.
const Cell kDanteOut[] = {
    {"Xover", "HPF", 0, 1, 50, &TfmMain::lbMatrixPeqClick},
    {"Peq", "LPF", 1, 1, 50, &TfmMain::lbMatrixPeqClick},
    {"Gain", "GAIN", 2, 1, 50, &TfmMain::lbMatrixDanteOutGainClick},
    {"Comp", "COMP", 3, 1, 50, &TfmMain::lbMatrixCompClick},
    {"Phase", "PHASE", 4, 1, 50, &TfmMain::lbMatrixDanteOutGainClick},
    {"Delay", "DELAY", 5, 1, 50, &TfmMain::lbMatrixDanteDelayClick},
    {"Mute", "MUTE", 6, 1, 50, &TfmMain::lbMatrixDanteOutGainClick},
    {"ChName", "", 7, 1, kOutputNameWidth, &TfmMain::lbMatrixChNameClick},
};

// A row only refers to its cells. The span points into one of the constant tables above and copies
// nothing, so the table must outlive the row.
struct Row {
    std::string suffix;  // "InA", "Aux", "OutP", ...
    int channel;
    bool output;
    std::span<const Cell> cells;
};

// Lists 34 rows: 16 inputs, the two bus rows and 16 outputs. BuildDiagram and FormResize both walk
// this list, so the names created by the one are the names sought by the other. The order here
// does not set the height of a row on screen; placeRows does that.
std::vector<Row> diagramRows() {
    std::vector<Row> rows;
    for (int k = 0; k < 8; ++k) rows.push_back({"In" + Letter(k), k, false, kAnalogIn});
    rows.push_back({"Aux", 16, false, kAux});
    rows.push_back({"Eff", 17, false, kEff});
    for (int k = 8; k < 16; ++k) rows.push_back({"In" + Letter(k), k, false, kDanteIn});
    for (int k = 0; k < 8; ++k) rows.push_back({"Out" + Letter(k), 18 + k, true, kAnalogOut});
    for (int k = 8; k < 16; ++k) rows.push_back({"Out" + Letter(k), 18 + k, true, kDanteOut});
    return rows;
}

// Where one cell sits in its row when the window is W pixels wider than
// its design: the columns keep their grid and share a third of W.
TPlace cellPlace(const Cell& c, bool output, int W) {
    // The divisions are whole-number ones, and each product is formed before it is divided so that
    // less is lost. With W = 240 a third is 80: the input GAIN block in column 2 moves from 77 to
    // 97 and widens from 50 to 61, ending at 158, short of column 3 at 164. With W = 0 the table
    // values come back unchanged.
    const int third = W / 3;
    if (output) return {kOutputColumn[c.column] + third * c.column / 9, 2, c.width + third / 8, 18};
    // A block over several columns also has to take up the growth of the gaps it covers, so its
    // share rises with its span. At W = 240 the DANTE block gains 80 * 4 / 8 = 40, a single block
    // only 11.
    const int width = c.span > 1 ? c.width + third * c.span / 8 : c.width + third / 7;
    return {kInputColumn[c.column] + third * c.column / 8, 2, width, 18};
}

// A processing window opens when no operation runs: while one does, its
// busy window comes forward instead.
void openWindow(TForm* form) {
    // The null test comes first, so a window not created yet is passed over without asking whether
    // an operation runs.
    if (form && !fmMain->RefusedWhileBusy()) form->Show();
}

// Declared ahead because BuildDiagram calls it; the body stands further down in a second unnamed
// namespace, which within one source file is the same namespace.
void placeRows(TfmMain* f, bool dante);

// Gives null when the sender is null or not a label, so handlers that need the channel in the
// label's Tag must test the result.
TLabel* senderLabel(TObject* sender) { return dynamic_cast<TLabel*>(sender); }

// Indexed by the model's sine index: 0 is 20Hz, 17 is 1KHz and 30 is 20KHz. ShowTestSignal checks
// the index against this length of 31.
const char* const kSineText[31] = {"20Hz",   "25Hz",   "31.5Hz", "40Hz",    "50Hz",   "63Hz",    "80Hz",  "100Hz",
                                   "125Hz",  "160Hz",  "200Hz",  "250Hz",   "315Hz",  "400Hz",   "500Hz", "630Hz",
                                   "800Hz",  "1KHz",   "1.25KHz", "1.6KHz", "2KHz",   "2.5KHz",  "3.15KHz", "4KHz",
                                   "5KHz",   "6.3KHz", "8KHz",   "10KHz",   "12.5KHz", "16KHz",  "20KHz"};
} // namespace

// ---- building

void TfmMain::BuildDiagram() {
    // The bottom pictures are taller than the design window, so they start above its top edge to
    // end at its bottom edge: 509 - 714 = -205 and 509 - 732 = -223. FormResize uses those two
    // results as plain numbers, so a new picture height has to be changed in both places.
    imLeftDown = Add<TImage>("imLeftDown", {0, kClientHeight - 714, 1246, 714}, {.Picture = ":/art/main_bottom_left.jpg"});
    imRightDown = Add<TImage>("imRightDown", {728, kClientHeight - 732, 326, 732}, {.Picture = ":/art/main_bottom_right.jpg"});
    imLeftUp = Add<TImage>("imLeftUp", {0, 0, 1206, 86}, {.Picture = ":/art/main_top_left.jpg"});
    imRightUp = Add<TImage>("imRightUp", {900, 0, 154, 86}, {.Picture = ":/art/main_top_right.jpg"});

    // The top bar: current preset, unit ID and link state.
    lbPstNum = Add<TLabel>("lbPstNum", {18, 14}, {.Font = kTopBarFont, .Caption = "F00   :"});
    lbPstName = Add<TLabel>("lbPstName", {90, 14}, {.Font = kTopBarFont, .Caption = " Default Preset"});
    lbShowIdNumber = Add<TLabel>("lbShowIdNumber", {18, 44}, {.Font = kTopBarFont, .Caption = "ID : 1"});
    lbLinkPort = Add<TLabel>("lbLinkPort", {120, 44}, {.Font = kTopBarFont, .Caption = ""});
    lbStatus = Add<TLabel>("lbStatus", {400, 44}, {.Visible = false, .Font = kTopBarFont, .Caption = ""});
    // The preset buttons take the dark face of the bar, so their captions are light.
    const TFont buttonFont{.Name = "Tahoma", .Height = -13, .Color = clWhite, .Style = fsBold};
    bStore = Add<TButton>("bStore", {620, 26, 120, 30},
                          {.Font = buttonFont, .Caption = "Store", .OnClick = Method(this, &TfmMain::bStoreClick)});
    bRecall = Add<TButton>("bRecall", {750, 26, 120, 30},
                           {.Font = buttonFont, .Caption = "Recall", .OnClick = Method(this, &TfmMain::bRecallClick)});
    rzbMenuLink = Add<TRzBmpButton>("rzbMenuLink", {880, 26, 120, 30},
                                    {.Font = TFont{.Name = "Tahoma", .Height = -13, .Color = clWhite, .Style = fsBold},
                                     .Caption = "OffLine", .PictureUp = ":/art/link_up.png",
                                     .PictureDown = ":/art/link_down.png", .PictureDisabled = ":/art/link_disabled.png",
                                     .GroupIndex = 9, .AllowAllUp = true,
                                     .OnClick = Method(this, &TfmMain::rzbMenuLinkClick)});

    rzgFftMatrix = Add<TRzGroupBox>("rzgFftMatrix", kGroup, {.Color = kGroupColor});
    auto* g = rzgFftMatrix;

    // The routing area.
    spMatrix = g->Add<TShape>("spMatrix", {425, 18, 100, 405}, {.Pen = {kCellRim}, .Brush = {kCellColor}});
    lbMatrix = g->Add<TLabel>("lbMatrix", {425, 3, 100, 14},
                              {.Font = kTitleFont, .Cursor = crHandPoint, .Caption = "MATRIX", .Alignment = taCenter, .AutoSize = false,
                               .OnClick = Method(this, &TfmMain::lbMatrixClick)});
    // The drawing surface lies one pixel inside the left and right edges of spMatrix, so painting
    // its background leaves the frame visible. The same click handler serves it and the MATRIX
    // title.
    pbMatrix = g->Add<TPaintBox>("pbMatrix", {426, 34, 98, 387},
                                 {.OnPaint = Method(this, &TfmMain::pbMatrixPaint),
                                  .OnClick = Method(this, &TfmMain::lbMatrixClick)});

    // The AUX bus: down the SEL column of the analog inputs, across, into the
    // AUX row. It lies under the rows, whose panels show the group's colour
    // through, so it runs between the blocks and behind the SEL blocks.
    g->Add<TShape>("AuxMixLine1", {392, 30, 2, 180}, {.Pen = {kBusColor}, .Brush = {kBusColor}});
    // Starts at the height where the vertical line ends, 30 + 180 = 210, and runs from 105 to 395,
    // just past that line at 392..394.
    g->Add<TShape>("AuxMixLine2", {105, 210, 290, 2}, {.Pen = {kBusColor}, .Brush = {kBusColor}});
    // Joins the horizontal line to the stub in the AUX row: 104 is the panel's left edge, 5, plus
    // the stub's 99. Its height of 2 is only a start; placeRows lengthens it as the rows move
    // apart.
    g->Add<TShape>("AuxMixLine5", {104, 210, 2, 2}, {.Pen = {kBusColor}, .Brush = {kBusColor}});

    // One panel per row, each block label over a shape of its own.
    for (const Row& r : diagramRows()) {
        // The top of 0 is provisional; placeRows at the end of this method gives the panels their
        // heights in the group.
        auto* panel = g->Add<TPanel>("plMatrix" + r.suffix,
                                     {r.output ? kOutputLeft : kInputLeft, 0, r.output ? kOutputWidth : kInputWidth, kRowHeight},
                                     {.BevelOuter = bvNone});
        // The row is built with its controls but kept out of sight. FormResize still looks up its
        // panel, blocks and lines by name and uses them unchecked, so they have to exist even
        // while hidden.
        if (r.suffix == "Eff") panel->Hide();
        for (const Cell& c : r.cells) {
            const TPlace at = cellPlace(c, r.output, 0);
            const std::string tail = std::string(c.role) + r.suffix;
            panel->Add<TShape>("spMatrix" + tail, at, {.Visible = c.visible, .Pen = {kCellRim}, .Brush = {kCellColor}});
            TNotifyEvent click;
            // The member pointer is copied into the lambda, so each label keeps the handler of its
            // own cell. A cell without a handler leaves the event empty.
            if (c.onClick) click = [this, h = c.onClick](TObject* s) { (this->*h)(s); };
            // The Tag carries the channel number, from which the shared click handlers pick the
            // window. The label begins 2 pixels below its shape and is 2 shorter, so both end at
            // the same bottom edge.
            panel->Add<TLabel>(
                "lbMatrix" + tail, {at.Left, at.Top + 2, at.Width, at.Height - 2},
                {.Tag = r.channel, .Visible = c.visible, .Font = kCellFont, .Cursor = crHandPoint, .Caption = c.caption,
                 .Alignment = taCenter, .AutoSize = false, .OnClick = click});
        }
    }
    // Two short stubs inside the bus rows lead the bus lines into their GAIN blocks.
    if (auto* aux = Find<TPanel>("plMatrixAux")) {
        aux->Add<TShape>("AuxMixLine3", {99, 0, 2, 12}, {.Pen = {kBusColor}, .Brush = {kBusColor}});
        // Reaches from 99 to 139, past the left edge of the GAIN block at 134, so that no gap
        // shows between line and block.
        aux->Add<TShape>("AuxMixLine4", {99, 10, 40, 2}, {.Pen = {kBusColor}, .Brush = {kBusColor}});
        // The stubs were added after the blocks and would cross the GAIN block. The shape is
        // raised first and its label second; in the other order the shape would cover its own
        // caption.
        Find<TShape>("spMatrixGainAux")->BringToFront();
        Find<TLabel>("lbMatrixGainAux")->BringToFront();
    }
    if (auto* eff = Find<TPanel>("plMatrixEff")) {
        // FormResize looks this line up under exactly this spelling, so the name can only be
        // changed in both places together.
        eff->Add<TShape>("EffecfMixLine3", {99, 0, 2, 12}, {.Pen = {kBusColor}, .Brush = {kBusColor}});
        eff->Add<TShape>("EffectMixLine4", {99, 10, 150, 2}, {.Pen = {kBusColor}, .Brush = {kBusColor}});
    }

    // The test-signal indicator and the product line.
    ledInSource = g->Add<TShape>("ledInSource", {8, 4, 10, 10},
                                 {.Visible = false, .Shape = stCircle, .Pen = {RGBColor(120, 20, 0)},
                                  .Brush = {RGBColor(255, 70, 30)}});
    lbInSource = g->Add<TLabel>("lbInSource", {22, 3}, {.Visible = false, .Font = kTitleFont, .Cursor = crHandPoint, .Caption = "Analog Input",
                                                        .OnClick = Method(this, &TfmMain::lbMatrixClick)});
    lbBottomName = g->Add<TLabel>("lbBottomName", {660, 407},
                                  {.Font = kTitleFont, .Caption = "32 BIT DIGITAL DSP PROCESSOR"});

    tmInLevelDet = AddOperationTimer("tmInLevelDet", 200, &TfmMain::tmInLevelDetTimer);
    // Attached only now that the rows and lines exist, since FormResize finds them by name and
    // uses the results without a test.
    OnResize = Method(this, &TfmMain::FormResize);
    // The window starts with its Dante rows (the unit's answer decides later).
    placeRows(this, true);
}

// ---- routing lines

TfmMain::RoutingLook TfmMain::CurrentRouting() const {
    // Collects what the routing picture depends on: size, Dante rows, stretch and one mask per
    // output, where entry j belongs to channel 18 + j. Anything new that alters the picture must
    // be added here, or DrawRouting will take a changed picture for an unchanged one.
    RoutingLook look;
    look.width = pbMatrix->Width();
    look.height = pbMatrix->Height();
    look.dante = FDantePresent != 0;
    look.stretch = FDiagramStretch;
    if (FUnitControl)
        for (int j = 0; j < diagram::kOutputs; ++j)
            look.masks[j] = FUnitControl->GetMatrix(static_cast<ChannelIndex>(18 + j));
    return look;
}

void TfmMain::DrawRouting() {
    // Counts the requests, including those that turn out to need no drawing.
    ++FRoutingDraws;
    // Lines as they are on the screen already are not drawn again (a
    // refresh after a preset with the same routing).
    if (FPaintedRouting && *FPaintedRouting == CurrentRouting()) return;
    // Nothing is drawn here; the paint box is marked for repainting and pbMatrixPaint does the
    // work when the paint event comes.
    pbMatrix->Invalidate();
}

void TfmMain::pbMatrixPaint(TObject*, TCanvas& Canvas) {
    const int width = pbMatrix->Width();
    Canvas.Brush = {kCellColor, bsSolid};
    Canvas.FillRect({0, 0, width, pbMatrix->Height()});
    // Recorded in the paint handler rather than in DrawRouting, so that it describes what was
    // really painted, including repaints the system asked for. Without a model it is still
    // recorded, and only the background is filled.
    FPaintedRouting = CurrentRouting();
    if (!FUnitControl) return;
    // Refers into the stored snapshot, so FPaintedRouting must not be assigned again until the
    // loop has ended.
    const auto& masks = FPaintedRouting->masks;
    Canvas.Pen.Width = 2;
    for (const auto& line : diagram::RoutedLines(masks, FDantePresent != 0, FDiagramStretch, width)) {
        Canvas.Pen.Color = line.color;
        Canvas.MoveTo(line.from.X, line.from.Y);
        Canvas.LineTo(line.to.X, line.to.Y);
    }
}

// ---- names and the test signal

void TfmMain::ShowChannelNames() {
    if (!FUnitControl) return;
    // Channels 16 and 17 are left out of both loops, as their rows carry the fixed captions
    // AutoMix and Effect. A label not found ends the method, so a call before the diagram is built
    // changes nothing.
    for (int ch = 0; ch < 16; ++ch) {
        auto* label = Find<TLabel>("lbMatrixChNameIn" + Letter(ch));
        if (!label) return;
        label->SetCaption(FUnitControl->GetChannelNameText(static_cast<ChannelIndex>(ch)));
    }
    for (int ch = 18; ch < 34; ++ch) {
        auto* label = Find<TLabel>("lbMatrixChNameOut" + Letter(ch - 18));
        if (!label) return;
        label->SetCaption(FUnitControl->GetChannelNameText(static_cast<ChannelIndex>(ch)));
    }
}

// The caller must supply kChannelNameSize readable bytes: that many are copied whatever they
// contain, with no stop at a zero byte.
void TfmMain::SetChannelName(int channel, const std::uint8_t* name) {
    if (!name || !FUnitControl) return;
    TLabel* label = nullptr;
    if (channel >= 0 && channel < 16) label = Find<TLabel>("lbMatrixChNameIn" + Letter(channel));
    else if (channel >= 18 && channel < 34) label = Find<TLabel>("lbMatrixChNameOut" + Letter(channel - 18));
    // Channels 16, 17 and those out of range have no label and end here, before the model is
    // touched, so model and diagram change together or not at all.
    if (!label) return;
    std::array<std::uint8_t, kChannelNameSize> bytes{};
    std::copy_n(name, kChannelNameSize, bytes.begin());
    FUnitControl->SetChannelName(static_cast<ChannelIndex>(channel), bytes);
    // The caption is read back from the model, so the diagram shows the name as the model gives
    // it, not the raw bytes passed in.
    label->SetCaption(FUnitControl->GetChannelNameText(static_cast<ChannelIndex>(channel)));
}

void TfmMain::ShowTestSignal() {
    if (!FUnitControl) return;
    const int source = FUnitControl->GetTestSource();
    // Source 0 hides caption and lamp and returns at once; 1 to 3 set a caption and go on to show
    // both. Any other value leaves the display as it was.
    switch (source) {
    case 0:
        lbInSource->SetCaption("Analog Input");
        lbInSource->Hide();
        ledInSource->Hide();
        return;
    case 1: lbInSource->SetCaption("Pink Noise"); break;
    case 2: lbInSource->SetCaption("While Noise"); break;
    case 3: {
        const int sine = FUnitControl->GetSineIndex();
        // The model keeps 0..30; an index from elsewhere names no frequency.
        lbInSource->SetCaption(sine >= 0 && sine < 31 ? std::string("Sine ") + kSineText[sine] : std::string("Sine"));
        break;
    }
    default: return;
    }
    lbInSource->Show();
    ledInSource->Show();
}

// ---- placement

namespace {
// Tops of every row and the AUX bus lines for the current stretch; shows the
// Dante rows or hides them.
void placeRows(TfmMain* f, bool dante) {
    const diagram::RowSpacing s = diagram::Spacing(f->FDiagramStretch, dante);
    // The Dante inputs take positions 9 to 16, one past their channel index, while the analog
    // inputs keep 0 to 7. Position 8 goes to no channel row; the AUX row is placed below by a
    // formula of its own. Tops are set for hidden rows too, so they are right once shown.
    for (int k = 8; k < 16; ++k) {
        auto* panel = f->Find<TPanel>("plMatrixIn" + Letter(k));
        panel->SetVisible(dante);
        panel->SetTop(diagram::InputRowTop(s, k + 1));
    }
    for (int j = 0; j < 16; ++j) {
        auto* panel = f->Find<TPanel>("plMatrixOut" + Letter(j));
        // Only outputs 8 to 15 are Dante rows; the first eight are moved but their visibility is
        // left alone.
        if (j >= 8) panel->SetVisible(dante);
        panel->SetTop(diagram::OutputRowTop(s, j));
    }
    // The amount by which the fixed heights below grow. With step = 4 the vertical bus line starts
    // at 34 and is 210 high, the horizontal one lies at 244, the joining piece is 6 high and ends
    // at 250, and the AUX row begins at 36 + 214 = 250.
    const float step = s.A / s.Ein;
    auto* line1 = f->Find<TShape>("AuxMixLine1");
    auto* line2 = f->Find<TShape>("AuxMixLine2");
    auto* line5 = f->Find<TShape>("AuxMixLine5");
    line1->SetTop(static_cast<int>(step + 30.0f));
    line1->SetHeight(static_cast<int>(step * 7.5f + 180.0f));
    // Each line is hung on the one just placed instead of being calculated afresh, so rounding
    // down cannot part them. The order of these statements matters for that reason.
    line2->SetTop(line1->Top() + line1->Height());
    line5->SetTop(line2->Top());
    line5->SetHeight(static_cast<int>(step + 2.0f));
    for (int k = 0; k < 8; ++k) f->Find<TPanel>("plMatrixIn" + Letter(k))->SetTop(diagram::InputRowTop(s, k));
    f->Find<TPanel>("plMatrixAux")->SetTop(static_cast<int>(step * 9.0f + 214.0f));
    f->Find<TPanel>("plMatrixEff")->SetTop(static_cast<int>(step * 10.0f + 237.5f));
}
} // namespace

// Applies FDantePresent to the diagram and to the two other windows that lay out Dante channels.
// The pointers are tested because the main window is created before fmMatrix and fmChNameList, so
// a call during start-up may find them null.
void TfmMain::LayoutDante() {
    placeRows(this, FDantePresent != 0);
    if (tmMatrixDraw) tmMatrixDraw->SetEnabled(true);
    if (fmMatrix) fmMatrix->ApplyDanteLayout();
    if (fmChNameList) fmChNameList->ApplyDanteLayout();
}

void TfmMain::FormResize(TObject*) {
    if (!rzgFftMatrix) return;
    // Below the design size the diagram goes back to its design layout rather
    // than keeping the last larger one.
    const int V = std::max(0, ClientHeight() - kClientHeight);
    const int W = std::max(0, ClientWidth() - kClientWidth);
    // Stored before the rows are placed: placeRows and CurrentRouting read the stretch from this
    // field, not from V.
    FDiagramStretch = V;
    FDiagramWiden = W;
    // The added width is split in three. With W = 240 the input panels grow by 80, the routing
    // area moves right by 80 and grows by 80, and the output panels move right by 160 and grow by
    // 80.
    const int third = W / 3;

    rzgFftMatrix->SetBounds(kGroup.Left, kGroup.Top, W + kGroup.Width, V + kGroup.Height);
    pbMatrix->SetBounds(third + 426, 34, third + 98, V + 387);
    spMatrix->SetBounds(third + 425, 18, third + 100, V + 405);
    lbMatrix->SetBounds(third + 425, 3, third + 100, 14);
    imLeftUp->SetBounds(0, 0, W + 1206, V + 86);
    imRightUp->SetBounds(W + 900, 0, 154, V + 86);
    imRightDown->SetBounds(W + 728, V - 223, 326, 732);
    imLeftDown->SetBounds(0, V - 205, W + 1246, 714);
    lbBottomName->SetLeft(2 * third + 660);
    lbBottomName->SetTop(V + 407);
    bStore->SetLeft(2 * third + 620);
    bRecall->SetLeft(2 * third + 750);
    rzbMenuLink->SetLeft(2 * third + 880);

    for (const Row& r : diagramRows()) {
        auto* panel = Find<TPanel>("plMatrix" + r.suffix);
        if (r.output) {
            panel->SetLeft(2 * third + kOutputLeft);
            panel->SetWidth(third + kOutputWidth);
        } else {
            panel->SetWidth(third + kInputWidth);
        }
        for (const Cell& c : r.cells) {
            const TPlace at = cellPlace(c, r.output, W);
            const std::string tail = std::string(c.role) + r.suffix;
            // Positions are worked out from the design tables each time, never from the control's
            // present place, so repeated resizing adds up no rounding errors. The label keeps the
            // 2-pixel offset it was built with.
            Find<TShape>("spMatrix" + tail)->SetBounds(at.Left, at.Top, at.Width, at.Height);
            Find<TLabel>("lbMatrix" + tail)->SetBounds(at.Left, at.Top + 2, at.Width, at.Height - 2);
        }
    }
    Find<TShape>("AuxMixLine1")->SetLeft(third + 392);
    // The present top is kept, as placeRows sets it below. At W = 240 the line runs from 135 to
    // 473 and meets the vertical one at 472.
    Find<TShape>("AuxMixLine2")->SetBounds(W / 8 + 105, Find<TShape>("AuxMixLine2")->Top(), W / 5 + 290, 2);
    // Stubs and joining piece move by W / 8, in step with column 3, where the GAIN block starts:
    // at W = 240 both move by 30. Inside the panel the stub is then at 129, which is 134 in the
    // group, the same as AuxMixLine5.
    Find<TShape>("AuxMixLine3")->SetLeft(W / 8 + 99);
    Find<TShape>("EffecfMixLine3")->SetLeft(W / 8 + 99);
    Find<TShape>("AuxMixLine4")->SetBounds(W / 8 + 99, 10, W / 8 + 40, 2);
    Find<TShape>("EffectMixLine4")->SetBounds(W / 8 + 99, 10, W / 8 + 150, 2);
    Find<TShape>("AuxMixLine5")->SetLeft(W / 8 + 104);

    // Rows and bus lines follow the new height.
    placeRows(this, FDantePresent != 0);
    if (tmMatrixDraw) tmMatrixDraw->SetEnabled(true);
    // Hide and show for one full repaint of the diagram.
    rzgFftMatrix->Hide();
    rzgFftMatrix->Show();
    // The lamp follows the model's test source; with no model it is hidden, and the source is not
    // asked for.
    ledInSource->SetVisible(FUnitControl && FUnitControl->GetTestSource() != 0);
}

// ---- block labels

void TfmMain::lbMatrixGainInClick(TObject*) { openWindow(fmInGain); }

void TfmMain::lbMatrixGateInClick(TObject* Sender) {
    auto* label = senderLabel(Sender);
    // Serves the GATE and FBQ labels of the analog inputs. The Tag is checked because it indexes
    // an array of eight windows.
    if (!label || label->Tag() < 0 || label->Tag() > 7) return;
    openWindow(fmGateIn[label->Tag()]);
}

void TfmMain::lbMatrixPeqClick(TObject* Sender) {
    auto* label = senderLabel(Sender);
    if (!label) return;
    // The channel number selects the array and the offset in it: 20 opens fmPeqOut[2], 27 opens
    // fmPeqOutDante[1]. The inputs 8 to 15 match no range and open nothing.
    const int ch = label->Tag();
    if (ch >= 0 && ch < 8) openWindow(fmPeqIn[ch]);
    else if (ch == 16) openWindow(fmPeqAux);
    else if (ch == 17) openWindow(fmPeqEff);
    else if (ch >= 18 && ch < 26) openWindow(fmPeqOut[ch - 18]);
    else if (ch >= 26 && ch < 34) openWindow(fmPeqOutDante[ch - 26]);
}

void TfmMain::lbMatrixAuxClick(TObject*) { openWindow(fmAux); }
void TfmMain::lbMatrixCompAuxClick(TObject*) { openWindow(fmCompAux); }
void TfmMain::lbMatrixEffClick(TObject*) { openWindow(fmEff); }
void TfmMain::lbMatrixDanteInClick(TObject*) { openWindow(fmDanteInGain); }
void TfmMain::lbMatrixOutGainClick(TObject*) { openWindow(fmOutGain); }
void TfmMain::lbMatrixDanteOutGainClick(TObject*) { openWindow(fmDanteOutGain); }

void TfmMain::lbMatrixCompClick(TObject* Sender) {
    auto* label = senderLabel(Sender);
    // Analog and Dante outputs share one array of 16 here, so channels 18 to 33 map straight onto
    // 0 to 15.
    if (!label || label->Tag() < 18 || label->Tag() > 33) return;
    openWindow(fmCompOut[label->Tag() - 18]);
}

void TfmMain::lbMatrixOutDelayClick(TObject*) { openWindow(fmOutDelay); }
void TfmMain::lbMatrixDanteDelayClick(TObject*) { openWindow(fmDanteDelay); }
void TfmMain::lbMatrixClick(TObject*) { openWindow(fmMatrix); }

void TfmMain::lbMatrixChNameClick(TObject* Sender) {
    auto* label = senderLabel(Sender);
    if (!label) return;
    const int ch = label->Tag();
    // Its OK sends the name: refused as Channel Name is.
    if (!((ch >= 0 && ch < 16) || (ch >= 18 && ch < 34)) || RefusedWhileBusy() || RefusedWhileLinkEnds()) return;
    // Channel and present name are handed over before ShowModal, which does not return until the
    // dialog is closed. The name comes from the label's caption, so the dialog starts with the
    // text shown in the diagram.
    fmChannelName->SetChannel(ch);
    fmChannelName->SetNameText(WideToAnsi(label->Caption()));
    fmChannelName->ShowModal();
}
