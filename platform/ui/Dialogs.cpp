/*
 * Shows message boxes and file dialogs, and lets replies queued beforehand take the place of the
 * user. A request is first checked against a held form, then recorded in the history, then
 * answered from its queue or by the unattended defaults; a real Qt dialog opens only when none of
 * these gives a reply. The queues, the history and the mode flags live in one state shared by both
 * kinds of dialog. Queued replies are used up in the order they were set, so they must be queued
 * in the order the dialogs will come.
 */
#include "platform/ui/Dialogs.h"

#include "platform/ui/Forms.h"
#include "platform/ui/private/ControlImpl.h"
#include "platform/ui/private/MessageFit.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <deque>
#include <optional>
#include <utility>

namespace {
struct SeamState {
    std::deque<int> answers;
    std::deque<std::string> files;
    std::vector<DialogSeam::Shown> history;
    bool headless = false;
    bool rescuing = false;
};
// Built on first call, so it can be used even while other globals are still being initialised.
SeamState& seam() {
    static SeamState s;
    return s;
}
// Kept apart from SeamState, so Reset leaves the observer in place.
std::function<void(const DialogSeam::Shown&)>& observer() {
    static std::function<void(const DialogSeam::Shown&)> o;
    return o;
}
// Runs before the reply is looked up, so an observer can still queue the answer to the very box it
// is told about.
void record(DialogSeam::Shown shown) {
    seam().history.push_back(std::move(shown));
    if (observer()) observer()(seam().history.back());
}

// "Preset files (*.prs)|*.prs|All files|*" -> "Preset files (*.prs);;All files (*)"
QString qtFilter(const std::string& filter) {
    QStringList parts = toQ(filter).split(QLatin1Char('|'));
    QStringList out;
    // Parts are read in pairs of label and patterns; a last part without a partner is dropped.
    // "Images|*.png;*.bmp" gives "Images (*.png *.bmp)". A label that already has a parenthesis is
    // passed on as it is, and its patterns part is not used.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString label = parts[i];
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        out << (label.contains(QLatin1Char('(')) ? label : label + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return out.join(QStringLiteral(";;"));
}
} // namespace

namespace DialogSeam {
void SetNextAnswer(int button) { seam().answers.push_back(button); }
void SetNextFileName(const std::string& path) { seam().files.push_back(path); }
void SetHeadless(bool headless) { seam().headless = headless; }
void SetRescuing(bool rescuing) { seam().rescuing = rescuing; }
bool Headless() { return seam().headless; }
const std::vector<Shown>& History() { return seam().history; }
void SetObserver(std::function<void(const Shown&)> o) { observer() = std::move(o); }
void Reset() {
    // The rescuing flag outlives a reset; queued replies, history and the headless flag do not.
    const bool rescuing = seam().rescuing;
    seam() = SeamState{};
    seam().rescuing = rescuing;
}
} // namespace DialogSeam

namespace {
// Nothing opens over a held form (TForm::ShowModalUntil).
bool refusedWhileHeld(const char* kind, const std::string& text) {
    const TForm* held = TForm::Held();
    if (!held) return false;
    ReportModalRefusal(std::string(kind) + " \"" + text + "\" while " + (held->Name().empty() ? held->Caption() : held->Name()) +
                       " is held");
    return true;
}
} // namespace

namespace {
// The low four bits of the flags choose the buttons; the next four, masked with 0xF0 in showBox,
// choose the icon.
int boxKind(int flags) { return flags & 0xF; }

// The box itself, on screen until answered or, with `moot`, gone by itself.
int showBox(const std::string& text, const std::string& caption, int flags, const std::function<bool()>& moot,
            int pollMs) {
    FittedMessageBox box;
    box.setWindowTitle(toQ(caption));
    // The program's own words, a file's path or a system's message among
    // them: shown as they are, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(toQ(text));
    const int kind = boxKind(flags);
    if (kind == MB_OKCANCEL) box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    else if (kind == MB_YESNO) box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    else box.setStandardButtons(QMessageBox::Ok);
    if (flags & MB_DEFBUTTON2) box.setDefaultButton(kind == MB_YESNO ? QMessageBox::No : QMessageBox::Cancel);
    const int icon = flags & 0xF0;
    box.setIcon(icon == MB_ICONERROR ? QMessageBox::Critical
                : icon == MB_ICONQUESTION ? QMessageBox::Question
                : icon == MB_ICONWARNING ? QMessageBox::Warning
                : icon == MB_ICONINFORMATION ? QMessageBox::Information
                                             : QMessageBox::NoIcon);
    // A window of ours kept on top (a busy window, the connect window) would
    // cover the box the program shows over it, and with it the only button
    // that goes on: the box is kept on top too, above it as the newer one.
    const QWidgetList tops = QApplication::topLevelWidgets();
    if (std::any_of(tops.begin(), tops.end(),
                    [](const QWidget* w) { return w->isVisible() && (w->windowFlags() & Qt::WindowStaysOnTopHint); }))
        box.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Differs from the values of the standard buttons, so a box closed by the poll can't be
    // mistaken for an answered one.
    constexpr int kMoot = -1;
    QTimer poll;
    if (moot) {
        // The timer fires inside the event loop of exec. At least 1 ms is kept between checks,
        // since an interval of 0 would fire on every pass of that loop.
        poll.setInterval(std::max(1, pollMs));
        QObject::connect(&poll, &QTimer::timeout, &box, [&] {
            // Stays false unless the check gets as far as giving a result, so the box then remains
            // open.
            bool gone = false;
            RunHandler([&] { gone = moot(); });
            if (gone) box.done(kMoot);
        });
        poll.start();
    }
    const QuestionScope asking;
    const int result = box.exec();
    if (result == kMoot) return IDMOOT;
    switch (result) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    // Covers Cancel and also a box closed without a button.
    default: return IDCANCEL;
    }
}
} // namespace

int MessageBoxUntil(const std::string& text, const std::string& caption, int flags, const std::function<bool()>& moot,
                    int pollMs) {
    if (TForm::Held()) {
        // Nothing opens over a held form. A message only tells: it comes
        // when the hold is over; a question cannot wait for its answer.
        if (boxKind(flags) == MB_OK && !moot) {
            // The strings are captured by value because the box runs after this call has returned.
            // The caller gets IDOK at once, before the user has seen the message.
            OpenInTurn([text, caption, flags] { MessageBox(text, caption, flags); });
            return IDOK;
        }
        if (refusedWhileHeld("message box", text)) return IDCANCEL;
    }
    // Asked before recording, so a question already settled leaves no history entry and uses up no
    // queued answer.
    if (moot && moot()) return IDMOOT;
    auto& s = seam();
    record({"message", caption, text});
    if (!s.answers.empty()) {
        const int a = s.answers.front();
        s.answers.pop_front();
        // kOnScreen is used up like any other entry but opens the real box, even when headless or
        // rescuing.
        if (a != DialogSeam::kOnScreen) return a;
    } else if (s.rescuing) {
        // Rescuing is tested before headless and differs from it for yes/no questions: Yes here,
        // IDCANCEL there. Both give IDOK to a plain message and IDCANCEL to an OK/Cancel box.
        return boxKind(flags) == MB_YESNO ? IDYES : boxKind(flags) == MB_OK ? IDOK : IDCANCEL;
    } else if (s.headless) {
        return boxKind(flags) == MB_OK ? IDOK : IDCANCEL;
    }
    return showBox(text, caption, flags, moot, pollMs);
}

int MessageBox(const std::string& text, const std::string& caption, int flags) {
    return MessageBoxUntil(text, caption, flags, {}, 0);
}

void ShowMessage(const std::string& text) {
    MessageBox(text, Application ? Application->Title() : std::string(), MB_OK);
}

bool TOpenDialog::Execute() {
    if (refusedWhileHeld("file dialog", FProps.Title)) return false;
    auto& s = seam();
    record({"file", FProps.Title, FProps.Filter});
    // Without a value, nothing has replied yet and the real dialog opens. An empty path is a reply
    // too, and means cancelled.
    std::optional<std::string> chosen;
    if (!s.files.empty()) {
        chosen = s.files.front();
        s.files.pop_front();
    } else if (s.headless) {
        chosen = std::string();
    }
    if (!chosen) {
        const QuestionScope asking;
        QString f = Saving() ? QFileDialog::getSaveFileName(nullptr, toQ(FProps.Title), toQ(FProps.InitialDir), qtFilter(FProps.Filter))
                             : QFileDialog::getOpenFileName(nullptr, toQ(FProps.Title), toQ(FProps.InitialDir), qtFilter(FProps.Filter));
        chosen = fromQ(f);
    }
    // On cancel, FileName keeps what it held before.
    if (chosen->empty()) return false;
    FileName = *chosen;
    return true;
}
