#include "platform/ui/Dialogs.h"

#include "platform/ui/Forms.h"
#include "platform/ui/private/ControlImpl.h"

#include <QFileDialog>
#include <QMessageBox>

#include <deque>
#include <optional>

namespace {
struct SeamState {
    std::deque<int> answers;
    std::deque<std::string> files;
    std::vector<DialogSeam::Shown> history;
    bool headless = false;
};
SeamState& seam() {
    static SeamState s;
    return s;
}

// "Preset files (*.prs)|*.prs|All files|*" -> "Preset files (*.prs);;All files (*)"
QString qtFilter(const std::string& filter) {
    QStringList parts = toQ(filter).split(QLatin1Char('|'));
    QStringList out;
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
bool Headless() { return seam().headless; }
const std::vector<Shown>& History() { return seam().history; }
void Reset() { seam() = SeamState{}; }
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

int MessageBox(const std::string& text, const std::string& caption, int flags) {
    if (refusedWhileHeld("message box", text)) return IDCANCEL;
    auto& s = seam();
    s.history.push_back({"message", caption, text});
    if (!s.answers.empty()) {
        int a = s.answers.front();
        s.answers.pop_front();
        return a;
    }
    if (s.headless) return (flags & 0xF) == MB_OK ? IDOK : IDCANCEL;
    QMessageBox box;
    box.setWindowTitle(toQ(caption));
    box.setText(toQ(text));
    int kind = flags & 0xF;
    if (kind == MB_OKCANCEL) box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    else if (kind == MB_YESNO) box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    else box.setStandardButtons(QMessageBox::Ok);
    int icon = flags & 0xF0;
    box.setIcon(icon == MB_ICONERROR ? QMessageBox::Critical
                : icon == MB_ICONQUESTION ? QMessageBox::Question
                : icon == MB_ICONWARNING ? QMessageBox::Warning
                : icon == MB_ICONINFORMATION ? QMessageBox::Information
                                             : QMessageBox::NoIcon);
    switch (box.exec()) {
    case QMessageBox::Ok: return IDOK;
    case QMessageBox::Yes: return IDYES;
    case QMessageBox::No: return IDNO;
    default: return IDCANCEL;
    }
}

void ShowMessage(const std::string& text) {
    MessageBox(text, Application ? Application->Title() : std::string(), MB_OK);
}

bool TOpenDialog::Execute() {
    if (refusedWhileHeld("file dialog", FProps.Title)) return false;
    auto& s = seam();
    s.history.push_back({"file", FProps.Title, FProps.Filter});
    std::optional<std::string> chosen;
    if (!s.files.empty()) {
        chosen = s.files.front();
        s.files.pop_front();
    } else if (s.headless) {
        chosen = std::string();
    }
    if (!chosen) {
        QString f = Saving() ? QFileDialog::getSaveFileName(nullptr, toQ(FProps.Title), toQ(FProps.InitialDir), qtFilter(FProps.Filter))
                             : QFileDialog::getOpenFileName(nullptr, toQ(FProps.Title), toQ(FProps.InitialDir), qtFilter(FProps.Filter));
        chosen = fromQ(f);
    }
    if (chosen->empty()) return false;
    FileName = *chosen;
    return true;
}
