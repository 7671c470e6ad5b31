#pragma once
#include "platform/ui/StdCtrls.h"
// Forms and the application object.

#include "platform/io/MessageSink.h"
#include "platform/ui/Controls.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TBorderIcon : unsigned { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
enum TPosition { poDesigned, poDefault, poScreenCenter, poDesktopCenter, poMainFormCenter, poOwnerFormCenter };
enum TFormStyle { fsNormal, fsStayOnTop };
enum TCloseAction { caNone, caHide, caFree, caMinimize };
enum TWindowState { wsNormal, wsMinimized, wsMaximized };

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;

// What a form is to the user while it is up, for the windows that the
// program opens in their turn (OpenInTurn): nothing it opens comes over a
// question the user is answering.
enum TFormRole {
    frWindow,    // a question while shown modally (every dialog), else not
    frQuestion,  // a question whenever it is on screen, modal or not
    frProgress,  // never a question, modal or not: a busy window asks nothing
    frMonitor,   // a window that only shows what goes on (a trace): as frWindow,
                 // and it takes the user's input while the program is busy
};

class TMainMenu;
struct FormImpl;

class TForm : public TWinControl {
public:
    explicit TForm(TComponent* owner);
    ~TForm() override;

    // Form settings, as the top of each form's table gives them.
    struct Props {
        std::string Caption;
        int ClientWidth = 0;
        int ClientHeight = 0;
        TFormBorderStyle BorderStyle = bsSizeable;
        unsigned BorderIcons = biSystemMenu | biMinimize | biMaximize;
        TPosition Position = poDesigned;
        TFormStyle FormStyle = fsNormal;
        TFormRole Role = frWindow;
        TColor Color = clBtnFace;
        std::optional<TFont> Font;
        bool KeyPreview = false;
        TNotifyEvent OnCreate;
        TNotifyEvent OnShow;
        TNotifyEvent OnHide;
        TNotifyEvent OnActivate;
        TCloseEvent OnClose;
        TKeyEvent OnKeyDown;
        TNotifyEvent OnResize;
        TNotifyEvent OnPaint;
    };
    void Apply(const Props& p);

    std::string Caption() const override;
    void SetCaption(const std::string& text) override;
    int ClientWidth() const;
    int ClientHeight() const;
    void SetClientSize(int width, int height);
    void SetBorderStyle(TFormBorderStyle s);
    void SetPosition(TPosition p) { FPosition = p; }
    void SetFormStyle(TFormStyle s);
    void SetMenu(TMainMenu* menu);

    void SetVisible(bool v) override;
    void Show();
    void Hide();
    // Shows the form modally and returns its ModalResult. A form already
    // shown modally is not shown again: a second loop inside the first would
    // take the ending meant for the first, which then never ends. Nor is any
    // form shown modally while a form is held (ShowModalUntil). Both return
    // mrRefused at once and are reported (SetModalRefusalHandler).
    int ShowModal();
    // Shows the form modally, as ShowModal does, but returns at once: while
    // it is on screen no other window takes a click or a key, and it stays
    // until it hides or closes, which ends its modality. For a question
    // asked from a handler that must return before it is answered (the main
    // window's close handler, which its answer closes again). A form on
    // screen already is brought to the front instead.
    void ShowModalAndReturn();
    // The one call for a window that may be up already: shows the form
    // modally and returns its ModalResult; a form on screen already, modal
    // or not, is brought to the front and painted anew instead, and mrNone
    // is returned at once. A form whose modal show was ended but has not
    // returned yet (a window shown over it is still on its way out) is
    // shown anew: that show goes on, and mrNone is returned at once.
    int ShowModalOrRaise();
    // Shows the form modally until `done` is true, asked every `pollMs`:
    // a wait that nothing else ends or covers. While it runs the form is
    // held: its ModalResult, Hide and Close from elsewhere end nothing (a
    // modal result meant for a show beneath it waits until the hold is
    // over), and no other form, modal or not, and no message box is shown.
    // Each such attempt is refused and reported. Returns mrOk once `done`
    // is true, mrRefused (at once) while another form is held. A form on
    // screen already without modality is made modal for the hold, and is
    // left on screen as it was afterwards. A message box raised meanwhile
    // (an error) is shown when the hold ends.
    int ShowModalUntil(const std::function<bool()>& done, int pollMs);
    // The form held by ShowModalUntil, if any.
    static TForm* Held();
    bool Modal() const { return FModalDepth > 0 || Held() == this || FModalNoLoop; }
    TFormRole Role() const { return FRole; }
    void SetRole(TFormRole role) { FRole = role; }
    // Whether the user is answering this form now (see TFormRole).
    bool AsksNow() const;
    int ModalResult() const { return FModalResult; }
    void SetModalResult(int r);
    // Asks the form to close; OnClose may veto with caNone.
    void Close();
    // Runs OnActivate, as the form's activation does (once per activation);
    // a form class may do its own work there first.
    virtual void Activate();
    bool Active() const;
    void Center();
    // Normal, minimised or maximised, as the window system shows it.
    TWindowState WindowState() const;
    void SetWindowState(TWindowState s);

    TNotifyEvent OnCreate;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TCloseEvent OnClose;
    TNotifyEvent OnResize;
    bool KeyPreview = false;

    // Called by the application right after the form's constructor built its
    // controls: runs OnCreate.
    void DoCreate();

    // Messages from other threads (see MessageSink). The form's handler is
    // HandleMessage; it runs on the user-interface thread.
    tiro::io::MessageSink& Messages();
    std::shared_ptr<tiro::io::MessageSink> MessagesShared();
    virtual intptr_t HandleMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam);

    // Internal hooks of the window system.
    bool RunCloseQuery();
    // Runs OnShow as the form comes on screen, before it is painted or
    // activated; a form class may do its own work there first.
    virtual void DoShow();
    void DoHide();
    FormImpl* formImpl() const;

private:
    TPosition FPosition = poDesigned;
    TFormRole FRole = frWindow;
    int FModalResult = 0;
    int FModalDepth = 0;
    // Shown by ShowModalAndReturn and not hidden since.
    bool FModalNoLoop = false;
    // Shown anew while its ended modal show was still on its way out: that
    // show goes on (ShowModalOrRaise).
    bool FModalResumed = false;
    friend class FormWidget;
};

class TApplication : public TComponent {
public:
    TApplication();
    ~TApplication() override;

    // Creates the window system's application; loads the forms' font.
    void Initialize(int& argc, char** argv);
    std::string Title() const { return FTitle; }
    void SetTitle(const std::string& title);
    bool MainFormOnTaskBar = true;

    // Creates a form owned by the application and stores it in `ref` before
    // its OnCreate runs, so handlers can reach the global instance. The first
    // form created becomes the main form.
    template <class T, class... A>
    void CreateForm(T*& ref, A&&... args) {
        auto f = std::make_unique<T>(this, std::forward<A>(args)...);
        ref = f.get();
        if (!FMainForm) FMainForm = ref;
        InsertComponent(std::move(f));
        ref->DoCreate();
        FFormsCreated++;
    }
    TForm* MainForm() const { return FMainForm; }
    int FormsCreated() const { return FFormsCreated; }

    // Shows the main form and runs the message loop until Terminate.
    void Run();
    void Terminate();
    bool Terminated() const { return FTerminated; }
    void ProcessMessages();
    // Shows an error that escaped a handler, as the standard exception display.
    void ShowException(const std::string& message);
    // Runs `fn` on the user-interface thread as soon as the loop is idle.
    void Post(std::function<void()> fn);
    bool OnUiThread() const;

private:
    std::string FTitle;
    TForm* FMainForm = nullptr;
    int FFormsCreated = 0;
    bool FTerminated = false;
    struct Impl;
    std::unique_ptr<Impl> FImpl;
};

extern TApplication* Application;

// The screen's horizontal resolution in pixels per logical inch (96 at the
// usual scale), as the forms' canvases report it.
int ScreenPixelsPerInch();

// Whether Qt's large fills are kept on the painting thread instead of being
// handed to its thread pool and waited for (Application.cpp): only where the
// program was built for, and runs with, a Qt version where that was shown
// to work (InlineFillsSuitQt of the running version). Turned off, Qt
// chooses again; the refresh bench measures both.
bool InlineFillsAvailable();
void SetInlineFills(bool on);
bool InlineFillsSuitQt(std::string_view runningQtVersion);

// Where a refused window operation is reported (ShowModal, ShowModalUntil):
// the text names the form and what was refused. Always written to standard
// error; tests make it a failure. Returns the handler it replaces.
using ModalRefusalHandler = std::function<void(const std::string& what)>;
ModalRefusalHandler SetModalRefusalHandler(ModalRefusalHandler handler);
// Reports a refused window operation as above; for the dialogs of this layer.
void ReportModalRefusal(const std::string& what);

// ---- windows the program opens in their turn
// A window that a timer or an answer opens (a busy window, a dialog a step
// of an operation needs, a message) never comes over a question the user
// is answering, nor over a held form: a click meant for the question would
// land on it. Each waits its turn here.

// True while the user is asked something: a form asks now (AsksNow), or a
// message box or file dialog is up.
bool QuestionUp();
// Runs `open` when no question is up and no form is held: at once when so,
// else as soon as the last question has been answered, in the order asked
// for. `wanted`, when given, is asked right before: `open` is dropped when
// it says no (its reason has gone meanwhile, or the answer was to quit).
void OpenInTurn(std::function<void()> open, std::function<bool()> wanted = {});
// How many windows wait their turn.
std::size_t TurnsWaiting();
// Marks a question up while it lives: a message box or a file dialog, which
// are not forms.
class QuestionScope {
public:
    QuestionScope();
    ~QuestionScope();
    QuestionScope(const QuestionScope&) = delete;
    QuestionScope& operator=(const QuestionScope&) = delete;
};

// ---- input while the program is busy
// While `busy` says so, a press, a key or the wheel aimed at a window that
// asks nothing (neither modal nor a question, and no busy window) does not
// reach it: it is eaten, and `refused` runs right after (the busy window
// brought forward), once per press or key. Questions, message boxes, file
// dialogs and the busy window itself are answered as ever; a window's menu
// bar opens, its items being the program's to refuse one by one; and a
// close box is no press: the window's close handler decides.
void SetInputRefusal(std::function<bool()> busy, std::function<void()> refused);

// For a test's rescue, never for the program: ends every modal show, hold,
// message box and file dialog that runs, each as if cancelled, so that a
// test whose wait would never end fails instead of hanging.
void EndEveryWaitForRescue();
// Every form alive, in the order created.
std::vector<TForm*> LiveForms();

// Runs an event handler; an exception that escapes it goes to the
// application's exception display instead of unwinding through the window system.
void RunHandler(const std::function<void()>& fn);
