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

} // namespace
