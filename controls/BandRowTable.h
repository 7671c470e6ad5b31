#pragma once
// The band table design shared by TMyPEQAllpass, TMyPEQGain, TMyPEQHpLp and
// TMyPEQType8: a group box holding the bands of an equaliser as rows of
// frequency, Q and gain fields, a type list and a bypass button, with a
// current row, typed entry and one OnChange for every change. The tables
// differ only in their data (rows, types, gain grid and texts, how a given
// frequency snaps to the grid), which each passes in as a BandTableTraits.

#include "controls/BandTableText.h"
#include "controls/RelayoutOnPaint.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct BandTableTraits {
    int RowCount = 50;
    std::span<const char* const> TypeNames;
    // Row r's band number takes entry r modulo their count.
    std::span<const TColor> BandColours;
    // Gain store: positions per dB (10 tenths, 2 half decibels).
    int GainSteps = 10;
    std::string (*GainText)(double db) = nullptr;
    // Gain position of a dB value given to SetGainValue and to SetEqParamValue.
    int (*SetterGain)(double db) = nullptr;
    int (*RowGain)(double db) = nullptr;
    std::optional<int> (*TypedGain)(std::string text) = nullptr;
    bandtext::OffsetDigits Offset = bandtext::OffsetDigits::TwoDecimals;
    // Numbers given to the setters are taken in single precision.
    bool SinglePrecision = false;
    // A new ChannelNumber is reported through OnChange (else only repainted).
    bool CountFiresChange = true;
    // A fresh row's frequency field shows its row number (else 1.00KHz).
    bool FreshFreqShowsRow = true;
};

class BandRowTable : public TRzGroupBox {
public:
    static constexpr TColor kBypassedColor = 0x8080FF;
    static constexpr TColor kCurrentRowColor = 0x00B000;

    struct Props {
        TIRO_CONTAINER_SETTINGS
        std::optional<bool> UpdownVisable;
        std::optional<bool> TitleVisable;
        std::optional<int> TopBottomSpace;
        std::optional<int> ChannelNumber;
        std::optional<TColor> LabelColor;
        std::optional<TColor> EditBackColor;
        std::optional<TColor> BypassBackColor;
        TNotifyEvent OnChange;
        TMouseEvent OnEditMouseDown;
        TMouseWheelEvent OnPeqTypeMouseWheel;
        TIRO_WINCONTROL_EVENTS
    };

    ~BandRowTable() override;
    void Apply(const Props& p);

    int GetChannelNumber() const { return FChannelNumber; }
    void SetChannelNumber(int count);

    double GetFreqValue(int row) const;
    double GetQValue(int row) const;
    double GetGainValue(int row) const;
    int GetTypeValue(int row) const;
    bool GetBypassValue(int row) const;

    void SetFreqValue(int row, double hz);
    void SetQValue(int row, double qCode);
    void SetGainValue(int row, double db);
    void SetTypeValue(int row, int type);
    void SetBypassValue(int row, bool bypass);
    void SetEqParamValue(int row, double hz, double qCode, double db, int type, bool bypass);

    void SetNowIndex(int row);
    int GetNowIndex() const { return FNowIndex; }
    void SetColor(int row, TColor colour);
    using TControl::SetColor;
    // Lays the rows out for the current size; nothing when the size is the
    // one of the last layout.
    void RePaint();
    void ChangeLanguage();
    virtual void Change();

    bool GetUpdownVisable() const { return FUpdownVisable; }
    void SetUpdownVisable(bool v);
    bool GetTitleVisable() const { return FTitleVisable; }
    void SetTitleVisable(bool v);
    int GetTopBottomSpace() const { return FTopBottomSpace; }
    void SetTopBottomSpace(int v);
    TColor GetLabelColor() const { return FLabelColor; }
    void SetLabelColor(TColor c);
    TColor GetEditBackColor() const { return FEditBackColor; }
    void SetEditBackColor(TColor c);
    TColor GetBypassBackColor() const { return FBypassBackColor; }
    void SetBypassBackColor(TColor c);

    TNotifyEvent OnChange;
    TMouseEvent OnEditMouseDown;
    TMouseWheelEvent OnPeqTypeMouseWheel;

    // The row's controls (made on first use): what a user types into and
    // clicks, and what a test drives.
    TEdit* FreqEdit(int row);
    TEdit* QEdit(int row);
    TEdit* GainEdit(int row);
    TRzComboBox* TypeCombo(int row);
    TButton* BypassButton(int row);
    TLabel* BandLabel(int row);
    // Text and colours a row shows, whether or not its controls exist yet.
    std::string FreqText(int row) const;
    std::string QText(int row) const;
    std::string GainText(int row) const;
    TColor RowTextColor(int row) const;
    TColor RowBypassColor(int row) const;
    // How many rows have their controls made.
    int RowsBuilt() const;
    int RowCount() const { return FTraits.RowCount; }
    int TypeCount() const { return static_cast<int>(FTraits.TypeNames.size()); }

    // Handlers of the row controls.
    void FrequencyExit(TObject* Sender);
    void FrequencyKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void QfactorExit(TObject* Sender);
    void QfactorKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void GainExit(TObject* Sender);
    void GainKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);
    void EditMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void PeqTypeChange(TObject* Sender);
    void PeqTypeMouseWheel(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled);
    void ByPassClick(TObject* Sender);

protected:
    BandRowTable(TComponent* owner, TWinControl* parent, const BandTableTraits& traits);

private:
    struct Row;
    Row* RowAt(int row);
    const Row* RowAt(int row) const;
    Row& Build(int row);
    void PlaceRow(int row);
    void HideRow(int row);
    void ShowFreq(Row& r, double hz);
    void ShowQ(Row& r, int code);
    void ShowGain(Row& r, double db);
    void ShowText(TEdit* edit, std::string& store, std::string text);
    void StoreFrequency(Row& r, double hz);
    void SelectType(Row& r, int index);
    void FillTypes(Row& r);
    void CreateWnd();
    void Touch(int row);
    void CommitFrequency(TObject* sender);
    void CommitQ(TObject* sender, bool onExit);
    void CommitGain(TObject* sender);
    double Given(double v) const;
    int TitleHeight() const { return FTitleVisable ? 13 : 0; }

    const BandTableTraits& FTraits;
    std::vector<std::unique_ptr<Row>> FRows;
    std::array<TLabel*, 6> FTitles{};
    std::unique_ptr<RelayoutOnPaint> FRelayout;
    double FGain = 0.0;
    double FFreq = 1000.0;
    bool FTitleVisable = false;
    bool FUpdownVisable = false;
    int FTopBottomSpace = 15;
    int FChannelNumber = 0;
    TColor FLabelColor = 0, FEditBackColor = 0, FBypassBackColor = 0;
    int FLastWidth = 0, FLastHeight = 0;
    int FColumnWidth = 0, FRowHeight = 0;
    int FNowIndex = 0, FPrevIndex = 0;
    std::vector<std::string> FTypeNames;
    std::string FBypassCaption;
    TColor FNormalColor = 0;
};
