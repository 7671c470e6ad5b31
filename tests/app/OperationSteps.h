#pragma once
// Every step an operation of the main window makes, each reached through
// the program: a stand-in link answered by a simulated unit brings the
// editor on-line, and the operation is started as its menu or dialog
// starts it, then answered up to the step. For the tests that hand a step
// what comes while it waits.

#include "app/Globals.h"
#include "device/McsCommands.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/StandInLink.h"
#include "tests/app/UnitFiles.h"
#include "tests/sim/SimUnit.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace apptest {

using Operation = TfmMain::Operation;

// The unit and the link of one case, and the editor on-line with it.
struct Scene {
    explicit Scene(const tiro::sim::SimUnitConfig& config) : unit(config) {}
    tiro::sim::SimUnit unit;
    StandInLink link;
    std::filesystem::path folder;
};

struct StepCase {
    const char* name;
    Operation op;
    int step;
    // The unit, and what it holds before the editor connects.
    tiro::sim::SimUnitConfig config;
    std::function<void(tiro::sim::SimUnit&)> prepare;
    // Starts the operation as its menu or dialog does, on an editor that
    // has read the unit; none for a step of the read itself. It may return
    // only once the operation has ended (a modal busy window).
    std::function<void(Scene&)> start;
    // Brings the operation from its start to the step, the unit answering.
    std::function<bool(Scene&)> toStep;
};

inline void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

inline int step() { return fmMain->OperationStep(); }

inline std::function<bool(Scene&)> answeredUntil(std::function<bool(Scene&)> reached) {
    return [reached](Scene& s) { return s.link.AnswerUntil(s.unit, [&] { return reached(s); }); };
}
inline std::function<bool(Scene&)> untilStep(int wanted) {
    return answeredUntil([wanted](Scene&) { return step() == wanted; });
}
inline std::function<bool(Scene&)> untilWire(uint8_t code) {
    return answeredUntil([code](Scene& s) { return s.link.WireCode() == code; });
}
inline const std::function<bool(Scene&)> kAtStart = [](Scene&) { return true; };

inline std::array<uint8_t, kPresetNameSize> presetName() {
    std::array<uint8_t, kPresetNameSize> name;
    name.fill(' ');
    name[0] = 'S';
    return name;
}

inline void openFile(Scene& s, const char* name, const std::vector<uint8_t>& bytes, void (TfmMain::*open)()) {
    writeFile(s.folder / name, bytes);
    DialogSeam::SetNextFileName((s.folder / name).string());
    (fmMain->*open)();
}

inline const StepCase kSteps[] = {
    {"the read waiting for the unit type", Operation::Read, TfmMain::ssIdle, {}, {}, {}, untilWire(CM_MCS_READ_VERSION)},
    {"the read held by the unlock", Operation::Read, TfmMain::ssUnlock, {.locked = true}, {}, {},
     untilStep(TfmMain::ssUnlock)},
    {"the read of the parameter blocks", Operation::Read, TfmMain::ssIdle, {}, {}, {}, untilWire(CM_MCS_READ_BLOCK)},
    {"a store sending the name", Operation::Store, TfmMain::ssStoreName, {}, {},
     [](Scene&) { fmMain->StorePreset(2, presetName()); }, kAtStart},
    {"a store storing", Operation::Store, TfmMain::ssStoreDone, {}, {},
     [](Scene&) { fmMain->StorePreset(2, presetName()); }, untilStep(TfmMain::ssStoreDone)},
    {"a recall", Operation::Recall, TfmMain::ssRecall, {}, {}, [](Scene&) { fmMain->RecallPreset(0); }, kAtStart},
    {"a factory default", Operation::FactoryDefault, TfmMain::ssFactory, {}, {}, [](Scene&) { fmMain->FactoryDefault(); },
     kAtStart},
    {"an upload selecting a preset", Operation::Upload, TfmMain::ssUploadSelect, {},
     [](tiro::sim::SimUnit& unit) { unit.StoreImageAsPreset(3, unit.FactoryImage()); },
     [](Scene&) { fmMain->UploadUnit(); }, untilStep(TfmMain::ssUploadSelect)},
    {"a download resetting the unit", Operation::Download, TfmMain::ssDownloadReset, {}, {},
     [](Scene& s) { openFile(s, "steps.unt", unitFile({{1, 0xFF}}), &TfmMain::DownloadUnit); }, kAtStart},
    {"a download writing the unit information", Operation::Download, TfmMain::ssDownloadBlocks, {}, {},
     [](Scene& s) { openFile(s, "steps.unt", unitFile({{1, 0xFF}}), &TfmMain::DownloadUnit); },
     untilStep(TfmMain::ssDownloadBlocks)},
    {"a copy read back", Operation::ReadBack, TfmMain::ssReread, {}, {}, [](Scene&) { fmMain->CopyChannel(0, 1, true); },
     kAtStart},
    {"a link apply read back", Operation::ReadBack, TfmMain::ssLinksApplied, {}, {}, [](Scene&) { fmMain->ApplyLinks(); }, kAtStart},
    {"a preset file waiting for its last command", Operation::PresetFile, TfmMain::ssIdle, {}, {},
     [](Scene& s) { openFile(s, "steps.prs", defaultPresetFile(), &TfmMain::OpenPresetFile); }, kAtStart},
    // Each has done all it had to and awaits the answer to its closing poll.
    {"the read ending", Operation::Read, TfmMain::ssClosingPoll, {}, {}, {}, untilStep(TfmMain::ssClosingPoll)},
    {"a store ending", Operation::Store, TfmMain::ssClosingPoll, {}, {},
     [](Scene&) { fmMain->StorePreset(2, presetName()); }, untilStep(TfmMain::ssClosingPoll)},
    {"a recall ending", Operation::Recall, TfmMain::ssClosingPoll, {}, {}, [](Scene&) { fmMain->RecallPreset(0); },
     untilStep(TfmMain::ssClosingPoll)},
    {"an upload ending", Operation::Upload, TfmMain::ssClosingPoll, {},
     [](tiro::sim::SimUnit& unit) { unit.StoreImageAsPreset(3, unit.FactoryImage()); },
     [](Scene&) { fmMain->UploadUnit(); }, untilStep(TfmMain::ssClosingPoll)},
    // Without the level polling the file asks for a level answer itself.
    {"a preset file ending", Operation::PresetFile, TfmMain::ssClosingPoll, {}, {},
     [](Scene& s) {
         fmMain->tmInLevelDet->SetEnabled(false);
         openFile(s, "steps.prs", defaultPresetFile(), &TfmMain::OpenPresetFile);
     },
     untilStep(TfmMain::ssClosingPoll)},
};

// Brings the editor on-line through the stand-in link and runs the case's
// operation up to its step; then `atStep`, from inside whatever loop runs
// (the busy window's, where it is modal), and the link is closed, which
// ends what still runs. False, with a failure added, when the step was
// never reached.
inline bool RunAtStep(const StepCase& c, const std::function<void(Scene&)>& atStep) {
    Scene s(c.config);
    s.folder = std::filesystem::temp_directory_path() / ("tiro-steps-" + std::to_string(::getpid()));
    std::filesystem::create_directories(s.folder);
    if (c.prepare) c.prepare(s.unit);
    s.link.Open(tiro::link::LinkKind::Net);
    bool reached = false, done = false;
    auto act = [&] {
        reached = c.toStep(s) && fmMain->CurrentOperation() == c.op && step() == c.step;
        if (reached) atStep(s);
        else ADD_FAILURE() << c.name << ": the operation never reached the step";
        done = true;
        if (fmMain->AnyLinkOpen()) fmMain->CloseLink();
    };
    if (!c.start) {
        act();
    } else if (!s.link.AnswerUntil(s.unit, [] { return fmMain->FLinkUp && !fmMain->OperationRuns(); })) {
        ADD_FAILURE() << c.name << ": the unit was not read";
        fmMain->CloseLink();
    } else {
        WhenTrue started([&] { return fmMain->CurrentOperation() == c.op; }, act);
        c.start(s);
        if (!TestDriver::WaitFor([&] { return done; }, 20000)) ADD_FAILURE() << c.name << ": the operation did not start";
    }
    std::filesystem::remove_all(s.folder);
    return reached;
}

} // namespace apptest
