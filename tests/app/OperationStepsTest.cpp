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
#include "tests/app/OperationSteps.h"
#include "tests/app/StandInLink.h"
#include "tests/app/WindowFixture.h"
#include "tests/sim/SimUnit.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace apptest;
using Bytes = std::vector<uint8_t>;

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

class OperationStep : public EditorTest, public ::testing::WithParamInterface<StepCase> {};

// Hands each background answer to the step reached, each behind a request
// that went on the wire ahead of the step's own.
void handBackgroundAnswers(Scene& s, const StepCase& c) {
    for (const Background& b : kBackground) {
        SCOPED_TRACE(b.name);
        const std::uint64_t handedOver = fmMain->FCommandsHandedOver;
        s.link.WentAhead(b.request);
        s.link.Deliver(b.answer);
        EXPECT_EQ(step(), c.step) << "the step moved on";
        EXPECT_EQ(fmMain->CurrentOperation(), c.op) << "the operation ended";
        EXPECT_EQ(fmMain->FCommandsHandedOver, handedOver) << "a request was handed over";
    }
}

TEST_P(OperationStep, EndsOnlyByTheAnswerToItsOwnRequest) {
    const StepCase& c = GetParam();
    EXPECT_TRUE(RunAtStep(c, [&](Scene& s) { handBackgroundAnswers(s, c); }));
    // An upload that had read every preset still saves them (a save
    // dialog left unanswered) before it ends.
    EXPECT_TRUE(TestDriver::WaitFor([] { return !fmMain->OperationRuns() && !fmProcess->Visible(); }, 10000));
}

// A new unit answers the connect request while a store of a link that has
// gone is still marked running (the close of a link ends what runs; this
// stands for a close that did not). The store gives way: the new unit is
// read whole, and nothing of the store is left.
using ConnectAnswer = EditorTest;

TEST_F(ConnectAnswer, AnOperationLeftRunningGivesWayToTheNewUnitsRead) {
    tiro::sim::SimUnit first, second;
    StandInLink link;
    link.Open(tiro::link::LinkKind::Net);
    ASSERT_TRUE(link.AnswerUntil(first, [] { return fmMain->FLinkUp && !fmMain->OperationRuns(); }));
    bool read = false;
    WhenTrue newUnit([] { return fmMain->CurrentOperation() == Operation::Store; },
                     [&] {
                         link.Open(tiro::link::LinkKind::Net);
                         read = link.AnswerUntil(second, [] {
                             return fmMain->FLinkUp && !fmMain->OperationRuns() && !fmProcess->Visible();
                         });
                         if (!read) fmMain->CloseLink();
                     });
    fmMain->StorePreset(2, presetName());  // returns once the store's busy window has gone
    ASSERT_TRUE(newUnit.Done());
    EXPECT_TRUE(read) << "the new unit was not read";
    EXPECT_FALSE(fmMain->OperationRuns());
    EXPECT_EQ(fmMain->OperationStep(), TfmMain::ssIdle);
    fmMain->CloseLink();
}

INSTANTIATE_TEST_SUITE_P(EveryStep, OperationStep, ::testing::ValuesIn(kSteps),
                         [](const auto& info) { return TestNameOf(info.param.name); });

// ---------------------------------------------------------------- an answer of another code

// A code no request of the editor's is answered with.
constexpr uint8_t kOtherCode = 0x3C;

// The steps that wait for the answer to the request on the wire: all but
// the read held by the unlock, which has none (it waits for the user), and
// a preset file, which does not act on its commands' answers.
std::vector<StepCase> stepsAwaitingTheirAnswer() {
    std::vector<StepCase> out;
    for (const StepCase& c : kSteps) {
        const std::string name = c.name;
        if (name != "the read held by the unlock" && name != "a preset file waiting for its last command") out.push_back(c);
    }
    return out;
}

class OperationStepAnsweredOtherwise : public OperationStep {};

// The unit answers the step's own request with a frame of another code,
// which the link counts as the answer: the operation cannot go on. It is
// cut at once, not after the link's or the watch's time-outs (minutes
// here), and the user is told the unit answered otherwise, not that the
// link was lost.
TEST_P(OperationStepAnsweredOtherwise, IsCutAtOnceAndToldAsSuch) {
    const StepCase& c = GetParam();
    // The watch's bound with no link of the editor's own: many minutes.
    fmMain->FTiming.longTransferTimeoutMs = 600000;
    DemoWhenOffered demo;
    bool cut = false;
    std::vector<std::string> told;
    EXPECT_TRUE(RunAtStep(c, [&](Scene& s) {
        ASSERT_TRUE(s.link.WireCode().has_value());
        s.link.Deliver(frame::BuildAnswer(1, kOtherCode, {}));
        cut = TestDriver::WaitFor([&] { return !s.link.IsOpen() && !fmMain->OperationRuns() && !messagesShown().empty(); },
                                  10000);
        told = messagesShown();
    }));
    ASSERT_TRUE(cut) << "the operation was not cut";
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rfind("The unit answered otherwise than asked", 0), 0u) << told[0];
    EXPECT_EQ(told[0].find("link was lost"), std::string::npos) << told[0];
    EXPECT_TRUE(TestDriver::WaitFor([] { return !fmNetwork->Visible() && !fmProcess->Visible() && fmMain->Enabled(); }, 20000));
}

INSTANTIATE_TEST_SUITE_P(StepsAwaitingTheirAnswer, OperationStepAnsweredOtherwise, ::testing::ValuesIn(stepsAwaitingTheirAnswer()),
                         [](const auto& info) { return TestNameOf(info.param.name); });

// The keep-alive's poll went on the wire ahead of the poll the step
// waits on, and the unit answers it with a frame of another code: that is
// no answer of the operation's, which goes on when its own poll is
// answered. The step ends by that answer, and nothing is cut meanwhile.
class KeepAliveAnsweredOtherwise : public OperationStep {};

TEST_P(KeepAliveAnsweredOtherwise, CutsNothing) {
    const StepCase& c = GetParam();
    DemoWhenOffered demo;
    bool cutMeanwhile = true, movedOn = false;
    std::vector<std::string> told;
    EXPECT_TRUE(RunAtStep(c, [&](Scene& s) {
        s.link.WentAhead(request(CM_MCS_POLL));
        s.link.Deliver(frame::BuildAnswer(1, kOtherCode, {}));
        // Far longer than a cut at once takes: one would have come.
        cutMeanwhile = TestDriver::WaitFor([&] { return !s.link.IsOpen() || !fmMain->OperationRuns(); }, 1000);
        ASSERT_EQ(s.link.WireCode(), std::optional<uint8_t>(CM_MCS_POLL));
        s.link.AnswerFrom(s.unit);
        movedOn = step() != c.step;
        told = messagesShown();
    }));
    EXPECT_FALSE(cutMeanwhile) << "cut for the keep-alive's answer";
    EXPECT_TRUE(movedOn) << "its own poll's answer did not end the step";
    EXPECT_TRUE(told.empty()) << told.front();
    EXPECT_TRUE(TestDriver::WaitFor([] { return !fmMain->OperationRuns() && !fmProcess->Visible(); }, 10000));
}

// Two steps that await the answer to a poll, each where no busy window
// comes up by itself during the wait (the store's is up from its start,
// the link apply's comes only with the read it starts).
std::vector<StepCase> stepsAwaitingAPoll() {
    std::vector<StepCase> out;
    for (const StepCase& c : kSteps)
        if (std::string(c.name) == "a store ending" || std::string(c.name) == "a link apply read back") out.push_back(c);
    return out;
}

INSTANTIATE_TEST_SUITE_P(StepsAwaitingAPoll, KeepAliveAnsweredOtherwise, ::testing::ValuesIn(stepsAwaitingAPoll()),
                         [](const auto& info) { return TestNameOf(info.param.name); });

} // namespace
