#pragma once
// Message boxes and file dialogs, with a seam through which tests give the
// next answer so that no modal dialog ever blocks a test.

#include "platform/ui/Controls.h"

#include <functional>
#include <string>
#include <vector>

constexpr int MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_YESNO = 0x4, MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20,
              MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40;
// The second button (Cancel, No) is the one Return presses, not the first.
constexpr int MB_DEFBUTTON2 = 0x100;
constexpr int IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7;
// The box went by itself: what it asked no longer matters (MessageBoxUntil).
constexpr int IDMOOT = 100;

// Shows a modal message box and returns the button pressed (IDOK, ...).
// While a form is held (TForm::ShowModalUntil) a box with only OK (an
// error's message) is shown when the hold ends, and IDOK is returned at
// once; a box that asks something is refused (IDCANCEL) and reported.
int MessageBox(const std::string& text, const std::string& caption, int flags);
// The same, and the box goes by itself, returning IDMOOT, as soon as `moot`
// (asked every `pollMs`) is true: the question no longer matters.
int MessageBoxUntil(const std::string& text, const std::string& caption, int flags, const std::function<bool()>& moot,
                    int pollMs);
void ShowMessage(const std::string& text);

class TOpenDialog : public TComponent {
public:
    struct Props {
        std::string Title;
        std::string Filter;       // "Preset files (*.prs)|*.prs|All files|*"
        std::string DefaultExt;   // without the dot
        std::string InitialDir;
    };
    explicit TOpenDialog(TComponent* owner) : TComponent(owner) {}
    void Apply(const Props& p) { FProps = p; }
    // Shows the dialog; true with FileName set when the user chose a file.
    virtual bool Execute();
    std::string FileName;
    std::string Filter() const { return FProps.Filter; }
    std::string DefaultExt() const { return FProps.DefaultExt; }

protected:
    virtual bool Saving() const { return false; }
    Props FProps;
};

class TSaveDialog : public TOpenDialog {
public:
    using TOpenDialog::TOpenDialog;

protected:
    bool Saving() const override { return true; }
};

// Test seam. Answers queued here are taken, in order, by the next dialogs
// instead of showing them. In headless mode a dialog with no queued answer is
// not shown either: it answers Cancel and is recorded, so a test never hangs.
// The answer kOnScreen shows the next message box for real, for the test to
// answer through the driver, or to see it go by itself.
namespace DialogSeam {
constexpr int kOnScreen = -100;
struct Shown {
    std::string kind;     // "message" or "file"
    std::string caption;
    std::string text;
};
void SetNextAnswer(int button);
void SetNextFileName(const std::string& path);  // empty: the user cancels
void SetHeadless(bool headless);
bool Headless();
// While a test is being rescued from a wait that would never end, a box
// with no answer queued gives up: Yes to a Yes/No question (the quit's
// "Quit anyway?"), else OK or Cancel.
void SetRescuing(bool rescuing);
const std::vector<Shown>& History();
void Reset();
// Called as each dialog is recorded, before it answers: for a test that
// looks at what the program was doing as it asked. Reset leaves it.
void SetObserver(std::function<void(const Shown&)> observer);
} // namespace DialogSeam
