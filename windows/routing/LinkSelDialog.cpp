/*
 * Builds two triangular button grids and edits link groups in them, apart from the model, until
 * Set is pressed. A click goes through rowClick to the grid's LinkGrid, and mirror then writes the
 * resulting state back to the buttons. Set compares the grids with the model's masks, copies
 * settings to joining channels, stores the differing masks and applies them once. Exit reloads the
 * grids from the model if anything was modified. FModified is cleared on showing, so it covers
 * changes made since then.
 */
#include "windows/routing/LinkSelDialog.h"

#include "windows/common/DialogLook.h"
#include "windows/common/MainServices.h"
#include "windows/common/ModelWindow.h"

namespace {

const TFont kHeaderFont{.Name = "Tahoma", .Height = -12, .Color = dialoglook::kValueText, .Style = fsBold};
const TFont kLampFont{.Name = "Tahoma", .Height = -11, .Color = clWhite, .Style = fsBold};

constexpr std::array<int, 8> kRowTops{46, 60, 75, 90, 105, 120, 134, 149};

struct GridLayout {
    const char* box;
    TPlace place;
    const char* picture;
    const char* kind;  // "In", "Out": names, headers and captions
    int buttonWidth;
    std::array<int, 8> buttonLefts;
    int firstChannel;
};
// Indexed by kInputs and kOutputs, so the entries must stay in that order. The last number is the
// model channel of the grid's first row.
constexpr std::array<GridLayout, 2> kGridLayouts{{
    {"rzgLinkSelIn", {0, 0, 650, 185}, ":/art/link_grid_in.jpg", "In", 45, {5, 80, 155, 230, 305, 380, 455, 530}, 0},
    {"rzgLinkSelOut", {0, 185, 650, 191}, ":/art/link_grid_out.jpg", "Out", 55, {1, 76, 151, 226, 301, 375, 454, 526}, 18},
}};

TRzBmpButton::Props barButton(const char* caption, TNotifyEvent onClick) {
    TRzBmpButton::Props p = dialoglook::Button(caption, std::move(onClick));
    p.PictureUp = ":/art/link_set_up.png";
    p.PictureDown = ":/art/link_set_down.png";
    p.PictureDisabled.clear();
    return p;
}

} // namespace

TfmLinkSel::TfmLinkSel(TComponent* owner, MainServices& main) : TForm(owner), fmMain(&main) {
    Apply({.Caption = "Link Selection", .ClientWidth = 648, .ClientHeight = 412, .BorderStyle = bsDialog,
           .Position = poScreenCenter, .Color = dialoglook::kFormColour, .OnShow = Method(this, &TfmLinkSel::FormShow)});
    for (int kind = kInputs; kind <= kOutputs; ++kind) {
        const GridLayout& l = kGridLayouts[kind];
        Grid& grid = FGrids[kind];
        grid.firstChannel = l.firstChannel;
        auto* box = Add<TRzGroupBox>(l.box, l.place);
        box->Add<TImage>(std::string("im") + l.box, {0, 0, l.place.Width, l.place.Height}, {.Picture = l.picture});
        for (int c = 0; c < LinkGrid::kChannels; ++c) {
            const int left = 29 + 75 * c;
            const std::string header = l.kind + std::to_string(c + 1);
            box->Add<TImage>(std::string("imLinkSel") + l.kind + Letter(c), {left, 19, 69, 152},
                             {.Picture = ":/art/link_column.png"});
            box->Add<TLabel>(std::string("lbLinkSel") + l.kind + Letter(c), {left, 21, 69, 19},
                             {.Font = kHeaderFont, .Caption = header, .Alignment = taCenter, .AutoSize = false});
        }
        for (int r = 0; r < LinkGrid::kChannels; ++r) {
            const std::string R = Letter(r);
            auto* row = box->Add<TRzGroupBox>(l.box + R, {36, kRowTops[r], 580, 14});
            // The handler carries the grid and the row; the column is read from the sender's Tag
            // at the click, so one handler serves the whole row.
            const auto onClick = [this, kind, r](TObject* s) { rowClick(kind, r, s); };
            for (int c = 0; c <= r; ++c) {
                // Only columns up to the row get a button; the other array entries stay null. The
                // lit diagonal matches the state a new LinkGrid starts in.
                grid.buttons[r][c] = row->Add<TVrPowerButton>(
                    "rzb" + R + "Link" + l.kind + Letter(c), {l.buttonLefts[c], -1, l.buttonWidth, 16},
                    {.Tag = c, .Font = kLampFont, .Caption = l.kind + std::to_string(r + 1), .Active = c == r,
                     .OnClick = onClick});
            }
        }
    }
    rzgLinkSelIn = Find<TRzGroupBox>("rzgLinkSelIn");
    rzgLinkSelOut = Find<TRzGroupBox>("rzgLinkSelOut");
    Add<TImage>("imLinkSelBar", {0, 357, 648, 55}, {.Picture = ":/art/link_button_bar.jpg"});
    bnSet = Add<TRzBmpButton>("bnSet", {100, 370, 160, 36}, barButton("Set", Method(this, &TfmLinkSel::bnSetClick)));
    bnExit = Add<TRzBmpButton>("bnExit", {400, 370, 160, 36}, barButton("Exit", Method(this, &TfmLinkSel::bnExitClick)));
}

// Refreshes the whole triangle, because one choice can release the members of another row and
// enable or disable buttons in the rows below.
void TfmLinkSel::mirror(int kind) {
    Grid& g = FGrids[kind];
    for (int r = 0; r < LinkGrid::kChannels; ++r)
        for (int c = 0; c <= r; ++c) {
            g.buttons[r][c]->SetActive(g.logic.Lit(r, c));
            g.buttons[r][c]->SetEnabled(g.logic.Enabled(r, c));
        }
}

void TfmLinkSel::rowClick(int kind, int row, TObject* Sender) {
    auto* button = dynamic_cast<TVrPowerButton*>(Sender);
    if (!button) return;
    // The button has already flipped; the grid decides what the row shows.
    if (FGrids[kind].logic.Click(row, button->Tag())) FModified = 1;
    // Runs for a refused click too, since it puts the flipped button back to the state the grid
    // holds.
    mirror(kind);
}

void TfmLinkSel::LoadLinkMask(int channel, std::uint16_t mask) {
    int kind = kInputs, column = channel;
    if (channel >= 18 && channel < 26) {
        // Output channels start at 18, so channel 20 loads column 2 of the output grid.
        kind = kOutputs;
        column = channel - 18;
    } else if (channel < 0 || channel >= 8) {
        return;
    }
    FGrids[kind].logic.LoadColumn(column, mask);
    // Loading a column is a choice for every row its mask names.
    if ((mask >> column) & 0xFF) FModified = 1;
    mirror(kind);
}

void TfmLinkSel::FormShow(TObject*) {
    SetCaption(fmMain->GetLangText("SID_LINK_TITLE"));
    bnSet->SetCaption(fmMain->GetLangText("SID_SET"));
    bnExit->SetCaption(fmMain->GetLangText("SID_EXIT"));
    // Masks loaded before the dialog is shown have set this flag as well; clearing it here leaves
    // only later changes to make Exit reload.
    FModified = 0;
    // Taken once per showing, so that Set can tell a link that has ended since from one that was
    // not there at the start.
    FOpenedConnected = fmMain->IsConnected();
}

void TfmLinkSel::bnSetClick(TObject*) {
    // The dialog stays as the user left it: nothing of it reaches the unit.
    if (fmMain->RefusedOnceLinkEnded(FOpenedConnected)) return;
    bool changed = false;
    for (const Grid& g : FGrids) {
        for (int i = 0; i < LinkGrid::kChannels; ++i) {
            const int leader = g.firstChannel + i;
            // Read before this column's copies and before its mask is stored, so both comparisons
            // below see the membership the model had.
            const int stored = fmMain->GetLinkMask(leader);
            for (int j = i; j < LinkGrid::kChannels; ++j) {
                // Only rows lit in this column and absent from the stored mask are copied to. With
                // stored 0b001 and rows 0 and 2 lit, just channel 2 of the grid receives the
                // leader's settings, and the new mask is 0b101.
                if (!g.logic.Lit(j, i) || ((stored >> j) & 1)) continue;
                // The masks change after the copies: a copy reaches the
                // channel that joins, not the group the model still holds.
                fmMain->CopyChannel(leader, g.firstChannel + j, false, MainServices::CopyReach::DestinationOnly);
                changed = true;
            }
            const int mask = g.logic.Mask(i);
            if (stored != mask) {
                fmMain->SetLinkMask(leader, mask);
                changed = true;
            }
        }
    }
    // Called once, after both grids are stored, so it works on the complete set of masks; an
    // unchanged dialog just closes.
    if (changed) fmMain->ApplyLinks();
    Close();
}

void TfmLinkSel::bnExitClick(TObject*) {
    if (FModified) {
        // Each load lays its grid out again from all eight masks, so after the last one the grid
        // reflects the model alone and the unsaved choices are gone.
        for (int ch = 0; ch < 8; ++ch) LoadLinkMask(ch, static_cast<std::uint16_t>(fmMain->GetLinkMask(ch)));
        for (int ch = 18; ch < 26; ++ch) LoadLinkMask(ch, static_cast<std::uint16_t>(fmMain->GetLinkMask(ch)));
    }
    Close();
}
