#pragma once
// The output delay windows (analog outputs, Dante outputs): eight rows, each
// a delay line with a pointer that can be dragged, a time label riding beside
// the pointer, and fields in milliseconds, metres and feet. One window class,
// built from one row of a table per window.

#include "device/ModelRecords.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "windows/common/ModelWindow.h"
#include "values/NumberEntry.h"

#include <array>
#include <string>

class LUnitControl;

// What a delay in samples (48 kHz) shows: pointer place, texts, dashes.
namespace delayshow {
inline constexpr int kMaxSamples = 32640;
inline constexpr int kLineWidth = 475;
inline constexpr int kPointerWidth = 30;
// The pointer's Left on its panel: 40 at no delay, 425 at the longest.
int PointerLeft(int samples);
// "%4.3f" of the delay in its unit, '.' as the decimal point.
std::string MillisecondText(int samples);
std::string MetreText(int samples);
std::string FootText(int samples);
// The delay line's caption: a run of '-' up to the pointer.
std::string Dashes(int count);
} // namespace delayshow

// How the two delay windows differ.
struct DelayWindowRow {
    std::string caption;
    ChannelIndex firstChannel;      // of row 1
    int firstTag;                   // the Tag of row 1's controls
    char firstSuffix;               // '1' or 'I': the end of row 1's control names
    std::array<std::string, 8> names;     // at the lines' left ends
    std::array<TColor, 8> nameColours;
    std::array<std::string, 8> captions;  // of the field groups
    std::array<int, 8> lineLefts;
    std::string panel;
    std::string background;
    bool followsLinks;
};

namespace delaywindow {
extern const DelayWindowRow kOutputs;       // fmOutDelay
extern const DelayWindowRow kDanteOutputs;  // fmDanteDelay
} // namespace delaywindow

// One output's row of controls.
struct DelayRowControls {
    TAdvTrackBar* holder = nullptr;  // hidden: the delay as shown, 0..32640
    TImage* pointer = nullptr;
    TLabel* time = nullptr;
    TLabel* name = nullptr;
    TLabel* line = nullptr;
    TRzGroupBox* box = nullptr;
    TLabel* caption = nullptr;
    TEdit* ms = nullptr;
    TEdit* metres = nullptr;
    TEdit* feet = nullptr;
};

class TDelayWindow : public TModelWindow {
public:
    TDelayWindow(TComponent* owner, MainServices& main, const DelayWindowRow& row);

    // Fills every row from the model; stores and sends nothing.
    void LoadParams(LUnitControl* model) override;
    // The rows of the edited output's link group show its delay, with the
    // edited row's pointer place; they store and send nothing.
    void MirrorLinkedDelay(int index, int samples, int pointerLeft);

    const DelayWindowRow& Row() const { return FRow; }
    DelayRowControls& RowControls(int k) { return FRows[static_cast<size_t>(k)]; }
    bool Dragging() const { return FDragRow >= 0; }

    TPanel* plDelay = nullptr;
    TImage* imBackground = nullptr;

private:
    void isDelayChange(TObject* Sender);
    void lbDelayLineMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void lbDelayLineMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
    void lbDelayLineMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);

    // The typed delay of one field of row k, on Enter and on leaving it.
    void BindDelayEntry(int k, TEdit* field, numentry::DelayUnit unit, std::string (*shownText)(int));
    int RowOf(TObject* sender) const;
    ChannelIndex ChannelOf(int k) const { return static_cast<ChannelIndex>(FRow.firstChannel + k); }
    // Steps of showing the holder's delay: pointer, time label, fields, dashes.
    void ShowDelay(int k);
    void ShowTexts(int k, int samples);
    // Whether a point of a delay line lies on its pointer.
    bool OnPointer(int k, int x, int y);

    const DelayWindowRow& FRow;
    std::array<DelayRowControls, 8> FRows{};
    // The row whose pointer is being dragged; -1 none.
    int FDragRow = -1;
};

using TfmOutDelay = TDelayWindow;
using TfmDanteDelay = TDelayWindow;
