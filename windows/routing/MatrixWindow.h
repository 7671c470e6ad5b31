#pragma once
// The routing matrix: for each of the 16 outputs (Out1..Out8, Dante1..Dante8)
// which of the 18 sources feed it and at what crosspoint level. One group of
// 18 rows per output, four groups to a page; a row is a lamp button that
// routes the source, an up-down that holds the crosspoint position
// (CrosspointGain - 280) and an edit that shows it in dB and takes a typed
// level.

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Vendor.h"
#include "windows/common/ModelWindow.h"
#include "windows/common/NumberField.h"

#include <array>
#include <string>

class TfmMatrix : public TModelWindow {
public:
    static constexpr int kGroups = 16;
    static constexpr int kSources = 18;
    static constexpr int kPages = 4;

    TfmMatrix(TComponent* owner, MainServices& main);

    void LoadParams(LUnitControl* model) override;
    // Shows or hides the Dante sources and pages and moves the analog rows
    // of Out1..Out8, by the main window's Dante flag.
    void ApplyDanteLayout();

    // One crosspoint row of a group.
    struct Row {
        TVrPowerButton* vr = nullptr;
        TEdit* ed = nullptr;
        TUpDown* ud = nullptr;
    };
    // [group][source]: group k is output 18 + k, its letter 'A' + k.
    std::array<std::array<Row, kSources>, kGroups> FRows{};
    std::array<TRzGroupBox*, kGroups> rzgMatrixOut{};
    // rzbMatrix1_4, rzbMatrix5_8, rzbMatrixDante1_4, rzbMatrixDante5_8.
    std::array<TRzBmpButton*, kPages> FPageButtons{};
    TImage* imMatrixBackground;

private:
    // The four handlers of a group, each bound with its group; the source is
    // the sender's Tag.
    void vrMatrixOutClick(int group, TObject* Sender);
    void udMatrixOutChangingEx(int group, TObject* Sender, bool& AllowChange, int NewValue, int Direction);
    // Enter and leaving the field commit a typed level (the field binder).
    numentry::Commit commitEntry(int group, TObject* Sender, const std::string& typed);
    void rzbMatrixPageClick(TObject* Sender);
    const Row* rowOf(int group, TObject* Sender) const;
};
