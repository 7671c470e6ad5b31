#include "platform/ui/Menus.h"

#include "platform/ui/Forms.h"
#include "platform/ui/private/FormImpl.h"
#include "platform/ui/private/MenuImpl.h"

#include <QApplication>
#include <QProxyStyle>

#include <cctype>
#include <set>

namespace {
// Access keys are underlined only while the keyboard works the menus (Alt
// held, or the bar in keyboard mode with the focus), as the desktop the
// editor was designed for shows them; the menus look the same otherwise.
class AccessKeyStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returned) const override {
        if (hint == SH_UnderlineShortcut)
            return (QGuiApplication::keyboardModifiers() & Qt::AltModifier) ||
                   qobject_cast<QMenuBar*>(QApplication::focusWidget()) != nullptr;
        return QProxyStyle::styleHint(hint, option, widget, returned);
    }
};

// One for every menu of the program; it lives as long as the program.
QStyle* menuStyle() {
    static QStyle* style = new AccessKeyStyle;
    return style;
}

QMenu* newMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setStyle(menuStyle());
    return menu;
}
} // namespace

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
    // Only an item with sub-items carries a menu: an entry of the bar that
    // has one pops it up instead of acting, so an entry without sub-items
    // must stay a plain action.
    if (!FImpl->submenu) {
        FImpl->submenu = newMenu(FImpl->bar);
        FImpl->action->setMenu(FImpl->submenu);
    }
    auto item = std::make_unique<TMenuItem>(formOf(Owner()) ? formOf(Owner()) : Owner());
    TMenuItem* raw = item.get();
    raw->SetName(std::move(name));
    raw->FParentItem = this;
    raw->FImpl->action = FImpl->submenu->addAction(QString());
    QObject::connect(raw->FImpl->action, &QAction::triggered, [raw] { raw->Click(); });
    FItems.push_back(raw);
    raw->Apply(p);
    TComponent* owner = raw->Owner();
    owner->InsertComponent(std::move(item));
    return raw;
}

namespace {
// The key a character can stand for: an ASCII letter (upper case) or digit.
char accessKeyOf(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x80 || !std::isalnum(u)) return 0;
    return static_cast<char>(std::toupper(u));
}

// The key a caption marks itself with '&' ("&&" is a plain '&'), or 0.
char markedKey(const std::string& caption) {
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&') continue;
        if (caption[i + 1] == '&') {
            ++i;
            continue;
        }
        return accessKeyOf(caption[i + 1]);
    }
    return 0;
}

// The caption as the menu shows it, with an access key not yet in `used`:
// its first character, else the first of a later word, else any other
// letter or digit, as the window system's menus choose them when a caption
// marks none of its own.
std::string withAccessKey(const std::string& caption, std::set<char>& used) {
    if (markedKey(caption) || caption.find('&') != std::string::npos) return caption;
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < caption.size(); ++i)
        if (i == 0 || caption[i - 1] == ' ') order.push_back(i);
    for (std::size_t i = 0; i < caption.size(); ++i)
        if (i != 0 && caption[i - 1] != ' ') order.push_back(i);
    for (std::size_t i : order) {
        const char key = accessKeyOf(caption[i]);
        if (!key || used.count(key)) continue;
        used.insert(key);
        return caption.substr(0, i) + "&" + caption.substr(i);
    }
    return caption;
}
} // namespace

const std::vector<TMenuItem*>& TMenuItem::Siblings() const {
    static const std::vector<TMenuItem*> none;
    if (FParentItem) return FParentItem->FItems;
    if (FMenu) return FMenu->Items();
    return none;
}

void TMenuItem::AssignAccessKeys(const std::vector<TMenuItem*>& siblings) {
    std::set<char> used;
    for (TMenuItem* item : siblings)
        if (item->FVisible && !item->IsSeparator())
            if (char key = markedKey(item->FCaption)) used.insert(key);
    for (TMenuItem* item : siblings) {
        QAction* action = item->FImpl->action;
        if (!action) continue;
        action->setSeparator(item->IsSeparator());
        // A click on a separator line leaves the menu open, as on the
        // desktop the editor was designed for; an enabled one would close it.
        action->setEnabled(item->FEnabled && !item->IsSeparator());
        if (item->IsSeparator()) continue;
        std::set<char> none;
        action->setText(toQ(withAccessKey(item->FCaption, item->FVisible ? used : none)));
    }
}

void TMenuItem::SetCaption(const std::string& c) {
    FCaption = c;
    if (!FImpl->action) return;
    AssignAccessKeys(Siblings());
}

void TMenuItem::SetVisible(bool v) {
    FVisible = v;
    if (!FImpl->action) return;
    FImpl->action->setVisible(v);
    AssignAccessKeys(Siblings());
}

void TMenuItem::SetEnabled(bool v) {
    FEnabled = v;
    if (FImpl->action) FImpl->action->setEnabled(v && !IsSeparator());
}

void TMenuItem::SetChecked(bool v) {
    FChecked = v;
    if (!FImpl->action) return;
    if (v) FImpl->action->setCheckable(true);
    FImpl->action->setChecked(v);
}

void TMenuItem::Click() {
    if (!FEnabled || IsSeparator()) return;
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
        bar->setStyle(menuStyle());
        form->formImpl()->menuBar = bar;
        form->formImpl()->form->layout->setMenuBar(bar);
    }
    raw->impl()->action = new QAction(bar ? static_cast<QObject*>(bar) : form ? form->formImpl()->form : nullptr);
    raw->impl()->bar = bar;
    raw->FMenu = this;
    if (bar) bar->addAction(raw->impl()->action);
    // An entry without sub-items acts on a click of the bar itself and on
    // Enter or its access key from the keyboard.
    QObject::connect(raw->impl()->action, &QAction::triggered, [raw] {
        if (raw->Items().empty()) raw->Click();
    });
    FItems.push_back(raw);
    raw->Apply(p);
    Owner()->InsertComponent(std::move(item));
    return raw;
}

void TForm::SetMenu(TMainMenu*) {
    // The menu bar is attached when the first entry is added; the client area
    // keeps its size below it.
    auto* fi = formImpl();
    if (fi->menuBar) SetClientSize(fi->form->client->width(), fi->form->client->height());
}
