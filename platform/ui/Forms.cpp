#include "platform/ui/Forms.h"

#include "platform/ui/Menus.h"
#include "platform/ui/private/FormImpl.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QMessageBox>
#include <QKeyEvent>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <deque>
#include <utility>

// ---- messages from other threads

class FormSink : public tiro::io::MessageSink {
public:
    explicit FormSink(TForm* form, QObject* receiver) : FForm(form), FReceiver(receiver) {}

    void Post(const tiro::io::WindowMessage& m) override {
        std::lock_guard lock(FMutex);
        if (!FForm) return;
        TForm* form = FForm;
        auto alive = FAlive;
        QMetaObject::invokeMethod(
            FReceiver, [form, m, alive] {
                if (*alive) RunHandler([&] { form->HandleMessage(m.msg, m.wParam, m.lParam); });
            },
            Qt::QueuedConnection);
    }

    bool Send(const tiro::io::WindowMessage& m, std::stop_token stop, intptr_t* result) override {
        TForm* form = nullptr;
        {
            std::lock_guard lock(FMutex);
            form = FForm;
        }
        if (!form) return false;
        if (QThread::currentThread() == FReceiver->thread()) {
            intptr_t r = 0;
            RunHandler([&] { r = form->HandleMessage(m.msg, m.wParam, m.lParam); });
            if (result) *result = r;
            return true;
        }
        auto pending = std::make_shared<Pending>();
        {
            std::lock_guard lock(FMutex);
            if (!FForm) return false;
            auto alive = FAlive;
            QMetaObject::invokeMethod(
                FReceiver, [form, m, pending, alive, stop] {
                    {
                        // A stop requested before the handler starts ends the
                        // hand-over here too: the sender may not have woken yet
                        // to cancel it, and the link that asked for it is
                        // already closed.
                        std::lock_guard l(pending->mutex);
                        if (pending->cancelled || stop.stop_requested() || !*alive) {
                            pending->cancelled = true;
                            pending->cv.notify_all();
                            return;
                        }
                        pending->started = true;
                    }
                    intptr_t r = 0;
                    RunHandler([&] { r = form->HandleMessage(m.msg, m.wParam, m.lParam); });
                    std::lock_guard l(pending->mutex);
                    pending->result = r;
                    pending->done = true;
                    pending->cv.notify_all();
                },
                Qt::QueuedConnection);
        }
        std::unique_lock l(pending->mutex);
        for (;;) {
            if (pending->done) break;
            bool gone = !*FAlive;
            if ((stop.stop_requested() || gone) && !pending->started) {
                pending->cancelled = true;
                return false;
            }
            pending->cv.wait_for(l, stop, std::chrono::milliseconds(20), [&] { return pending->done; });
        }
        if (result) *result = pending->result;
        return true;
    }

    void Detach() {
        std::lock_guard lock(FMutex);
        *FAlive = false;
        FForm = nullptr;
    }

private:
    struct Pending {
        std::mutex mutex;
        std::condition_variable_any cv;
        bool started = false, done = false, cancelled = false;
        intptr_t result = 0;
    };
    std::mutex FMutex;
    TForm* FForm;
    QObject* FReceiver;
    std::shared_ptr<std::atomic<bool>> FAlive = std::make_shared<std::atomic<bool>>(true);
};

namespace {
// Lets the windows waiting their turn come up once nothing holds them back
// (see OpenInTurn below).
void scheduleTurns();
} // namespace

// ---- the form's widget

FormWidget::FormWidget(TForm* form) : QWidget(nullptr), FForm(form) {
    layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    client = new QWidget(this);
    layout->addWidget(client);
    setAttribute(Qt::WA_QuitOnClose, false);
}

void FormWidget::closeEvent(QCloseEvent* e) {
    if (!alive) return;
    // A held form waits for its own end; the user's close box cannot end it.
    if (TForm::Held() == FForm) {
        e->ignore();
        return;
    }
    if (FForm->RunCloseQuery()) e->accept();
    else e->ignore();
}

void FormWidget::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (alive && !e->spontaneous()) FForm->DoShow();
}

void FormWidget::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    // A modal show without a loop ends as the form goes (TForm::Show puts
    // the window's modality back at its next show).
    if (alive && !isVisible()) FForm->FModalNoLoop = false;
    if (alive && !e->spontaneous()) FForm->DoHide();
    // A question answered may let a window waiting its turn come up.
    scheduleTurns();
}

void FormWidget::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (!alive || e->type() != QEvent::ActivationChange) return;
    // The window system may report the same state more than once; one
    // activation runs OnActivate once.
    const bool nowActive = isActiveWindow();
    const bool becameActive = nowActive && !wasActive;
    wasActive = nowActive;
    if (becameActive) FForm->Activate();
}

void FormWidget::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (alive && FForm->OnResize) RunHandler([&] { FForm->OnResize(FForm); });
}

void FormWidget::keyPressEvent(QKeyEvent* e) {
    if (alive && FForm->OnKeyDown) {
        uint16_t key = virtualKeyOf(e);
        RunHandler([&] { FForm->OnKeyDown(FForm, key, shiftOf(e->modifiers())); });
    }
    QWidget::keyPressEvent(e);
}

void FormImpl::applyFlags() {
    Qt::WindowFlags f = Qt::Window;
    switch (border) {
    case bsNone: f |= Qt::FramelessWindowHint; break;
    case bsDialog: f = Qt::Dialog; break;
    case bsToolWindow:
    case bsSizeToolWin: f = Qt::Tool; break;
    default: break;
    }
    if (border != bsNone) {
        f |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        if (icons & biSystemMenu) {
            f |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            if (border != bsDialog && (icons & biMinimize)) f |= Qt::WindowMinimizeButtonHint;
            if (border != bsDialog && (icons & biMaximize)) f |= Qt::WindowMaximizeButtonHint;
        }
    }
    if (style == fsStayOnTop) f |= Qt::WindowStaysOnTopHint;
    bool wasVisible = form->isVisible();
    form->setWindowFlags(f);
    if (wasVisible) form->show();
}

// ---- refusals

namespace {
// The one form a ShowModalUntil holds; the user-interface thread only.
TForm* gHeld = nullptr;
// Set by a test's rescue: the hold ends without its check met.
bool gHoldRescued = false;
// Every form alive, in the order created.
std::vector<TForm*>& liveForms() {
    static std::vector<TForm*> forms;
    return forms;
}

ModalRefusalHandler& refusalHandler() {
    static ModalRefusalHandler handler;
    return handler;
}

std::string nameOf(const TForm* form) { return form->Name().empty() ? form->Caption() : form->Name(); }

// Refuses what would open, close or cover a form over the held one.
bool refusedWhileHeld(const TForm* form, const char* what) {
    if (!gHeld || gHeld == form) return false;
    ReportModalRefusal(nameOf(form) + ": " + what + " while " + nameOf(gHeld) + " is held");
    return true;
}
} // namespace

ModalRefusalHandler SetModalRefusalHandler(ModalRefusalHandler handler) {
    return std::exchange(refusalHandler(), std::move(handler));
}

void ReportModalRefusal(const std::string& what) {
    std::fprintf(stderr, "refused: %s\n", what.c_str());
    // A copy: the handler may replace itself.
    if (ModalRefusalHandler handler = refusalHandler()) handler(what);
}

TForm* TForm::Held() { return gHeld; }

// ---- turns

namespace {
struct Turn {
    std::function<void()> open;
    std::function<bool()> wanted;
};
std::deque<Turn>& turns() {
    static std::deque<Turn> waiting;
    return waiting;
}
// Message boxes and file dialogs up now.
int gNativeQuestions = 0;
bool gTurnsScheduled = false;

// Opens the windows whose turn has come, first asked first.
void runTurns() {
    gTurnsScheduled = false;
    while (!turns().empty() && !gHeld && !QuestionUp()) {
        Turn turn = std::move(turns().front());
        turns().pop_front();
        bool wanted = true;
        if (turn.wanted) RunHandler([&] { wanted = turn.wanted(); });
        if (!wanted) continue;
        // A turn may open a window modally and so not return for a while:
        // the turns behind it are looked at again from inside that window's
        // loop, and come as soon as nothing holds them back (a busy window
        // asks nothing; a dialog does).
        scheduleTurns();
        RunHandler(turn.open);
    }
}

// A popup (a menu, a drop-down list) that goes may let a window waiting its
// turn come: it is no form, so its hiding is watched here.
class PopupWatch : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Hide && !turns().empty())
            if (auto* w = qobject_cast<QWidget*>(watched); w && w->windowType() == Qt::Popup) scheduleTurns();
        return false;
    }
};

void watchPopups() {
    static PopupWatch* watch = nullptr;
    if (watch || !QCoreApplication::instance()) return;
    watch = new PopupWatch;
    watch->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watch);
}

void scheduleTurns() {
    if (turns().empty() || gTurnsScheduled) return;
    gTurnsScheduled = true;
    // On the next turn of the event loop: a question being answered is
    // still on the stack here, and the hide that called this is not over.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { runTurns(); });
}
} // namespace

bool TForm::AsksNow() const {
    if (!Visible() || FRole == frProgress) return false;
    return FRole == frQuestion || Modal();
}

bool QuestionUp() {
    if (gNativeQuestions > 0) return true;
    // An open menu (or drop-down list) is in the user's hands: a window
    // coming up now would take the Return or the click meant for its item.
    if (QApplication::activePopupWidget()) return true;
    for (const TForm* form : liveForms())
        if (form->AsksNow()) return true;
    return false;
}

void OpenInTurn(std::function<void()> open, std::function<bool()> wanted) {
    watchPopups();
    turns().push_back({std::move(open), std::move(wanted)});
    runTurns();
}

std::size_t TurnsWaiting() { return turns().size(); }


QuestionScope::QuestionScope() { ++gNativeQuestions; }
QuestionScope::~QuestionScope() {
    --gNativeQuestions;
    scheduleTurns();
}

void EndEveryWaitForRescue() {
    for (TForm* form : liveForms()) {
        auto* fi = form->formImpl();
        if (fi->holdLoop) {
            gHoldRescued = true;
            fi->holdLoop->exit(0);
        }
        if (form->Modal() && fi->modalLoop && TForm::Held() != form) form->SetModalResult(mrCancel);
    }
    // Message boxes and file dialogs; a Yes/No question is answered Yes, the
    // answer that gives up waiting (the quit's "Quit anyway?").
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QDialog*>(top);
        if (!dialog || !dialog->isVisible() || dynamic_cast<FormWidget*>(top)) continue;
        if (auto* box = qobject_cast<QMessageBox*>(dialog); box && box->button(QMessageBox::Yes)) box->done(QMessageBox::Yes);
        else dialog->reject();
    }
}

std::vector<TForm*> LiveForms() { return liveForms(); }

// ---- TForm

namespace {
std::unique_ptr<ControlImpl> makeFormImpl(TForm* form) {
    return std::make_unique<FormImpl>(new FormWidget(form));
}
TFont defaultFormFont() { return TFont{}; }
} // namespace

TForm::TForm(TComponent* owner) : TWinControl(owner, nullptr, makeFormImpl(this)) {
    liveForms().push_back(this);
    auto* fi = formImpl();
    fi->sink = std::make_shared<FormSink>(this, fi->form);
    SetFont(defaultFormFont());
    SetColor(clBtnFace);
    fi->form->hide();
}

TForm::~TForm() {
    std::erase(liveForms(), this);
    auto* fi = formImpl();
    fi->sink->Detach();
    fi->form->alive = false;
    // Controls must not call back into a form that is going away.
    for (auto& c : Components())
        if (auto* ctl = dynamic_cast<TControl*>(c.get())) ctl->impl()->detach();
    if (fi->modalLoop) fi->modalLoop->exit(0);
    if (fi->holdLoop) fi->holdLoop->exit(0);
    if (gHeld == this) gHeld = nullptr;
}

FormImpl* TForm::formImpl() const { return static_cast<FormImpl*>(FImpl.get()); }

void TForm::Apply(const Props& p) {
    auto* fi = formImpl();
    fi->border = p.BorderStyle;
    fi->icons = p.BorderIcons;
    fi->style = p.FormStyle;
    fi->applyFlags();
    if (!p.Caption.empty()) SetCaption(p.Caption);
    if (p.Font) SetFont(*p.Font);
    SetColor(p.Color);
    if (p.ClientWidth > 0 && p.ClientHeight > 0) SetClientSize(p.ClientWidth, p.ClientHeight);
    FPosition = p.Position;
    FRole = p.Role;
    KeyPreview = p.KeyPreview;
    OnCreate = p.OnCreate;
    OnShow = p.OnShow;
    OnHide = p.OnHide;
    OnActivate = p.OnActivate;
    OnClose = p.OnClose;
    OnKeyDown = p.OnKeyDown;
    OnResize = p.OnResize;
}

std::string TForm::Caption() const { return fromQ(formImpl()->form->windowTitle()); }
void TForm::SetCaption(const std::string& text) { formImpl()->form->setWindowTitle(toQ(text)); }

TWindowState TForm::WindowState() const {
    const Qt::WindowStates st = formImpl()->form->windowState();
    if (st & Qt::WindowMinimized) return wsMinimized;
    if (st & (Qt::WindowMaximized | Qt::WindowFullScreen)) return wsMaximized;
    return wsNormal;
}

void TForm::SetWindowState(TWindowState s) {
    Qt::WindowStates st = formImpl()->form->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen);
    if (s == wsMinimized) st |= Qt::WindowMinimized;
    if (s == wsMaximized) st |= Qt::WindowMaximized;
    formImpl()->form->setWindowState(st);
}

int TForm::ClientWidth() const { return formImpl()->form->client->width(); }
int TForm::ClientHeight() const { return formImpl()->form->client->height(); }

void TForm::SetClientSize(int width, int height) {
    auto* fi = formImpl();
    int menuH = fi->menuBar ? fi->menuBar->sizeHint().height() : 0;
    fi->form->client->setMinimumSize(0, 0);
    bool fixed = fi->border != bsSizeable && fi->border != bsSizeToolWin;
    if (fixed) {
        fi->form->setFixedSize(width, height + menuH);
    } else {
        fi->form->setMinimumSize(0, 0);
        fi->form->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        fi->form->resize(width, height + menuH);
    }
    fi->form->client->resize(width, height);
}

void TForm::SetBorderStyle(TFormBorderStyle s) {
    formImpl()->border = s;
    formImpl()->applyFlags();
}

void TForm::SetFormStyle(TFormStyle s) {
    formImpl()->style = s;
    formImpl()->applyFlags();
}

void TForm::SetVisible(bool v) {
    if (v) Show();
    else Hide();
}

void TForm::Center() {
    auto* w = formImpl()->form;
    QRect area;
    if (FPosition == poMainFormCenter || FPosition == poOwnerFormCenter) {
        TForm* main = Application ? Application->MainForm() : nullptr;
        if (main && main != this && main->formImpl()->form->isVisible()) area = main->formImpl()->form->frameGeometry();
    }
    if (area.isNull()) {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen) return;
        area = FPosition == poDesktopCenter ? screen->virtualGeometry() : screen->availableGeometry();
    }
    QSize size = w->frameGeometry().size();
    w->move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

void TForm::Show() {
    if (refusedWhileHeld(this, "shown")) return;
    auto* fi = formImpl();
    // Hidden since a modal show that had no loop: its modality went with it.
    if (!fi->form->isVisible() && !FModalNoLoop && FModalDepth == 0 && gHeld != this &&
        fi->form->windowModality() != Qt::NonModal)
        fi->form->setWindowModality(Qt::NonModal);
    if (FPosition != poDesigned && FPosition != poDefault && !fi->form->isVisible()) Center();
    fi->form->show();
    fi->form->raise();
    fi->form->activateWindow();
}

void TForm::Hide() {
    if (gHeld == this) {
        ReportModalRefusal(nameOf(this) + ": hidden while it is held");
        return;
    }
    // A hidden modal window could never be answered: hiding ends its modal
    // show with Cancel, so the caller goes on.
    if (FModalDepth > 0 && FModalResult == 0) SetModalResult(mrCancel);
    formImpl()->form->hide();
}

namespace {
// Modality counts from a window's show on: one on screen already is shown
// anew with it, where it is.
void setModality(FormImpl* fi, Qt::WindowModality modality) {
    QWidget* form = fi->form;
    if (!form->isVisible()) {
        form->setWindowModality(modality);
        return;
    }
    const QPoint at = form->pos();
    form->hide();
    form->setWindowModality(modality);
    form->move(at);
    form->show();
}
} // namespace

int TForm::ShowModal() {
    if (refusedWhileHeld(this, "shown modally")) return mrRefused;
    if (gHeld == this || FModalDepth > 0) {
        ReportModalRefusal(nameOf(this) + ": shown modally again while its modal show runs");
        return mrRefused;
    }
    auto* fi = formImpl();
    FModalResult = 0;
    QEventLoop loop;
    QEventLoop* outer = fi->modalLoop;
    fi->modalLoop = &loop;
    ++FModalDepth;
    setModality(fi, Qt::ApplicationModal);
    Show();
    if (FModalResult == 0) {
        do {
            FModalResumed = false;
            loop.exec(QEventLoop::DialogExec);
        } while (FModalResumed && FModalResult == 0 && fi->form->alive);
    }
    FModalResumed = false;
    --FModalDepth;
    fi->modalLoop = outer;
    if (fi->form->alive) {
        fi->form->hide();
        fi->form->setWindowModality(Qt::NonModal);
    }
    scheduleTurns();
    return FModalResult;
}

void TForm::ShowModalAndReturn() {
    if (refusedWhileHeld(this, "shown modally")) return;
    auto* fi = formImpl();
    if (fi->form->isVisible()) {
        fi->form->raise();
        fi->form->activateWindow();
        return;
    }
    setModality(fi, Qt::ApplicationModal);
    FModalResult = 0;
    FModalNoLoop = true;
    Show();
}

int TForm::ShowModalOrRaise() {
    auto* fi = formImpl();
    // Its modal show was ended but has not returned yet: a window opened
    // over it (a busy window) still has its own loop on the way out above
    // it. A second show inside the first would be refused and the window
    // lost; the first goes on instead, shown anew, and returns when it is
    // answered this time.
    if (FModalDepth > 0 && FModalResult != 0 && fi->modalLoop) {
        if (refusedWhileHeld(this, "shown modally")) return mrRefused;
        FModalResult = 0;
        FModalResumed = true;
        setModality(fi, Qt::ApplicationModal);
        Show();
        return mrNone;
    }
    if (!fi->form->isVisible()) return ShowModal();
    if (refusedWhileHeld(this, "brought to the front")) return mrRefused;
    fi->form->raise();
    fi->form->activateWindow();
    fi->form->update();
    return mrNone;
}

int TForm::ShowModalUntil(const std::function<bool()>& done, int pollMs) {
    if (gHeld) {
        ReportModalRefusal(nameOf(this) + ": held while " + nameOf(gHeld) + " is held");
        return mrRefused;
    }
    bool finished = false;
    auto check = [&] { RunHandler([&] { finished = done(); }); };
    check();
    if (finished) return mrOk;

    auto* fi = formImpl();
    gHeld = this;
    // Under a modal show of its own the form is application-modal already;
    // one on screen without modality (a busy window shown beside the main
    // window) is made modal where it is for the hold, and left there as it
    // was afterwards.
    const bool shownBefore = FModalDepth == 0 && fi->form->isVisible();
    if (FModalDepth == 0) setModality(fi, Qt::ApplicationModal);
    Show();
    QEventLoop loop;
    fi->holdLoop = &loop;
    QTimer poll;
    poll.setInterval(std::max(1, pollMs));
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        check();
        if (finished || gHoldRescued) loop.exit(0);
    });
    poll.start();
    loop.exec(QEventLoop::DialogExec);
    poll.stop();
    // The form may have gone with the program meanwhile.
    if (gHeld != this) return finished ? mrOk : mrCancel;
    gHoldRescued = false;
    fi->holdLoop = nullptr;
    gHeld = nullptr;
    if (FModalDepth == 0) {
        if (!shownBefore) fi->form->hide();
        setModality(fi, Qt::NonModal);
    } else if (FModalResult != 0 && fi->modalLoop) {
        // The show beneath was ended while held: it ends now.
        fi->modalLoop->exit(0);
    }
    // What waited for the hold (an error's message) comes now, before the
    // caller goes on: after a quit's wait there may be no event loop left.
    runTurns();
    return finished ? mrOk : mrCancel;
}

void TForm::SetModalResult(int r) {
    FModalResult = r;
    if (gHeld == this) {
        if (r != 0) ReportModalRefusal(nameOf(this) + ": modal result set while it is held");
        return;
    }
    auto* fi = formImpl();
    if (r != 0 && fi->modalLoop) fi->modalLoop->exit(0);
}

void TForm::Close() {
    if (gHeld == this) {
        ReportModalRefusal(nameOf(this) + ": closed while it is held");
        return;
    }
    auto* fi = formImpl();
    if (FModalDepth > 0) {
        if (RunCloseQuery()) SetModalResult(mrCancel);
        return;
    }
    if (!fi->form->isVisible()) {
        // A hidden form still runs its close handler, as it would on the screen.
        RunCloseQuery();
        return;
    }
    fi->form->close();
}

bool TForm::RunCloseQuery() {
    TCloseAction action = (Application && Application->MainForm() == this) ? caFree : caHide;
    if (OnClose) RunHandler([&] { OnClose(this, action); });
    if (action == caNone) return false;
    if (FModalDepth > 0) {
        if (FModalResult == 0) FModalResult = mrCancel;
        if (formImpl()->modalLoop) formImpl()->modalLoop->exit(0);
    }
    if (Application && Application->MainForm() == this) Application->Terminate();
    return true;
}

void TForm::Activate() {
    if (OnActivate) RunHandler([&] { OnActivate(this); });
}

bool TForm::Active() const { return formImpl()->form->isActiveWindow(); }

void TForm::DoCreate() {
    if (OnCreate) RunHandler([&] { OnCreate(this); });
}

void TForm::DoShow() {
    if (OnShow) RunHandler([&] { OnShow(this); });
}

void TForm::DoHide() {
    if (OnHide) RunHandler([&] { OnHide(this); });
}


tiro::io::MessageSink& TForm::Messages() { return *formImpl()->sink; }
std::shared_ptr<tiro::io::MessageSink> TForm::MessagesShared() { return formImpl()->sink; }

intptr_t TForm::HandleMessage(uint32_t, uintptr_t, intptr_t) { return 0; }

namespace tiro::ui {
// Set by the test driver to try a form at another resolution; 0 = the screen's.
int gPixelsPerInchOverride = 0;
} // namespace tiro::ui

int ScreenPixelsPerInch() {
    if (tiro::ui::gPixelsPerInchOverride > 0) return tiro::ui::gPixelsPerInchOverride;
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? static_cast<int>(std::lround(screen->logicalDotsPerInchX())) : 96;
}
