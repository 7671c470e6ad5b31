// One scripted session against the simulated unit, as a user works: connect
// and read, one edit in each family of windows, a link group, a channel
// name, a store and a recall. Every frame the unit receives (but the level
// polling) is held against the session's recorded frames, byte for byte, so
// that a change meant to move code around and nothing else shows when it
// changes what goes to the unit.
//
// After a change that is meant to change the frames, record them again:
//   export TIRO_RECORD_SESSION_FRAMES=1 QT_QPA_PLATFORM=offscreen
//   tools/isolate.sh build/tests/app/session_frames_tests
// and review the difference of tests/app/session-frames.txt before committing.

#include "app/Globals.h"
#include "device/McsCommands.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestDriver.h"
#include "tests/app/AppTestSupport.h"
#include "tests/app/SimConnection.h"
#include "tests/app/WindowFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace apptest;

constexpr int kStepDeadlineMs = 20000;

std::string hex(const std::vector<uint8_t>& bytes) {
    std::string out;
    char two[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::snprintf(two, sizeof two, i ? " %02X" : "%02X", bytes[i]);
        out += two;
    }
    return out;
}

std::vector<std::string> lines(std::istream& in) {
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Replaces the field's text by typing and commits it with Enter.
void typeAndEnter(TEdit* field, const std::string& text) {
    TestDriver::Focus(field);
    TestDriver::KeyDown(field, 'A', ssCtrl);
    TestDriver::TypeText(field, text);
    TestDriver::KeyDown(field, VK_RETURN);
}

bool imagesAgree(tiro::sim::SimUnit& unit) {
    const auto image = unit.CurrentImage();
    const auto model = fmMain->FUnitControl->GetImageBytes();
    return std::equal(model.begin() + 2, model.end(), image.begin() + 2);
}

// Nothing waits to be sent or answered, and no operation or read runs.
bool linkQuiet() {
    return fmMain->FNetProc && !fmMain->FNetProc->IsBusy() && fmMain->FNetProc->QueuedCount() == 0 &&
           fmMain->OperationStep() == TfmMain::ssIdle && !fmMain->Reading() && !fmProcess->Visible();
}

class SessionFrames : public OnlineTest {
protected:
    void SetUp() override {
        OnlineTest::SetUp();
        // The keep-alive ticks on the clock, not on the session: kept out of
        // it so that the frames depend only on what the user does.
        fmMain->FTiming.keepAliveIntervalMs = 3600 * 1000;
    }

    // Acts, waits until the step's outcome has come and the link is quiet,
    // and writes down the frames the unit received meanwhile.
    void Step(const std::string& name, const std::function<void()>& act, const std::function<bool()>& done) {
        const size_t mark = sim.Requests().size();
        act();
        const bool finished = TestDriver::WaitFor(
            [&] { return sim.Requests().size() > mark && done() && linkQuiet(); }, kStepDeadlineMs);
        EXPECT_TRUE(finished) << name;
        record.push_back("# " + name);
        const auto requests = sim.Requests();
        for (size_t i = mark; i < requests.size(); ++i) record.push_back(hex(requests[i].frame));
    }

    // A step whose outcome is one frame of command `code` at the unit.
    void Step(const std::string& name, const std::function<void()>& act, uint8_t code) {
        Step(name, act, [this, code] { return sim.Requests().back().code == code; });
    }

    std::vector<std::string> record;
};

TEST_F(SessionFrames, TheUnitReceivesTheRecordedFrames) {
    sim.Start();
    Step("connect and read", [&] { sim.PressLinkButton(); },
         [&] {
             return fmMain->FLinkUp && fmMain->tmInLevelDet->Enabled() && sim.Requests().back().code == CM_MCS_POLL;
         });

    Step("link In3 to In2",
         [] {
             WhenModal open(fmLinkSel, [] {
                 TestDriver::Click(fmLinkSel->GridOf(TfmLinkSel::kInputs).buttons[2][1]);
                 TestDriver::Click(fmLinkSel->bnSet);
             });
             EXPECT_TRUE(ChooseMainMenu({"Link"}));
             EXPECT_TRUE(open.Done());
         },
         [&] { return fmMain->FUnitControl->GetLinkMask(1) == 0x06 && imagesAgree(*sim.unit); });

    Step("equaliser In1, band frequency",
         [] {
             ShowWindow(fmPeqIn[0]);
             typeAndEnter(fmPeqIn[0]->edPeqFrequency, "1k");
         },
         mcs_code::kPeq);

    Step("equaliser Out1, high-pass corner",
         [] {
             ShowWindow(fmPeqOut[0]);
             typeAndEnter(fmPeqOut[0]->FXover.Controls(XoverSide::HighPass).Edit, "100");
         },
         mcs_code::kHighPass);

    Step("crossover DOut1, high-pass corner",
         [] {
             ShowWindow(fmPeqOutDante[0]);
             typeAndEnter(fmPeqOutDante[0]->FXover.Controls(XoverSide::HighPass).Edit, "1.5k");
         },
         mcs_code::kHighPass);

    Step("gate In2 (leads In3), attack",
         [] {
             ShowWindow(fmGateIn[1]);
             typeAndEnter(fmGateIn[1]->edGateAttack, "12");
         },
         mcs_code::kGate);

    Step("compressor Out1, ratio a step up",
         [] {
             ShowWindow(fmCompOut[0]);
             TestDriver::ClickUpDown(fmCompOut[0]->udCompRatio, +1);
         },
         mcs_code::kComp);

    Step("input gain In1, mute",
         [] {
             ShowWindow(fmInGain);
             TestDriver::Click(fmInGain->Strip(0).mute);
         },
         mcs_code::kMute);

    Step("output delay Out1, milliseconds",
         [] {
             ShowWindow(fmOutDelay);
             typeAndEnter(fmOutDelay->RowControls(0).ms, "10");
         },
         mcs_code::kDelay);

    Step("matrix, first group's first source",
         [] {
             ShowWindow(fmMatrix);
             TestDriver::Click(fmMatrix->FPageButtons[0]);
             typeAndEnter(fmMatrix->FRows[0][0].ed, "-25.3dB");
         },
         mcs_code::kMix);

    Step("aux bus, gate attack",
         [] {
             ShowWindow(fmAux);
             typeAndEnter(fmAux->FMix->edits[MixGateGroup::kAttack], "250ms");
         },
         mcs_code::kMixGate);

    Step("effect, switched",
         [] {
             ShowWindow(fmEff);
             TestDriver::Click(fmEff->rzbOnOffEff);
         },
         CM_MCS_EFF_ON);

    Step("channel name In1",
         [] {
             WhenModal open(fmChannelName, [] {
                 TestDriver::KeyDown(fmChannelName->edName, 'A', ssCtrl);
                 TestDriver::TypeText(fmChannelName->edName, "Stage L1");
                 TestDriver::Click(fmChannelName->btnOK);
             });
             ShowMainWindow();
             TestDriver::Click(fmMain->Find<TLabel>("lbMatrixChNameInA"));
             EXPECT_TRUE(open.Done());
         },
         mcs_code::kChannelName);

    Step("store as U05",
         [] {
             PresetDialogAnswers answers(fmStorePreset, 5, PresetDialogAnswers::Typing("Kick"));
             TestDriver::Click(fmMain->bStore);
             EXPECT_TRUE(answers.Done());
         },
         [&] { return sim.unit->PresetInUse(5) && sim.Requests().back().code == CM_MCS_POLL; });

    std::string recalled;
    Step("recall U05",
         [&] {
             PresetDialogAnswers answers(fmRecallPreset, 6, [&] {
                 recalled = fmStoreName->lTitle->Caption();
                 TestDriver::Click(fmStoreName->btnOK);
             });
             TestDriver::Click(fmMain->bRecall);
             EXPECT_TRUE(answers.Done());
         },
         [&] { return fmMain->FCurrentPreset == 5 && sim.Requests().back().code == CM_MCS_POLL && imagesAgree(*sim.unit); });
    EXPECT_EQ(recalled, "U05 : ");

    auto write = [&](const std::string& path) {
        std::ofstream out(path);
        for (const auto& l : record) out << l << "\n";
    };
    write(outputPath("session-frames.txt"));
    if (std::getenv("TIRO_RECORD_SESSION_FRAMES")) {
        write(TIRO_SESSION_FRAMES_REFERENCE);
        GTEST_SKIP() << "recorded " << record.size() << " lines to " << TIRO_SESSION_FRAMES_REFERENCE;
    }

    std::ifstream in(TIRO_SESSION_FRAMES_REFERENCE);
    ASSERT_TRUE(in) << "no recorded session at " << TIRO_SESSION_FRAMES_REFERENCE;
    const auto expected = lines(in);
    // The first differing line names its step; the whole session is in
    // test-output/session-frames.txt for a diff.
    std::string step;
    for (size_t i = 0; i < std::max(expected.size(), record.size()); ++i) {
        const std::string want = i < expected.size() ? expected[i] : "(nothing)";
        const std::string got = i < record.size() ? record[i] : "(nothing)";
        if (want.rfind("# ", 0) == 0) step = want;
        ASSERT_EQ(got, want) << "line " << i + 1 << " in step " << step;
    }
}

} // namespace
