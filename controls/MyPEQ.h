#pragma once
// The plain band table: up to 15 rows of band number, frequency, Q and gain
// fields, each with a visible step control, a list of three filter types and
// a bypass check box. It has no current row; values live in the step
// controls, whose ranges keep them in bounds. No window uses it.

#include "controls/RelayoutOnPaint.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

class TMyPEQ : public TGroupBox {
public:
    static constexpr int kRowCount = 15;
    static const std::array<const char*, 3> TypeNames;
    static const std::array<const char*, 5> Titles;

    struct Props {
        TIRO_CONTAINER_SETTINGS
        std::optional<int> ChannelNumber;
        TNotifyEvent OnChange;
        TIRO_WINCONTROL_EVENTS
    };

    TMyPEQ(TComponent* owner, TWinControl* parent);
    ~TMyPEQ() override;
    void Apply(const Props& p);

    int GetChannelNumber() const { return FChannelNumber; }
    void SetChannelNumber(int count);

    double GetFreqValue(int row) const;
    double GetQValue(int row) const;
    double GetGainValue(int row) const;
    int GetTypeValue(int row) const;
    bool GetBypassValue(int row) const;

    void SetFreqValue(int row, float hz);
    void SetQValue(int row, float qCode);
    void SetGainValue(int row, float db);
    void SetTypeValue(int row, int type);
    void SetBypassValue(int row, bool bypass);
    void SetColor(int row, TColor colour);
    using TControl::SetColor;
    // Lays the rows out for the current size; nothing when the size is the
    // one of the last layout.
    void RePaint();
    virtual void Change();

    TNotifyEvent OnChange;

    // A row's controls: what a user types into, steps and clicks.
    TLabel* BandLabel(int row) const;
    TLabel* Title(int i) const { return i >= 0 && i < 5 ? FTitles[i] : nullptr; }
    TEdit* FreqEdit(int row) const;
    TEdit* QEdit(int row) const;
    TEdit* GainEdit(int row) const;
    TUpDown* FreqUpDown(int row) const;
    TUpDown* QUpDown(int row) const;
    TUpDown* GainUpDown(int row) const;
    TComboBox* TypeCombo(int row) const;
    TCheckBox* BypassCheck(int row) const;

    // Handlers of the row controls.
    void FrequencyExit(TObject* Sender);
    void FrequencyKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void FrequencyUpDownClick(TObject* Sender, TUDBtnType Button);
    void QfactorExit(TObject* Sender);
    void QfactorKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void QfactorUpDownClick(TObject* Sender, TUDBtnType Button);
    void GainExit(TObject* Sender);
    void GainKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void GainUpDownClick(TObject* Sender, TUDBtnType Button);
    void PeqTypeChange(TObject* Sender);
    void ByPassClick(TObject* Sender);

private:
    struct Row {
        TLabel* label = nullptr;
        TEdit* freq = nullptr;
        TEdit* q = nullptr;
        TEdit* gain = nullptr;
        TUpDown* freqStep = nullptr;
        TUpDown* qStep = nullptr;
        TUpDown* gainStep = nullptr;
        TComboBox* type = nullptr;
        TCheckBox* bypass = nullptr;
    };
    const Row* RowAt(int row) const;
    Row* RowAt(int row);
    Row* RowOf(TObject* sender);
    void Measure();
    void PlaceTitles();
    void PlaceRow(int row);
    void HideRow(int row);
    void ShowFreq(Row& r);
    void CreateWnd();
    void CommitFrequency(TObject* sender);
    void CommitQ(TObject* sender);
    void CommitGain(TObject* sender);

    std::array<Row, kRowCount> FRows{};
    std::array<TLabel*, 5> FTitles{};
    std::unique_ptr<RelayoutOnPaint> FRelayout;
    float FGain = 0.0f;
    float FFreq = 1000.0f;
    int FChannelNumber = kRowCount;
    int FLastWidth = 0, FLastHeight = 0;
    int FColumnWidth = 0, FRowHeight = 0;
};
