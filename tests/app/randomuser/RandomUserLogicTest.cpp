// The random user's rules over frames, its step lists and reports as text,
// and its shrinking, without windows or a unit.

#include "tests/app/randomuser/Behaviours.h"
#include "tests/app/randomuser/Checks.h"
#include "tests/app/randomuser/Cuts.h"
#include "tests/app/randomuser/FileLayout.h"
#include "tests/app/randomuser/ParamNames.h"
#include "tests/app/randomuser/Report.h"
#include "tests/app/randomuser/Rules.h"
#include "tests/app/randomuser/Shrink.h"
#include "tests/app/randomuser/Situation.h"
#include "tests/app/randomuser/Steps.h"

#include "device/McsCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace randomuser;
using namespace std::chrono_literals;

// Frames 10 ms apart; a code written as {code, first payload byte}.
struct Code {
    std::uint8_t code;
    int payload = -1;
};
const Clock::time_point kT0 = Clock::time_point{} + 1s;

std::vector<Frame> frames(const std::vector<Code>& codes, Clock::time_point from = kT0) {
    std::vector<Frame> out;
    for (const Code& c : codes) {
        Frame f{.at = from, .code = c.code};
        if (c.payload >= 0) f.payload = {static_cast<std::uint8_t>(c.payload)};
        out.push_back(f);
        from += 10ms;
    }
    return out;
}

// The same frames as the editor handed them over, a moment earlier, while
// the program said `running` ran.
std::vector<Frame> handedAs(std::vector<Frame> received, std::optional<OpKind> running) {
    for (Frame& f : received) {
        f.at -= 1ms;
        f.running = running;
    }
    return received;
}

// A preset file of five frames: load, name, two gains, a mute.
const Code kLoad{CM_MCS_PRESET_LOAD, 1}, kName{mcs_code::kPresetName, 0}, kGain1{mcs_code::kGain, 1}, kGain2{mcs_code::kGain, 2},
    kFileMute{mcs_code::kMute, 0};
std::vector<Request> presetFile() {
    std::vector<Request> file;
    for (const Frame& f : frames({kLoad, kName, kGain1, kGain2, kFileMute})) file.push_back({f.code, f.payload});
    return file;
}

Evidence run(std::vector<Frame> received, std::vector<Frame> handed = {}) {
    Evidence e;
    e.received = std::move(received);
    e.handed = std::move(handed);
    e.presetFile = presetFile();
    return e;
}

std::vector<std::string> rules(const std::vector<Violation>& violations) {
    std::vector<std::string> out;
    for (const Violation& v : violations) out.push_back(v.rule);
    return out;
}

const Code kBlock44{CM_MCS_READ_BLOCK, 44}, kBlock3{CM_MCS_READ_BLOCK, 3};
const Code kConnect{CM_MCS_CONNECT}, kVersion{CM_MCS_READ_VERSION}, kLock{CM_MCS_READ_LOCK}, kFlags{CM_MCS_READ_PRESET_FLAGS};
const Code kMute{mcs_code::kMute, 3}, kLevel{CM_MCS_READ_IN_LEVEL}, kPoll{CM_MCS_POLL}, kBye{CM_MCS_DISCONNECT};
const Code kReset{CM_MCS_FACTORY_RESET}, kInfo{mcs_code::kWriteEeprom}, kWrite{mcs_code::kDownload, 4}, kRestart{mcs_code::kMcuReset};

// ---------------------------------------------------------------- frames inside an operation

TEST(OperationRules, WhatMayComeBetweenAnOperationsFrames) {
    struct Case {
        const char* what;
        std::vector<Code> codes;
        std::vector<std::string> broken;
        std::optional<OpKind> program = std::nullopt;  // what the program said ran as it handed them over
    };
    const Case cases[] = {
        {"a read alone", {kConnect, kVersion, kLock, kFlags, kBlock3, kBlock44}, {}},
        {"polls beside a read", {kConnect, kLevel, kVersion, kPoll, kFlags, kBlock44}, {}},
        {"Working Status in the middle of the read", {kConnect, kVersion, kLock, {CM_MCS_WORKING_STATUS, 0}, kFlags, kBlock44},
         {rule::kForeignFrame}},
        {"a factory reset in the middle of the read", {kConnect, kVersion, kFlags, kReset, kBlock3, kBlock44}, {rule::kForeignFrame}},
        {"the quit cuts the read", {kConnect, kVersion, kFlags, kBye}, {}},
        {"an edit in the middle of a download", {kReset, kInfo, kWrite, kMute, kWrite, kRestart}, {rule::kForeignFrame}, OpKind::Download},
        {"the quit cuts a download", {kReset, kInfo, kWrite, kBye}, {rule::kCutByDisconnect}, OpKind::Download},
        {"a download to its restart", {kReset, kInfo, kWrite, kWrite, kRestart, kMute}, {}, OpKind::Download},
        {"the factory default's read", {kReset, kFlags, kBlock3, kBlock44}, {}, OpKind::FactoryDefault},
        {"the quit cuts a factory default", {kReset, kFlags, kBye}, {}, OpKind::FactoryDefault},
        {"a download's frame after a factory default's reset", {kReset, kInfo, kFlags, kBlock44}, {rule::kForeignFrame},
         OpKind::FactoryDefault},
        {"an edit between the reset and its read", {kReset, kMute, kFlags, kBlock44}, {rule::kForeignFrame}, OpKind::FactoryDefault},
        {"a new link cuts what ran on the old one", {kReset, kInfo, kWrite, kConnect, kVersion, kFlags, kBlock44}, {},
         OpKind::Download},
        {"a preset file whole", {kLoad, kName, kGain1, kGain2, kFileMute}, {}},
        {"a preset file sent again in part", {kLoad, kName, kGain1, kGain1, kGain2, kFileMute}, {}},
        {"an edit in the middle of a preset file", {kLoad, kName, kMute, kGain1}, {rule::kForeignFrame}},
        {"an edit with the file's next code", {kLoad, kName, {mcs_code::kGain, 7}, kGain1}, {rule::kForeignFrame}},
        {"a recall in the middle of a preset file", {kLoad, {CM_MCS_RECALL_PRESET, 1}}, {rule::kForeignFrame}},
        {"the quit cuts a preset file", {kLoad, kName, kBye}, {rule::kCutByDisconnect}},
        {"a store, then an edit", {{mcs_code::kPresetName}, {CM_MCS_STORE_PRESET, 2}, kPoll, kMute}, {}},
        {"an edit before the store's closing poll", {{mcs_code::kPresetName}, {CM_MCS_STORE_PRESET, 2}, kMute, kPoll},
         {rule::kForeignFrame}},
        {"a recall before the read's closing poll", {kConnect, kVersion, kFlags, kBlock44, {CM_MCS_RECALL_PRESET, 1}, kPoll},
         {rule::kForeignFrame}},
        {"an edit before a preset file's closing poll", {kLoad, kName, kGain1, kGain2, kFileMute, kMute}, {rule::kForeignFrame}},
        {"an edit between a store's name and the store", {{mcs_code::kPresetName}, kMute, {CM_MCS_STORE_PRESET, 2}},
         {rule::kForeignFrame}},
        {"an upload of two presets, then an edit",
         {{mcs_code::kReadEeprom}, {CM_MCS_SELECT_PRESET, 1}, {CM_MCS_READ_PRESET_BLOCK, 44}, {CM_MCS_SELECT_PRESET, 2},
          {CM_MCS_READ_PRESET_BLOCK, 44}, kPoll, kMute},
         {}},
        {"an edit in the middle of an upload's preset",
         {{mcs_code::kReadEeprom}, {CM_MCS_SELECT_PRESET, 1}, {CM_MCS_READ_PRESET_BLOCK, 3}, kMute},
         {rule::kForeignFrame}},
        {"a copy read back", {{CM_MCS_COPY_CHANNEL, 1}, kFlags, kBlock44}, {}, OpKind::ReadBack},
        {"an edit in a copy's read-back", {{CM_MCS_COPY_CHANNEL, 1}, kFlags, kMute, kBlock44}, {rule::kForeignFrame},
         OpKind::ReadBack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto received = frames(c.codes);
        for (Frame& f : received) f.answered = f.at + 5ms;
        EXPECT_EQ(rules(Intrusions(run(received, handedAs(received, c.program)))), c.broken);
    }
}

// The quit's disconnect reached the unit right after a factory reset, before
// anything else: what the reset was for decides, as the program said when
// it handed the reset over.
TEST(OperationRules, ADisconnectRightAfterAResetCutsADownloadButNotAFactoryDefault) {
    const auto received = frames({kReset, kBye});
    const Evidence download = run(received, handedAs(received, OpKind::Download));
    EXPECT_EQ(rules(Intrusions(download)), std::vector<std::string>{rule::kCutByDisconnect});
    EXPECT_EQ(rules(DownloadsLeftUntold(download, {"The download was cut"})), std::vector<std::string>{rule::kDownloadUntold});
    EXPECT_TRUE(Intrusions(run(received, handedAs(received, OpKind::FactoryDefault))).empty());
}

// ---------------------------------------------------------------- an operation holds to its last answer

// The unit answered the last request 50 ms after it arrived; but for a
// download, the poll that closes the operation reached the unit 60 ms
// after it and was answered at 100 ms (a download's link closed at 50 ms).
// The editor handed a frame over some time after the last request.
TEST(OperationRules, NothingButTheBackgroundIsHandedOverBeforeTheLastAnswer) {
    struct Case {
        const char* what;
        std::vector<Code> codes;  // the last is the operation's last request
        std::optional<OpKind> program;
        Code after;
        int handedMs;  // after the last request reached the unit
        bool broken;
    };
    const std::vector<Code> read{kConnect, kVersion, kFlags, kBlock44}, store{{mcs_code::kPresetName}, {CM_MCS_STORE_PRESET, 2}};
    const std::vector<Code> download{kReset, kInfo, kWrite, kRestart};
    const Case cases[] = {
        {"an edit before the read's last answer", read, OpKind::Read, kMute, 20, true},
        {"an edit after it, before the closing poll's", read, OpKind::Read, kMute, 80, true},
        {"an edit after the closing poll's answer", read, OpKind::Read, kMute, 120, false},
        {"a poll before it", read, OpKind::Read, kLevel, 20, false},
        {"the quit before the read's last answer", read, OpKind::Read, kBye, 20, false},
        {"the quit before the store's last answer", store, OpKind::Store, kBye, 20, true},
        {"a recall before the store's closing poll's answer", store, OpKind::Store, {CM_MCS_RECALL_PRESET, 1}, 80, true},
        {"an edit before a preset file's last answer", {kLoad, kName, kGain1, kGain2, kFileMute}, OpKind::PresetFile, kMute, 20,
         true},
        {"an edit before the download's link closed", download, OpKind::Download, kMute, 20, true},
        {"a new connect after it", download, OpKind::Download, kConnect, 80, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto received = frames(c.codes);
        const Clock::time_point at = received.back().at;
        received.back().answered = at + 50ms;
        if (c.program != OpKind::Download) {
            Frame poll = frames({kPoll}, at + 60ms).front();
            poll.answered = at + 100ms;
            received.push_back(poll);
        }
        auto handed = handedAs(received, c.program);
        Frame extra = frames({c.after}, at + std::chrono::milliseconds(c.handedMs)).front();
        extra.step = 0;
        handed.push_back(extra);
        std::stable_sort(handed.begin(), handed.end(), [](const Frame& a, const Frame& b) { return a.at < b.at; });
        Evidence e = run(received, handed);
        e.closures = {at + 50ms};
        e.steps = {{extra.at, "click"}};
        EXPECT_EQ(rules(HandedBeforeTheAnswer(e)), c.broken ? std::vector<std::string>{rule::kBeforeTheAnswer}
                                                            : std::vector<std::string>{});
    }
}

// A store's two requests and its closing poll, 10 ms apart; each answered
// some time after it reached the unit, or never, or with a frame of another
// code; handed over 1 ms before it came, or well before (the link held it
// back until an answer came). The store is handed over only once the unit
// had answered the name.
TEST(OperationRules, EachRequestOfAnOperationFollowsTheAnswerBeforeIt) {
    struct Case {
        const char* what;
        std::optional<int> nameAnsweredMs;  // after the name reached the unit
        bool otherAnswer;
        bool nameSentAgain;  // the link wrote the name again, answered 2 ms after it came
        bool broken;
        int storeHandedEarlyMs = 0;  // the store handed over this much before it came (and 1 ms)
    };
    const Case cases[] = {
        {"answered before the store came", 5, false, false, false},
        {"answered as the store was handed over", 9, false, false, false},
        {"answered after the store came", 15, false, false, true},
        {"never answered", std::nullopt, false, false, true},
        {"answered with a frame of another code, as the link takes it", 5, true, false, false},
        {"a copy written again answered before the store", std::nullopt, false, true, false},
        {"the store handed over before the name's answer, held back by the link", 5, false, false, true, 8},
        {"the store handed over after the name's answer", 5, false, false, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Code> codes{{mcs_code::kPresetName}, {CM_MCS_STORE_PRESET, 2}, kPoll};
        if (c.nameSentAgain) codes.insert(codes.begin() + 1, {mcs_code::kPresetName});
        auto received = frames(codes);
        if (c.nameAnsweredMs) received[0].answered = received[0].at + std::chrono::milliseconds(*c.nameAnsweredMs);
        received[0].otherAnswer = c.otherAnswer;
        if (c.nameSentAgain) received[1].answered = received[1].at + 2ms;
        for (std::size_t i = c.nameSentAgain ? 2 : 1; i < received.size(); ++i) received[i].answered = received[i].at + 5ms;
        auto handed = handedAs(received, OpKind::Store);
        handed[c.nameSentAgain ? 2 : 1].at -= std::chrono::milliseconds(c.storeHandedEarlyMs);
        if (c.nameSentAgain) handed.erase(handed.begin() + 1);  // written again by the link, handed over once
        EXPECT_EQ(rules(AheadOfTheAnswer(run(received, handed))),
                  c.broken ? std::vector<std::string>{rule::kAheadOfTheAnswer} : std::vector<std::string>{});
    }
}

// Level requests and the keep-alive go beside an operation and are no step
// of it; a request answered late is no fault of the next edit's.
TEST(OperationRules, TheBackgroundBesideAnOperationIsNoStepOfIt) {
    auto received = frames({{mcs_code::kPresetName}, kLevel, {CM_MCS_STORE_PRESET, 2}, kPoll});
    received[0].answered = received[0].at + 8ms;
    received[2].answered = received[2].at + 5ms;
    received[3].answered = received[3].at + 5ms;
    EXPECT_TRUE(AheadOfTheAnswer(run(received, handedAs(received, OpKind::Store))).empty());
}

// The last request never answered: the link failed under the operation,
// which then ends with it; nothing is judged against an answer that never
// came.
TEST(OperationRules, AnUnansweredLastRequestHoldsNothingBack) {
    const auto received = frames({{mcs_code::kPresetName}, {CM_MCS_STORE_PRESET, 2}});
    auto handed = handedAs(received, OpKind::Store);
    handed.push_back(frames({kMute}, received.back().at + 20ms).front());
    EXPECT_TRUE(HandedBeforeTheAnswer(run(received, handed)).empty());
}

// ---------------------------------------------------------------- a second operation, then or later

// The user's Recall was taken while a preset file's frames still went out;
// its recall reached the unit only after them and the file's closing poll,
// yet it was started meanwhile.
TEST(OperationRules, AnOperationStartedWhileAnotherRanIsFoundThoughItWaitedItsTurn) {
    const std::vector<Code> file{kLoad, kName, kGain1, kGain2, kFileMute};
    std::vector<Code> unit = file;
    unit.insert(unit.end(), {kPoll, {CM_MCS_RECALL_PRESET, 1}, {CM_MCS_READ_BLOCK, 0}});
    auto received = frames(unit);
    for (Frame& f : received) f.answered = f.at + 5ms;
    std::vector<Frame> handed = frames(file, kT0 - 5ms);
    handed.front().step = 0;
    Frame recall{.at = kT0 + 25ms, .code = CM_MCS_RECALL_PRESET, .payload = {1}, .step = 1};
    handed.push_back(recall);
    Evidence e = run(received, handed);
    e.steps = {{kT0 - 6ms, "menu File > Open"}, {kT0 + 25ms, "click fmMain.bRecall"}};
    const auto found = StartedDuringAnother(e);
    ASSERT_EQ(rules(found), std::vector<std::string>{rule::kStartedDuring});
    EXPECT_NE(found[0].text.find("recall"), std::string::npos) << found[0].text;
    EXPECT_NE(found[0].text.find("preset file"), std::string::npos) << found[0].text;

    // The same Recall taken once the unit had answered the file's closing
    // poll (sent once its last frame was answered, at 45 ms) ...
    e.steps[1].at = kT0 + 56ms;
    EXPECT_TRUE(StartedDuringAnother(e).empty());
    // ... and taken after the file's last frame reached the unit, before
    // its answer, or after it and before the poll's answer.
    for (const auto taken : {42ms, 52ms}) {
        e.steps[1].at = kT0 + taken;
        EXPECT_EQ(rules(StartedDuringAnother(e)), std::vector<std::string>{rule::kStartedDuring}) << taken.count();
    }
}

// A read whose unit was left waiting behind the connect window ends with
// its link: a connect taken after that close, whose link reaches no unit,
// was not started during it; taken before the close, it was.
TEST(OperationRules, AnOperationLeftRunningEndsWithItsLink) {
    auto received = frames({{CM_MCS_CONNECT}, {CM_MCS_READ_LOCK}});
    for (Frame& f : received) f.answered = f.at + 5ms;
    Frame connect{.at = kT0 + 100ms, .code = CM_MCS_CONNECT, .step = 0};
    Evidence e = run(received, {connect});
    e.closures = {kT0 + 80ms};
    e.steps = {{kT0 + 90ms, "click fmNetwork.btnOK"}};
    EXPECT_TRUE(StartedDuringAnother(e).empty());
    e.closures = {kT0 + 95ms};
    EXPECT_EQ(rules(StartedDuringAnother(e)), std::vector<std::string>{rule::kStartedDuring});
    // The link hung up on a unit still waiting to answer, which noted the
    // close only once done waiting.
    e.closures = {kT0 + 5s};
    e.hangUps = {kT0 + 80ms};
    EXPECT_TRUE(StartedDuringAnother(e).empty());
}

// ---------------------------------------------------------------- a download's end

TEST(OperationRules, ADownloadCutShortIsToldByTheProgramsOwnMessage) {
    const auto cut = frames({kReset, kInfo, {mcs_code::kDownload, 0}, kConnect});
    const Evidence e = run(cut, handedAs(cut, OpKind::Download));
    const auto after = cut.back().at;
    const std::vector<std::string> tellings{"The download was cut: the unit was reset"};
    struct Case {
        const char* what;
        std::vector<Message> messages;
        bool broken;
    };
    const Case cases[] = {
        {"nothing said", {}, true},
        {"only the connect window", {{after, "fmNetwork: Link Broken"}}, true},
        {"another window's word", {{after, "fmPeqRst: Are you sure to RESET EQ ?"}}, true},
        {"told, after", {{after, "The download was cut: the unit was reset to its factory settings.\nPresets written whole: U01."}},
         false},
        {"told before it began", {{cut.front().at - 1s, tellings[0]}}, true},
        // A unit late past the link's patience reads the link's retries of
        // its last block after the cut was told.
        {"told before a slow unit read the last retry", {{cut[2].at - 1ms, tellings[0]}}, false},
        // Told while the download went on: the blocks the editor handed over
        // after the message are not its to speak for.
        {"told before its last block was handed over", {{cut[1].at, tellings[0]}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Evidence told = e;
        told.messages = c.messages;
        EXPECT_EQ(DownloadsLeftUntold(told, tellings).empty(), !c.broken);
    }
    const auto whole = frames({kReset, kInfo, {mcs_code::kDownload, 43}, kRestart});
    EXPECT_TRUE(DownloadsLeftUntold(run(whole, handedAs(whole, OpKind::Download)), tellings).empty());
}

TEST(OperationRules, NothingButANewConnectAfterADisconnect) {
    EXPECT_TRUE(AfterDisconnect(frames({kMute, kBye, kBye, kConnect})).empty());
    EXPECT_EQ(rules(AfterDisconnect(frames({kBye, kLevel}))), std::vector<std::string>{rule::kAfterDisconnect});
}

// ---------------------------------------------------------------- an operation that stands still

// Looks a second apart at a bound of 5 s (2 s with no link open): what
// keeps an operation from standing still, and what does not.
TEST(OperationRules, AnOperationStandsStillOnlyWithNoProgressAndNoQuestionPastItsBound) {
    struct Look {
        std::optional<OpKind> running;
        std::size_t progress;
        bool asking;
        bool linked = true;
    };
    struct Case {
        const char* what;
        std::vector<Look> looks;
        bool still;
    };
    const std::optional<OpKind> read = OpKind::Read;
    const auto same = [](Look look, int n) { return std::vector<Look>(static_cast<std::size_t>(n), look); };
    auto moving = same({read, 0, false}, 8);
    for (std::size_t i = 0; i < moving.size(); ++i) moving[i].progress = i;
    auto asked = same({read, 3, false}, 8);
    asked[4].asking = true;
    const Case cases[] = {
        {"a read with no frame for 7 s", same({read, 3, false}, 8), true},
        {"a read with a frame each second", moving, false},
        {"a read whose unlock dialog is up", same({read, 3, true}, 8), false},
        {"a question up once in the middle", asked, false},
        {"nothing running", same({std::nullopt, 3, false}, 8), false},
        {"a read for 5 s", same({read, 3, false}, 6), false},
        {"a factory default with no link for 3 s", same({OpKind::FactoryDefault, 3, false, false}, 4), true},
        {"the same, its question up", same({OpKind::FactoryDefault, 3, true, false}, 4), false},
        {"a read for 4 s, then 2 s with no link", [&] {
             auto looks = same({read, 3, false}, 7);
             for (std::size_t i = 5; i < looks.size(); ++i) looks[i].linked = false;
             return looks;
         }(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StillWatch watch(5s, 2s);
        std::vector<Violation> found;
        Clock::time_point now = kT0;
        for (const Look& l : c.looks) {
            if (const auto v = watch.Look(now, l.running, l.progress, l.asking, l.linked)) found.push_back(*v);
            now += 1s;
        }
        EXPECT_EQ(rules(found), c.still ? std::vector<std::string>{rule::kStandsStill} : std::vector<std::string>{});
    }
}

// ---------------------------------------------------------------- step lists and reports

TEST(StepText, EveryKindOfStepReadsBackAsWritten) {
    const char* lines[] = {
        "after 0 | on fmMain | menu File > Download | file good.unt",
        "after 120 | on fmMain fmExit | menu Working Status > Memorize",
        "after 5 | on fmMain | menu Link",
        "after 40 | on fmMain fmInGain | click fmInGain.btMuteA at 10,7",
        "after 40 | on fmMain fmInGain | click fmInGain.btMuteA at 10,7 held",
        "after 3 | on fmMain fmPeqInA | drag fmPeqInA.pbPlot from 10,20 to 200,40 held | file new",
        "after 3 | on fmMain fmInGain | type fmInGain.edGainA 12.5 Tab",
        "after 3 | on fmMain fmPeqInA | drag fmPeqInA.pbPlot from 10,20 to 200,40",
        "after 3 | on fmMain fmPeqInA | wheel fmPeqInA.tbQ at 3,4 by -120",
        "after 3 | on fmMain fmAux | choose fmAux.cbMode item 2",
        "after 3 | on fmMain fmAux | updown fmAux.udX -1",
        "after 3 | on fmMain fmExit | closebox fmExit",
        "after 3 | on fmMain box | key Escape",
        "after 3 | on fmMain box | answer No",
        "after 3 | on fmMain fmProcess | move fmProcess by -300,120",
        "after 2000 | on | wait",
        // The moment waited for after the pause, and a hand held for a while of its own.
        "after 40 end | on fmMain fmOutGain | click fmOutGain.rzbMuteOutE at 35,12",
        "after 0 closing | on fmMain fmProcess | key Tab",
        "after 12 level | on fmMain fmLockSetup | click fmLockSetup.btnOK at 50,15 held",
        "after 3 level | on fmMain fmOutGain | drag fmOutGain.isGainOutH from 16,12 to 16,191 held 40",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        const auto step = ParseStep(line);
        ASSERT_TRUE(step);
        EXPECT_EQ(FormatStep(*step), line);
    }
    for (const char* bad : {"after x | on | wait", "after 3 | menu File", "after 3 | on | click fmMain at 1,2",
                            "after 3 | on | fly fmMain", "after 3 | on | wait | file", "after 3 | on | wait held",
                            "after 3 | on | click fmMain.bStore at 1,2 held held", "after 3 soon | on | wait",
                            "after 3 end end | on | wait", "after 3 | on | drag a.b from 1,2 to 3,4 held 0",
                            "after 3 | on | drag a.b from 1,2 to 3,4 held -5", "after 3 | on | wait held 40",
                            "after end | on | wait"})
        EXPECT_FALSE(ParseStep(bad)) << bad;
    const auto held = ParseStep("after 3 | on | drag a.b from 1,2 to 3,4 held 40");
    ASSERT_TRUE(held);
    EXPECT_TRUE(held->held);
    EXPECT_EQ(held->holdMs, 40);
    EXPECT_EQ(ParseStep("after 3 | on | click a.b at 1,2 held")->holdMs, 0);
    EXPECT_EQ(ParseStep("after 3 end | on | wait")->moment, Step::Moment::End);
}

TEST(StepText, UnitVariantsReadBackAsWritten) {
    const UnitVariant variants[] = {
        {},
        {.present = false},
        {.lateMs = 600, .lateFrom = 0, .flagsLost = 2},
        {.lateMs = 700, .lateFrom = 70, .locked = true},
        {.lateMs = 700, .lateFor = 30, .locked = true},
        {.locked = true, .refusesCodes = true},
        {.lateMs = 50, .silentAfter = 120},
        {.lostAt = 33, .stored = 2},
        {.otherAnswer = Misanswer{CM_MCS_READ_BLOCK, 80}},
        {.lateMs = 100, .lateFrom = 60, .stored = 1, .lateAnswer = Misanswer{CM_MCS_STORE_PRESET, 150}},
        {.usb = true},
        {.stored = 3, .linked = true},
        {.usb = true, .lateMs = 50, .lateFrom = 60, .stored = 2, .cuts = {{Cut::How::Lost, OpKind::Download, 12}}},
        {.cuts = {{Cut::How::Silent, OpKind::PresetFile, 40}}},
        {.lostAt = 20,
         .cuts = {{Cut::How::OtherAnswer, OpKind::ReadBack, 1}, {Cut::How::Lost, OpKind::Store, 2},
                  {Cut::How::Silent, OpKind::FactoryDefault, 60}}},
    };
    for (const UnitVariant& v : variants) {
        SCOPED_TRACE(FormatUnit(v));
        EXPECT_EQ(ParseUnit(FormatUnit(v)), v);
    }
    EXPECT_EQ(FormatUnit({.otherAnswer = Misanswer{CM_MCS_READ_BLOCK, 80}}), "unit other-answer=0x27@80");
    EXPECT_EQ(FormatUnit({.lateAnswer = Misanswer{mcs_code::kPassSubmit, 0}}), "unit late-answer=0x2D@0");
    EXPECT_EQ(FormatUnit({.usb = true, .stored = 2, .cuts = {{Cut::How::Lost, OpKind::Download, 12}}}),
              "unit usb stored=2 lost-at=download:12");
    EXPECT_EQ(FormatUnit({.cuts = {{Cut::How::OtherAnswer, OpKind::Upload, 47}, {Cut::How::Silent, OpKind::Recall, 1}}}),
              "unit other-answer-at=upload:47 silent-at=recall:1")
        << "each cut, in the order drawn";
    // A lost connection counted from the sequence's start, as lists kept
    // before cuts inside an operation say it.
    EXPECT_EQ(ParseUnit("unit lost-at=33 stored=2"), (UnitVariant{.lostAt = 33, .stored = 2}));
    for (const char* bad : {"unit lost-at=read:3", "unit silent-at=download:0", "unit other-answer-at=download",
                            "unit lost-at=dowload:3", "unit silent-at=7", "unit lost-at=download:", "unit lost-at=:4",
                            "unit usb=1"})
        EXPECT_FALSE(ParseUnit(bad)) << bad;
    for (const char* bad : {"unit other-answer=27@80", "unit other-answer=0x27", "unit late-answer=0x2G@5",
                            "unit other-answer=0x27@-1", "unit other-answer=0x127@1", "unit late-answer",
                            "unit other-answer=0x27@80x", "unit other-answer=@80"})
        EXPECT_FALSE(ParseUnit(bad)) << bad;
    const auto list = ParseSteps("# found\nunit late=600 from=0\nafter 3 | on fmMain | closebox fmMain\n");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->unit.lateMs, 600);
    EXPECT_EQ(list->steps.size(), 1u);
    EXPECT_FALSE(ParseSteps("unit late=soon\n"));
}

// ---------------------------------------------------------------- kept lists and their situations

TEST(KeptLists, SituationsReadBackAsWritten) {
    using K = Situation::Kind;
    using E = Situation::End;
    struct Case {
        const char* line;
        Situation situation;
    };
    const Case cases[] = {
        {"situation: download cut by a disconnect", {.kind = K::Ended, .op = OpKind::Download, .end = E::CutByDisconnect}},
        {"situation: recall cut by a lost link", {.kind = K::Ended, .op = OpKind::Recall, .end = E::CutByLostLink}},
        {"situation: factory-default cut", {.kind = K::Ended, .op = OpKind::FactoryDefault, .end = E::Cut}},
        {"situation: preset-file done", {.kind = K::Ended, .op = OpKind::PresetFile, .end = E::Done}},
        {"situation: step 2 during upload", {.kind = K::StepDuring, .op = OpKind::Upload, .step = 2}},
        {"situation: step 11 with fmExit", {.kind = K::StepWith, .step = 11, .forms = {"fmExit"}}},
        {"situation: 0x04 during download", {.kind = K::ReceivedDuring, .op = OpKind::Download, .code = 0x04}},
        {"situation: message SID_INFO_CON_FIRST", {.kind = K::Message, .key = "SID_INFO_CON_FIRST"}},
        {"situation: fmExit with fmLockPassWord", {.kind = K::Together, .forms = {"fmExit", "fmLockPassWord"}}},
        {"situation: fmMain with fmExit with box", {.kind = K::Together, .forms = {"fmMain", "fmExit", "box"}}},
        {"situation: 0x2F out with fmLockSetup", {.kind = K::HandedWith, .code = 0x2F, .forms = {"fmLockSetup"}}},
        {"situation: 0x25 after message SID_CUT_DOWNLOAD", {.kind = K::ReceivedAfterMessage, .code = 0x25, .key = "SID_CUT_DOWNLOAD"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(ParseSituation(c.line), c.situation);
        EXPECT_EQ(FormatSituation(c.situation), c.line);
    }
    for (const char* bad : {"situation:", "situation: step 0 during read", "situation: step 2 during reading",
                            "situation: step two with fmExit", "situation: step 2 with fmA.b", "situation: 0x4 during download",
                            "situation: 0x04 during", "situation: download finished", "situation: download cut by the quit",
                            "situation: fmExit", "situation: fmExit with", "situation: fmExit and fmMain",
                            "situation: message", "situation: message A B", "situation: 0x11 out with", "step 2 during read",
                            "situation: 0x25 after SID_CUT_DOWNLOAD", "situation: 0x25 after message"})
        EXPECT_FALSE(ParseSituation(bad)) << bad;

    // A list states them first, and keeps them when written again.
    const auto list = ParseSteps("# kept\nsituation: step 1 during read\nunit prompt\nafter 3 | on fmMain | wait\n");
    ASSERT_TRUE(list);
    ASSERT_EQ(list->situations.size(), 1u);
    EXPECT_EQ(ParseSteps(FormatSteps(*list))->situations, list->situations);
    EXPECT_FALSE(ParseSteps("situation: step 1 during reading\nunit prompt\n"));
}

// A store done, a download cut by the quit's disconnect, a recall whose link
// closed under it, a level request read long after; three steps, the screen
// and the program's word as they changed, a message.
TEST(KeptLists, ASituationCameOnlyWhereTheRunShowsIt) {
    auto received = frames({{mcs_code::kPresetName, 0}, {CM_MCS_STORE_PRESET, 2}, kPoll, kReset, kInfo, kWrite, kBye,
                            {CM_MCS_RECALL_PRESET, 1}, kBlock3});
    received.push_back(frames({kLevel}, kT0 + 400ms).front());
    for (Frame& f : received) f.answered = f.at + 5ms;
    auto handed = handedAs(received, std::nullopt);
    for (std::size_t i = 3; i <= 6; ++i) handed[i].running = OpKind::Download;
    Evidence e = run(received, handed);
    e.closures = {kT0 + 85ms};
    e.steps = {{kT0 + 12ms, "step 1"}, {kT0 + 200ms, "step 2"}, {kT0 - 50ms, "step 3"}};
    e.messages = {{kT0 + 300ms, "fmInformation: The store to U02 was cut: the unit may hold that preset only in part"}};
    const std::vector<ScreenSeen> screens{{kT0 - 100ms, {"fmMain"}},
                                          {kT0 + 5ms, {"fmMain", "fmProcess"}, OpKind::Store},
                                          {kT0 + 100ms, {"fmMain", "fmExit", "fmLockPassWord"}},
                                          {kT0 + 190ms, {"fmMain", "fmProcess"}, OpKind::Upload}};
    const std::vector<Step> taken{{.onScreen = {"fmMain", "fmExit"}}, {.onScreen = {"fmMain"}}, {.onScreen = {"fmMain", "fmProcess"}}};
    const auto textOf = [](const std::string& key) -> std::string {
        if (key == "SID_CUT_STORE") return "The store to {} was cut: the unit may hold that preset only in part, or not at all.";
        if (key == "SID_INFO_CON_FIRST") return "You Must Connect First !!";
        return {};
    };
    const Witness witness{e, screens, taken, textOf};
    struct Case {
        const char* line;
        bool came;
    };
    const Case cases[] = {
        {"situation: store done", true},
        {"situation: store cut", false},
        {"situation: download cut by a disconnect", true},
        {"situation: download cut", true},
        {"situation: download cut by a lost link", false},
        {"situation: download done", false},
        {"situation: recall cut by a lost link", true},
        {"situation: recall cut by a disconnect", false},
        {"situation: step 1 during store", true},
        {"situation: step 1 during download", false},
        {"situation: step 2 during upload", true},  // as the program said
        {"situation: step 3 during store", false},
        {"situation: step 4 during store", false},  // no such step
        {"situation: step 1 with fmExit", true},
        {"situation: step 2 with fmExit", false},
        {"situation: 0x26 during store", true},
        {"situation: 0x1A during download", true},
        {"situation: 0x04 during download", false},
        {"situation: fmExit with fmLockPassWord", true},
        {"situation: fmExit with fmNetwork", false},
        {"situation: 0x11 out with fmProcess", true},
        {"situation: 0x11 out with fmExit", false},
        {"situation: message SID_CUT_STORE", true},
        {"situation: message SID_INFO_CON_FIRST", false},
        {"situation: message SID_NO_SUCH_TEXT", false},
        {"situation: 0x42 after message SID_CUT_STORE", true},
        {"situation: 0x20 after message SID_CUT_STORE", false},
        {"situation: 0x42 after message SID_INFO_CON_FIRST", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto situation = ParseSituation(c.line);
        ASSERT_TRUE(situation);
        EXPECT_EQ(Came(*situation, witness), c.came);
    }
}

// A list that cannot be read, or has no step, would replay nothing and pass:
// each is an error that says why.
TEST(KeptLists, AListThatReplaysNothingIsAnError) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(testing::TempDir()) / "random-user-load-steps";
    fs::create_directories(folder);
    struct Case {
        const char* what;
        fs::path path;
        std::optional<std::string> text;  // none: no such file
        std::string error;                // none expected when empty
    };
    const fs::path relative = fs::path("no") / "such" / "list.steps";
    const Case cases[] = {
        {"no such file", folder / "missing.steps", std::nullopt, "cannot be read"},
        {"a relative path that does not resolve", relative, std::nullopt, fs::absolute(relative).string()},
        {"a folder", folder, std::nullopt, "cannot be read"},
        {"an empty file", folder / "empty.steps", "", "has no step"},
        {"a unit and comments only", folder / "unit.steps", "# kept\nunit prompt\n", "has no step"},
        {"a line of something else", folder / "bad.steps", "unit prompt\nafter 3 | on fmMain | wait\nafter soon | on | wait\n",
         "has a line 3 that is none of a step list: after soon | on | wait"},
        {"a list", folder / "good.steps", "situation: read done\nunit prompt\nafter 3 | on fmMain | wait\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.text) std::ofstream(c.path) << *c.text;
        const LoadedSteps loaded = LoadSteps(c.path);
        EXPECT_EQ(loaded.list.has_value(), c.error.empty());
        EXPECT_NE(loaded.error.find(c.error), std::string::npos) << loaded.error;
        if (!c.error.empty()) {
            EXPECT_NE(loaded.error.find(c.path.string()), std::string::npos) << loaded.error;
        }
    }
}

// What the explorer counts of a sequence's steps.
TEST(KeptLists, TheBehavioursOfASequenceAreCountedFromItsSteps) {
    const auto list = ParseSteps("unit other-answer=0x27@80\n"
                                 "after 500 | on fmMain fmInGain | type fmInGain.edGainA 12 Tab\n"
                                 "after 10 | on fmMain fmInGain | type fmInGain.edGainA 1 Return\n"
                                 "after 30 | on fmMain fmInGain | type fmInGain.edGainA 0 Tab\n"
                                 "after 40 | on fmMain fmInGain | type fmInGain.edGainA 250 Tab\n"
                                 "after 400 | on fmMain fmInGain | drag fmInGain.tbGainA from 1,2 to 3,4 held 30\n"
                                 "after 0 end | on fmMain fmInGain | updown fmInGain.udA +1\n"
                                 "after 0 | on fmMain fmInGain | updown fmInGain.udA +1\n"
                                 "after 500 | on fmMain fmInGain | updown fmInGain.udA +1\n"
                                 "after 0 level | on fmMain fmLockSetup | click fmLockSetup.btnOK at 50,15\n"
                                 // A factory default confirmed at once behind an edit, and one confirmed later.
                                 "after 700 | on fmMain fmInGain | type fmInGain.edGainB 3 Tab\n"
                                 "after 20 | on fmMain fmInGain | menu File > Factory Default\n"
                                 "after 5 | on fmMain fmInGain fmFactory | click fmFactory.btnOK at 37,12\n"
                                 "after 700 | on fmMain fmInGain | type fmInGain.edGainB 6 Tab\n"
                                 "after 20 | on fmMain fmInGain | menu File > Factory Default\n"
                                 "after 900 | on fmMain fmInGain fmFactory | click fmFactory.btnOK at 37,12\n");
    ASSERT_TRUE(list);
    const Counts expected{{"unit-other-answer", 1}, {"type-tab", 5},     {"type-return", 1},
                          {"drag-held", 1},         {"burst", 1},        {"at-end", 1},
                          {"at-level", 1},          {"lock-ok-at-level", 1}, {"factory-ok-behind-edits", 1}};
    EXPECT_EQ(StepBehaviours(*list), expected);
    EXPECT_EQ(CameInReport("verdict: pass\ncame: end-moment (the recall) at step 3\ncame: level-moment with 1 level request\n"
                           "came: end-moment (the store) at step 9\n"),
              (Counts{{"end-moment", 2}, {"level-moment", 1}}));
}

// The explorer adds up what each sequence's report says it reached.
TEST(ReportText, TheOperationsReachedReadBackAsWritten) {
    ReportContents r;
    r.reached = {{OpKind::Read, 2}, {OpKind::Store, 1}, {OpKind::ReadBack, 3}};
    const std::string text = ReportText(r);
    EXPECT_NE(text.find("reached: read=2 factory-default=0 recall=0 store=1 preset-file=0 upload=0 download=0 read-back=3"),
              std::string::npos)
        << text;
    const auto back = ParseReport(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->reached.at(OpKind::Read), 2);
    EXPECT_EQ(back->reached.at(OpKind::Store), 1);
    EXPECT_EQ(back->reached.at(OpKind::ReadBack), 3);
    EXPECT_TRUE(back->cuts.empty()) << "a unit with no cut";
}

// The explorer adds up where each sequence's cut fell.
TEST(ReportText, WhereTheCutsFellReadBackAsWritten) {
    using W = CutPlace::Where;
    const std::vector<CutPlace> lists[] = {
        {{W::Inside, OpKind::Download}},
        {{W::Inside, OpKind::FactoryDefault}, {W::Beside}, {W::NotCome}},
        {{W::NotCome}, {W::Inside, OpKind::ReadBack}},
    };
    for (const auto& places : lists) {
        ReportContents r;
        r.cuts = places;
        const auto back = ParseReport(ReportText(r));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->cuts, places) << ReportText(r);
    }
    EXPECT_EQ(CutsText({{"download", 2}, {"none", 1}, {"preset-file", 4}}),
              "read=0 factory-default=0 recall=0 store=0 preset-file=4 upload=0 download=2 read-back=0 beside=0 none=1");
}

// ---------------------------------------------------------------- a unit that fails inside an operation

// The frame a cut falls on is counted among its operation's own frames
// alone: the level polls, the edits and the other operations' frames
// between them do not count, and an operation told by its first request
// counts from that request on.
TEST(UnitCuts, TheFrameACutFallsOnIsCountedAmongItsOperationsOwnFrames) {
    const Code kRecall{CM_MCS_RECALL_PRESET, 3}, kBlock0{CM_MCS_READ_BLOCK, 0}, kStoreName{mcs_code::kPresetName, 1},
        kStore{CM_MCS_STORE_PRESET, 2}, kLinks{mcs_code::kLink, 0};
    const std::vector<Frame> stream = frames({
        kBlock0, kBlock44, kPoll,          // 0-2: the read after connecting
        kLevel, kRecall, kBlock0, kLevel,  // 3-6
        kBlock44, kPoll, kMute,            // 7-9
        kInfo, kWrite, kLevel, kWrite,     // 10-13: a download's unit information and blocks
        kLoad, kName, kGain1, kGain2,      // 14-17: a preset file
        kStoreName, kStore,                // 18-19
        kLinks, kFlags, kBlock0,           // 20-22: links set, their read-back
    });
    struct Case {
        Cut cut;
        std::optional<std::size_t> falls;
    };
    const Case cases[] = {
        {{Cut::How::Lost, OpKind::Recall, 1}, 4},
        {{Cut::How::Silent, OpKind::Recall, 3}, 7},
        {{Cut::How::OtherAnswer, OpKind::Recall, 7}, std::nullopt},
        {{Cut::How::Lost, OpKind::Download, 1}, 10},
        {{Cut::How::Lost, OpKind::Download, 3}, 13},
        {{Cut::How::Lost, OpKind::PresetFile, 3}, 16},
        // The preset file names its preset as a store does.
        {{Cut::How::Lost, OpKind::Store, 1}, 15},
        {{Cut::How::Lost, OpKind::Store, 3}, 19},
        {{Cut::How::Silent, OpKind::ReadBack, 2}, 22},
        {{Cut::How::Silent, OpKind::FactoryDefault, 1}, std::nullopt},
        {{Cut::How::Silent, OpKind::Upload, 1}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FormatUnit({.cuts = {c.cut}}));
        EXPECT_EQ(CutRequest(c.cut, CutCounting(c.cut.op, presetFile()), stream), c.falls);
    }
}

// Where a cut fell is the operation whose frames are around it, whatever
// kind it was counted for; between operations, or nowhere yet. Each cut of
// a unit is counted on its own.
TEST(UnitCuts, ACutFallsInTheOperationAroundItsFrame) {
    const Code kRecall{CM_MCS_RECALL_PRESET, 3}, kBlock0{CM_MCS_READ_BLOCK, 0}, kCopy{CM_MCS_COPY_CHANNEL, 0};
    // Each answered at once: the recall ends at its closing poll.
    std::vector<Frame> stream = frames({kRecall, kBlock0, kBlock44, kPoll, kLevel, kCopy, kLevel, kLoad, kName, kGain1});
    for (Frame& f : stream) f.answered = f.at + 1ms;
    struct Case {
        Cut cut;
        CutPlace place;
    };
    using W = CutPlace::Where;
    const Case cases[] = {
        {{Cut::How::Lost, OpKind::Recall, 2}, {W::Inside, OpKind::Recall}},
        {{Cut::How::Lost, OpKind::Recall, 3}, {W::Inside, OpKind::Recall}},
        {{Cut::How::Silent, OpKind::PresetFile, 2}, {W::Inside, OpKind::PresetFile}},
        // The preset file's name, counted as a store's.
        {{Cut::How::OtherAnswer, OpKind::Store, 1}, {W::Inside, OpKind::PresetFile}},
        // A copy the program ran no read-back for.
        {{Cut::How::Lost, OpKind::ReadBack, 1}, {W::Beside}},
        {{Cut::How::Lost, OpKind::Download, 1}, {W::NotCome}},
    };
    UnitVariant all;
    std::vector<CutPlace> places;
    for (const Case& c : cases) {
        SCOPED_TRACE(FormatUnit({.cuts = {c.cut}}));
        EXPECT_EQ(CutsFell({.cuts = {c.cut}}, run(stream)), std::vector<CutPlace>{c.place});
        all.cuts.push_back(c.cut);
        places.push_back(c.place);
    }
    EXPECT_EQ(CutsFell(all, run(stream)), places);
    EXPECT_TRUE(CutsFell({.lostAt = 3}, run(stream)).empty()) << "a unit with no cut";
}

// ---------------------------------------------------------------- shrinking

// A run that fails whenever steps 3 and 7 both remain is shrunk to those
// two, asking about far fewer candidates than all subsets.
TEST(Shrinking, ToTheStepsThatMatter) {
    std::vector<int> steps(20);
    for (int i = 0; i < 20; ++i) steps[static_cast<std::size_t>(i)] = i;
    int asked = 0;
    const auto fails = [](const std::vector<int>& s) {
        return std::count(s.begin(), s.end(), 3) == 1 && std::count(s.begin(), s.end(), 7) == 1;
    };
    const auto shrunk = Shrink<int>(
        steps,
        [&](const std::vector<std::vector<int>>& candidates) -> std::optional<std::size_t> {
            for (std::size_t i = 0; i < candidates.size(); ++i) {
                ++asked;
                if (fails(candidates[i])) return i;
            }
            return std::nullopt;
        },
        [] { return false; });
    EXPECT_EQ(shrunk, (std::vector<int>{3, 7}));
    EXPECT_LT(asked, 120);
}

TEST(Shrinking, StopsWhenTheTimeIsUpWithTheShortestFoundSoFar) {
    const std::vector<int> steps{1, 2, 3, 4};
    int rounds = 0;
    const auto shrunk = Shrink<int>(
        steps, [](const auto&) -> std::optional<std::size_t> { return 0; }, [&] { return ++rounds > 1; });
    EXPECT_EQ(shrunk, (std::vector<int>{3, 4}));
}

// A step list that breaks its rule only with steps 2 and 4, replayed two
// at a time: shrunk to those two, each keeping the time it was taken at.
TEST(Shrinking, AStepListKeepsItsStepsTimes) {
    StepList taken;
    for (int i = 0; i < 6; ++i) taken.steps.push_back({.afterMs = 100 * (i + 1), .kind = Step::Kind::Wait, .item = i});
    int replays = 0;
    const StillBreaks stillBreaks = [&](const std::vector<StepList>& lists) {
        std::vector<bool> fails;
        for (const StepList& l : lists) {
            ++replays;
            const auto has = [&](int item) {
                return std::any_of(l.steps.begin(), l.steps.end(), [item](const Step& s) { return s.item == item; });
            };
            fails.push_back(has(2) && has(4));
        }
        return fails;
    };
    const auto shrunk = ShrinkSteps(taken, stillBreaks, {.atOnce = 2});
    ASSERT_TRUE(shrunk);
    ASSERT_EQ(shrunk->steps.size(), 2u);
    EXPECT_EQ(shrunk->steps[0].afterMs, 100 + 200 + 300);
    EXPECT_EQ(shrunk->steps[1].afterMs, 400 + 500);

    // Steps that do not break it again are not shrunk.
    EXPECT_FALSE(ShrinkSteps(taken, [](const auto& lists) { return std::vector<bool>(lists.size(), false); }, {}));
}

} // namespace

// ---------------------------------------------------------------- the files the program writes

namespace {

const std::string kSig = "***TIRO47V010***";

// A preset file laid out by hand: the signature, image bytes 2..2191, CR LF.
std::vector<std::uint8_t> handPresetFile(const std::vector<std::uint8_t>& image) {
    std::vector<std::uint8_t> file(kSig.begin(), kSig.end());
    for (std::size_t i = 2; i <= 2191; ++i) file.push_back(image[i]);
    file.push_back('\r');
    file.push_back('\n');
    return file;
}

} // namespace

TEST(WrittenFiles, APresetFileHoldsTheImageItWasSavedFrom) {
    std::vector<std::uint8_t> image(2208);
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i % 251);
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> change;
        std::optional<std::string> differs;  // a word of what it says
    };
    const Case cases[] = {
        {"as saved", [](auto&) {}, std::nullopt},
        {"image byte 900 changed", [](auto& f) { f[16 + 900 - 2] ^= 1; }, ParamName(900)},
        {"the preset's name changed", [](auto& f) { f[16] = 'x'; }, ParamName(2)},
        {"a byte short", [](auto& f) { f.pop_back(); }, "no preset file"},
        {"without its CR LF", [](auto& f) { f[2207] = ' '; }, "no preset file"},
        {"another signature", [](auto& f) { f[3] = 'X'; }, "no preset file"},
        {"image bytes 0, 1 and past 2191 are not in it", [&](auto&) { image[0] = image[1] = image[2200] = 7; }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> file = handPresetFile(image);
        c.change(file);
        const auto differs = layout::PresetFileDiffers(image, file);
        ASSERT_EQ(differs.has_value(), c.differs.has_value()) << differs.value_or("");
        if (differs) EXPECT_NE(differs->find(*c.differs), std::string::npos) << *differs;
    }
}

TEST(WrittenFiles, AUnitFileHoldsTheUnitsPresets) {
    // The unit: its information, and U03 and U10 in use, each with a
    // stream of its own (its in-use byte first).
    layout::UnitFile unit;
    for (std::size_t i = 0; i < 19; ++i) unit.info[i] = static_cast<std::uint8_t>('A' + i);
    for (int p = 1; p <= 12; ++p) {
        std::vector<std::uint8_t> record(2202, 100);
        if (p == 3 || p == 10) {
            record[0] = static_cast<std::uint8_t>(p);
            record[1] = 0xFF;
            for (std::size_t j = 2; j < record.size(); ++j) record[j] = static_cast<std::uint8_t>(j * p);
        }
        unit.records[static_cast<std::size_t>(p - 1)] = record;
    }
    // The file laid out by hand: 16 + 19 bytes, then record p at 35 + 2204 p
    // with CR LF after it.
    const auto handFile = [&] {
        std::vector<std::uint8_t> file(kSig.begin(), kSig.end());
        file.insert(file.end(), unit.info.begin(), unit.info.end());
        for (const auto& r : unit.records) {
            file.insert(file.end(), r.begin(), r.end());
            file.push_back('\r');
            file.push_back('\n');
        }
        return file;
    };
    ASSERT_EQ(handFile().size(), 26483u);
    struct Case {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> change;
        std::optional<std::string> differs;
    };
    const Case cases[] = {
        {"as the unit holds it", [](auto&) {}, std::nullopt},
        {"U03's block 20 taken from U10", [](auto& f) {
             for (std::size_t j = 1 + 20 * 50; j < 1 + 21 * 50; ++j) f[35 + 2204 * 2 + j] = static_cast<std::uint8_t>(j * 10);
         }, "U03"},
        {"U10's last byte lost", [](auto& f) { f[35 + 2204 * 9 + 2201] = 0; }, "U10"},
        {"U05, not in use, written as in use", [](auto& f) { f[35 + 2204 * 4] = 5; }, "U05 (not in use)"},
        {"the unit information's last byte", [](auto& f) { f[34] = 0; }, "unit information byte 18"},
        {"a record's CR LF missing", [](auto& f) { f[35 + 2204 * 6 + 2203] = 0; }, "no unit file"},
        {"a byte short", [](auto& f) { f.pop_back(); }, "no unit file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> file = handFile();
        c.change(file);
        const auto differs = layout::UnitFileDiffers(unit, file);
        ASSERT_EQ(differs.has_value(), c.differs.has_value()) << differs.value_or("");
        if (differs) EXPECT_NE(differs->find(*c.differs), std::string::npos) << *differs;
    }
    // A preset's record from its stream, and one not in use.
    std::vector<std::uint8_t> stream(2202);
    for (std::size_t i = 0; i < stream.size(); ++i) stream[i] = static_cast<std::uint8_t>(i * 3);
    const auto record = layout::RecordOf(7, stream);
    ASSERT_EQ(record.size(), 2202u);
    EXPECT_EQ(record[0], 7);
    EXPECT_TRUE(std::equal(record.begin() + 1, record.end(), stream.begin()));
    EXPECT_EQ(layout::RecordOf(7, std::nullopt), std::vector<std::uint8_t>(2202, 100));
    // What the random user writes, its own reader reads back alike.
    EXPECT_EQ(layout::UnitFileOf(unit), handFile());
    EXPECT_EQ(layout::PresetFileOf(std::vector<std::uint8_t>(2208, 9)), handPresetFile(std::vector<std::uint8_t>(2208, 9)));
}
