#pragma once
// The message box's side of MessageFit.h. Only files of platform/ui include
// this.

#include <QLabel>
#include <QMessageBox>

// Where the label lays its text out: its contents inside its margin and
// indent. A text wider or taller than this is cut.
QRect LabelTextBox(const QLabel* label);

// The message box as Qt sizes it (a short text on one line, a longer one
// wrapped at a comfortable width, as tall as it needs), held within the
// screen's free area: a text taller than that widens, and scrolls in its
// place when even the screen's width leaves it too tall.
class FittedMessageBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    bool FFitted = false;
};
