#include "platform/ui/StdCtrls.h"

#include "platform/ui/Forms.h"
#include "platform/ui/private/ControlImpl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QValidator>

#include <algorithm>
#include <map>
#include <tuple>

namespace {
std::unique_ptr<ControlImpl> implFor(QWidget* w) { return std::make_unique<ControlImpl>(w); }
Qt::Alignment qtAlign(TAlignment a) {
    switch (a) {
    case taRightJustify: return Qt::AlignRight | Qt::AlignVCenter;
    case taCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}
} // namespace

// ---- TLabel

TLabel::TLabel(TComponent* owner, TWinControl* parent) : TControl(owner, parent, implFor(new QLabel(hostFor(parent)))) {
    FImpl->attach(this);
    auto* l = widgetOf<QLabel>(this);
    l->setAttribute(Qt::WA_TranslucentBackground);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setTextFormat(Qt::PlainText);
    l->setMouseTracking(true);
}

void TLabel::Apply(const Props& p) {
    auto* l = widgetOf<QLabel>(this);
    FAutoSize = p.AutoSize;
    FLayout = p.Layout;
    l->setWordWrap(p.WordWrap);
    ApplyControlProps(p);
    SetAlignment(p.Alignment);
    int w = Width(), h = Height();
    SetCaption(p.Caption);
    if (!FAutoSize) l->resize(w, h);
    if (!p.Transparent && p.Color != clNone) {
        // An opaque label fills its box with its colour.
        l->setAttribute(Qt::WA_TranslucentBackground, false);
        l->setAttribute(Qt::WA_NoSystemBackground, false);
        SetColor(p.Color);
    }
}

void TLabel::SetAlignment(TAlignment a) {
    FAlignment = a;
    ApplyTextAlignment();
}

void TLabel::SetLayout(TTextLayout l) {
    FLayout = l;
    ApplyTextAlignment();
}

void TLabel::ApplyTextAlignment() {
    Qt::Alignment h = FAlignment == taCenter ? Qt::AlignHCenter : FAlignment == taRightJustify ? Qt::AlignRight : Qt::AlignLeft;
    Qt::Alignment v = FLayout == tlCenter ? Qt::AlignVCenter : FLayout == tlBottom ? Qt::AlignBottom : Qt::AlignTop;
    widgetOf<QLabel>(this)->setAlignment(h | v);
}

std::string TLabel::Caption() const { return fromQ(widgetOf<QLabel>(this)->text()); }

namespace {
// The natural size of a one-line plain label, measured once per font and
// text: the equaliser and dynamics windows repeat the same captions in the
// same fonts dozens of times, and shaping each again was a large part of
// building them.
QSize naturalSize(QLabel* l) {
    if (l->wordWrap() || l->textFormat() != Qt::PlainText || l->frameWidth() != 0 || l->margin() != 0 ||
        l->indent() != -1 || l->contentsMargins() != QMargins())
        return l->sizeHint();
    // The font's key leaves out its hinting, which moves letters.
    using Key = std::tuple<QString, int, int, QString, int>;
    static std::map<Key, QSize> sizes;
    Key key{l->font().key(), int(l->font().hintingPreference()), l->logicalDpiY(), l->text(), int(l->alignment())};
    auto it = sizes.find(key);
    if (it == sizes.end()) {
        // Texts that show values keep changing: the store is bounded.
        if (sizes.size() >= 4096) sizes.clear();
        it = sizes.emplace(std::move(key), l->sizeHint()).first;
    }
    return it->second;
}
} // namespace

void TLabel::SetCaption(const std::string& text) {
    auto* l = widgetOf<QLabel>(this);
    l->setText(toQ(text));
    if (FAutoSize) {
        // An auto-sized label grows from its left edge, or around its centre when centred.
        QSize hint = naturalSize(l);
        if (l->alignment() & Qt::AlignHCenter && l->width() > 0) {
            int cx = l->x() + l->width() / 2;
            l->setGeometry(cx - hint.width() / 2, l->y(), hint.width(), hint.height());
        } else {
            l->resize(hint);
        }
    }
}

// ---- TEdit

namespace {
// Takes the characters a field refuses out of its text, wherever they came
// from, then holds the text to the field's length: what is over it goes
// from just before the caret, where a key, a paste or a drop put it, as a
// plain length limit would not have let it in.
class CharFilterValidator : public QValidator {
public:
    CharFilterValidator(QObject* parent, std::function<bool(char32_t)> accepts)
        : QValidator(parent), FAccepts(std::move(accepts)) {}
    qsizetype maxLength = 0;  // in characters; 0 for none

    State validate(QString& input, int& pos) const override {
        // The characters kept, as spans of the input, and how many of them
        // stand before the caret.
        struct Span {
            qsizetype from, size;
        };
        std::vector<Span> kept;
        std::size_t beforeCaret = 0;
        for (qsizetype i = 0; i < input.size();) {
            qsizetype n = 1;
            char32_t cp = input[i].unicode();
            if (input[i].isHighSurrogate() && i + 1 < input.size() && input[i + 1].isLowSurrogate()) {
                cp = QChar::surrogateToUcs4(input[i], input[i + 1]);
                n = 2;
            }
            if (FAccepts(cp)) {
                kept.push_back({i, n});
                if (i < pos) beforeCaret = kept.size();
            }
            i += n;
        }
        if (maxLength > 0 && kept.size() > static_cast<std::size_t>(maxLength)) {
            std::size_t over = kept.size() - static_cast<std::size_t>(maxLength);
            const std::size_t atCaret = std::min(over, beforeCaret);
            kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(beforeCaret - atCaret),
                       kept.begin() + static_cast<std::ptrdiff_t>(beforeCaret));
            beforeCaret -= atCaret;
            over -= atCaret;
            kept.resize(kept.size() - over);
        }
        QString out;
        int caret = 0;
        for (std::size_t k = 0; k < kept.size(); ++k) {
            out += QStringView(input).mid(kept[k].from, kept[k].size);
            if (k + 1 == beforeCaret) caret = static_cast<int>(out.size());
        }
        if (out != input) {
            input = out;
            pos = caret;
        }
        return Acceptable;
    }

private:
    std::function<bool(char32_t)> FAccepts;
};

class EditWidget : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    bool numbersOnly = false;
    CharFilterValidator* filter = nullptr;
    int maxLength = 0;

    // A filtered field counts its own length: the line edit's limit would
    // cut what comes in before the filter has taken anything out.
    void applyMaxLength() {
        if (filter) filter->maxLength = maxLength;
        setMaxLength(!filter && maxLength > 0 ? maxLength : 32767);
    }

protected:
    void keyPressEvent(QKeyEvent* e) override {
        // Digits-only fields drop any other character typed; keys that edit
        // or move (and shortcuts) still work.
        if (numbersOnly && !e->text().isEmpty() && e->text()[0].isPrint() && !e->text()[0].isDigit() &&
            !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            e->accept();
            return;
        }
        QLineEdit::keyPressEvent(e);
    }
};
} // namespace

TEdit::TEdit(TComponent* owner, TWinControl* parent) : TWinControl(owner, parent, implFor(new EditWidget(hostFor(parent)))) {
    FImpl->attach(this);
    auto* e = widgetOf<QLineEdit>(this);
    QObject::connect(e, &QLineEdit::textChanged, [this] {
        if (OnChange) RunHandler([&] { OnChange(this); });
    });
}

void TEdit::Apply(const Props& p) {
    auto* e = widgetOf<QLineEdit>(this);
    ApplyWinControlProps(p);
    e->setAlignment(qtAlign(p.Alignment));
    e->setReadOnly(p.ReadOnly);
    if (p.MaxLength > 0) SetMaxLength(p.MaxLength);
    if (p.Password) e->setEchoMode(QLineEdit::Password);
    SetNumbersOnly(p.NumbersOnly);
    if (p.CharFilter) SetCharFilter(p.CharFilter);
    e->setText(toQ(p.Text));
    OnChange = p.OnChange;
}

std::string TEdit::Caption() const { return fromQ(widgetOf<QLineEdit>(this)->text()); }
void TEdit::SetCaption(const std::string& text) {
    auto* e = widgetOf<QLineEdit>(this);
    const QString q = toQ(text);
    // The same text again in a field not on screen (a hidden window being
    // refreshed): the caret at the end and nothing selected, as a new text
    // leaves them, without laying the text out anew.
    if (q == e->text() && !e->isVisible()) {
        if (e->hasSelectedText()) e->deselect();
        e->setCursorPosition(static_cast<int>(q.size()));
        return;
    }
    e->setText(q);
}
void TEdit::SetReadOnly(bool v) { widgetOf<QLineEdit>(this)->setReadOnly(v); }
void TEdit::SetMaxLength(int n) {
    auto* e = widgetOf<EditWidget>(this);
    e->maxLength = std::max(n, 0);
    e->applyMaxLength();
}
int TEdit::SelStart() const { return widgetOf<QLineEdit>(this)->cursorPosition(); }
void TEdit::SetSelStart(int pos) { widgetOf<QLineEdit>(this)->setCursorPosition(pos); }
void TEdit::SelectAll() { widgetOf<QLineEdit>(this)->selectAll(); }
bool TEdit::NumbersOnly() const { return widgetOf<EditWidget>(this)->numbersOnly; }
void TEdit::SetNumbersOnly(bool v) { widgetOf<EditWidget>(this)->numbersOnly = v; }
void TEdit::SetCharFilter(std::function<bool(char32_t)> filter) {
    auto* e = widgetOf<EditWidget>(this);
    e->setValidator(nullptr);
    delete e->filter;
    e->filter = filter ? new CharFilterValidator(e, std::move(filter)) : nullptr;
    e->setValidator(e->filter);
    e->applyMaxLength();
    // The text already there is held to the new rule as well.
    if (!e->filter) return;
    QString text = e->text();
    int caret = e->cursorPosition();
    e->filter->validate(text, caret);
    if (text != e->text()) e->setText(text);
}

// ---- TButton

TButton::TButton(TComponent* owner, TWinControl* parent) : TWinControl(owner, parent, implFor(new QPushButton)) {
    FImpl->attach(this);
    QObject::connect(widgetOf<QPushButton>(this), &QPushButton::clicked, [this] { Click(); });
}

void TButton::Apply(const Props& p) {
    ApplyWinControlProps(p);
    SetCaption(p.Caption);
    FModalResult = p.ModalResult;
    widgetOf<QPushButton>(this)->setDefault(p.Default);
    widgetOf<QPushButton>(this)->setAutoDefault(false);
}

std::string TButton::Caption() const { return fromQ(widgetOf<QPushButton>(this)->text()); }
void TButton::SetCaption(const std::string& text) { widgetOf<QPushButton>(this)->setText(toQ(text)); }

void TButton::Click() {
    if (FModalResult != mrNone) {
        TComponent* c = Owner();
        while (c && !dynamic_cast<TForm*>(c)) c = c->Owner();
        if (auto* f = dynamic_cast<TForm*>(c)) f->SetModalResult(FModalResult);
    }
    TControl::Click();
}

// ---- TMemo

TMemo::TMemo(TComponent* owner, TWinControl* parent) : TWinControl(owner, parent, implFor(new QPlainTextEdit)) {
    FImpl->attach(this);
}

void TMemo::Apply(const Props& p) {
    ApplyWinControlProps(p);
    widgetOf<QPlainTextEdit>(this)->setReadOnly(p.ReadOnly);
    if (!p.ScrollBars) widgetOf<QPlainTextEdit>(this)->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SetLines(p.Lines);
}

void TMemo::SetLines(std::vector<std::string> lines) {
    FLines = std::move(lines);
    QStringList all;
    for (auto& l : FLines) all << toQ(l);
    widgetOf<QPlainTextEdit>(this)->setPlainText(all.join(QLatin1Char('\n')));
}

void TMemo::Clear() {
    FLines.clear();
    widgetOf<QPlainTextEdit>(this)->clear();
}

// ---- TListBox

TListBox::TListBox(TComponent* owner, TWinControl* parent) : TWinControl(owner, parent, implFor(new QListWidget)) {
    FImpl->attach(this);
    widgetOf<QListWidget>(this)->setSelectionMode(QAbstractItemView::SingleSelection);
}

void TListBox::Apply(const Props& p) {
    ApplyWinControlProps(p);
    Clear();
    for (const auto& item : p.Items) AddItem(item);
}

void TListBox::AddItem(const std::string& item) {
    FItems.push_back(item);
    widgetOf<QListWidget>(this)->addItem(toQ(item));
}

void TListBox::Clear() {
    FItems.clear();
    widgetOf<QListWidget>(this)->clear();
}

int TListBox::ItemIndex() const { return widgetOf<QListWidget>(this)->currentRow(); }

void TListBox::SetItemIndex(int i) {
    auto* list = widgetOf<QListWidget>(this);
    if (i < 0 || i >= list->count()) {
        list->setCurrentRow(-1);
        return;
    }
    list->setCurrentRow(i);
    list->scrollToItem(list->item(i));
}

// ---- TCheckBox, TRadioButton

TButtonControl::TButtonControl(TComponent* owner, TWinControl* parent, std::unique_ptr<ControlImpl> impl)
    : TWinControl(owner, parent, std::move(impl)) {
    FImpl->attach(this);
    QObject::connect(widgetOf<QAbstractButton>(this), &QAbstractButton::clicked, [this] { Click(); });
}
void TButtonControl::Apply(const Props& p) {
    ApplyWinControlProps(p);
    SetCaption(p.Caption);
    SetChecked(p.Checked);
}
std::string TButtonControl::Caption() const { return fromQ(widgetOf<QAbstractButton>(this)->text()); }
void TButtonControl::SetCaption(const std::string& text) { widgetOf<QAbstractButton>(this)->setText(toQ(text)); }
bool TButtonControl::Checked() const { return widgetOf<QAbstractButton>(this)->isChecked(); }
void TButtonControl::SetChecked(bool v) { widgetOf<QAbstractButton>(this)->setChecked(v); }

namespace {
// The forms were sized for a 13-pixel mark with its caption 4 pixels on;
// the desktop's own mark and gap are wider and would cut short captions
// placed in boxes just wide enough for them.
class FormMarkStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        switch (metric) {
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
            return 13;
        case PM_CheckBoxLabelSpacing:
        case PM_RadioButtonLabelSpacing:
            return 4;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }
};

// One for every check box and radio button; it lives as long as the program.
QStyle* markStyle() {
    static QStyle* style = new FormMarkStyle;
    return style;
}

template <class Button>
Button* withFormMark(Button* b) {
    b->setStyle(markStyle());
    return b;
}
} // namespace

TCheckBox::TCheckBox(TComponent* owner, TWinControl* parent)
    : TButtonControl(owner, parent, implFor(withFormMark(new QCheckBox))) {}
TRadioButton::TRadioButton(TComponent* owner, TWinControl* parent)
    : TButtonControl(owner, parent, implFor(withFormMark(new QRadioButton))) {}

// ---- TComboBox

namespace {
class ComboWidget : public QComboBox {
public:
    using QComboBox::QComboBox;
    bool noTyping = false;
    bool readOnly = false;

    void showPopup() override {
        if (!readOnly) QComboBox::showPopup();
    }

protected:
    void mousePressEvent(QMouseEvent* e) override {
        // The press still focuses the box, as the window system does before
        // it gets here; only the list stays shut.
        if (readOnly) {
            e->accept();
            return;
        }
        QComboBox::mousePressEvent(e);
    }
    void wheelEvent(QWheelEvent* e) override {
        if (readOnly) {
            e->ignore();
            return;
        }
        QComboBox::wheelEvent(e);
    }
    void keyPressEvent(QKeyEvent* e) override {
        // Unused keys go on to the window, as the box's own unused keys do.
        if (readOnly) {
            e->ignore();
            return;
        }
        if (noTyping && !e->text().isEmpty() && e->text()[0].isPrint() && e->key() != Qt::Key_Space) {
            e->accept();
            return;
        }
        QComboBox::keyPressEvent(e);
    }
};
} // namespace

TComboBox::TComboBox(TComponent* owner, TWinControl* parent) : TWinControl(owner, parent, implFor(new ComboWidget(hostFor(parent)))) {
    FImpl->attach(this);
    auto* cb = widgetOf<QComboBox>(this);
    // Only a choice of the user runs OnChange; the program sets ItemIndex quietly.
    QObject::connect(cb, QOverload<int>::of(&QComboBox::activated), [this](int) {
        if (OnChange) RunHandler([&] { OnChange(this); });
    });
}

TRzComboBox::TRzComboBox(TComponent* owner, TWinControl* parent) : TComboBox(owner, parent) {
    widgetOf<ComboWidget>(this)->noTyping = true;
}

void TComboBox::Apply(const Props& p) {
    ApplyWinControlProps(p);
    widgetOf<QComboBox>(this)->setEditable(p.Editable);
    SetReadOnly(p.ReadOnly);
    SetItems(p.Items);
    SetItemIndex(p.ItemIndex);
    OnChange = p.OnChange;
}

void TComboBox::SetItems(const std::vector<std::string>& items) {
    auto* cb = widgetOf<QComboBox>(this);
    cb->clear();
    for (auto& s : items) cb->addItem(toQ(s));
}
int TComboBox::ItemCount() const { return widgetOf<QComboBox>(this)->count(); }
std::string TComboBox::Item(int i) const { return fromQ(widgetOf<QComboBox>(this)->itemText(i)); }
int TComboBox::ItemIndex() const { return widgetOf<QComboBox>(this)->currentIndex(); }
void TComboBox::SetItemIndex(int i) {
    auto* cb = widgetOf<QComboBox>(this);
    cb->setCurrentIndex(i >= 0 && i < cb->count() ? i : -1);
}
std::string TComboBox::Caption() const { return fromQ(widgetOf<QComboBox>(this)->currentText()); }
bool TComboBox::ReadOnly() const { return widgetOf<ComboWidget>(this)->readOnly; }
void TComboBox::SetReadOnly(bool on) {
    auto* cb = widgetOf<ComboWidget>(this);
    cb->readOnly = on;
    if (on) cb->hidePopup();
}

// ---- TGroupBox, TPanel

TGroupBox::TGroupBox(TComponent* owner, TWinControl* parent) : TWinControl(owner, parent, implFor(new QGroupBox)) {
    FImpl->attach(this);
}
void TGroupBox::Apply(const Props& p) {
    ApplyWinControlProps(p);
    SetCaption(p.Caption);
}
std::string TGroupBox::Caption() const { return fromQ(widgetOf<QGroupBox>(this)->title()); }
void TGroupBox::SetCaption(const std::string& text) { widgetOf<QGroupBox>(this)->setTitle(toQ(text)); }

TPanel::TPanel(TComponent* owner, TWinControl* parent) : TWinControl(owner, parent, implFor(new QLabel)) {
    FImpl->attach(this);
    auto* l = widgetOf<QLabel>(this);
    l->setAlignment(Qt::AlignCenter);
}
void TPanel::Apply(const Props& p) {
    ApplyWinControlProps(p);
    auto* l = widgetOf<QLabel>(this);
    l->setFrameStyle(p.BevelOuter == bvNone ? QFrame::NoFrame
                                            : (QFrame::Panel | (p.BevelOuter == bvRaised ? QFrame::Raised : QFrame::Sunken)));
    SetCaption(p.Caption);
}
std::string TPanel::Caption() const { return FCaption; }
void TPanel::SetCaption(const std::string& text) {
    FCaption = text;
    widgetOf<QLabel>(this)->setText(toQ(text));
}
