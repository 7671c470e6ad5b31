#include "platform/ui/Menus.h"

#include "platform/ui/Forms.h"
#include "platform/ui/private/FormImpl.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>

struct TMenuItem::Impl {
    QAction* action = nullptr;   // owned by its menu
    QMenu* submenu = nullptr;
    QMenuBar* bar = nullptr;     // set on top-level items
};

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), FImpl(std::make_unique<Impl>()) {}
TMenuItem::~TMenuItem() = default;

void TMenuItem::Apply(const Props& p) {
    SetTag(p.Tag);
    OnClick = p.OnClick;
    if (FImpl->action) {
        FImpl->action->setCheckable(p.Checked || p.RadioItem);
    }
    SetCaption(p.Caption);
    SetEnabled(p.Enabled);
    SetChecked(p.Checked);
    SetVisible(p.Visible);
}

namespace {
TComponent* formOf(TComponent* c) {
    while (c && !dynamic_cast<TForm*>(c)) c = c->Owner();
    return c;
}
} // namespace

TMenuItem* TMenuItem::AddItem(std::string name, const Props& p) {
    if (!FImpl->submenu) {
        FImpl->submenu = new QMenu;
        FImpl->action->setMenu(FImpl->submenu);
    }
    auto item = std::make_unique<TMenuItem>(formOf(Owner()) ? formOf(Owner()) : Owner());
    TMenuItem* raw = item.get();
    raw->SetName(std::move(name));
    raw->FParentItem = this;
    raw->FImpl->action = FImpl->submenu->addAction(QString());
    QObject::connect(raw->FImpl->action, &QAction::triggered, [raw] { raw->Click(); });
    raw->Apply(p);
    FItems.push_back(raw);
    TComponent* owner = raw->Owner();
    owner->InsertComponent(std::move(item));
    return raw;
}

void TMenuItem::SetCaption(const std::string& c) {
    FCaption = c;
    if (!FImpl->action) return;
    // The window system's '&' marks an access key, as Qt's does.
    FImpl->action->setText(toQ(c));
}

void TMenuItem::SetVisible(bool v) {
    FVisible = v;
    if (FImpl->action) FImpl->action->setVisible(v);
}

void TMenuItem::SetEnabled(bool v) {
    FEnabled = v;
    if (FImpl->action) FImpl->action->setEnabled(v);
}

void TMenuItem::SetChecked(bool v) {
    FChecked = v;
    if (!FImpl->action) return;
    if (v) FImpl->action->setCheckable(true);
    FImpl->action->setChecked(v);
}

void TMenuItem::Click() {
    if (!FEnabled) return;
    if (OnClick) RunHandler([&] { OnClick(this); });
}

// ---- TMainMenu

struct MainMenuBar {
    static QMenuBar* of(TMainMenu* m);
};

TMainMenu::TMainMenu(TComponent* owner) : TComponent(owner) {}
TMainMenu::~TMainMenu() = default;

TMenuItem* TMainMenu::AddItem(std::string name, const TMenuItem::Props& p) {
    auto* form = dynamic_cast<TForm*>(Owner());
    auto item = std::make_unique<TMenuItem>(form ? static_cast<TComponent*>(form) : Owner());
    TMenuItem* raw = item.get();
    raw->SetName(std::move(name));
    QMenuBar* bar = form ? form->formImpl()->menuBar : nullptr;
    if (form && !bar) {
        bar = new QMenuBar(form->formImpl()->form);
        bar->setNativeMenuBar(false);
        // The menu keeps the desktop's colours whatever the form's background.
        // Every role is set one by one: a palette whose roles are not marked
        // as set would take the form's dark window colour under the
        // desktop's dark text.
        const QPalette desktop = QApplication::palette();
        QPalette own;
        for (int g = 0; g < QPalette::NColorGroups; ++g)
            for (int r = 0; r < QPalette::NColorRoles; ++r) {
                const auto group = static_cast<QPalette::ColorGroup>(g);
                const auto role = static_cast<QPalette::ColorRole>(r);
                if (role == QPalette::NoRole) continue;
                own.setBrush(group, role, desktop.brush(group, role));
            }
        bar->setPalette(own);
        bar->setAutoFillBackground(true);
        form->formImpl()->menuBar = bar;
        form->formImpl()->form->layout->setMenuBar(bar);
    }
    raw->impl()->submenu = new QMenu(bar);
    raw->impl()->action = raw->impl()->submenu->menuAction();
    raw->impl()->bar = bar;
    if (bar) bar->addAction(raw->impl()->action);
    // A top-level entry without sub-items acts on a click of the bar itself.
    QObject::connect(raw->impl()->action, &QAction::triggered, [raw] {
        if (raw->Items().empty()) raw->Click();
    });
    raw->Apply(p);
    FItems.push_back(raw);
    Owner()->InsertComponent(std::move(item));
    return raw;
}

void TForm::SetMenu(TMainMenu*) {
    // The menu bar is attached when the first entry is added; the client area
    // keeps its size below it.
    auto* fi = formImpl();
    if (fi->menuBar) SetClientSize(fi->form->client->width(), fi->form->client->height());
}
