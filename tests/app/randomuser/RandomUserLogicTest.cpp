// The random user's rules over frames, its step lists as text, and its
// shrinking, without windows or a unit.

#include "tests/app/randomuser/Operations.h"
#include "tests/app/randomuser/Shrink.h"
#include "tests/app/randomuser/Steps.h"

#include "device/McsCommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace randomuser;
using namespace std::chrono_literals;

// A preset file of five frames, for the tables: load, name, two gains, a mute.
const std::vector<std::uint8_t> kFileCodes{CM_MCS_PRESET_LOAD, mcs_code::kPresetName, mcs_code::kGain, mcs_code::kGain,
                                           mcs_code::kMute};
const Reading kFile{kFileCodes, {}};

// Frames 10 ms apart; a code written as {code, first payload byte}.
struct Code {
    std::uint8_t code;
    int payload = -1;
};
std::vector<Frame> frames(const std::vector<Code>& codes, Clock::time_point from = Clock::time_point{} + 1s) {
    std::vector<Frame> out;
    for (const Code& c : codes) {
        Frame f{.at = from, .code = c.code};
        if (c.payload >= 0) f.payload = {static_cast<std::uint8_t>(c.payload)};
        out.push_back(f);
        from += 10ms;
    }
    return out;
}

std::vector<std::string> rules(const std::vector<Violation>& violations) {
    std::vector<std::string> out;
    for (const Violation& v : violations) out.push_back(v.rule);
    return out;
}

// ---------------------------------------------------------------- frames inside an operation

TEST(OperationRules, WhatMayComeBetweenAnOperationsFrames) {
    const Code block44{CM_MCS_READ_BLOCK, 44}, block3{CM_MCS_READ_BLOCK, 3};
    const Code connect{CM_MCS_CONNECT}, version{CM_MCS_READ_VERSION}, lock{CM_MCS_READ_LOCK}, flags{CM_MCS_READ_PRESET_FLAGS};
    const Code mute{mcs_code::kMute}, level{CM_MCS_READ_IN_LEVEL}, poll{CM_MCS_POLL}, bye{CM_MCS_DISCONNECT};
    const Code reset{CM_MCS_FACTORY_RESET}, info{mcs_code::kWriteEeprom}, write{mcs_code::kDownload, 4}, restart{mcs_code::kMcuReset};
    struct Case {
        const char* what;
        std::vector<Code> codes;
        std::vector<std::string> broken;
    };
    const Case cases[] = {
        {"a read alone", {connect, version, lock, flags, block3, block44}, {}},
        {"polls beside a read", {connect, level, version, poll, flags, block44}, {}},
        {"an edit after the read's last block", {connect, version, flags, block44, mute}, {}},
        {"Working Status in the middle of the read", {connect, version, lock, {CM_MCS_WORKING_STATUS, 0}, flags, block44},
         {rule::kForeignFrame}},
        {"the quit cuts the read", {connect, version, flags, bye}, {}},
        {"an edit in the middle of a download", {reset, info, write, mute, write, restart}, {rule::kForeignFrame}},
        {"the quit cuts a download", {reset, info, write, bye}, {rule::kCutByDisconnect}},
        {"a download to its restart", {reset, info, write, write, restart, mute}, {}},
        {"the factory default's read", {reset, flags, block3, block44}, {}},
        {"an edit between the reset and its read", {reset, mute, flags, block44}, {rule::kForeignFrame}},
        {"a new link cuts what ran on the old one", {reset, info, write, connect, version, flags, block44}, {}},
        {"a preset file whole", {{CM_MCS_PRESET_LOAD}, {mcs_code::kPresetName}, {mcs_code::kGain, 1}, {mcs_code::kGain, 2}, mute}, {}},
        {"a preset file sent again in part",
         {{CM_MCS_PRESET_LOAD}, {mcs_code::kPresetName}, {mcs_code::kGain, 1}, {mcs_code::kGain, 1}, {mcs_code::kGain, 2}, mute},
         {}},
        {"an edit in the middle of a preset file", {{CM_MCS_PRESET_LOAD}, {mcs_code::kPresetName}, mute, {mcs_code::kGain, 1}},
         {rule::kForeignFrame}},
        {"a recall in the middle of a preset file", {{CM_MCS_PRESET_LOAD}, {CM_MCS_RECALL_PRESET, 1}}, {rule::kForeignFrame}},
        {"the quit cuts a preset file", {{CM_MCS_PRESET_LOAD}, {mcs_code::kPresetName}, bye}, {rule::kCutByDisconnect}},
        {"a store, then an edit", {{mcs_code::kPresetName}, {CM_MCS_STORE_PRESET, 2}, mute}, {}},
        {"an edit between a store's name and the store", {{mcs_code::kPresetName}, mute, {CM_MCS_STORE_PRESET, 2}},
         {rule::kForeignFrame}},
        {"an upload of two presets, then an edit",
         {{mcs_code::kReadEeprom}, {CM_MCS_SELECT_PRESET, 1}, {CM_MCS_READ_PRESET_BLOCK, 44}, {CM_MCS_SELECT_PRESET, 2},
          {CM_MCS_READ_PRESET_BLOCK, 44}, mute},
         {}},
        {"an edit in the middle of an upload's preset",
         {{mcs_code::kReadEeprom}, {CM_MCS_SELECT_PRESET, 1}, {CM_MCS_READ_PRESET_BLOCK, 3}, mute},
         {rule::kForeignFrame}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(rules(ParseOperations(frames(c.codes), kFile).broken), c.broken);
    }
}

// The quit's disconnect reached the unit right after a factory reset, before
// anything else: what the reset was for decides, as the editor's own frames
// after it tell (the download's next one is handed over though the link
// takes nothing after the disconnect).
TEST(OperationRules, ADisconnectRightAfterAResetCutsADownloadButNotAFactoryDefault) {
    const auto received = frames({{CM_MCS_FACTORY_RESET}, {CM_MCS_DISCONNECT}});
    const auto download = frames({{CM_MCS_FACTORY_RESET}, {CM_MCS_DISCONNECT}, {mcs_code::kWriteEeprom}});
    const auto factoryDefault = frames({{CM_MCS_FACTORY_RESET}, {CM_MCS_DISCONNECT}, {CM_MCS_READ_PRESET_FLAGS}});
    const Reading asDownload{kFileCodes, ResetsAsHanded(download)};
    EXPECT_EQ(rules(ParseOperations(received, asDownload).broken), std::vector<std::string>{rule::kCutByDisconnect});
    EXPECT_EQ(rules(DownloadsLeftUntold(received, asDownload, {})), std::vector<std::string>{rule::kDownloadUntold});
    const Reading asRead{kFileCodes, ResetsAsHanded(factoryDefault)};
    EXPECT_TRUE(ParseOperations(received, asRead).broken.empty());
    EXPECT_TRUE(ParseOperations(received, kFile).broken.empty()) << "nothing says what the reset was for";
}

// ---------------------------------------------------------------- a second operation, then or later

// The user's Recall was taken while a preset file's frames still went out;
// its recall reached the unit only after them, yet it was started meanwhile.
TEST(OperationRules, AnOperationStartedWhileAnotherRanIsFoundThoughItWaitedItsTurn) {
    const auto t0 = Clock::time_point{} + 1s;
    const std::vector<Code> file{{CM_MCS_PRESET_LOAD}, {mcs_code::kPresetName}, {mcs_code::kGain, 1}, {mcs_code::kGain, 2},
                                 {mcs_code::kMute}};
    std::vector<Code> unit = file;
    unit.insert(unit.end(), {{CM_MCS_RECALL_PRESET, 1}, {CM_MCS_READ_BLOCK, 0}});
    const auto received = frames(unit, t0);
    std::vector<Frame> handed = frames(file, t0 - 5ms);
    const std::vector<StepMark> steps{{t0 - 6ms, "menu File > Open"}, {t0 + 25ms, "click fmMain.bRecall"}};
    handed.front().step = 0;
    Frame recall{.at = t0 + 25ms, .code = CM_MCS_RECALL_PRESET, .payload = {1}, .step = 1};
    handed.push_back(recall);
    const auto found = StartedDuringAnother(handed, received, kFile, steps);
    ASSERT_EQ(rules(found), std::vector<std::string>{rule::kStartedDuring});
    EXPECT_NE(found[0].text.find("recall"), std::string::npos) << found[0].text;
    EXPECT_NE(found[0].text.find("preset file"), std::string::npos) << found[0].text;

    // The same Recall taken once the file's last frame had reached the unit.
    handed.back().step = 1;
    const std::vector<StepMark> later{steps[0], {t0 + 45ms, "click fmMain.bRecall"}};
    EXPECT_TRUE(StartedDuringAnother(handed, received, kFile, later).empty());
}

// ---------------------------------------------------------------- a download's end

TEST(OperationRules, ADownloadCutShortIsToldOrBroken) {
    const auto cut = frames({{CM_MCS_FACTORY_RESET}, {mcs_code::kWriteEeprom}, {mcs_code::kDownload, 0}, {CM_MCS_CONNECT}});
    const auto after = cut.back().at;
    struct Case {
        const char* what;
        std::vector<Message> messages;
        bool broken;
    };
    const Case cases[] = {
        {"nothing said", {}, true},
        {"only the connect window", {{after, "fmNetwork: Link Broken"}}, true},
        {"told, after", {{after, "The download stopped: the unit was reset, presets 1 to 1 written"}}, false},
        {"told before it was cut", {{cut.front().at - 1s, "download"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DownloadsLeftUntold(cut, kFile, c.messages).empty(), !c.broken);
    }
    const auto whole = frames({{CM_MCS_FACTORY_RESET}, {mcs_code::kWriteEeprom}, {mcs_code::kDownload, 43}, {mcs_code::kMcuReset}});
    EXPECT_TRUE(DownloadsLeftUntold(whole, kFile, {}).empty());
}

TEST(OperationRules, NothingButANewConnectAfterADisconnect) {
    EXPECT_TRUE(AfterDisconnect(frames({{mcs_code::kMute}, {CM_MCS_DISCONNECT}, {CM_MCS_DISCONNECT}, {CM_MCS_CONNECT}})).empty());
    EXPECT_EQ(rules(AfterDisconnect(frames({{CM_MCS_DISCONNECT}, {CM_MCS_READ_IN_LEVEL}}))),
              std::vector<std::string>{rule::kAfterDisconnect});
}

// ---------------------------------------------------------------- step lists

TEST(StepText, EveryKindOfStepReadsBackAsWritten) {
    const char* lines[] = {
        "after 0 | on fmMain | menu File > Download | file good.unt",
        "after 120 | on fmMain fmExit | menu Working Status > Memorize",
        "after 5 | on fmMain | menu Link",
        "after 40 | on fmMain fmInGain | click fmInGain.btMuteA at 10,7",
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
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        const auto step = ParseStep(line);
        ASSERT_TRUE(step);
        EXPECT_EQ(FormatStep(*step), line);
    }
    for (const char* bad : {"after x | on | wait", "after 3 | menu File", "after 3 | on | click fmMain at 1,2",
                            "after 3 | on | fly fmMain", "after 3 | on | wait | file"})
        EXPECT_FALSE(ParseStep(bad)) << bad;
}

TEST(StepText, UnitVariantsReadBackAsWritten) {
    const UnitVariant variants[] = {
        {},
        {.present = false},
        {.lateMs = 600, .lateFrom = 0, .flagsLost = 2},
        {.lateMs = 700, .lateFrom = 70, .locked = true},
        {.locked = true, .refusesCodes = true},
        {.lateMs = 50, .silentAfter = 120},
        {.lostAt = 33},
    };
    for (const UnitVariant& v : variants) {
        SCOPED_TRACE(FormatUnit(v));
        EXPECT_EQ(ParseUnit(FormatUnit(v)), v);
    }
    const auto list = ParseSteps("# found\nunit late=600 from=0\nafter 3 | on fmMain | closebox fmMain\n");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->unit.lateMs, 600);
    EXPECT_EQ(list->steps.size(), 1u);
    EXPECT_FALSE(ParseSteps("unit late=soon\n"));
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

} // namespace
