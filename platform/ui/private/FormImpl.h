/*
 * Ties a form to its Qt window: the widget points back to the form and overrides window events,
 * while FormImpl keeps the widget, the event loops and the window settings.
 */
#pragma once

#include "platform/ui/Forms.h"
#include "platform/ui/private/ControlImpl.h"

#include <QEventLoop>
#include <QMenuBar>
#include <QVBoxLayout>

#include <condition_variable>
#include <mutex>

class FormWidget : public QWidget {
public:
    explicit FormWidget(TForm* form);
    TForm* FForm;
    QWidget* client = nullptr;
    QVBoxLayout* layout = nullptr;
    bool alive = true;
    bool wasActive = false;

protected:
    void closeEvent(QCloseEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

class FormSink;

struct FormImpl : ControlImpl {
    explicit FormImpl(FormWidget* w) : ControlImpl(w), form(w) {}
    // A plain pointer, unlike the base's QPointer: it does not turn null when Qt deletes the
    // widget.
    FormWidget* form;
    QEventLoop* modalLoop = nullptr;
    QEventLoop* holdLoop = nullptr;  // ShowModalUntil's
    QMenuBar* menuBar = nullptr;
    // FormSink may stay incomplete here, since a shared_ptr takes its deleter where the object is
    // created.
    std::shared_ptr<FormSink> sink;
    TFormBorderStyle border = bsSizeable;
    unsigned icons = biSystemMenu | biMinimize | biMaximize;
    TFormStyle style = fsNormal;
    bool shownOnce = false;
    void applyFlags();
};
