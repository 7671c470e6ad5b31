#pragma once
// The band table: a group box holding the bands of one equaliser as rows of
// frequency, Q and gain fields, a type list and a bypass button. The
// equaliser windows keep one hidden as the store of their five bands and
// learn of every change through OnChange.

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <array>
#include <memory>
#include <optional>
#include <string>

class TMyPEQAllpass : public TRzGroupBox {
public:
    static constexpr int kRowCount = 50;
    static constexpr int kTypeCount = 7;
    static constexpr TColor kBypassedColor = 0x8080FF;
    static constexpr TColor kCurrentRowColor = 0x00B000;

    struct Props {
        TIRO_WINCONTROL_SETTINGS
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

    TMyPEQAllpass(TComponent* owner, TWinControl* parent);
    ~TMyPEQAllpass() override;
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

    static const std::array<const char*, kTypeCount> BandTypeNames;
    static const std::array<TColor, 14> BandColors;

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
    void ShowText(Row& r, TEdit* edit, std::string& store, std::string text);
    void SelectType(Row& r, int index);
    void FillTypes(Row& r);
    void CreateWnd();
    void Touch(int row);
    void CommitFrequency(TObject* sender);
    void CommitQ(TObject* sender, bool onExit);
    void CommitGain(TObject* sender);
    int TitleHeight() const { return FTitleVisable ? 13 : 0; }

    std::array<std::unique_ptr<Row>, kRowCount> FRows;
    std::array<TLabel*, 6> FTitles{};
    TPaintBox* FPaintHook = nullptr;
    std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
    double FGain = 0.0;
    double FFreq = 1000.0;
    bool FTitleVisable = false;
    bool FUpdownVisable = false;
    int FTopBottomSpace = 15;
    int FChannelNumber = kRowCount;
    TColor FLabelColor = 0, FEditBackColor = 0, FBypassBackColor = 0;
    int FLastWidth = 0, FLastHeight = 0;
    int FColumnWidth = 0, FRowHeight = 0;
    int FNowIndex = 0, FPrevIndex = 0;
    std::array<std::string, kTypeCount> FTypeNames;
    std::string FBypassCaption;
    TColor FNormalColor = 0;
    bool FRelayoutPosted = false;
};
