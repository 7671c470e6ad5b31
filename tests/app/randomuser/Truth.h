#pragma once
// What the unit holds against what the editor holds and says, over one
// sequence: the three rules of Holdings.h (unit-differs), Confirmed.h
// (not-reached) and Untrue.h (untrue-message), held with the program and
// the screen at hand. It keeps the unit's state as its requests made it
// (UnitReplica.h), notes what the user confirmed as the user confirms it
// (the OK of each dialog, the file a dialog took, a number typed), tells at
// the end which of it was meant for the unit from what the unit saw
// (LinkSeen.h), and looks at the unit and the editor whenever the editor is
// settled.

#include "platform/ui/TestDriver.h"
#include "tests/app/randomuser/Checks.h"
#include "tests/app/randomuser/Confirmed.h"
#include "tests/app/randomuser/FileLayout.h"
#include "tests/app/randomuser/Holdings.h"
#include "tests/app/randomuser/LinkSeen.h"
#include "tests/app/randomuser/Record.h"
#include "tests/app/randomuser/Seam.h"
#include "tests/app/randomuser/Steps.h"
#include "tests/app/randomuser/UnitReplica.h"
#include "tests/app/randomuser/Untrue.h"

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace randomuser {

class Truth {
public:
    // `acting`: the user's step whose handling runs now, if any, and when
    // it was taken.
    using Acting = std::function<std::optional<std::pair<int, Clock::time_point>>()>;
    // `received`: what the unit has received so far.
    Truth(const UnitVariant& unit, Seam& seam, Record& record, Acting acting, std::function<std::vector<Frame>()> received);
    ~Truth();
    Truth(const Truth&) = delete;
    Truth& operator=(const Truth&) = delete;

    // Once the windows are up: the dialogs' buttons that confirm are
    // watched from now on.
    void Start();
    // Around each step of the user's: what it meant.
    void BeforeStep(const Step& step, int index);
    void AfterStep(const Step& step, int index, TestDriver::Reach reach);
    // Every tick of the watch on the screen: the file dialogs and messages
    // that came.
    void Watch();
    // After each step and each tick of the way out: the unit against the
    // editor, when the editor is settled and nothing else is under way.
    void Look(const Evidence& run, bool busyElsewhere, Checks& checks);
    // Before the way out: true while it wants to look again (a difference
    // seen has not stood or gone yet, or the editor has not settled yet
    // and will by itself).
    bool BeforeTheWayOut(const Evidence& run, bool asking, bool settling, Checks& checks);
    // Once the program has ended.
    void AtTheEnd(const Evidence& run, Checks& checks);
    // The closing line's counts.
    Tally Counted(const Evidence& run) const;
    // For the report's notes: how often the unit was compared.
    std::string Summary() const;

private:
    bool Settled(bool busyElsewhere) const;
    EditorHoldings Editor() const;
    void TakeReceived(const Evidence& run);
    void Handed(const Frame& frame);
    void Confirm(Intent intent, bool quit = false);
    // What the user confirmed that was meant for the unit (LinkSeen.h),
    // with the edits the editor kept to itself meanwhile (also those undone
    // by the link's end, with `undone`); and with the edits handed to a
    // link that was up.
    std::vector<Intent> Confirmed(const Evidence& run, bool undone = false) const;
    std::vector<Intent> Intents(const Evidence& run) const;

    // The confirming buttons, watched (Intending.cpp); `after`, once the
    // button's own handling has returned.
    void WatchButtons();
    void WatchButton(TControl* button, std::function<void()> confirmed, std::function<void()> after = {});
    void StoreOrRecallConfirmed();
    void FactoryDefaultConfirmed();
    void LockConfirmed();
    void CopyConfirmed(bool outputs);
    void LinkSelectionConfirmed();
    void IdIpConfirmed();
    void DisconnectConfirmed(bool quit);
    // The file dialogs shown since the last look, each with the answer it
    // took: a download or a preset file the user chose.
    void NoticeFiles();
    // What the user sees of the link: the link button reading off-line, as
    // of `at` (now, if not given).
    void SeeLinkButton(Clock::time_point at = {});
    // Once the editor's link has ended: whether what each step kept in the
    // editor meanwhile was still apart from the unit then, or undone.
    // Judged with `modelAtEnd` when given: the model as it stood when the
    // link ended, a click's own change (made as it was released) left out.
    void SeeLinkEnd(const std::vector<std::uint8_t>* modelAtEnd = nullptr);
    // The editor's own word that it is on-line: for when to look at the
    // unit and what the model holds apart, never for what was meant.
    bool EditorOnLine() const;
    UnitReplica FReplica;
    Seam& FSeam;
    Record& FRecord;
    Acting FActing;
    std::function<std::vector<Frame>()> FReceived;
    Lasting FLasting;
    std::array<PresetClaim, kUserPresets> FClaims{};
    std::size_t FReceivedTaken = 0;
    // The model as each store was handed over: slot, when, the bytes.
    struct StoreHanded {
        int slot;
        Clock::time_point at;
        std::vector<std::uint8_t> bytes;
        std::vector<Allowance> apart;  // what the unit's image held apart then
    };
    std::vector<StoreHanded> FStores;
    std::vector<Allowance> FApart;    // what the model holds that the unit was not told of
    std::set<std::uint8_t> FDownloading;
    // What the user confirmed, as confirmed: whether each was meant for
    // the unit is told once the run is over, from what the unit saw.
    struct Confirmation {
        Intent intent;
        // The quit's disconnect: meant only on a link that still took
        // frames, with no last command on its way (the quit waits for that).
        bool quit = false;
        // Also as the program asked for the file the step chose.
        std::optional<Clock::time_point> fileAsked;
    };
    std::vector<Confirmation> FConfirmed;
    std::set<int> FCommandSteps;
    // A number typed into a processing window's field: the entry, when its
    // step began and when it had been taken.
    struct Typed {
        TypedEntry entry;
        Clock::time_point began, taken;
    };
    std::vector<Typed> FTyped;
    std::optional<TypedEntry> FTyping;
    // The model before the step under way, and the frames handed over so
    // far: a step that changed the model and handed nothing over kept the
    // change in the editor.
    std::vector<std::uint8_t> FModelBefore;
    int FModelBeforeStep = -1;
    std::size_t FHandedBefore = 0;
    struct Kept {
        int step;
        Clock::time_point at;
        std::vector<std::size_t> changed;  // the model's bytes the step changed
        bool judged = false;               // at the end of its link
        bool undone = false;               // ... they held what the unit held
    };
    std::vector<Kept> FKept;
    bool FLinkWasUp = false;
    // A click is being made: the link's end it straddles is judged once it
    // has been released (AfterStep), as the editor counts the click.
    bool FClickActing = false;
    // The last step taken, and when.
    struct StepSeen {
        int index = -1;
        Clock::time_point at{};
    } FLastStep;
    // When each file dialog came, in order.
    std::vector<Clock::time_point> FFileDialogAt;
    UserSeen FUser;
    bool FLinkButtonOnLine = false;
    std::vector<Request> FPresetFile;
    // The row a click on a preset list (0: recall, 1: store) aims at, as
    // the preset number it shows, by step, while the click is under way.
    struct Choosing {
        int list, preset;
    };
    std::map<int, Choosing> FChoosing;
    std::size_t FFileDialogsSeen = 0;  // the file dialogs noticed
    std::size_t FMessagesSeen = 0;
    std::vector<std::pair<Clock::time_point, bool>> FEditorHeldMore;
    // The unit file every download takes.
    std::vector<MessageContext::FilePreset> FFilePresets;
    std::vector<Request> FDownloadNeeds;
    std::map<std::uint8_t, std::vector<std::uint8_t>> FFileSlots;  // preset index: stream bytes 0..2201
    // The files the program was given a name to save to, each with what
    // it must hold: an upload's unit file the unit's information and
    // presets as the save dialog came, a preset file the model as its save
    // dialog came. Judged once the save's handling has returned.
    struct Written {
        std::string path;
        bool unitFile = false;
        layout::UnitFile unit;
        std::vector<std::uint8_t> image;
        std::size_t messagesBefore = 0;  // the dialogs and boxes shown before it
        bool judged = false, held = false;
    };
    std::vector<Written> FWritten;
    void SaveAsked(std::size_t dialog, const DialogSeam::Shown& shown);
    void JudgeWritten(Checks& checks);
    MessageTexts FTexts;
    Tellings FTellings;
    Clock::time_point FWayOutFrom{};
    int FSettledLooks = 0;
};

} // namespace randomuser
