#pragma once
// The preset lists and the name dialog that both open: the recall list
// (F00 and U01..U12), the store list (U01..U12) and the dialog that shows or
// asks for the chosen preset's name. The lists are also the editor's record
// of the unit's preset names: every full read refills them, a store renames
// one row.

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Vendor.h"

#include <string>
#include <utility>
#include <vector>

using TSelectCellEvent = std::function<void(TObject* Sender, int ACol, int ARow, bool& CanSelect)>;

// A two-column list of key and value rows under a title row, drawn by the
// editor itself. Its content is one text of "key=value" rows, each ended by
// CR LF. A click chooses a row: OnSelectCell gets the grid row, 1 being the
// first row below the title.
class TValueListEditor : public TPaintBox {
public:
    struct Props {
        TIRO_CONTROL_SETTINGS
        std::string KeyTitle;
        std::string ValueTitle;
        int RowHeight = 22;
        int KeyColWidth = 80;
        TSelectCellEvent OnSelectCell;
        TIRO_CONTROL_EVENTS
    };
    TValueListEditor(TComponent* owner, TWinControl* parent);
    void Apply(const Props& p);

    // The rows as one text: "key=value" joined by CR LF, with a CR LF after
    // the last row.
    std::string Strings() const;
    void AddRow(const std::string& key, const std::string& value);
    int RowCount() const { return static_cast<int>(FRows.size()); }
    const std::string& Key(int row) const { return FRows[static_cast<size_t>(row)].first; }
    const std::string& Value(int row) const { return FRows[static_cast<size_t>(row)].second; }
    void SetValue(int row, const std::string& value);
    void SetTitleCaptions(const std::string& key, const std::string& value);
    std::string KeyTitle() const { return FKeyTitle; }
    std::string ValueTitle() const { return FValueTitle; }
    int RowHeight() const { return FRowHeight; }
    // Grid row under a point of the control: 0 the title, 1.. the data rows,
    // -1 outside.
    int GridRowAt(int y) const;
    // Middle of grid row g, where a user would click it.
    TPoint GridRowCentre(int g) const;
    // The last row chosen (grid row), 0 when none.
    int Selected() const { return FSelected; }
    void ClearSelection();

    TSelectCellEvent OnSelectCell;

private:
    void Paint(TObject* Sender, TCanvas& Canvas);
    void MouseDownRow(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void MouseUpRow(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
    void MouseMoveRow(TObject* Sender, TShiftState Shift, int X, int Y);

    std::vector<std::pair<std::string, std::string>> FRows;
    std::string FKeyTitle, FValueTitle;
    int FRowHeight = 22;
    int FKeyColWidth = 80;
    int FPressed = -1;
    int FHot = -1;
    int FSelected = 0;
};

// What the two lists share: the title, the list of presets and Cancel. Row r
// of the list is preset number FirstPreset + r.
class TfmPresetList : public TForm {
public:
    TfmPresetList(TComponent* owner, const std::string& captionKey, const std::string& caption, int firstPreset,
                  int rows);

    void FormShow(TObject* Sender);
    void bnCancelClick(TObject* Sender);
    void vledPresetNameSelectCell(TObject* Sender, int ACol, int ARow, bool& CanSelect);

    // Puts a name into data row r: cut or padded with blanks to 14
    // characters. Rows outside the list are ignored.
    void SetPresetRow(int r, const std::string& name);
    // The 14-character name of data row r.
    std::string PresetName(int r) const;
    int FirstPreset() const { return FFirstPreset; }

    TLabel* lPresetSelect;
    TValueListEditor* vledPresetName;
    TRzBmpButton* bnCancel;

private:
    std::string FCaptionKey;
    int FFirstPreset;
};

class TfmRecallPreset : public TfmPresetList {
public:
    explicit TfmRecallPreset(TComponent* owner);
};

class TfmStorePreset : public TfmPresetList {
public:
    explicit TfmStorePreset(TComponent* owner);
};

// The chosen preset's number and name. In recall mode the name is shown
// only; in store mode it is asked for. OK starts the recall or the store.
class TfmStoreName : public TForm {
public:
    explicit TfmStoreName(TComponent* owner);

    void FormShow(TObject* Sender);
    void btnOKClick(TObject* Sender);
    void bnCancelClick(TObject* Sender);
    void edNameKeyDown(TObject* Sender, uint16_t& Key, TShiftState Shift);

    // The name without its trailing blanks.
    void SetNameText(const std::string& name);
    void SetPresetIndex(int index) { FPresetIndex = index; }
    void SetStoreMode(int mode) { FStoreMode = static_cast<std::uint8_t>(mode); }
    int PresetIndex() const { return FPresetIndex; }
    bool StoreMode() const { return FStoreMode != 0; }

    TLabel* lTitle;
    TLabel* lblPresetName;
    TEdit* edName;
    TRzBmpButton* btnOK;
    TRzBmpButton* bnCancel;

private:
    int FPresetIndex = 0;
    std::uint8_t FStoreMode = 0;
};
