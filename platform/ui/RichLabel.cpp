/*
 * Wraps a QLabel set to rich text and, with auto-size on, refits its height each time the text
 * changes. The label itself holds the markup, so both text getters read it back from there.
 */
#include "platform/ui/RichLabel.h"

#include "platform/ui/private/ControlImpl.h"

#include <QLabel>
#include <QTextDocument>

TRTFLabel::TRTFLabel(TComponent* owner, TWinControl* parent)
    : TControl(owner, parent, std::make_unique<ControlImpl>(new QLabel)) {
    FImpl->attach(this);
    auto* l = widgetOf<QLabel>(this);
    l->setAttribute(Qt::WA_TranslucentBackground);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setTextFormat(Qt::RichText);
    l->setTextInteractionFlags(Qt::NoTextInteraction);
}

void TRTFLabel::Apply(const Props& p) {
    auto* l = widgetOf<QLabel>(this);
    // Auto-size and word wrap must be set before SetRichText runs, since it measures with both.
    FAutoSize = p.AutoSize;
    l->setWordWrap(p.WordWrap);
    ApplyControlProps(p);
    SetRichText(p.RichText);
}

std::string TRTFLabel::RichText() const { return fromQ(widgetOf<QLabel>(this)->text()); }

void TRTFLabel::SetRichText(const std::string& text) {
    auto* l = widgetOf<QLabel>(this);
    l->setText(toQ(text));
    if (!FAutoSize) return;
    // The width stays as placed; the height follows the text.
    const int w = l->width() > 0 ? l->width() : l->sizeHint().width();
    // A wrapped label 200 wide stays 200 and takes the height its lines need there; one with no
    // width yet first takes the hint's.
    l->resize(w, l->wordWrap() ? l->heightForWidth(w) : l->sizeHint().height());
}

std::string TRTFLabel::PlainText() const {
    QTextDocument doc;
    // The label's text() returns the markup, so a temporary document parses it and gives back the
    // readable text.
    doc.setHtml(widgetOf<QLabel>(this)->text());
    return fromQ(doc.toPlainText());
}
