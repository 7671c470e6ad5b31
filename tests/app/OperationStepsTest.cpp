// What ends each step of an operation: only the answer to the step's own
// request. Every step the program makes, reached through the program (the
// menus' entry points, the unit's answers), is handed the answers that come
// by themselves while it waits: the keep-alive's acknowledge, the two level
// answers, and the late acknowledge of an edit handed over before the step
// began. Each arrives as the link hands it over, answering a request that
// went on the wire ahead of the step's own. None of them moves the step on,
// ends the operation or sends anything.

#include "app/Globals.h"
#include "app/MainLevels.h"
#include "device/Lcmd.h"
#include "device/McsCommands.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/StandInLink.h"
#include "tests/app/UnitFiles.h"
#include "tests/app/WindowFixture.h"
#include "tests/sim/SimUnit.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cctype>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace apptest;
using Bytes = std::vector<uint8_t>;
using Operation = TfmMain::Operation;
namespace fs = std::filesystem;

Bytes request(uint8_t code) { return CM_MCS_CMD(1, code).GetPacket(); }

// An answer that comes by itself while a step waits, with the request it
// answers, which went on the wire ahead of the step's own.
struct Background {
    const char* name;
    Bytes request;
    Bytes answer;
};

const Background kBackground[] = {
    {"the keep-alive's acknowledge", request(CM_MCS_POLL), frame::BuildAnswer(1, CM_MCS_ACK, {})},
    {"an input level answer", request(CM_MCS_READ_IN_LEVEL),
     frame::BuildAnswer(1, CM_MCS_READ_IN_LEVEL, Bytes(levels::kPayloadSize, 0))},
    {"an output level answer", request(CM_MCS_READ_OUT_LEVEL),
     frame::BuildAnswer(1, CM_MCS_READ_OUT_LEVEL, Bytes(levels::kPayloadSize, 0))},
    {"the late acknowledge of an edit", CM_MCS_CMD(1, mcs_code::kMute, 0, 1).GetPacket(), frame::BuildAnswer(1, CM_MCS_ACK, {})},
};

// The unit and the link of one case, and the editor on-line with it.
struct Scene {
    explicit Scene(const tiro::sim::SimUnitConfig& config) : unit(config) {}
    tiro::sim::SimUnit unit;
    StandInLink link;
    fs::path folder;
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

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

int step() { return fmMain->FOperationState; }

std::function<bool(Scene&)> answeredUntil(std::function<bool(Scene&)> reached) {
    return [reached](Scene& s) { return s.link.AnswerUntil(s.unit, [&] { return reached(s); }); };
}
std::function<bool(Scene&)> untilStep(int wanted) {
    return answeredUntil([wanted](Scene&) { return step() == wanted; });
}
std::function<bool(Scene&)> untilWire(uint8_t code) {
    return answeredUntil([code](Scene& s) { return s.link.WireCode() == code; });
}
const std::function<bool(Scene&)> kAtStart = [](Scene&) { return true; };

std::array<uint8_t, kPresetNameSize> presetName() {
    std::array<uint8_t, kPresetNameSize> name;
    name.fill(' ');
    name[0] = 'S';
    return name;
}

void openFile(Scene& s, const char* name, const Bytes& bytes, void (TfmMain::*open)()) {
    writeFile(s.folder / name, bytes);
    DialogSeam::SetNextFileName((s.folder / name).string());
    (fmMain->*open)();
}

const StepCase kSteps[] = {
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

class OperationStep : public EditorTest, public ::testing::WithParamInterface<StepCase> {};

// Hands each background answer to the step reached, each behind a request
// that went on the wire ahead of the step's own; then ends the operation
// as a lost link does.
void handBackgroundAnswers(Scene& s, const StepCase& c) {
    for (const Background& b : kBackground) {
        SCOPED_TRACE(b.name);
        const std::uint64_t handedOver = fmMain->FCommandsHandedOver;
        s.link.WentAhead(b.request);
        s.link.Deliver(b.answer);
        EXPECT_EQ(step(), c.step) << "the step moved on";
        EXPECT_EQ(fmMain->FOperation, c.op) << "the operation ended";
        EXPECT_EQ(fmMain->FCommandsHandedOver, handedOver) << "a request was handed over";
    }
    fmMain->CloseLink();
}

TEST_P(OperationStep, EndsOnlyByTheAnswerToItsOwnRequest) {
    const StepCase& c = GetParam();
    Scene s(c.config);
    s.folder = fs::temp_directory_path() / ("tiro-steps-" + std::to_string(::getpid()));
    fs::create_directories(s.folder);
    if (c.prepare) c.prepare(s.unit);
    s.link.Open(tiro::link::LinkKind::Net);
    bool checked = false;
    if (!c.start) {
        ASSERT_TRUE(c.toStep(s)) << "the read never reached the step";
        ASSERT_EQ(fmMain->FOperation, c.op);
        handBackgroundAnswers(s, c);
        checked = true;
    } else {
        ASSERT_TRUE(s.link.AnswerUntil(s.unit, [] { return fmMain->FLinkUp && !fmMain->OperationRuns(); }))
            << "the unit was not read";
        // The answers come from inside the busy window's loop where the
        // operation shows it modally.
        WhenTrue atStep([&] { return fmMain->FOperation == c.op; },
                        [&] {
                            if (c.toStep(s)) handBackgroundAnswers(s, c);
                            else ADD_FAILURE() << "the operation never reached the step";
                            checked = true;
                            if (fmMain->AnyLinkOpen()) fmMain->CloseLink();
                        });
        c.start(s);
        ASSERT_TRUE(TestDriver::WaitFor([&] { return checked; }, 20000)) << "the operation did not start";
    }
    EXPECT_TRUE(checked);
    // An upload that had read every preset still saves them (a save
    // dialog left unanswered) before it ends.
    EXPECT_TRUE(TestDriver::WaitFor([] { return !fmMain->OperationRuns() && !fmProcess->Visible(); }, 10000));
    fs::remove_all(s.folder);
}

INSTANTIATE_TEST_SUITE_P(EveryStep, OperationStep, ::testing::ValuesIn(kSteps), [](const auto& info) {
    std::string name;
    for (char ch : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

} // namespace
