#include "tests/app/randomuser/Draw.h"

#include "platform/ui/StdCtrls.h"
#include "platform/ui/TestScreen.h"
#include "tests/app/randomuser/Screen.h"
#include "tests/app/randomuser/Seam.h"

#include <algorithm>
#include <functional>

namespace randomuser {

namespace {

// How often each kind of step is drawn, as weights; only the kinds that
// have something on screen to act on take part.
struct Weights {
    int answerBox = 30;       // a button of the message box up
    int keyToBox = 4;         // Return or Escape to it
    int modalQuestion = 30;   // a control of a modal window (it blocks the rest)
    int leaveModal = 25;      // ... its answer buttons or its close box: the user wants on
    int menuBlocked = 3;      // the menu bar of a main window a modal window blocks
    int questionWhileBusy = 22;  // a question beside the others while a busy window is up
    int questionBeside = 3;   // ... while nothing is busy: the run should not end at its start
    int menu = 28;
    int control = 26;
    int closeBox = 12;
    int key = 6;
    int moveWhileBusy = 10;   // a busy window kept on top covers what the user wants
    int move = 3;
    int wait = 3;
};
constexpr Weights kWeights;

// The rows the user in a hurry reaches for: the file loads start an
// operation with no question first, mostly with a file of the kind their
// dialog lists, and the quit. Every other row is as likely as any other.
struct Hurry {
    const char* row;
    int weight;
    const char* file;  // mostly answered with, if anything
};
constexpr Hurry kHurry[] = {
    {"Open", 8, "good.prs"}, {"Download", 8, "good.unt"}, {"Upload", 1, "new"}, {"Save", 1, "new"}, {"Exit", 2, nullptr},
};
const Hurry* hurryOf(const std::string& row) {
    for (const Hurry& h : kHurry)
        if (row == h.row) return &h;
    return nullptr;
}

// Numbers a user types: plain, signed, fractional, out of every range,
// and the unit's lock code.
const std::vector<std::string> kNumbers{"0", "1", "12", "-6", "0.5", "250", "1000", "99999", "0958", "-"};

template <class T>
T pickFrom(Rng& rng, const std::vector<T>& items) {
    return items[static_cast<std::size_t>(rng.Below(static_cast<int>(items.size())))];
}

TForm* pickForm(Rng& rng, const std::vector<TForm*>& forms, const std::function<int(TForm*)>& weight) {
    std::vector<int> weights;
    for (TForm* f : forms) weights.push_back(weight(f));
    return forms[static_cast<std::size_t>(rng.Pick(weights))];
}

Step onControl(Rng& rng, TForm* form) {
    Step s;
    TControl* c = pickFrom(rng, UsableControls(form));
    s.form = form->Name();
    s.control = c->Name();
    const int w = std::max(1, c->Width()), h = std::max(1, c->Height());
    auto anywhere = [&](int& x, int& y) {
        x = rng.Below(w);
        y = rng.Below(h);
    };
    s.kind = Step::Kind::Click;
    s.x = w / 2;
    s.y = h / 2;
    switch (KindOf(c)) {
    case ControlKind::Field:
        s.kind = Step::Kind::Type;
        s.text = pickFrom(rng, kNumbers) + (rng.Below(10) < 7 ? " Return" : " Tab");
        break;
    case ControlKind::List: {
        const int items = static_cast<TComboBox*>(c)->ItemCount();
        if (items > 0) {
            s.kind = Step::Kind::Choose;
            s.item = rng.Below(items);
        }
        break;
    }
    case ControlKind::Stepper:
        s.kind = Step::Kind::UpDown;
        s.item = rng.Below(2) ? 1 : -1;
        break;
    case ControlKind::Slider:
    case ControlKind::Surface: {
        const int how = rng.Below(10);
        anywhere(s.x, s.y);
        if (how < 4) {
            s.kind = Step::Kind::Drag;
            anywhere(s.x2, s.y2);
        } else if (how < 6) {
            s.kind = Step::Kind::Wheel;
            s.x2 = rng.Below(2) ? 120 : -120;
        }
        break;
    }
    default: break;
    }
    return s;
}

} // namespace

UnitVariant DrawUnit(Rng& rng) {
    UnitVariant u;
    switch (rng.Pick({6, 10, 32, 14, 18, 4, 6, 5, 5})) {
    case 0: break;  // prompt
    case 1: u.lateMs = rng.Between(1, 8) * 50; break;
    case 2:
        // Prompt through the read, late once the user can act.
        u.lateMs = rng.Between(3, 13) * 50;
        u.lateFrom = 60;
        break;
    case 3:
        u.lateMs = rng.Between(6, 19) * 50;
        u.flagsLost = 2;
        break;
    case 4:
        u.locked = true;
        u.lateMs = rng.Between(6, 19) * 50;
        break;
    case 5:
        u.locked = true;
        u.refusesCodes = true;
        u.lateMs = rng.Between(0, 6) * 50;
        break;
    case 6:
        u.silentAfter = rng.Between(20, 500);
        u.lateMs = rng.Between(0, 4) * 50;
        break;
    case 7:
        u.lostAt = rng.Between(20, 500);
        u.lateMs = rng.Between(0, 4) * 50;
        break;
    default: u.present = false; break;
    }
    return u;
}

int Drawer::Pause() {
    switch (FRng.Pick({15, 25, 25, 20, 12, 3})) {
    case 0: return 0;
    case 1: return FRng.Between(1, 60);
    case 2: return FRng.Between(60, 200);
    case 3: return FRng.Between(200, 500);
    case 4: return FRng.Between(500, 1200);
    default: return FRng.Between(1500, 3000);
    }
}

std::string Drawer::FileAnswer(const std::string& row) {
    const Hurry* hurry = hurryOf(row);
    if (hurry && hurry->file && FRng.Below(4) != 0) return hurry->file;
    return kFileAnswers[static_cast<std::size_t>(FRng.Pick({30, 30, 10, 10, 10, 10}))];
}

Step Drawer::Next() {
    const std::vector<TForm*> forms = FormsOnScreen();
    const std::vector<std::string> box = TestScreen::MessageBoxButtons();
    TForm* main = LiveForms().front();
    const bool busy = std::any_of(forms.begin(), forms.end(), ShowsBusy);
    // A question beside the others is answered by its own option only, so
    // that how often it is weighs as the screen says.
    std::vector<TForm*> modal, beside, usable;
    for (TForm* f : forms) {
        if (UsableControls(f).empty()) continue;
        if (f->Modal()) modal.push_back(f);
        else if (Asks(f)) beside.push_back(f);
        if (f->Modal() || !Asks(f)) usable.push_back(f);
    }

    std::vector<int> weights;
    std::vector<std::function<Step()>> makes;
    auto option = [&](bool available, int weight, std::function<Step()> make) {
        if (!available) return;
        weights.push_back(weight);
        makes.push_back(std::move(make));
    };
    option(!box.empty(), kWeights.answerBox, [&] { return Step{.kind = Step::Kind::Answer, .text = pickFrom(FRng, box)}; });
    option(!box.empty(), kWeights.keyToBox,
           [&] { return Step{.kind = Step::Kind::Key, .text = FRng.Below(2) ? "Return" : "Escape"}; });
    option(!modal.empty(), kWeights.modalQuestion, [&] { return onControl(FRng, pickFrom(FRng, modal)); });
    // Answered with its own buttons; while a busy window is up the user in
    // a hurry goes ahead more often than not.
    option(!beside.empty(), busy ? kWeights.questionWhileBusy : kWeights.questionBeside, [&] {
        TForm* f = pickFrom(FRng, beside);
        const std::vector<TControl*> answers = AnswerButtons(f);
        if (answers.empty()) return onControl(FRng, f);
        std::vector<int> weights;
        for (TControl* c : answers) weights.push_back(busy && (c->Caption() == "OK" || c->Caption() == "Yes") ? 3 : 1);
        TControl* c = answers[static_cast<std::size_t>(FRng.Pick(weights))];
        return Step{.kind = Step::Kind::Click, .form = f->Name(), .control = c->Name(), .x = c->Width() / 2, .y = c->Height() / 2};
    });
    option(!modal.empty(), kWeights.leaveModal, [&] {
        TForm* f = pickFrom(FRng, modal);
        const std::vector<TControl*> answers = AnswerButtons(f);
        if (answers.empty() || FRng.Below(4) == 0) return Step{.kind = Step::Kind::CloseBox, .form = f->Name()};
        TControl* c = pickFrom(FRng, answers);
        return Step{.kind = Step::Kind::Click, .form = f->Name(), .control = c->Name(), .x = c->Width() / 2, .y = c->Height() / 2};
    });
    option(main->Visible(), TestDriver::WindowBlocked(main) ? kWeights.menuBlocked : kWeights.menu, [&] {
        const std::vector<TestScreen::MenuEntry> entries = TestScreen::MenuBarEntries(main);
        if (entries.empty()) return Step{.kind = Step::Kind::Wait};
        // An entry with more behind it is tried more often.
        std::vector<int> behind;
        for (const auto& e : entries) behind.push_back(1 + e.rows);
        return Step{.kind = Step::Kind::Menu, .menu = {entries[static_cast<std::size_t>(FRng.Pick(behind))].caption}};
    });
    option(!usable.empty(), kWeights.control, [&] {
        return onControl(FRng, pickForm(FRng, usable, [&](TForm* f) {
                             return TestDriver::WindowBlocked(f) ? 1 : f == main || Asks(f) ? 3 : 2;
                         }));
    });
    option(!forms.empty(), kWeights.closeBox, [&] {
        TForm* f = pickForm(FRng, forms, [&](TForm* f) { return f == main ? 6 : Asks(f) || ShowsBusy(f) ? 2 : 1; });
        return Step{.kind = Step::Kind::CloseBox, .form = f->Name()};
    });
    option(true, kWeights.key, [&] {
        static const std::vector<std::string> keys{"Return", "Return", "Escape", "Escape", "Tab"};
        return Step{.kind = Step::Kind::Key, .text = pickFrom(FRng, keys)};
    });
    option(forms.size() >= 2, busy ? kWeights.moveWhileBusy : kWeights.move, [&] {
        TForm* f = pickForm(FRng, forms, [](TForm* f) { return ShowsBusy(f) ? 4 : 1; });
        const int dx = (FRng.Below(2) ? 1 : -1) * FRng.Between(150, 400);
        const int dy = (FRng.Below(2) ? 1 : -1) * FRng.Between(0, 250);
        return Step{.kind = Step::Kind::MoveWindow, .form = f->Name(), .x = dx, .y = dy};
    });
    option(true, kWeights.wait, [] { return Step{.kind = Step::Kind::Wait}; });
    return makes[static_cast<std::size_t>(FRng.Pick(weights))]();
}

int Drawer::Row(const std::vector<TestDriver::MenuRow>& rows) {
    std::vector<int> enabled, weights;
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (!rows[i].separator && rows[i].enabled) {
            enabled.push_back(static_cast<int>(i));
            const Hurry* hurry = hurryOf(rows[i].caption);
            weights.push_back(hurry ? hurry->weight : 1);
        }
    if (enabled.empty() || FRng.Below(20) == 0) return -1;
    return enabled[static_cast<std::size_t>(FRng.Pick(weights))];
}

} // namespace randomuser
