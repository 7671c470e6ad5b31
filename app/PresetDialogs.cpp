/*
 * Draws the preset lists and runs the dialog in which a preset is confirmed or named. A click on a
 * list row goes from TValueListEditor through OnSelectCell to TfmPresetList, which fills in
 * fmStoreName and shows it modally; its OK button then starts the recall or the store in the main
 * window. Rows are counted in two ways: grid rows include the title as row 0, while data rows
 * start at 0 below it. The recall list begins with preset 0 and the store list with preset 1, so
 * one preset has different row numbers in the two. The forms reach each other through globals,
 * which must all exist before a row is clicked.
 */
#include "app/PresetDialogs.h"

#include "windows/common/DialogLook.h"
#include "app/Globals.h"
#include "device/AnsiText.h"
#include "device/ModelRecords.h"

#include <algorithm>
#include <cstdio>

namespace {

using namespace dialoglook;

// The preset lists' grid on the dark face, with the teal of the diagram's
// block buttons for the chosen row.
constexpr TColor kGridBorder = RGBColor(70, 76, 86);
constexpr TColor kGridLine = RGBColor(50, 55, 63);
constexpr TColor kTitleRow = RGBColor(44, 48, 56);
constexpr TColor kRowEven = RGBColor(34, 37, 43);
constexpr TColor kRowOdd = RGBColor(29, 32, 37);
constexpr TColor kRowHot = RGBColor(40, 58, 70);
constexpr TColor kRowChosen = RGBColor(0, 92, 120);
constexpr TColor kTitleText = RGBColor(160, 168, 180);
constexpr TColor kEditFaceShown = RGBColor(32, 35, 41);
constexpr TColor kEditTextShown = RGBColor(150, 158, 170);

const TFont kGridFont{.Name = "Tahoma", .Height = -12, .Color = kValueText};

constexpr int kNameWidth = static_cast<int>(kPresetNameSize);
// Blanks before the preset number and before the name in a list row.
const std::string kKeyIndent = "     ";
// SetPresetRow puts this in front of a name and PresetName cuts off the same length, so each value
// in a preset list must begin with it. Painting skips leading blanks, so the indent does not show.
const std::string kValueIndent = "  ";

// Number 0 gives "F00" and 7 gives "U07".
std::string presetNumber(int number) {
    char text[8];
    std::snprintf(text, sizeof text, "%c%02d", number == 0 ? 'F' : 'U', number);
    return text;
}

// Exactly 14 characters of the unit's code page, blank-padded, as display
// text. A NUL would end the name early, so it counts as a blank.
std::vector<std::uint8_t> nameBytes(const std::string& text) {
    // "Hall" becomes its four letters and ten blanks. The fixed length is relied on when
    // btnOKClick copies the bytes into the array for the unit.
    std::vector<std::uint8_t> bytes = ansi::FromUtf8Padded(text, kPresetNameSize, ' ');
    std::replace(bytes.begin(), bytes.end(), std::uint8_t{0}, std::uint8_t{' '});
    return bytes;
}

std::string trimmedRight(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// A text of blanks alone needs its own case, because substr throws when it is given npos as the
// start.
std::string trimmedLeft(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

} // namespace

// ---- the value list

TValueListEditor::TValueListEditor(TComponent* owner, TWinControl* parent) : TPaintBox(owner, parent) {}

void TValueListEditor::Apply(const Props& p) {
    // Painting and the press, move and release of the mouse go to the list's own handlers, since
    // they keep the hot and chosen rows. Click, double click and wheel are handed on from the
    // properties.
    TPaintBox::Apply({.Tag = p.Tag, .Visible = p.Visible, .Enabled = p.Enabled, .Color = p.Color, .Font = p.Font,
                      .Hint = p.Hint, .OnPaint = Method(this, &TValueListEditor::Paint), .OnClick = p.OnClick,
                      .OnDblClick = p.OnDblClick, .OnMouseDown = Method(this, &TValueListEditor::MouseDownRow),
                      .OnMouseMove = Method(this, &TValueListEditor::MouseMoveRow),
                      .OnMouseUp = Method(this, &TValueListEditor::MouseUpRow), .OnMouseWheel = p.OnMouseWheel});
    FKeyTitle = p.KeyTitle;
    FValueTitle = p.ValueTitle;
    // GridRowAt divides by the row height, so it must never be 0.
    FRowHeight = std::max(1, p.RowHeight);
    FKeyColWidth = p.KeyColWidth;
    OnSelectCell = p.OnSelectCell;
}

// One line for each row in the form key=value, with the indents kept and nothing escaped. The
// title is not included.
std::string TValueListEditor::Strings() const {
    std::string text;
    for (const auto& [key, value] : FRows) text += key + "=" + value + "\r\n";
    return text;
}

void TValueListEditor::AddRow(const std::string& key, const std::string& value) {
    FRows.emplace_back(key, value);
    Invalidate();
}

// The row is a data row, counted from 0 without the title. One outside the list is ignored, and
// SetPresetRow leans on that instead of checking its own index.
void TValueListEditor::SetValue(int row, const std::string& value) {
    if (row < 0 || row >= RowCount()) return;
    FRows[static_cast<size_t>(row)].second = value;
    Invalidate();
}

void TValueListEditor::SetTitleCaptions(const std::string& key, const std::string& value) {
    FKeyTitle = key;
    FValueTitle = value;
    Invalidate();
}

// Returns a grid row, or -1 outside the rows. With a height of 22, y = 50 gives 2, the second data
// row. Negative y is caught first because division rounds towards zero and would turn -5 into row
// 0, the title. RowCount() itself is a valid result, since the title adds one row.
int TValueListEditor::GridRowAt(int y) const {
    if (y < 0) return -1;
    const int g = y / FRowHeight;
    return g <= RowCount() ? g : -1;
}

TPoint TValueListEditor::GridRowCentre(int g) const { return {Width() / 2, g * FRowHeight + FRowHeight / 2}; }

void TValueListEditor::ClearSelection() {
    // Row 0 is the title, which cannot be chosen, so 0 stands for no selection. For the hot row,
    // -1 means none.
    FSelected = 0;
    FHot = -1;
    Invalidate();
}

void TValueListEditor::MouseDownRow(TObject*, TMouseButton Button, TShiftState, int, int Y) {
    // Any other button stores -1, which no row can match on release.
    FPressed = Button == mbLeft ? GridRowAt(Y) : -1;
}

// A row is chosen when the button is released over the row it went down on,
// so a press that strays off the row chooses nothing.
void TValueListEditor::MouseUpRow(TObject*, TMouseButton Button, TShiftState, int, int Y) {
    const int g = GridRowAt(Y);
    const bool chosen = Button == mbLeft && g >= 1 && g == FPressed;
    // The press is forgotten before the handler runs, so each press chooses a row at most once.
    FPressed = -1;
    if (!chosen) return;
    bool canSelect = true;
    FSelected = g;
    // The chosen row is painted before the handler is called, because the preset lists open a
    // modal dialog in it and it does not return until that dialog closes. The handler may clear
    // canSelect to undo the choice.
    Repaint();
    if (OnSelectCell) OnSelectCell(this, 1, g, canSelect);
    if (!canSelect) FSelected = 0;
    Invalidate();
}

void TValueListEditor::MouseMoveRow(TObject*, TShiftState, int, int Y) {
    const int g = GridRowAt(Y);
    const int hot = g >= 1 ? g : -1;
    // Redraws only when the pointer enters another row, not at every movement. The title counts as
    // no row.
    if (hot == FHot) return;
    FHot = hot;
    Invalidate();
}

void TValueListEditor::Paint(TObject*, TCanvas& c) {
    const int w = Width();
    const int h = Height();
    c.Font = kGridFont;
    const int textDy = (FRowHeight - c.TextHeight("Ag")) / 2;
    // The clear brush lets the row's fill show behind the letters. Colour and style are set at
    // every call, so nothing carries over from the text before.
    auto text = [&](int x, int top, const std::string& s, TColor colour, unsigned style) {
        c.Brush.Style = bsClear;
        c.Font.Color = colour;
        c.Font.Style = style;
        c.TextOut(x, top + textDy, s);
    };

    c.Brush = {kRowOdd, bsSolid};
    // Covers the whole box first, so the space below the last row is filled too.
    c.FillRect({0, 0, w, h});
    for (int g = 0; g <= RowCount(); ++g) {
        const int top = g * FRowHeight;
        TColor fill = g == 0 ? kTitleRow : (g % 2 == 0 ? kRowEven : kRowOdd);
        // The later test wins: a row that is both under the pointer and chosen gets the chosen
        // colour.
        if (g != 0 && g == FHot) fill = kRowHot;
        if (g != 0 && g == FSelected) fill = kRowChosen;
        c.Brush = {fill, bsSolid};
        c.FillRect({0, top, w, top + FRowHeight});
        if (g == 0) {
            text(10, top, trimmedLeft(FKeyTitle), kTitleText, fsBold);
            text(FKeyColWidth + 10, top, trimmedLeft(FValueTitle), kTitleText, fsBold);
        } else {
            // Grid row 1 is the first entry of FRows, hence g - 1.
            const auto& [key, value] = FRows[static_cast<size_t>(g - 1)];
            text(10, top, trimmedLeft(key), g == FSelected ? kValueText : kKeyText, fsBold);
            text(FKeyColWidth + 10, top, trimmedLeft(value), kValueText, 0);
        }
        c.Pen = {kGridLine, 1, psSolid};
        // The line takes the last pixel of its own row, so the fill of the next row does not paint
        // over it.
        c.MoveTo(0, top + FRowHeight - 1);
        c.LineTo(w, top + FRowHeight - 1);
    }
    c.Pen = {kGridLine, 1, psSolid};
    // Drawn after the rows, whose fills span the full width and would cover it. It ends below the
    // last row or at the edge of the box, whichever comes first. The frame comes last for the same
    // reason.
    c.MoveTo(FKeyColWidth, 0);
    c.LineTo(FKeyColWidth, std::min(h, (RowCount() + 1) * FRowHeight));
    c.Brush = {kGridBorder, bsSolid};
    c.FrameRect({0, 0, w, h});
}

// ---- the preset lists

TfmPresetList::TfmPresetList(TComponent* owner, const std::string& captionKey, const std::string& caption,
                             int firstPreset, int rows)
    : TForm(owner), FCaptionKey(captionKey), FFirstPreset(firstPreset) {
    constexpr int kWidth = 320;
    constexpr int kRowHeight = 22;
    // One row more for the title, and one pixel for the bottom line of the frame. Ten rows would
    // give 11 * 22 + 1 = 243, which puts the button at 48 + 243 + 14 = 305.
    const int gridHeight = (rows + 1) * kRowHeight + 1;
    const int buttonTop = 48 + gridHeight + 14;
    Apply({.Caption = caption, .ClientWidth = kWidth, .ClientHeight = buttonTop + 30 + 14, .BorderStyle = bsDialog,
           .Position = poScreenCenter, .Color = kFormColour, .OnShow = Method(this, &TfmPresetList::FormShow)});
    lPresetSelect = Add<TLabel>("lPresetSelect", {16, 14, kWidth - 32, 22},
                                {.Font = kCaptionFont, .Caption = caption, .AutoSize = false});
    vledPresetName = Add<TValueListEditor>(
        "vledPresetName", {16, 48, kWidth - 32, gridHeight},
        {.KeyTitle = "Number :", .ValueTitle = "    Name", .RowHeight = kRowHeight, .KeyColWidth = 84,
         .OnSelectCell = Method(this, &TfmPresetList::vledPresetNameSelectCell)});
    bnCancel = Add<TRzBmpButton>("bnCancel", {kWidth - 16 - 100, buttonTop, 100, 30},
                                 dialoglook::Button("Cancel", Method(this, &TfmPresetList::bnCancelClick)));
    for (int r = 0; r < rows; ++r)
        vledPresetName->AddRow(kKeyIndent + presetNumber(firstPreset + r), kValueIndent + "Default Preset");
}

void TfmPresetList::FormShow(TObject*) {
    SetCaption(fmMain->GetLangText(FCaptionKey));
    lPresetSelect->SetCaption(fmMain->GetLangText(FCaptionKey));
    bnCancel->SetCaption(fmMain->GetLangText("SID_CANCEL"));
    vledPresetName->SetTitleCaptions(fmMain->GetLangText("SID_NUMBER"), fmMain->GetLangText("SID_NAME"));
    // The form is shown again and again, so the row chosen last time must be cleared.
    vledPresetName->ClearSelection();
}

void TfmPresetList::bnCancelClick(TObject*) { Close(); }

void TfmPresetList::SetPresetRow(int r, const std::string& name) {
    // The trip through nameBytes and back gives the row the same padded form that the unit is
    // sent.
    vledPresetName->SetValue(r, kValueIndent + ansi::ToUtf8(nameBytes(name)));
}

std::string TfmPresetList::PresetName(int r) const {
    if (r < 0 || r >= vledPresetName->RowCount()) return {};
    // The blanks at the end stay on; SetNameText removes them. The cut relies on the indent being
    // there, as substr throws on a shorter value.
    return vledPresetName->Value(r).substr(kValueIndent.size());
}

void TfmPresetList::vledPresetNameSelectCell(TObject*, int, int ARow, bool&) {
    const int r = ARow - 1;
    if (r < 0 || r >= vledPresetName->RowCount()) return;
    const int number = FFirstPreset + r;
    fmStoreName->SetNameText(PresetName(r));
    // This is the row in the list, not the preset number: row 0 is F00 in the recall list and U01
    // in the store list. Index and mode must be set before ShowModal, because FormShow and the OK
    // button depend on them.
    fmStoreName->SetPresetIndex(r);
    // The first preset tells the lists apart: the recall list starts at 0 and gets mode 0, the
    // store list gets mode 1.
    fmStoreName->SetStoreMode(FFirstPreset == 0 ? 0 : 1);
    fmStoreName->lTitle->SetCaption(presetNumber(number) + " : ");
    // Shown modally: a window that is not modal takes no input while this
    // list is modal, so the user could not type the name.
    fmStoreName->ShowModal();
}

TfmRecallPreset::TfmRecallPreset(TComponent* owner)
    : TfmPresetList(owner, "SID_RECALL_PRESET", "Recall Preset", 0, 1 + static_cast<int>(kPresetCount)) {}

TfmStorePreset::TfmStorePreset(TComponent* owner)
    : TfmPresetList(owner, "SID_SAVE_PRESET", "Store Preset", 1, static_cast<int>(kPresetCount)) {}

// ---- the name dialog

TfmStoreName::TfmStoreName(TComponent* owner) : TForm(owner) {
    Apply({.Caption = "Name", .ClientWidth = 300, .ClientHeight = 150, .BorderStyle = bsDialog,
           .Position = poScreenCenter, .Color = kFormColour, .OnShow = Method(this, &TfmStoreName::FormShow)});
    TFont titleFont = kCaptionFont;
    titleFont.Color = kKeyText;
    lTitle = Add<TLabel>("lTitle", {20, 18, 260, 22}, {.Font = titleFont, .Caption = "U01 : ", .AutoSize = false});
    lblPresetName = Add<TLabel>("lblPresetName", {20, 62, 56, 18}, {.Font = kLabelFont, .Caption = "Name", .AutoSize = false});
    edName = Add<TEdit>("edName", {80, 58, 200, 24},
                        {.Color = kEditFace, .Font = kEditFont, .MaxLength = kNameWidth, .OnKeyDown = Method(this, &TfmStoreName::edNameKeyDown)});
    btnOK = Add<TRzBmpButton>("btnOK", {40, 104, 100, 30}, dialoglook::Button("OK", Method(this, &TfmStoreName::btnOKClick)));
    bnCancel = Add<TRzBmpButton>("bnCancel", {160, 104, 100, 30},
                                 dialoglook::Button("Cancel", Method(this, &TfmStoreName::bnCancelClick)));
}

void TfmStoreName::FormShow(TObject*) {
    SetCaption(fmMain->GetLangText("SID_PST_NAME"));
    lblPresetName->SetCaption(fmMain->GetLangText("SID_PST_NAME"));
    btnOK->SetCaption(fmMain->GetLangText("SID_EXIT_OK"));
    bnCancel->SetCaption(fmMain->GetLangText("SID_EXIT_CANCEL"));
    // A recalled preset's name is only shown: a dimmer, flat field.
    edName->SetEnabled(StoreMode());
    edName->SetColor(StoreMode() ? kEditFace : kEditFaceShown);
    edName->SetFontColor(StoreMode() ? kValueText : kEditTextShown);
    // Focus is set only while the field is enabled. The old name is selected, so typing replaces
    // it.
    if (StoreMode()) {
        edName->SetFocus();
        edName->SelectAll();
    }
}

// Names arrive padded to the full width, which is also the field's length limit. Without the trim,
// the blanks would use up the room for typing.
void TfmStoreName::SetNameText(const std::string& name) { edName->SetText(trimmedRight(name)); }

void TfmStoreName::edNameKeyDown(TObject*, uint16_t& Key, TShiftState) {
    // Enter and Escape go through the buttons, so keyboard and mouse take the same path. The key
    // is set to 0 so that it is not handled a second time.
    if (Key == VK_RETURN) {
        Key = 0;
        btnOK->Click();
    } else if (Key == VK_ESCAPE) {
        Key = 0;
        bnCancel->Click();
    }
}

void TfmStoreName::bnCancelClick(TObject*) { Close(); }

void TfmStoreName::btnOKClick(TObject*) {
    const std::vector<std::uint8_t> bytes = nameBytes(edName->Text());
    const std::string padded = ansi::ToUtf8(bytes);
    edName->SetText(padded);
    const int index = FPresetIndex;
    // The two branches have different pointer types, so one is cast to the common base class.
    TfmPresetList* list = StoreMode() ? static_cast<TfmPresetList*>(fmStorePreset) : fmRecallPreset;
    // Both windows go before the operation starts: its progress window is
    // modal until the unit has answered.
    const bool online = fmMain->IsConnected();
    // The connection state is read once, before the operation, and the same value decides at the
    // end whether the lists are renamed here.
    if (online) list->Hide();
    Hide();
    list->Close();
    if (!StoreMode()) {
        // A recall needs no name; index 0 asks for F00.
        fmMain->RecallPreset(index);
        return;
    }
    std::array<std::uint8_t, kPresetNameSize> name{};
    // Reads exactly as many bytes as the array holds, which nameBytes has made sure of by padding.
    std::copy_n(bytes.begin(), name.size(), name.begin());
    // A refused store leaves the lists as the unit's names stand; one that
    // went to the unit renames them once the unit has confirmed it (the
    // main window's store ends so), as a cut one must leave them. Off-line
    // the dialog only names the preset in the lists.
    if (!fmMain->StorePreset(index, name) || online) return;
    // The recall list has F00 in its first row, so the same preset sits one row lower there: store
    // index 0 is U01, which is recall row 1.
    fmRecallPreset->SetPresetRow(index + 1, padded);
    fmStorePreset->SetPresetRow(index, padded);
}
