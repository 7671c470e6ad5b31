/*
 * Builds sixteen groups of crosspoint rows and keeps them in step with the model's routing masks
 * and mix gains. LoadParams carries model values to the lamps and up-downs. In the other direction
 * a lamp click changes one mask bit, and an up-down change writes a gain; a typed level takes the
 * same path by moving the up-down. Handlers receive their group from a lambda and find the source
 * in the sender's Tag, which rowOf turns into a Row. Pages are groups stacked in the same place,
 * and a page button raises four of them.
 */
#include "windows/routing/MatrixWindow.h"

#include "device/Lunitcontrol.h"
#include "values/Conversions.h"
#include "values/NumberEntry.h"
#include "windows/common/MainServices.h"
#include "windows/common/NumberField.h"

#include <algorithm>
#include <string>

namespace {

constexpr TColor kGroupColour = static_cast<TColor>(6908265);
// Sources 0..7 are analog and 8..15 Dante, so these two follow them. The numbers are also bit
// positions in an output's routing mask.
constexpr int kAux = 16, kEff = 17;
// Crosspoint positions: CrosspointGain - 280.
constexpr int kMinPosition = -280, kMaxPosition = 0, kGainOffset = 280;

const TFont kTitleFont{.Name = "Times New Roman", .Height = -16, .Color = clWhite};
const TFont kLampFont{.Name = "Tahoma", .Height = -13, .Color = clWhite, .Style = fsBold};
const TFont kPageFont{.Name = "Tahoma", .Height = -13, .Color = clWhite};

// Source rows: the name part, the lamp caption and the initial places.
struct SourceRow {
    std::string part;
    std::string caption;
    int vrLeft, vrWidth, edLeft, udLeft;
    int vrTop, edTop, udTop;
    bool visible;
};

// The index of a row becomes the Tag of its controls and its bit in the routing mask, so
// reordering the rows would reroute sources.
std::array<SourceRow, TfmMatrix::kSources> sourceRows() {
    constexpr std::array<int, 8> vrTops{35, 61, 87, 113, 140, 166, 192, 218};
    constexpr std::array<int, 8> edTops{33, 59, 85, 112, 138, 164, 191, 217};
    constexpr std::array<int, 8> analogUdTops{35, 60, 86, 113, 139, 165, 192, 218};
    constexpr std::array<int, 8> danteUdTops{34, 60, 86, 113, 139, 165, 192, 218};
    std::array<SourceRow, TfmMatrix::kSources> rows;
    for (int s = 0; s < 8; ++s) {
        rows[s] = {Letter(s), "In" + std::to_string(s + 1), s == 7 ? 13 : 12, 45, 60, 104,
                   vrTops[s], edTops[s], analogUdTops[s], true};
        rows[8 + s] = {Letter(8 + s), "Dan" + std::to_string(s + 1), 126, 47, 175, 220,
                       vrTops[s], edTops[s], danteUdTops[s], true};
    }
    rows[kAux] = {"Aux", "AutoMix", 50, 75, 124, 169, 245, 244, 245, true};
    // The EFF crosspoints are kept in step with the model but never shown.
    rows[kEff] = {"Eff", "EFF", 126, 45, 175, 220, 1245, 1244, 1245, false};
    return rows;
}

struct PageButton {
    const char* name;
    const char* caption;
    int left;
};
// The position in this table is the page number: page p raises groups 4p to 4p + 3.
constexpr std::array<PageButton, TfmMatrix::kPages> kPageButtons{{
    {"rzbMatrix1_4", "Out1~4", 282},
    {"rzbMatrix5_8", "Out5~8", 462},
    {"rzbMatrixDante1_4", "Dante1~4", 642},
    {"rzbMatrixDante5_8", "Dante5~8", 822},
}};
constexpr std::array<int, 4> kGroupLefts{8, 253, 498, 744};

std::string groupTitle(int k) { return k < 8 ? "Out" + std::to_string(k + 1) : "Dante" + std::to_string(k - 7); }

std::string positionText(int position) { return conv::FormatGain(position, 0) + "dB"; }

} // namespace

TfmMatrix::TfmMatrix(TComponent* owner, MainServices& main) : TModelWindow(owner, main) {
    SetupForm("Matrix", 1000, 445);
    imMatrixBackground = Add<TImage>("imMatrixBackground", {0, 0, 1000, 445}, {.Picture = ":/art/matrix_background.jpg"});
    const auto rows = sourceRows();
    // Groups A..D come last, so that Out1~4 is in front at the first showing.
    std::array<int, kGroups> order{};
    // Yields 4, 5, ... 15, 0, 1, 2, 3. Groups with the same k % 4 share one place, so the order of
    // creation decides which is in front.
    for (int i = 0; i < kGroups; ++i) order[i] = (i + 4) % kGroups;
    for (int k : order) {
        const std::string X = Letter(k);
        const bool opaque = k < 4;
        auto* g = Add<TRzGroupBox>("rzgMatrixOut" + X, {kGroupLefts[k % 4], 65, 245, 273},
                                   {.Color = opaque ? kGroupColour : clNone});
        rzgMatrixOut[k] = g;
        // Over the background: the picture, not the groups beneath, shows behind the rows.
        if (!opaque) g->Add<TImage>("imMatrixOut" + X, {0, 0, 245, 273}, {.Picture = ":/art/matrix_group.jpg"});
        g->Add<TLabel>("lbMatrixOut" + X, {2, 4, 243, 19},
                       {.Font = kTitleFont, .Caption = groupTitle(k), .Alignment = taCenter, .AutoSize = false});
        for (int s = 0; s < kSources; ++s) {
            const SourceRow& r = rows[s];
            Row& row = FRows[k][s];
            // Group A's analog up-downs stand one pixel further right.
            const int udLeft = (k == 0 && s < 8) ? 105 : r.udLeft;
            // Only the lamp of source 0 starts lit; this is a starting look that LoadParams
            // replaces with the model's mask.
            row.vr = g->Add<TVrPowerButton>(
                "vr" + r.part + "MatrixOut" + X, {r.vrLeft, r.vrTop, r.vrWidth, 16},
                {.Tag = s, .Visible = r.visible, .Color = kGroupColour, .Font = kLampFont, .Caption = r.caption,
                 .Palette = {clOlive, clYellow}, .Active = s == 0,
                 .OnClick = [this, k](TObject* sender) { vrMatrixOutClick(k, sender); }});
            row.ed = g->Add<TEdit>("ed" + r.part + "MatrixOut" + X, {r.edLeft, r.edTop, 45, 18},
                                   {.Tag = s, .Visible = r.visible, .Text = "+0.0dB", .Alignment = taCenter});
            // The pointer is copied into the commit handler, which passes it on as the sender so
            // that rowOf can read its Tag.
            TEdit* ed = row.ed;
            numentry::BindNumberField(ed, [this, k, ed](const std::string& typed) { return commitEntry(k, ed, typed); });
            row.ud = g->Add<TUpDown>("ud" + r.part + "MatrixOut" + X, {udLeft, r.udTop, 16, 18},
                                     {.Tag = s, .Visible = r.visible, .Min = kMinPosition, .Max = kMaxPosition,
                                      .Position = 0,
                                      .OnChangingEx = [this, k](TObject* sender, bool& allow, int value, int direction) {
                                          udMatrixOutChangingEx(k, sender, allow, value, direction);
                                      }});
        }
    }
    // The buttons share one GroupIndex, and page 0 starts down to match the groups left in front
    // above.
    for (int p = 0; p < kPages; ++p) {
        const PageButton& b = kPageButtons[p];
        FPageButtons[p] = Add<TRzBmpButton>(b.name, {b.left, 375, 51, 23},
                                            {.Tag = p, .Font = kPageFont, .Caption = b.caption,
                                             .PictureUp = ":/art/matrix_page_up.png",
                                             .PictureDown = ":/art/matrix_page_down.png", .GroupIndex = 1,
                                             .Down = p == 0, .OnClick = Method(this, &TfmMatrix::rzbMatrixPageClick)});
    }
}

// ---- load and layout

void TfmMatrix::LoadParams(LUnitControl* model) {
    if (!model) return;
    CountLoad();
    for (int k = 0; k < kGroups; ++k) {
        const auto output = static_cast<ChannelIndex>(18 + k);
        for (int s = 0; s < kSources; ++s) {
            const Row& row = FRows[k][s];
            row.vr->SetActive((model->GetMatrix(output) >> s) & 1u);
            // A gain beyond 0..280 (a file, the unit) shows at the nearer end;
            // the load stores nothing, so the model keeps it.
            const int gain = std::clamp<int>(model->GetMixGain(output, s), 0, kGainOffset);
            // Gain 0 maps to position -280 and gain 280 to 0; a stored 300 is clamped to 280 and
            // shows as position 0. The edit's text is not set here but in udMatrixOutChangingEx,
            // which skips storing while the main window is loading.
            row.ud->SetPosition(gain + row.ud->Min());
        }
    }
}

void TfmMatrix::ApplyDanteLayout() {
    const int a = fmMain->GetDantePresent() != 0 ? 1 : 0;
    FPageButtons[2]->SetVisible(a == 1);
    FPageButtons[3]->SetVisible(a == 1);
    FPageButtons[0]->SetLeft(a ? 322 : 372);
    FPageButtons[1]->SetLeft(a ? 480 : 580);
    // Without Dante four analog rows fill the height at a pitch of 52; with it eight rows share
    // one column at 26.
    const int pitch = 52 - 26 * a;
    for (int k = 0; k < 8; ++k) {
        for (int j = 0; j < 4; ++j) {
            const Row& low = FRows[k][j];
            low.vr->SetTop(pitch * j + 35);
            low.ed->SetTop(pitch * j + 33);
            low.ud->SetTop(pitch * j + 34);
            const Row& high = FRows[k][4 + j];
            // With Dante, In5 to In8 continue below In4; without it they form a second column
            // where the Dante rows stood. In5 (j = 0) thus sits at left 12, top 26 * 4 + 35 = 139,
            // or at left 126, top 35.
            const int slot = 4 * a + j;
            high.vr->SetBounds(a ? 12 : 126, pitch * slot + 35, high.vr->Width(), high.vr->Height());
            high.ed->SetBounds(a ? 60 : 175, pitch * slot + 33, high.ed->Width(), high.ed->Height());
            high.ud->SetBounds(a ? 104 : 220, pitch * slot + 34, high.ud->Width(), high.ud->Height());
        }
        // The AutoMix and EFF rows lie outside this range and keep the visibility they were built
        // with.
        for (int s = 8; s < 16; ++s) {
            FRows[k][s].vr->SetVisible(a == 1);
            FRows[k][s].ed->SetVisible(a == 1);
            FRows[k][s].ud->SetVisible(a == 1);
        }
    }
}

void TfmMatrix::rzbMatrixPageClick(TObject* Sender) {
    auto* button = dynamic_cast<TControl*>(Sender);
    if (!button || button->Tag() < 0 || button->Tag() >= kPages) return;
    // Nothing is hidden: the other pages stay visible underneath. The four groups stand side by
    // side, so the order in which they are raised does not matter.
    for (int i = 0; i < 4; ++i) rzgMatrixOut[4 * button->Tag() + i]->BringToFront();
}

// ---- crosspoint handlers

const TfmMatrix::Row* TfmMatrix::rowOf(int group, TObject* Sender) const {
    auto* c = dynamic_cast<TComponent*>(Sender);
    // Both indexes are checked before FRows is touched; callers get null for a foreign sender and
    // must test for it.
    if (!c || group < 0 || group >= kGroups || c->Tag() < 0 || c->Tag() >= kSources) return nullptr;
    return &FRows[group][c->Tag()];
}

void TfmMatrix::vrMatrixOutClick(int group, TObject* Sender) {
    auto* vr = dynamic_cast<TVrPowerButton*>(Sender);
    const Row* row = rowOf(group, Sender);
    auto* model = fmMain->FUnitControl.get();
    if (!vr || !row || !model) return;
    const auto output = static_cast<ChannelIndex>(18 + group);
    RouteMask mask = model->GetMatrix(output);
    // The button's Active state is already the wanted one, so it is copied into the mask rather
    // than toggled there. With Tag 3 the bit is 0b1000: mask 0b0001 becomes 0b1001 when lit, and
    // the other sources keep their bits.
    const RouteMask bit = RouteMask{1} << vr->Tag();
    mask = vr->Active() ? (mask | bit) : (mask & ~bit);
    model->SetMatrix(output, mask);
    fmMain->DrawRouting();
}

// The unnamed bool is left as it came, so this handler vetoes no change; a value outside the range
// is merely ignored, with neither text nor model touched.
void TfmMatrix::udMatrixOutChangingEx(int group, TObject* Sender, bool&, int NewValue, int) {
    auto* ud = dynamic_cast<TUpDown*>(Sender);
    const Row* row = rowOf(group, Sender);
    auto* model = fmMain->FUnitControl.get();
    if (!ud || !row || !model) return;
    if (NewValue < ud->Min() || NewValue > ud->Max()) return;
    // Written during a load as well, since this is how loaded gains reach the edit. The model gets
    // the value counted from the minimum: position -100 is stored as gain 180.
    row->ed->SetText(positionText(NewValue));
    // A load only shows what the model holds: storing it back would turn a
    // gain the up-down cannot show into the nearer end.
    if (!fmMain->IsLoading())
        model->SetMixGain(static_cast<ChannelIndex>(18 + group), ud->Tag(), static_cast<CrosspointGain>(NewValue - ud->Min()));
    fmMain->DrawRouting();
}

numentry::Commit TfmMatrix::commitEntry(int group, TObject* Sender, const std::string& typed) {
    const Row* row = rowOf(group, Sender);
    if (!row) return {};
    TUpDown* ud = row->ud;
    // Empty when the text gives no position. That case and an unchanged level both skip the
    // up-down, store nothing from here and return the text of the current position.
    const auto position = numentry::CrosspointPosition(typed);
    // The up-down's handler stores and sends; the caret stays where it is.
    if (position && *position != ud->Position()) {
        ud->SetPosition(*position);
        // Reads the position back from the up-down instead of using the typed one, so the text
        // matches what the control accepted.
        return {positionText(ud->Position()), false};
    }
    return {positionText(ud->Position()), true};
}
