#pragma once
// Main menus and their items.

#include "platform/ui/Controls.h"

class TMainMenu;

class TMenuItem : public TComponent {
public:
    struct Props {
        std::string Caption;
        bool Visible = true;
        bool Enabled = true;
        bool Checked = false;
        bool RadioItem = false;
        int GroupIndex = 0;
        int Tag = 0;
        TNotifyEvent OnClick;
    };
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;
    void Apply(const Props& p);

    // Creates an item below this one, owned by the same form.
    TMenuItem* AddItem(std::string name, const Props& p);
    const std::vector<TMenuItem*>& Items() const { return FItems; }
    TMenuItem* ParentItem() const { return FParentItem; }

    std::string Caption() const { return FCaption; }
    void SetCaption(const std::string& c);
    bool Visible() const { return FVisible; }
    void SetVisible(bool v);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v);
    bool Checked() const { return FChecked; }
    void SetChecked(bool v);
    // A caption "-" draws the item as a separator line, which nothing selects.
    bool IsSeparator() const { return FCaption == "-"; }
    void Click();

    TNotifyEvent OnClick;

    struct Impl;
    Impl* impl() const { return FImpl.get(); }

private:
    friend class TMainMenu;
    // Gives every visible item among `siblings` an access key of its own.
    static void AssignAccessKeys(const std::vector<TMenuItem*>& siblings);
    const std::vector<TMenuItem*>& Siblings() const;

    std::unique_ptr<Impl> FImpl;
    std::vector<TMenuItem*> FItems;
    TMenuItem* FParentItem = nullptr;
    TMainMenu* FMenu = nullptr;  // set on the menu bar's own entries
    std::string FCaption;
    bool FVisible = true, FEnabled = true, FChecked = false;
};

class TMainMenu : public TComponent {
public:
    struct Props {};
    explicit TMainMenu(TComponent* owner);
    ~TMainMenu() override;
    void Apply(const Props&) {}
    // Top-level entries, in menu-bar order.
    TMenuItem* AddItem(std::string name, const TMenuItem::Props& p);
    const std::vector<TMenuItem*>& Items() const { return FItems; }

private:
    std::vector<TMenuItem*> FItems;
};
