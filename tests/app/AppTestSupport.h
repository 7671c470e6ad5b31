#pragma once
// What the tests of the real windows share: acting on a modal window from
// inside its loop, answering the connect window after a lost link, catching
// the frames the main window hands to a link, and putting the editor back as
// a test found it.

#include "app/Globals.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Menus.h"
#include "platform/ui/TestDriver.h"
#include "tests/sim/SimHidBackend.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace apptest {

// Points one of the main window's hooks (FLinkWrite, FLinkTimeout,
// FSendWatch) at `value` while this object lives, and puts back what the
// hook held before on every way out of the scope, a failed assertion
// included: a hook never outlives what its function captured.
template <class Hook>
class ScopedHook {
public:
    ScopedHook(Hook& slot, std::type_identity_t<Hook> value) : FSlot(slot), FSaved(std::exchange(slot, std::move(value))) {}
    ~ScopedHook() { FSlot = std::move(FSaved); }
    ScopedHook(const ScopedHook&) = delete;
    ScopedHook& operator=(const ScopedHook&) = delete;

private:
    Hook& FSlot;
    Hook FSaved;
};

inline std::string outputPath(const std::string& name) {
    const char* dir = std::getenv("TIRO_TEST_OUTPUT");
    return std::string(dir ? dir : "/tmp") + "/" + name;
}

inline LUnitControl& Model() { return *fmMain->FUnitControl; }

// Changes the model as a file or the unit would (nothing is sent), then
// refreshes every window from it.
template <class F>
void RefreshWith(F change) {
    fmMain->SetLoading(1);
    change(Model());
    fmMain->SetLoading(0);
    fmMain->RefreshAllFromModel(&Model());
}

// The model back at the built-in defaults, every window refreshed from it,
// as after the start-up: the default preset current, no user preset in use.
inline void RefreshDefaults() {
    fmMain->FFollowUp = 0;
    fmMain->FCurrentPreset = 0;
    RefreshWith([](LUnitControl& m) {
        m.LoadDefaults();
        m.SetPresetUsedFlags(std::array<std::uint8_t, 12>{});
    });
}

// The unit's address the editor starts with, first octet in the top byte.
inline constexpr std::uint32_t kStartUnitIp = (192u << 24) | (168u << 16) | (1u << 8) | 101u;

// The main window with its own link again: default timing, unit 1 at its
// start-up address, the TCP client inactive. The taps are put back by the
// guards that set them (ScopedHook).
inline void useRealLink() {
    fmMain->ClientSocket->SetActive(false);
    fmMain->ClientSocket->SetAddress(product::kDefaultUnitAddress);
    fmMain->FTiming = tiro::link::LinkTiming{};
    fmMain->SetUnitId(1);
    fmMain->FUnitIp = kStartUnitIp;
    fmMain->FUnitAddress = product::kDefaultUnitAddress;
}

// Runs what was posted to the user-interface thread before this call.
inline bool runPostedEvents() {
    bool reached = false;
    Application->Post([&] { reached = true; });
    return TestDriver::WaitFor([&] { return reached; }, 10000);
}

// Back off-line with nothing left running, as after "Demo": polling stopped,
// an on-line unit disconnected through the link button (which stays
// disabled while a read runs or waits for the unlock code), every link
// closed and the connect window's timers stopped.
inline void backOffline() {
    fmMain->tmInLevelDet->SetEnabled(false);
    if (fmMain->FLinkUp && fmMain->rzbMenuLink->Enabled()) {
        TestDriver::Click(fmMain->rzbMenuLink);
        TestDriver::WaitFor([] { return !fmMain->AnyLinkOpen(); }, 10000);
    }
    fmMain->CloseLink();
    fmMain->ClientSocket->SetActive(false);
    // The connect window's outcome of the last attempt goes back to none, as
    // the program starts: a test that connected leaves it "connected".
    fmNetwork->SetLinkResult(false);
    for (TTimer* t : {fmNetwork->tmConnect, fmNetwork->tmWatchDog, fmNetwork->tmRunNetConnect, fmNetwork->tmRunComConnect,
                      fmNetwork->tmLinkBroken})
        t->SetEnabled(false);
    // What the closed link posted before it ended is handled now, not in
    // the next test.
    runPostedEvents();
}

// The control of a window that has the keyboard focus, where a key goes.
inline TWinControl* FocusedControl(TForm* form) {
    for (const auto& c : form->Components())
        if (auto* w = dynamic_cast<TWinControl*>(c.get()); w && w->Focused()) return w;
    return nullptr;
}

// A window keeps the control that had the focus when it was hidden and
// gives it the focus again at its next show, where the field commits its
// text when the focus next moves. So that no test's focus reaches into the
// next one, the control that held the focus when a test first showed a
// window (the one the window kept, or its first control) is noted here and
// given the focus back when the test ends.
inline std::map<TForm*, TWinControl*>& FocusAtFirstShow() {
    static std::map<TForm*, TWinControl*> noted;
    return noted;
}
inline void NoteFocus(TForm* form) {
    if (TWinControl* control = FocusedControl(form)) FocusAtFirstShow().try_emplace(form, control);
}
inline void PutBackFocus() {
    for (auto [form, control] : FocusAtFirstShow())
        if (control) control->SetFocus();
    FocusAtFirstShow().clear();
}

// Shows a window as the user brings it up and notes its focus.
inline void ShowWindow(TForm* form) {
    TestDriver::ShowForm(form);
    NoteFocus(form);
}

// The main window on screen as the user finds it, without the connect
// window that its first show would start. The show starts that connect's
// 300 ms timer; it is stopped before any event runs, since on a loaded
// machine the show's own event processing can outlast it, and the connect
// window would then wait, modal, for an answer no test gives.
inline void ShowMainWindow() {
    if (!fmMain->Visible()) {
        fmMain->Show();
        fmMain->tmStartConnect->SetEnabled(false);
        TestDriver::ShowForm(fmMain);
    }
    NoteFocus(fmMain);
}

// The link button, as the user presses it, on the main window on screen;
// the connect window is answered with "Demo" when its scan ends without a
// unit. Returns when the connect window has closed.
inline void PressLinkButton() {
    TComponent owner(nullptr);
    TTimer* demo = owner.Own<TTimer>(&owner);
    demo->Apply({.Enabled = true, .Interval = 20, .OnTimer = [](TObject*) {
                     if (fmNetwork->Modal() && fmNetwork->btnExit->Enabled()) TestDriver::Click(fmNetwork->btnExit);
                 }});
    ShowMainWindow();
    TestDriver::Click(fmMain->rzbMenuLink);
    demo->SetEnabled(false);
}

// Chooses from the main menu as the user does: the entry of the bar, then
// the item of each menu it opens, every one clicked at its place. False
// when a step finds nothing to click.
inline bool ChooseMainMenu(const std::vector<std::string>& path) {
    ShowMainWindow();
    return TestDriver::ChooseMenu(fmMain, path);
}

// The same for one item, by the captions of the item and of the menus above it.
inline bool ChooseMainMenu(TMenuItem* item) {
    std::vector<std::string> path;
    for (TMenuItem* i = item; i; i = i->ParentItem()) path.insert(path.begin(), i->Caption());
    return ChooseMainMenu(path);
}

// Acts on a modal window from inside its modal loop: polls until `form` is
// shown modally, then runs `act` once. The window is the active one by then,
// as a window system makes a modal window that comes up (the offscreen
// platform does not always), and its focus is noted.
class WhenModal {
public:
    WhenModal(TForm* form, std::function<void()> act) : FForm(form), FAct(std::move(act)), FOwner(nullptr) {
        FTimer = FOwner.Own<TTimer>(&FOwner);
        FTimer->Apply({.Enabled = true, .Interval = 5, .OnTimer = [this](TObject*) {
                           if (FForm->Modal() && FForm->Visible()) {
                               FTimer->SetEnabled(false);
                               if (!FForm->Active()) TestDriver::ShowForm(FForm);
                               NoteFocus(FForm);
                               FAct();
                               FDone = true;
                           }
                       }});
    }
    bool Done() const { return FDone; }

private:
    TForm* FForm;
    std::function<void()> FAct;
    TComponent FOwner;
    TTimer* FTimer;
    bool FDone = false;
};

// Acts from inside whatever loop runs (a modal window's, a wait's): polls
// until `ready` is true, then runs `act` once. What a user does the moment
// something comes about, wherever the program is.
class WhenTrue {
public:
    WhenTrue(std::function<bool()> ready, std::function<void()> act)
        : FReady(std::move(ready)), FAct(std::move(act)), FOwner(nullptr) {
        FTimer = FOwner.Own<TTimer>(&FOwner);
        FTimer->Apply({.Enabled = true, .Interval = 5, .OnTimer = [this](TObject*) {
                           if (!FReady()) return;
                           FTimer->SetEnabled(false);
                           FAct();
                           FDone = true;
                       }});
    }
    bool Done() const { return FDone; }

private:
    std::function<bool()> FReady;
    std::function<void()> FAct;
    TComponent FOwner;
    TTimer* FTimer;
    bool FDone = false;
};

// Answers the preset dialogs that the top bar's Store and Recall open, as
// the user does: row `row` of the preset list clicked at its place, then
// `inName` acting in the name dialog that follows.
class PresetDialogAnswers {
public:
    PresetDialogAnswers(TfmPresetList* list, int row, std::function<void()> inName)
        : FList(list, [list, row] {
              const TPoint p = list->vledPresetName->GridRowCentre(row);
              TestDriver::ClickAt(list->vledPresetName, p.X, p.Y);
          }),
          FName(fmStoreName, std::move(inName)) {}
    bool Done() const { return FList.Done() && FName.Done(); }

    // The name typed into the name dialog and Enter pressed.
    static std::function<void()> Typing(std::string name) {
        return [name] {
            TestDriver::TypeText(fmStoreName->edName, name);
            TestDriver::KeyDown(fmStoreName->edName, VK_RETURN);
        };
    }

private:
    WhenModal FList, FName;
};

// Watches the editor while the unit drops its connection: notes what was on
// screen when the connect window came back and answers it with "Demo". A
// progress window that would wait for good is closed after a long while,
// so that the test fails instead of hanging.
class LinkLossWatch {
public:
    explicit LinkLossWatch(std::string screenshot = {}) : FOwner(nullptr), FShot(std::move(screenshot)) {
        const auto start = std::chrono::steady_clock::now();
        FTimer = FOwner.Own<TTimer>(&FOwner);
        FTimer->Apply({.Enabled = true, .Interval = 20, .OnTimer = [this, start](TObject*) {
                           if (!connectWindowBack && fmNetwork->Modal() && fmNetwork->btnExit->Enabled()) {
                               connectWindowBack = true;
                               progressShownWithIt = fmProcess->Visible();
                               scanText = fmNetwork->lblScan->Caption();
                               if (!FShot.empty()) TestDriver::RenderToPng(fmNetwork, outputPath(FShot));
                               TestDriver::Click(fmNetwork->btnExit);
                           } else if (fmProcess->Modal() && std::chrono::steady_clock::now() - start > std::chrono::seconds(40)) {
                               rescued = true;
                               fmProcess->SetModalResult(mrCancel);
                           }
                       }});
    }
    ~LinkLossWatch() { FTimer->SetEnabled(false); }

    bool connectWindowBack = false;
    bool progressShownWithIt = false;
    bool rescued = false;
    std::string scanText;

private:
    TComponent FOwner;
    TTimer* FTimer;
    std::string FShot;
};

// Frames the main window hands to a link, as a link would receive them.
struct LinkRecorder {
    std::vector<std::vector<uint8_t>> frames;
    void Attach() {
        hook.emplace(fmMain->FLinkWrite, [this](const std::vector<uint8_t>& f, SendMode) { frames.push_back(f); });
    }
    std::optional<ScopedHook<decltype(TfmMain::FLinkWrite)>> hook;
};

// No unit on the USB bus any more, as the tests start: the claimed device
// let go, an empty bus (the controller outlives a test's bus), the status
// line and the trace cleared.
inline void NoUsbUnit() {
    fmMain->SetHidDevice(nullptr);
    static tiro::sim::SimHidBus none;
    fmMain->HidCtl->SetBackend(none.Backend());
    fmMain->lbStatus->SetCaption("");
    fmHidData->hbHidData->Clear();
}

// Answers the connect window with "Demo" whenever it comes back.
class DemoWhenOffered {
public:
    DemoWhenOffered() : FOwner(nullptr) {
        FTimer = FOwner.Own<TTimer>(&FOwner);
        FTimer->Apply({.Enabled = true, .Interval = 20, .OnTimer = [](TObject*) {
                           if (fmNetwork->Modal() && fmNetwork->btnExit->Enabled()) TestDriver::Click(fmNetwork->btnExit);
                       }});
    }

private:
    TComponent FOwner;
    TTimer* FTimer;
};

// Reads every information window as it comes, as a user does: its text
// noted, then OK.
class InformationReader {
public:
    InformationReader() : FOwner(nullptr) {
        FTimer = FOwner.Own<TTimer>(&FOwner);
        FTimer->Apply({.Enabled = true, .Interval = 10, .OnTimer = [this](TObject*) {
                           if (!fmInformation->Modal() || !fmInformation->Visible()) return;
                           const std::string text = fmInformation->lbMessage->Caption();
                           // Read once, however long its OK takes to go.
                           if (!FUp) read.push_back(text);
                           FUp = true;
                           TestDriver::Click(fmInformation->btnOK);
                           FUp = fmInformation->Visible();
                       }});
    }
    ~InformationReader() { FTimer->SetEnabled(false); }
    bool Read(const std::string& text) const { return std::find(read.begin(), read.end(), text) != read.end(); }

    std::vector<std::string> read;

private:
    TComponent FOwner;
    TTimer* FTimer;
    bool FUp = false;
};

// The messages shown so far (the file dialogs left out).
inline std::vector<std::string> messagesShown() {
    std::vector<std::string> texts;
    for (const auto& shown : DialogSeam::History())
        if (shown.kind == "message") texts.push_back(shown.text);
    return texts;
}

// A case's description as a test's name: letters and digits kept, the rest
// as `blank`.
inline std::string TestNameOf(const std::string& text, char blank = '_') {
    std::string name;
    for (char ch : text) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : blank;
    return name;
}

// The dialogs answer from the seam, none before a test gives one.
inline void freshDialogs() {
    DialogSeam::Reset();
    DialogSeam::SetHeadless(true);
}

// The editor as a test that connects starts it: its own link and timing,
// the default model, the dialogs' answers fresh, the main window shown.
inline void FreshEditor() {
    useRealLink();
    RefreshDefaults();
    freshDialogs();
    ShowMainWindow();
}

// Copy from the main menu: input `from` onto input `to` in its dialog
// (0..7), then Exit.
inline void CopyInputThroughTheMenu(int from, int to) {
    WhenModal copy(fmCopy, [=] {
        TestDriver::ChooseItem(fmCopy->cbInSource, from);
        TestDriver::ChooseItem(fmCopy->cbInDestination, to);
        TestDriver::Click(fmCopy->bnInChCopy);
        TestDriver::Click(fmCopy->bnExit);
    });
    ChooseMainMenu({"Copy"});
}

// ---- the editor as a test found it

// Every window of the program.
inline std::vector<TForm*> AllForms() {
    std::vector<TForm*> forms;
    for (const auto& c : Application->Components())
        if (auto* f = dynamic_cast<TForm*>(c.get())) forms.push_back(f);
    return forms;
}

// Waits until the routing lines that a change asked for have been drawn
// (the main window draws them a moment later, on a one-shot timer), so that
// no test's draw lands in the next one.
inline bool WaitRoutingDrawn() {
    return TestDriver::WaitFor([] { return !fmMain->tmMatrixDraw->Enabled(); }, 10000);
}

// What a fixture notes as its test begins, to put back at its end: the
// windows shown and which timers ran.
struct EditorAtStart {
    std::set<TForm*> shown;
    std::map<TTimer*, bool> timers;
};

inline EditorAtStart NoteEditorAtStart() {
    WaitRoutingDrawn();
    EditorAtStart at;
    for (TForm* f : AllForms()) {
        if (f->Visible()) at.shown.insert(f);
        for (const auto& c : f->Components())
            if (auto* t = dynamic_cast<TTimer*>(c.get())) at.timers[t] = t->Enabled();
    }
    FocusAtFirstShow().clear();
    return at;
}

// The main window's client size as designed; the diagram stretches beyond it.
inline constexpr int kMainClientWidth = 1054, kMainClientHeight = 509;

// Puts back what a test changed: the focus in each window it showed, the
// menus and windows it left open, the link (off-line, default timing, unit
// 1 at its start-up address), the timers of every window, the Dante rows
// and the diagram's size, the model and the message boxes' seam.
inline void PutEditorBack(const EditorAtStart& at) {
    if (TestDriver::MenuOpen()) TestDriver::CloseMenus();
    PutBackFocus();
    for (TForm* f : AllForms())
        if (f->Visible() && !at.shown.contains(f)) f->Hide();
    backOffline();
    useRealLink();
    WaitRoutingDrawn();
    for (auto [timer, enabled] : at.timers)
        if (timer != fmMain->tmMatrixDraw) timer->SetEnabled(enabled);
    // A link closed before the unit's first level answer leaves the Dante
    // check pending; a unit without Dante leaves the Dante rows hidden.
    fmMain->FDanteCheckPending = 0;
    if (!fmMain->FDantePresent) {
        fmMain->FDantePresent = 1;
        fmMain->LayoutDante();
    }
    if (fmMain->ClientWidth() != kMainClientWidth || fmMain->ClientHeight() != kMainClientHeight) {
        fmMain->SetClientSize(kMainClientWidth, kMainClientHeight);
        fmMain->FormResize(fmMain);
    }
    RefreshDefaults();
    WaitRoutingDrawn();
    DialogSeam::Reset();
    DialogSeam::SetHeadless(true);
}

} // namespace apptest
