/*
 * Turns a delay in samples into a pointer place, texts and dashes, and runs the eight-row windows
 * that edit it. Each row's hidden slider holds the value: a drag or a typed entry sets its
 * position, and its change handler redraws the row, stores the delay in the model and, where links
 * are followed, copies it to the linked rows. FBusy silences that handler while a load or the
 * mirroring moves sliders. A row is found from a control's Tag less the window's first Tag, so
 * Tags must run on in row order.
 */
#include "windows/dynamics/DelayWindows.h"

#include "device/Lunitcontrol.h"
#include "windows/common/MainServices.h"
#include "windows/common/NumberField.h"
#include "windows/common/StripLook.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

// ---------------------------------------------------------------- what a delay shows

namespace delayshow {

namespace {
constexpr int kLineOrigin = 40;  // the pointer's Left at no delay
// 475 - 90 = 385 pixels for 32640 samples, so one pixel covers about 85 samples.
constexpr int kPointerTravel = kLineWidth - 90;
// At 48 samples per ms the longest delay, 32640 samples, is 680 ms.
constexpr double kSamplesPerMs = 48.0;
// The speed of sound these windows use, held as a 32-bit float.
constexpr float kSoundMetresPerSecond = 343.5f;
constexpr double kFeetPerMetre = 3.2808;

std::string threeDecimals(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%4.3f", v);
    return text;
}
// 480 samples are 10 ms, which gives 3.435 m.
double metres(int samples) { return samples * static_cast<double>(kSoundMetresPerSecond) / kSamplesPerMs / 1000.0; }
} // namespace

// Whole-number division drops the fraction: 16320 samples give 192 + 40 = 232. The largest
// product, 32640 * 385, still fits a 32-bit int.
int PointerLeft(int samples) { return samples * kPointerTravel / kMaxSamples + kLineOrigin; }
std::string MillisecondText(int samples) { return threeDecimals(samples / kSamplesPerMs); }
std::string MetreText(int samples) { return threeDecimals(metres(samples)); }
// Worked out from the samples, not from the rounded metre text: 480 samples show as "11.270".
std::string FootText(int samples) {
    return threeDecimals(samples * static_cast<double>(kSoundMetresPerSecond) / kSamplesPerMs * kFeetPerMetre / 1000.0);
}
// A negative count has to become 0 first, because cast to size_t it would ask for an enormous
// string.
std::string Dashes(int count) { return std::string(static_cast<size_t>(std::max(count, 0)), '-'); }

} // namespace delayshow

// ---------------------------------------------------------------- the two windows

namespace delaywindow {

// Rows 0..7 are channels 18..25 with Tags 0..7 and names ending in '1'..'8'. This window mirrors
// linked rows.
const DelayWindowRow kOutputs{
    "Output Delay", 18, 0, '1',
    {"Out1", "Out2", "Out3", "Out4", "Out5", "Out6", "Out7", "Out8"},
    {clRed, clLime, clYellow, clBlue, clFuchsia, clAqua, clSkyBlue, clCream},
    {"Out 1", "Out 2", "Out 3", "Out 4", "Out 5", "Out 6", "Out 7", "Out 8"},
    {40, 41, 41, 41, 41, 41, 41, 41},
    "plFftDelayOut", "imDelayOutBackground", true};

// Here Tags equal channels, 26..33, and the names end in 'I'..'P'. Edits are not mirrored to other
// rows.
const DelayWindowRow kDanteOutputs{
    "Dante Out Delay", 26, 26, 'I',
    {"DOut1", "DOut2", "DOut3", "DOut4", "DOut5", "DOut6", "DOut7", "DOut8"},
    {clMaroon, clGreen, clOlive, clNavy, clPurple, clTeal, 10841658, clGray},
    {"DOut1", "DOut2", "Dout3", "DOut4", "DOut5", "DOut6", "DOut7", "DOut8"},
    {40, 40, 40, 40, 41, 41, 41, 41},
    "plFftDanteDelay", "imDanteDelayBackground", false};

} // namespace delaywindow

namespace {

using namespace delayshow;

constexpr int kClientWidth = 624, kClientHeight = 445;
// 475 - 75 = 400; less half a pointer, 15, that is the full travel of 385.
constexpr int kMaxDragX = kLineWidth - 75;  // X where the pointer reaches the longest delay
constexpr int kPointerHalf = kPointerWidth / 2;
// Half the size of the zone round the pointer's centre where a press grabs it.
constexpr int kGrabReach = 15;
// Pixels of travel for one '-' of the line; the full 385 give 64 dashes.
constexpr int kDashWidth = 6;

constexpr std::array<int, 8> kPointerTops{3, 30, 58, 86, 113, 141, 169, 197};
// Each line starts one pixel above its pointer, and the 29 pixel height covers nearly all of the
// pointer's 30.
constexpr std::array<int, 8> kLineTops{2, 29, 57, 85, 112, 140, 168, 196};
constexpr std::array<int, 8> kBoxLefts{182, 233, 284, 335, 386, 437, 488, 540};
constexpr int kLineHeight = 29;

const TFont kLineFont{.Name = "Times New Roman", .Height = -16, .Color = clGreen};
const TFont kTimeFont{.Name = "Times New Roman", .Height = -13, .Color = clWhite};
const TFont kNameFont{.Name = "Tahoma", .Height = -11, .Style = fsBold};

bool anyButton(TShiftState shift) { return (shift & (ssLeft | ssRight | ssMiddle)) != 0; }

} // namespace

// FRow keeps a reference to the row, not a copy, so the row must outlive the window.
TDelayWindow::TDelayWindow(TComponent* owner, MainServices& main, const DelayWindowRow& row)
    : TModelWindow(owner, main), FRow(row) {
    using namespace striplook;
    SetupForm(row.caption, kClientWidth, kClientHeight);
    SetColor(kFormColour);
    imBackground = Add<TImage>(row.background, {0, 0, kClientWidth, kClientHeight},
                               {.Picture = ":/art/delay_background.jpg", .Stretch = true});
    plDelay = Add<TPanel>(row.panel, {56, 62, 520, 234}, {.Color = clBlack, .BevelOuter = bvNone});

    for (int k = 0; k < 8; ++k) {
        const auto i = static_cast<size_t>(k);
        // Counts on from the first suffix: the third row ends in '3' or in 'K'.
        const std::string end(1, static_cast<char>(row.firstSuffix + k));
        const int tag = row.firstTag + k;
        DelayRowControls& r = FRows[i];
        // The range set here is what bounds a drag or a typed delay, as neither checks the limits
        // itself.
        r.holder = Add<TAdvTrackBar>("isDelayOut" + end, {0, 0, 10, 10},
                                  {.Tag = tag, .Visible = false, .Min = 0, .Max = kMaxSamples,
                                   .OnChange = Method(this, &TDelayWindow::isDelayChange)});
        r.pointer = plDelay->Add<TImage>("imDelayOut" + end, {PointerLeft(0), kPointerTops[i], kPointerWidth, kPointerWidth},
                                         {.Tag = tag, .Picture = ":/art/delay_pointer.png", .Transparent = true});
        r.time = plDelay->Add<TLabel>("lbFftDelayTimeOut" + end, {0, 0}, {.Font = kTimeFont, .Caption = "0.00ms"});
        r.name = plDelay->Add<TLabel>("lbDelayShowOut" + end, {2, kLineTops[i] + 5, 42, 19},
                                      {.Font = TFont{kNameFont.Name, kNameFont.Height, row.nameColours[i], fsBold},
                                       .Caption = row.names[i], .AutoSize = false});
        // The line lies in front of its pointer and takes the mouse over its whole area.
        r.line = plDelay->Add<TLabel>("lbDelayLineOut" + end, {row.lineLefts[i], kLineTops[i], kLineWidth, kLineHeight},
                                      {.Tag = tag, .Font = kLineFont, .Layout = tlCenter, .AutoSize = false,
                                       .OnMouseDown = Method(this, &TDelayWindow::lbDelayLineMouseDown),
                                       .OnMouseMove = Method(this, &TDelayWindow::lbDelayLineMouseMove),
                                       .OnMouseUp = Method(this, &TDelayWindow::lbDelayLineMouseUp)});

        r.box = Add<TRzGroupBox>("rzgDelayOut" + end, {kBoxLefts[i], 321, k == 7 ? 70 : 50, 100});
        r.caption = r.box->Add<TLabel>("lbDelayOut" + end, {0, 2, 50, 16},
                                       {.Font = kLabelFont, .Caption = row.captions[i], .Alignment = taCenter,
                                        .AutoSize = false});
        // The unit label starts at x 52, so of the group boxes only the last, 70 wide instead of
        // 50, has room to show it.
        auto field = [&](const std::string& unit, int top) {
            r.box->Add<TLabel>("lbDelay" + unit + "Out" + end, {52, top + 3}, {.Font = kLabelFont,
                                                                               .Caption = unit == "Ms" ? "ms"
                                                                                          : unit == "M" ? "m"
                                                                                                        : "ft"});
            return r.box->Add<TEdit>("edDelay" + unit + "Out" + end, {0, top, 50, 22},
                                     {.Tag = tag, .Color = kEditFace, .Font = kEditFont, .Text = "0.000",
                                      .Alignment = taCenter});
        };
        r.ms = field("Ms", 22);
        r.metres = field("M", 48);
        r.feet = field("Ft", 74);
        // The three fields of a row share one holder and differ only in the unit they parse and
        // the text they show.
        BindDelayEntry(k, r.ms, numentry::DelayUnit::Milliseconds, MillisecondText);
        BindDelayEntry(k, r.metres, numentry::DelayUnit::Metres, MetreText);
        BindDelayEntry(k, r.feet, numentry::DelayUnit::Feet, FootText);
        r.time->SetLeft(r.pointer->Left() + kPointerWidth);
        r.time->SetTop(r.pointer->Top() + r.pointer->Height() / 4);
    }
}

// An entry that cannot be read, or that comes to the sample count already held, moves nothing and
// so sends nothing.
void TDelayWindow::BindDelayEntry(int k, TEdit* field, numentry::DelayUnit unit, std::string (*shownText)(int)) {
    numentry::BindNumberField(field, [this, k, unit, shownText](const std::string& typed) {
        auto* holder = FRows[static_cast<size_t>(k)].holder;
        const auto value = numentry::DelayValue(typed, unit);
        const bool unchanged = !value || numentry::DelaySamples(*value, unit) == holder->Position();
        // The holder's change shows, stores, sends and mirrors.
        if (!unchanged) holder->SetPosition(numentry::DelaySamples(*value, unit));
        // Read back after the move, so the field shows the delay the holder accepted rather than
        // the typed digits.
        return numentry::Commit{shownText(holder->Position()), unchanged};
    });
}

// Gives -1 for a sender that is no component or whose Tag lies outside the eight rows. In the
// Dante window Tag 28 is row 2.
int TDelayWindow::RowOf(TObject* sender) const {
    auto* c = dynamic_cast<TComponent*>(sender);
    if (!c) return -1;
    const int k = c->Tag() - FRow.firstTag;
    return k >= 0 && k < 8 ? k : -1;
}

// The dashes are counted from the pointer's place, so the pointer must be moved before this call:
// at Left 232 it is (232 - 40) / 6 = 32 dashes.
void TDelayWindow::ShowTexts(int k, int samples) {
    DelayRowControls& r = FRows[static_cast<size_t>(k)];
    r.metres->SetText(MetreText(samples));
    r.feet->SetText(FootText(samples));
    r.ms->SetText(MillisecondText(samples));
    r.time->SetCaption(r.ms->Text() + "ms");
    r.line->SetCaption(Dashes((r.pointer->Left() - PointerLeft(0)) / kDashWidth));
}

// Moves the pointer first, because the time label's place and the dashes are both taken from it.
void TDelayWindow::ShowDelay(int k) {
    DelayRowControls& r = FRows[static_cast<size_t>(k)];
    const int samples = r.holder->Position();
    r.pointer->SetLeft(PointerLeft(samples));
    r.time->SetBounds(r.pointer->Left() + r.pointer->Width(), r.pointer->Top() + r.pointer->Height() / 4,
                      r.time->Width(), r.time->Height());
    ShowTexts(k, samples);
}

void TDelayWindow::LoadParams(LUnitControl* model) {
    if (!model) return;
    // Keeps the holders' change handler from sending the loaded delays back; as it then shows
    // nothing either, ShowDelay is called for each row.
    FBusy = 1;
    for (int k = 0; k < 8; ++k) {
        FRows[static_cast<size_t>(k)].holder->SetPosition(model->GetDelay(ChannelOf(k)));
        ShowDelay(k);
    }
    FBusy = 0;
    CountLoad();
}

void TDelayWindow::isDelayChange(TObject* Sender) {
    // Also stops the handler from running again for the rows that MirrorLinkedDelay moves.
    if (FBusy) return;
    const int k = RowOf(Sender);
    if (k < 0) return;
    ShowDelay(k);
    const int samples = FRows[static_cast<size_t>(k)].holder->Position();
    fmMain->FUnitControl->SetDelay(ChannelOf(k), static_cast<DelaySamples>(samples));
    if (FRow.followsLinks) MirrorLinkedDelay(k, samples, FRows[static_cast<size_t>(k)].pointer->Left());
}

void TDelayWindow::MirrorLinkedDelay(int index, int samples, int pointerLeft) {
    FBusy = 1;
    // Bit k stands for row k, so a mask of 5 selects rows 0 and 2.
    const LinkMask members = fmMain->FUnitControl->GetLinkMembers(ChannelOf(index));
    for (int k = 0; k < 8; ++k) {
        if (!(members & (1u << k))) continue;
        DelayRowControls& r = FRows[static_cast<size_t>(k)];
        r.holder->SetPosition(samples);
        r.pointer->SetLeft(pointerLeft);
        r.time->SetLeft(pointerLeft + r.pointer->Width());
        ShowTexts(k, samples);
    }
    // Set to 0 rather than to its former value, so calling this in the middle of a load would let
    // the handler run again.
    FBusy = 0;
}

// ---------------------------------------------------------------- pointer drag

bool TDelayWindow::OnPointer(int k, int x, int y) {
    // Left less 25: at no delay, 40 gives 15, the middle of the 30 pixel pointer.
    const DelayRowControls& r = FRows[static_cast<size_t>(k)];
    // The pointer's centre in the line's own coordinates, for a line at 40.
    const int centre = r.pointer->Left() - (PointerLeft(0) - kPointerHalf);
    // The comparison is strict, so at no delay x from 1 to 29 grabs the pointer.
    return std::abs(x - centre) < kGrabReach && std::abs(y - r.line->Height() / 2) < kGrabReach;
}

void TDelayWindow::lbDelayLineMouseDown(TObject* Sender, TMouseButton, TShiftState, int X, int Y) {
    const int k = RowOf(Sender);
    // Any mouse button can start a drag; a press beside the pointer changes nothing.
    if (k >= 0 && OnPointer(k, X, Y)) FDragRow = k;
}

void TDelayWindow::lbDelayLineMouseMove(TObject* Sender, TShiftState Shift, int X, int Y) {
    const int k = RowOf(Sender);
    if (k < 0) return;
    DelayRowControls& r = FRows[static_cast<size_t>(k)];
    // A move with no button held means the press that started the drag was
    // released where this window did not see it: the drag is over.
    if (FDragRow >= 0 && !anyButton(Shift)) FDragRow = -1;
    // With no drag going on, a move only sets the cursor, showing where a press would grab.
    if (FDragRow < 0) {
        r.line->SetCursor(OnPointer(k, X, Y) ? crHandPoint : crDefault);
        return;
    }
    // During a drag, moves over another row's line are ignored, so only the grabbed row follows.
    if (FDragRow != k) return;
    // The pointer's centre follows the mouse; left of the line's start every
    // move asks for a negative delay, which the holder takes as 0 and sends.
    const int a = std::min(X, kMaxDragX) - kPointerHalf;
    // X = 100 gives a = 85 and 7206 samples; X = 400 or more gives 385 and exactly 32640. The
    // change handler shows and stores the result on the way.
    r.holder->SetPosition(static_cast<int>(std::trunc(static_cast<double>(a) * kMaxSamples / (kLineWidth - 90))));
    // Replaces the dashes the change handler just wrote from the rounded-down pointer place. With
    // a = 6 the holder gets 508 samples and the pointer moves 5 pixels, which would show no dash
    // instead of one.
    r.line->SetCaption(Dashes(a / kDashWidth));
}

// Releasing any button over any row's line ends the drag.
void TDelayWindow::lbDelayLineMouseUp(TObject*, TMouseButton, TShiftState, int, int) { FDragRow = -1; }
