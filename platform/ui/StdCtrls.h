#pragma once
// Standard controls: labels, edits, buttons, memos, list boxes, check and
// radio buttons, combo boxes, group boxes and panels.

#include "platform/ui/Controls.h"

enum TTextLayout { tlTop, tlCenter, tlBottom };

// A label sees the mouse move over it with or without a button held.
class TLabel : public TControl {
public:
    struct Props {
        TIRO_CONTROL_SETTINGS
        std::string Caption;
        TAlignment Alignment = taLeftJustify;
        // Where the text sits in a label of fixed size (AutoSize false).
        TTextLayout Layout = tlTop;
        bool AutoSize = true;
        bool Transparent = true;
        bool WordWrap = false;
        TIRO_CONTROL_EVENTS
    };
    TLabel(TComponent* owner, TWinControl* parent);
    void Apply(const Props& p);
    void SetAlignment(TAlignment a);
    void SetLayout(TTextLayout l);
    std::string Caption() const override;
    void SetCaption(const std::string& text) override;

private:
    void ApplyTextAlignment();
    bool FAutoSize = true;
    TAlignment FAlignment = taLeftJustify;
    TTextLayout FLayout = tlTop;
};

class TEdit : public TWinControl {
public:
    struct Props {
        TIRO_WINCONTROL_SETTINGS
        std::string Text;
        TAlignment Alignment = taLeftJustify;
        bool ReadOnly = false;
        int MaxLength = 0;
        bool Password = false;
        // Only digits can be typed (the program may still set any text).
        bool NumbersOnly = false;
        // The characters the field holds: any other is dropped, whether
        // typed, pasted, dropped or set by the program, before MaxLength
        // (then counted in characters) cuts what comes in. Empty: all.
        std::function<bool(char32_t)> CharFilter;
        TNotifyEvent OnChange;
        TIRO_WINCONTROL_EVENTS
    };
    // Enter and the keypad's Enter both reach OnKeyDown as 13 and go on to
    // the field. OnExit runs whenever the focus moves to another control of
    // the form, also by SetFocus; setting Text runs neither. The End key sent
    // by Perform(WM_KEYDOWN, VK_END, 0) passes OnKeyDown and puts the caret
    // after the last character.
    TEdit(TComponent* owner, TWinControl* parent);
    void Apply(const Props& p);
    std::string Caption() const override;
    void SetCaption(const std::string& text) override;
    void SetReadOnly(bool v);
    void SetMaxLength(int n);
    int SelStart() const;
    void SetSelStart(int pos);
    void SelectAll();
    bool NumbersOnly() const;
    void SetNumbersOnly(bool v);
    void SetCharFilter(std::function<bool(char32_t)> filter);

    TNotifyEvent OnChange;
};

// TCurvyEdit is an edit with rounded corners; it behaves as TEdit.
class TCurvyEdit : public TEdit {
public:
    using TEdit::TEdit;
};

// mrRefused: the modal show did not happen (see TForm::ShowModal).
enum TModalResult : int { mrRefused = -1, mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };

class TButton : public TWinControl {
public:
    struct Props {
        TIRO_WINCONTROL_SETTINGS
        std::string Caption;
        int ModalResult = mrNone;
        bool Default = false;
        bool Cancel = false;
        TIRO_WINCONTROL_EVENTS
    };
    TButton(TComponent* owner, TWinControl* parent);
    void Apply(const Props& p);
    std::string Caption() const override;
    void SetCaption(const std::string& text) override;
    void Click() override;
    int ModalResult() const { return FModalResult; }

private:
    int FModalResult = mrNone;
};

class TMemo : public TWinControl {
public:
    struct Props {
        TIRO_WINCONTROL_SETTINGS
        std::vector<std::string> Lines;
        bool ReadOnly = false;
        bool ScrollBars = true;
        TIRO_WINCONTROL_EVENTS
    };
    TMemo(TComponent* owner, TWinControl* parent);
    void Apply(const Props& p);
    // The lines are kept here as the program reads them; the widget shows them.
    const std::vector<std::string>& Lines() const { return FLines; }
    void SetLines(std::vector<std::string> lines);
    void Clear();

private:
    std::vector<std::string> FLines;
};

// A list of text lines, one entry each, with at most one selected entry.
class TListBox : public TWinControl {
public:
    struct Props {
        TIRO_WINCONTROL_SETTINGS
        std::vector<std::string> Items;
        TIRO_WINCONTROL_EVENTS
    };
    TListBox(TComponent* owner, TWinControl* parent);
    void Apply(const Props& p);
    const std::vector<std::string>& Items() const { return FItems; }
    int ItemCount() const { return static_cast<int>(FItems.size()); }
    void AddItem(const std::string& item);
    void Clear();
    int ItemIndex() const;
    // Selects the entry and scrolls it into view; -1 selects none.
    void SetItemIndex(int i);

private:
    std::vector<std::string> FItems;
};

// A captioned control with a check mark: the base of check boxes and radio
// buttons.
class TButtonControl : public TWinControl {
public:
    struct Props {
        TIRO_WINCONTROL_SETTINGS
        std::string Caption;
        bool Checked = false;
        TIRO_WINCONTROL_EVENTS
    };
    void Apply(const Props& p);
    std::string Caption() const override;
    void SetCaption(const std::string& text) override;
    bool Checked() const;
    void SetChecked(bool v);  // does not run OnClick

protected:
    TButtonControl(TComponent* owner, TWinControl* parent, std::unique_ptr<ControlImpl> impl);
};

class TCheckBox : public TButtonControl {
public:
    TCheckBox(TComponent* owner, TWinControl* parent);
};

class TRadioButton : public TButtonControl {
public:
    TRadioButton(TComponent* owner, TWinControl* parent);
};

class TComboBox : public TWinControl {
public:
    struct Props {
        TIRO_WINCONTROL_SETTINGS
        std::vector<std::string> Items;
        int ItemIndex = -1;
        bool Editable = false;
        // Shows its item but takes no choice from the user: a click opens no
        // list, and the wheel and the keys pass it by. Only the program sets
        // the item then.
        bool ReadOnly = false;
        TNotifyEvent OnChange;
        TIRO_WINCONTROL_EVENTS
    };
    TComboBox(TComponent* owner, TWinControl* parent);
    void Apply(const Props& p);
    void SetItems(const std::vector<std::string>& items);
    int ItemCount() const;
    std::string Item(int i) const;
    int ItemIndex() const;
    void SetItemIndex(int i);  // does not run OnChange, as the program sets it
    bool ReadOnly() const;
    void SetReadOnly(bool on);
    std::string Caption() const override;

    TNotifyEvent OnChange;
};

// A drop-down list that takes no typing: letters do not pick an entry; the
// list is opened by the mouse or the arrow keys.
class TRzComboBox : public TComboBox {
public:
    TRzComboBox(TComponent* owner, TWinControl* parent);
};

class TGroupBox : public TWinControl {
public:
    struct Props {
        TIRO_CONTAINER_SETTINGS
        std::string Caption;
        TIRO_WINCONTROL_EVENTS
    };
    TGroupBox(TComponent* owner, TWinControl* parent);
    void Apply(const Props& p);
    std::string Caption() const override;
    void SetCaption(const std::string& text) override;

protected:
    bool TakesClickFocus() const override { return false; }
};

class TRzGroupBox : public TGroupBox {
public:
    using TGroupBox::TGroupBox;
};

enum TBevelCut { bvNone, bvLowered, bvRaised };

class TPanel : public TWinControl {
public:
    struct Props {
        TIRO_CONTAINER_SETTINGS
        std::string Caption;
        TBevelCut BevelOuter = bvRaised;
        TIRO_WINCONTROL_EVENTS
    };
    TPanel(TComponent* owner, TWinControl* parent);
    void Apply(const Props& p);
    std::string Caption() const override;
    void SetCaption(const std::string& text) override;

protected:
    bool TakesClickFocus() const override { return false; }

private:
    std::string FCaption;
};
