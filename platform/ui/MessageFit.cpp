#include "platform/ui/MessageFit.h"

#include "platform/ui/private/ControlImpl.h"
#include "platform/ui/private/FormImpl.h"
#include "platform/ui/private/MessageFit.h"

#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>

namespace {

// Lines much longer than this, in the font's average letters, are hard to
// follow back to their start: a long text wraps here before its window
// grows wider still.
constexpr int kComfortableLetters = 45;
// Where each of a message form's controls, and its client area, were put by
// the form's table: every fit starts again from there.
const char* const kDesigned = "tiroMessageDesign";

QSize wrappedSize(const QFontMetrics& metrics, const QString& text, int width) {
    return metrics.boundingRect(QRect(0, 0, width, QWIDGETSIZE_MAX), Qt::TextWordWrap, text).size();
}

// The narrowest width from `from` to `to` at which `fits` holds: a wrapped
// text is taken to grow no taller as its lines grow longer.
std::optional<int> narrowest(int from, int to, const std::function<bool(int)>& fits) {
    if (from > to || !fits(to)) return std::nullopt;
    while (from < to) {
        const int mid = from + (to - from) / 2;
        if (fits(mid)) to = mid;
        else from = mid + 1;
    }
    return to;
}

struct LabelFit {
    QSize view;  // the label's size, or its scroll area's
    bool scrolls = false;
};

// The place a word-wrapped message label takes for its text: as designed
// while the text fits there; else as tall as designed and no wider than it
// must be, up to a comfortable line; else a comfortable line (or the
// longest word) and as tall as the text, widened further only where the
// screen has no more height; else all of `room`, scrolling.
LabelFit labelFit(const QFontMetrics& metrics, const QString& text, QSize designed, QSize room) {
    room = room.expandedTo(designed);
    auto fits = [&](int width, int height) {
        const QSize wrapped = wrappedSize(metrics, text, width);
        return wrapped.width() <= width && wrapped.height() <= height;
    };
    if (fits(designed.width(), designed.height())) return {designed};
    const int comfortable = std::clamp(metrics.averageCharWidth() * kComfortableLetters, designed.width(), room.width());
    if (auto width = narrowest(designed.width(), comfortable, [&](int w) { return fits(w, designed.height()); }))
        return {{*width, designed.height()}};
    if (auto width = narrowest(comfortable, room.width(), [&](int w) { return fits(w, room.height()); }))
        return {{*width, std::max(designed.height(), wrappedSize(metrics, text, *width).height())}};
    return {room, true};
}

// Where a control of a message form goes when its label grows by `dw` x
// `dh`: a frame around the label grows with it, what lies below moves down
// with the row kept centred, what is centred above or beside it stays
// centred, and the rest (an icon in a corner) keeps its place.
QRect placeAroundGrownLabel(QRect control, QRect label, int clientWidth, int dw, int dh) {
    if (control.contains(label)) return control.adjusted(0, 0, dw, dh);
    if (control.top() >= label.top() + label.height()) return control.translated(dw / 2, dh);
    if (std::abs(2 * control.left() + control.width() - clientWidth) <= 2) return control.translated(dw / 2, 0);
    return control;
}

// labelFit for the text the label holds, its margins and indent around it.
LabelFit labelFit(const QLabel* label, QSize designed, QSize room) {
    const QSize around = label->size() - LabelTextBox(label).size();
    LabelFit fit = labelFit(label->fontMetrics(), label->text(), designed - around, room - around);
    fit.view += around;
    return fit;
}

QScrollArea* scrollAreaHolding(QLabel* label) {
    QWidget* viewport = label->parentWidget();
    auto* area = qobject_cast<QScrollArea*>(viewport ? viewport->parentWidget() : nullptr);
    return area && area->widget() == label ? area : nullptr;
}

// A scroll area in the label's place (in its parent's layout, when it has
// one), showing the label as wide as the area and as tall as its text.
QScrollArea* scrollInPlace(QLabel* label, QLayout* layout = nullptr) {
    auto* area = new QScrollArea(label->parentWidget());
    area->setObjectName(label->objectName() + QStringLiteral("Scroll"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setGeometry(label->geometry());
    // The layout hands back the item that held the label: ours to delete.
    if (layout) delete layout->replaceWidget(label, area);
    area->setWidget(label);
    // The form's own colour behind the text, as when it stands in its place.
    area->viewport()->setAutoFillBackground(false);
    label->setAutoFillBackground(false);
    area->show();
    return area;
}

// Back in its own place, should a text before have needed a scroll area.
void unscroll(QLabel* label) {
    QScrollArea* area = scrollAreaHolding(label);
    if (!area) return;
    QWidget* home = area->parentWidget();
    const QRect place = area->geometry();
    area->takeWidget();
    label->setParent(home);
    label->setGeometry(place);
    label->show();
    delete area;
}

// The window's frame moved so that its centre stays where it was, as far
// as the screen's free area lets it.
void keepCentre(QWidget* window, QPoint centre) {
    const QRect free = window->screen()->availableGeometry();
    QRect frame = window->frameGeometry();
    frame.moveCenter(centre);
    frame.moveLeft(std::max(free.left(), std::min(frame.left(), free.right() + 1 - frame.width())));
    frame.moveTop(std::max(free.top(), std::min(frame.top(), free.bottom() + 1 - frame.height())));
    window->move(frame.topLeft());
}

QRect designed(const QWidget* w) { return w->property(kDesigned).toRect(); }

} // namespace

QRect LabelTextBox(const QLabel* label) {
    // As QLabel lays its text out: inside its margin, and inside its indent
    // on the sides it aligns to (a framed label with no indent of its own
    // keeps half an x from its frame).
    const int margin = label->margin();
    QRect box = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    const Qt::Alignment align = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
    int indent = label->indent();
    if (indent < 0 && label->frameWidth() != 0) indent = label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - margin;
    if (indent > 0) {
        if (align & Qt::AlignLeft) box.setLeft(box.left() + indent);
        if (align & Qt::AlignRight) box.setRight(box.right() - indent);
        if (align & Qt::AlignTop) box.setTop(box.top() + indent);
        if (align & Qt::AlignBottom) box.setBottom(box.bottom() - indent);
    }
    return box;
}

void FitMessage(TForm* form, TLabel* message) {
    auto* label = widgetOf<QLabel>(message);
    FormWidget* window = form->formImpl()->form;
    QWidget* client = window->client;
    unscroll(label);
    if (label->parentWidget() != client) return;
    const auto controls = client->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    if (!client->property(kDesigned).isValid()) {
        client->setProperty(kDesigned, QRect(QPoint(), client->size()));
        for (QWidget* c : controls) c->setProperty(kDesigned, c->geometry());
    }
    const QSize clientDesigned = designed(client).size();
    const QRect labelDesigned = designed(label);
    label->setWordWrap(true);

    // The label may take whatever of the screen's free area the window's
    // frame and the rest of the form leave it.
    const QPoint centre = window->frameGeometry().center();
    const QSize frame = window->frameGeometry().size() - window->size();
    const QSize around = clientDesigned - labelDesigned.size();
    const QSize room = window->screen()->availableGeometry().size() - frame - around;
    const LabelFit fit = labelFit(label, labelDesigned.size(), room);

    const int dw = fit.view.width() - labelDesigned.width(), dh = fit.view.height() - labelDesigned.height();
    for (QWidget* c : controls)
        if (c->property(kDesigned).isValid())
            c->setGeometry(placeAroundGrownLabel(designed(c), labelDesigned, clientDesigned.width(), dw, dh));
    form->SetClientSize(clientDesigned.width() + dw, clientDesigned.height() + dh);
    if (fit.scrolls) scrollInPlace(label);
    keepCentre(window, centre);
}

// ---- the message box

bool FittedMessageBox::event(QEvent* e) {
    // Qt sizes the box anew on each layout request, from a label it takes
    // to stand in its layout alone: once fitted here, that size stands.
    if (FFitted && e->type() == QEvent::LayoutRequest) return QDialog::event(e);
    return QMessageBox::event(e);
}

void FittedMessageBox::showEvent(QShowEvent* e) {
    QMessageBox::showEvent(e);
    auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (FFitted || !label || !layout()) return;
    const QRect free = screen()->availableGeometry();
    const QRect frame = frameGeometry();
    if (frame.width() <= free.width() && frame.height() <= free.height()) return;
    FFitted = true;
    // Taken from the width Qt gave the label and a single line, the text
    // widens before it scrolls.
    const QSize around = size() - label->size();
    const QSize qtsLine(label->width(), label->fontMetrics().lineSpacing());
    const LabelFit fit = labelFit(label, qtsLine, free.size() - (frame.size() - size()) - around);
    label->setWordWrap(true);
    if (fit.scrolls) scrollInPlace(label, layout())->setFixedSize(fit.view);
    else label->setFixedSize(fit.view);
    setFixedSize(around + fit.view);
    keepCentre(this, frame.center());
}
