// What the user confirmed, as the user confirmed it: the OK (or Copy, Set,
// the link button) of each dialog that sends to the unit, watched as it is
// pressed, whichever way (a click, Return in its field); the file a dialog
// took; a number typed into a processing window; a step that changed the
// model. What was meant is read from the screen at that moment (the row
// chosen, the name and the code typed, the lamps lit), never from what the
// program then hands over; whether it was meant for the unit at all is told
// once the run is over, from what the unit saw of its links (LinkSeen.h),
// never from what the program says of itself.

#include "tests/app/randomuser/Truth.h"

#include "app/Globals.h"
#include "device/AnsiText.h"
#include "device/McsCommands.h"
#include "device/ModelRecords.h"
#include "platform/ui/StdCtrls.h"
#include "tests/app/randomuser/Screen.h"

#include <algorithm>

namespace randomuser {

namespace {

std::string trimmed(const std::string& text) {
    const std::size_t b = text.find_first_not_of(' '), e = text.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : text.substr(b, e - b + 1);
}

// "U05" or "F00" as a list or a title shows it: the preset's number.
std::optional<int> presetOfLabel(const std::string& text) {
    const std::string t = trimmed(text);
    if (t.size() < 3 || (t[0] != 'U' && t[0] != 'F') || !isdigit(static_cast<unsigned char>(t[1])) ||
        !isdigit(static_cast<unsigned char>(t[2])))
        return std::nullopt;
    return (t[1] - '0') * 10 + (t[2] - '0');
}

// "In3" or "Out5" as a copy list shows it: the channel.
std::optional<int> channelOfText(const std::string& text, int first) {
    const std::size_t digit = text.find_first_of("0123456789");
    if (digit == std::string::npos) return std::nullopt;
    const int n = std::atoi(text.c_str() + digit);
    if (n < 1 || n > 8) return std::nullopt;
    return first + n - 1;
}

std::optional<int> digitsValue(const std::string& text) {
    if (text.empty() || text.size() > 6 || !std::all_of(text.begin(), text.end(), [](char c) { return isdigit(static_cast<unsigned char>(c)); }))
        return std::nullopt;
    return std::atoi(text.c_str());
}

} // namespace

bool Truth::EditorOnLine() const {
    return fmMain->Life() == TfmMain::LinkLife::Open && fmMain->IsConnected() && !fmMain->Quitting();
}

void Truth::SeeLinkButton(Clock::time_point at) {
    // The moment it reads off-line, as the user would see it.
    const bool online = fmMain->rzbMenuLink->Caption() == fmMain->GetLangText("SID_ONLINE");
    if (FLinkButtonOnLine && !online) FUser.offLine.push_back(at == Clock::time_point{} ? Clock::now() : at);
    FLinkButtonOnLine = online;
}

void Truth::SeeLinkEnd(const std::vector<std::uint8_t>* modelAtEnd) {
    if (fmMain->Life() != TfmMain::LinkLife::Off) {
        FLinkWasUp = true;
        return;
    }
    if (!std::exchange(FLinkWasUp, false)) return;
    // A change kept in the editor while the link ended is one the editor
    // holds and the unit does not, unless the user undid it meanwhile: then
    // there is nothing to tell. Judged before the next step can change the
    // model again.
    FReplica.Feed(FReceived());
    const auto current = fmMain->FUnitControl->GetImageBytes();
    const std::vector<std::uint8_t> model = modelAtEnd ? *modelAtEnd : std::vector<std::uint8_t>(current.begin(), current.end());
    const std::vector<std::uint8_t> unit = FReplica.Image();
    for (Kept& k : FKept) {
        if (std::exchange(k.judged, true)) continue;
        k.undone = std::all_of(k.changed.begin(), k.changed.end(),
                               [&](std::size_t i) { return i < model.size() && i < unit.size() && model[i] == unit[i]; });
    }
}

void Truth::Confirm(Intent intent, bool quit) {
    SeeLinkButton();
    if (intent.needs.empty() && !intent.keptInTheModel) return;
    if (intent.at == Clock::time_point{}) intent.at = Clock::now();
    if (const auto acting = FActing()) intent.step = acting->first;
    else intent.step = FLastStep.index;
    if (intent.step >= 0) FCommandSteps.insert(intent.step);
    FConfirmed.push_back({.intent = std::move(intent), .quit = quit});
}

void Truth::WatchButton(TControl* button, std::function<void()> confirmed, std::function<void()> after) {
    if (!button) return;
    TNotifyEvent own = button->OnClick;
    button->OnClick = [button, own, confirmed = std::move(confirmed), after = std::move(after)](TObject* sender) {
        // A press the button takes: one that is greyed does nothing.
        const bool taken = button->Enabled();
        if (taken) confirmed();
        if (own) own(sender);
        if (taken && after) after();
    };
}

void Truth::WatchButtons() {
    WatchButton(fmStoreName->btnOK, [this] { StoreOrRecallConfirmed(); });
    WatchButton(fmFactory->btnOK, [this] { FactoryDefaultConfirmed(); });
    WatchButton(fmLockSetup->btnOK, [this] { LockConfirmed(); });
    WatchButton(fmCopy->bnInChCopy, [this] { CopyConfirmed(false); });
    WatchButton(fmCopy->bnOutChCopy, [this] { CopyConfirmed(true); });
    WatchButton(fmLinkSel->bnSet, [this] { LinkSelectionConfirmed(); });
    WatchButton(ControlNamed(fmNetworkSetup, "bnSet"), [this] { IdIpConfirmed(); });
    WatchButton(fmMain->rzbMenuLink, [this] { DisconnectConfirmed(false); });
    // The quit is taken once its OK has ended the program (the wait for
    // the unit runs inside it); an OK the program answered by going on,
    // its busy window up, was no quit.
    WatchButton(
        fmExit->btnOK, [this] { DisconnectConfirmed(true); },
        [this] {
            if (Application->Terminated() || FUser.quits.empty()) return;
            const Clock::time_point refused = FUser.quits.back();
            FUser.quits.pop_back();
            std::erase_if(FConfirmed, [&](const Confirmation& c) { return c.quit && c.intent.at == refused; });
        });
}

// ---- each dialog's OK

void Truth::StoreOrRecallConfirmed() {
    const bool store = fmStoreName->StoreMode();
    // The row the user clicked in the list, whose click opened this name
    // dialog (and returns once it closes); a dialog opened otherwise (a key
    // in the list) by the number it shows for the row.
    const int list = store ? 1 : 0;
    std::optional<int> preset;
    for (const auto& [step, choosing] : FChoosing)
        if (choosing.list == list) preset = choosing.preset;
    if (!preset) preset = presetOfLabel(fmStoreName->lTitle->Caption());
    if (!preset) return;
    Intent intent{.kind = store ? Intent::Kind::Store : Intent::Kind::Recall, .preset = *preset};
    if (!store) {
        intent.what = "the recall of " + PresetLabel(*preset);
        intent.needs = {{CM_MCS_RECALL_PRESET, {static_cast<std::uint8_t>(*preset)}}};
        return Confirm(std::move(intent));
    }
    if (*preset < 1 || *preset > kUserPresets) return;
    // The name as typed, blank-filled to 14 characters, a NUL taken for a
    // blank: the unit's preset-name rule.
    std::vector<std::uint8_t> name = ansi::FromUtf8Padded(fmStoreName->edName->Text(), kPresetNameSize, ' ');
    std::replace(name.begin(), name.end(), std::uint8_t{0}, std::uint8_t{' '});
    intent.what = "the store to " + PresetLabel(*preset) + " named \"" + trimmed(fmStoreName->edName->Text()) + "\"";
    intent.needs = {{mcs_code::kPresetName, name}, {CM_MCS_STORE_PRESET, {static_cast<std::uint8_t>(*preset)}}};
    Confirm(std::move(intent));
}

void Truth::FactoryDefaultConfirmed() {
    Confirm({.kind = Intent::Kind::FactoryDefault, .what = "the factory default", .needs = {{CM_MCS_FACTORY_RESET, {}}}});
}

void Truth::LockConfirmed() {
    // Up to four characters as typed, in capitals, the rest zero bytes.
    std::vector<std::uint8_t> code = ansi::FromUtf8(fmLockSetup->edName->Text(), 4);
    for (std::uint8_t& c : code)
        if (c >= 'a' && c <= 'z') c = static_cast<std::uint8_t>(c - 'a' + 'A');
    code.resize(4, 0);
    FUser.lastCommands.push_back(Clock::now());
    Confirm({.kind = Intent::Kind::Lock, .what = "the lock code \"" + fmLockSetup->edName->Text() + "\"",
             .needs = {{mcs_code::kSetLock, code}}});
}

void Truth::CopyConfirmed(bool outputs) {
    const int first = outputs ? channel::kFirstOutput : channel::kFirstInput;
    const auto src = channelOfText((outputs ? fmCopy->cbOutSource : fmCopy->cbInSource)->Caption(), first);
    const auto dst = channelOfText((outputs ? fmCopy->cbOutDestination : fmCopy->cbInDestination)->Caption(), first);
    if (!src || !dst || *src == *dst) return;  // a channel onto itself is no copy
    Confirm({.kind = Intent::Kind::Copy, .what = "the copy of " + ChannelText(static_cast<unsigned>(*src)) + " onto " +
                                                     ChannelText(static_cast<unsigned>(*dst)),
             .needs = {{CM_MCS_COPY_CHANNEL, {static_cast<std::uint8_t>(*src), static_cast<std::uint8_t>(*dst)}}}});
}

void Truth::LinkSelectionConfirmed() {
    Intent intent{.kind = Intent::Kind::LinkSelection, .what = "the link selection"};
    for (int kind : {TfmLinkSel::kInputs, TfmLinkSel::kOutputs}) {
        const auto& grid = fmLinkSel->GridOf(kind);
        for (int c = 0; c < LinkGrid::kChannels; ++c) {
            // A channel's mask is the rows lit in its column.
            std::uint16_t lit = 0;
            for (int r = c; r < LinkGrid::kChannels; ++r)
                if (grid.buttons[r][c] && grid.buttons[r][c]->Active()) lit = static_cast<std::uint16_t>(lit | 1u << r);
            const unsigned ch = static_cast<unsigned>(grid.firstChannel + c);
            const std::uint16_t held = FReplica.LinkMask(ch);
            // A channel that newly joins gets its leader's settings first.
            for (int r = c + 1; r < LinkGrid::kChannels; ++r)
                if ((lit >> r & 1u) && !(held >> r & 1u))
                    intent.needs.push_back({CM_MCS_COPY_CHANNEL, {static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(grid.firstChannel + r)}});
            if (lit != held)
                intent.needs.push_back({mcs_code::kLink, {static_cast<std::uint8_t>(ch), static_cast<std::uint8_t>(lit & 0xFF),
                                                         static_cast<std::uint8_t>(lit >> 8), 0, 0}});
        }
    }
    Confirm(std::move(intent));
}

void Truth::IdIpConfirmed() {
    // Over the network the ID and the address are greyed on-line: only a
    // unit on USB takes them.
    TControl* group = ControlNamed(fmNetworkSetup, "gbIdSetting");
    if (!group || !group->Enabled()) return;
    Intent intent{.kind = Intent::Kind::IdIp, .what = "the unit ID and address"};
    auto* id = dynamic_cast<TEdit*>(ControlNamed(fmNetworkSetup, "edId"));
    if (const auto value = id ? digitsValue(id->Text()) : std::nullopt; value && *value >= 1 && *value <= 250 && *value != FReplica.UnitId())
        intent.needs.push_back({CM_MCS_SET_ID, {static_cast<std::uint8_t>(*value)}});
    auto* manual = dynamic_cast<TRadioButton*>(ControlNamed(fmNetworkSetup, "rbManualSetting"));
    if (manual && manual->Checked()) {
        std::vector<std::uint8_t> octets;
        for (int k = 1; k <= 4; ++k) {
            auto* field = dynamic_cast<TEdit*>(ControlNamed(fmNetworkSetup, "edIp" + std::to_string(k)));
            const auto value = field ? digitsValue(field->Text()) : std::nullopt;
            if (!value) return Confirm(std::move(intent));
            octets.push_back(static_cast<std::uint8_t>(*value % 256));
        }
        const auto held = FReplica.Ip();
        if (!std::equal(octets.begin(), octets.end(), held.begin())) intent.needs.push_back({CM_MCS_SET_IP, octets});
    }
    Confirm(std::move(intent));
}

void Truth::DisconnectConfirmed(bool quit) {
    // The link button disconnects only where it reads on-line; the quit
    // always says goodbye, where a link takes it (Confirmed).
    if (!quit && fmMain->rzbMenuLink->Caption() != fmMain->GetLangText("SID_ONLINE")) return;
    const Clock::time_point at = Clock::now();
    (quit ? FUser.quits : FUser.lastCommands).push_back(at);
    Confirm({.kind = Intent::Kind::Disconnect, .at = at, .what = quit ? "the quit's disconnect" : "the link button's disconnect",
             .needs = {{CM_MCS_DISCONNECT, {}}}},
            quit);
}

// ---- the files the dialogs took

void Truth::NoticeFiles() {
    const auto& shown = FSeam.Shown();
    std::size_t files = 0;
    for (const auto& s : shown) {
        if (s.kind != "file") continue;
        const std::size_t n = files++;
        if (n < FFileDialogsSeen) continue;
        // Opened by the last step's own handling: meant for the unit if it
        // was as the step was taken and still as the program asked.
        if (s.caption != "Open" || FLastStep.index < 0) continue;
        const std::string answer = FSeam.AnswerOfFileDialog(n);
        Intent intent;
        if (s.text.find(".unt") != std::string::npos && answer == "good.unt")
            intent = {.kind = Intent::Kind::Download, .what = "the download of good.unt", .needs = FDownloadNeeds};
        else if (s.text.find(".prs") != std::string::npos && answer == "good.prs")
            intent = {.kind = Intent::Kind::PresetFile, .what = "the preset file good.prs", .needs = FPresetFile};
        else
            continue;
        intent.at = FLastStep.at;
        intent.step = FLastStep.index;
        FCommandSteps.insert(intent.step);
        FConfirmed.push_back({.intent = std::move(intent),
                              .fileAsked = n < FFileDialogAt.size() ? FFileDialogAt[n] : std::optional<Clock::time_point>()});
    }
    FFileDialogsSeen = files;
}

// ---- around each step

void Truth::BeforeStep(const Step& s, int index) {
    // What the step before opened is its own.
    NoticeFiles();
    SeeLinkButton();
    SeeLinkEnd();
    FLastStep = {index, Clock::now()};
    FClickActing = s.kind == Step::Kind::Click;
    FTyping.reset();
    // The model as it was, to see whether the step changed it; a step taken
    // inside a window this one opened takes it over.
    const auto bytes = fmMain->FUnitControl->GetImageBytes();
    FModelBefore.assign(bytes.begin(), bytes.end());
    FModelBeforeStep = index;
    FHandedBefore = FRecord.Handed().size();
    TForm* form = FormNamed(s.form);
    if (!form || !form->Visible()) return;
    // A row of a preset list chosen: the button goes up over the row it
    // went down on. Not while the name dialog the list opened is up over
    // it: a click there lands on the dialog (on its OK, it may be) and
    // chooses no row.
    if ((form == fmStorePreset || form == fmRecallPreset) && s.control == "vledPresetName" &&
        (s.kind == Step::Kind::Click || (s.kind == Step::Kind::Drag && s.y == s.y2)) && !TestDriver::WindowBlocked(form)) {
        auto* list = static_cast<TfmPresetList*>(form)->vledPresetName;
        const int g = list->GridRowAt(s.y);
        if (g >= 1 && g <= list->RowCount())
            if (const auto preset = presetOfLabel(list->Key(g - 1))) FChoosing[index] = {form == fmStorePreset ? 1 : 0, *preset};
    }
    // A number typed into a processing window's field.
    if (s.kind == Step::Kind::Type && !form->Modal())
        if (auto* field = dynamic_cast<TEdit*>(ControlNamed(form, s.control)))
            FTyping = TypedEntry{.step = index, .field = s.form + "." + s.control, .typed = s.text.substr(0, s.text.find(' ')),
                                 .before = field->Text()};
}

void Truth::AfterStep(const Step& s, int index, TestDriver::Reach reach) {
    // A link that ended while the click was made ended before the click
    // counted, at its release: what the link's end left is judged without
    // the click's own change. (A click released before the end and
    // refused is held by the rule like any change refused.)
    if (std::exchange(FClickActing, false)) SeeLinkEnd(FModelBeforeStep == index ? &FModelBefore : nullptr);
    // The step changed the model and handed nothing over: whether that was
    // meant for the unit is told at the end (Confirmed).
    if (FModelBeforeStep == index) {
        FModelBeforeStep = -1;
        const auto bytes = fmMain->FUnitControl->GetImageBytes();
        const auto& handed = FRecord.Handed();
        const bool handedAny = std::any_of(handed.begin() + static_cast<std::ptrdiff_t>(std::min(FHandedBefore, handed.size())),
                                           handed.end(), [&](const Frame& h) { return h.step == index && !Background(h.code); });
        if (!handedAny && !std::equal(bytes.begin(), bytes.end(), FModelBefore.begin())) {
            // A click acts as it is released, as the editor counts it: a
            // press while the link was up released once it had closed is
            // an edit made off-line.
            Kept kept{.step = index, .at = s.kind == Step::Kind::Click ? Clock::now() : FLastStep.at};
            // Only what the model now holds apart from the unit is kept: an
            // operation that refilled the model meanwhile (a read-back
            // ending under a press its busy window blocked) changed it to
            // what the unit holds, and that is no change of the step's.
            FReplica.Feed(FReceived());
            const std::vector<std::uint8_t> unit = FReplica.Image();
            for (std::size_t i = 0; i < bytes.size() && i < FModelBefore.size(); ++i)
                if (bytes[i] != FModelBefore[i] && !(i < unit.size() && bytes[i] == unit[i])) kept.changed.push_back(i);
            if (!kept.changed.empty()) FKept.push_back(std::move(kept));
        }
    }
    // A click on a row that lands opens the name dialog, and returns only
    // once that has closed: until then it is the row chosen. One that a
    // dialog over the list took, or that is over, chose nothing.
    FChoosing.erase(index);
    if (!FTyping || FTyping->step != index) return;
    TypedEntry entry = *FTyping;
    FTyping.reset();
    auto* field = dynamic_cast<TEdit*>(ControlNamed(FormNamed(s.form), s.control));
    if (reach != TestDriver::Reach::Target || !field) return;
    entry.after = field->Text();
    for (const Frame& h : FRecord.Handed()) entry.handed += h.step == index && !Background(h.code);
    FTyped.push_back({entry, FLastStep.at, Clock::now()});
}

} // namespace randomuser
