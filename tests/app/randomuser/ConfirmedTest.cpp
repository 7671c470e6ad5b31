// The random user's rules that what the user confirmed reaches the unit and
// that messages tell the truth, without windows or a unit: what counts as
// reached or told, and which messages say more than the unit answered.

#include "tests/app/randomuser/Confirmed.h"
#include "tests/app/randomuser/Untrue.h"
#include "tests/app/randomuser/TruthFixtures.h"

#include "device/McsCommands.h"
#include "device/ModelRecords.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace randomuser;
using namespace randomuser::fixtures;

// ---------------------------------------------------------------- what the user confirmed reaches the unit

TEST(Confirmed, ATellingIsFoundWithWhatItsPlacesHold) {
    struct Case {
        const char* pattern;
        const char* text;
        std::optional<std::vector<std::string>> values;
    };
    const Case cases[] = {
        {"The store to {} was cut: the unit may hold", "fmInformation: The store to U05 was cut: the unit may hold that",
         std::vector<std::string>{"U05"}},
        {"the unit confirmed {} of its {} settings;", "The preset file was cut: the unit confirmed 12 of its 670 settings; the",
         std::vector<std::string>{"12", "670"}},
        {"Presets written whole: {}.", "cut.\nPresets written whole: U01, U12.\nPresets not written: U03.",
         std::vector<std::string>{"U01, U12"}},
        {"Presets written whole: {}.", "Presets not written: U03.", std::nullopt},
        {"No preset was written whole.", "cut.\nNo preset was written whole.", std::vector<std::string>{}},
        {"", "anything", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        EXPECT_EQ(FindTelling(c.pattern, c.text), c.values);
    }
}

Evidence handedAndReceived(std::vector<Frame> handed, std::vector<Frame> received) {
    Evidence e;
    e.handed = std::move(handed);
    e.received = std::move(received);
    e.steps = {{kT0, "type fmOutGain.edGainA 12 Tab"}, {kT0 + 100ms, "drag fmOutGain.isGainA"}};
    return e;
}

Frame handedBy(int step, int ms, std::uint8_t code, std::vector<std::uint8_t> payload) {
    Frame f = at(ms, code, std::move(payload), false);
    f.step = step;
    return f;
}

// An edit is the last value a step handed over for each thing it set; a
// newer value for the same thing that reached the unit takes its place.
TEST(Confirmed, AnEditReachesTheUnitWithItsLastValue) {
    const Frame first = handedBy(1, 0, mcs_code::kGain, {18, 10, 0}), last = handedBy(1, 20, mcs_code::kGain, {18, 90, 0});
    struct Case {
        const char* what;
        std::vector<Frame> received;
        std::vector<Frame> later;  // handed over by the next step
        bool reached;
    };
    const Case cases[] = {
        {"the last value", {at(5, mcs_code::kGain, {18, 10, 0}), at(30, mcs_code::kGain, {18, 90, 0})}, {}, true},
        {"an earlier value only", {at(5, mcs_code::kGain, {18, 10, 0})}, {}, false},
        {"a newer value of the same gain", {at(300, mcs_code::kGain, {18, 50, 0})}, {handedBy(0, 290, mcs_code::kGain, {18, 50, 0})}, true},
        {"a newer value of another channel's gain", {at(300, mcs_code::kGain, {19, 50, 0})}, {handedBy(0, 290, mcs_code::kGain, {19, 50, 0})}, false},
        {"the last value, received before it was handed over", {at(10, mcs_code::kGain, {18, 90, 0})}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Frame> handed{first, last};
        handed.insert(handed.end(), c.later.begin(), c.later.end());
        const Evidence e = handedAndReceived(handed, c.received);
        const auto edits = EditsOfSteps(e);
        ASSERT_FALSE(edits.empty());
        const Intent& edit = edits.back().step == 1 ? edits.back() : edits.front();
        EXPECT_EQ(edit.needs, (std::vector<Request>{{mcs_code::kGain, {18, 90, 0}}}));
        EXPECT_EQ(Reached(edit, e), c.reached);
    }
}

// A command the user confirmed is received with what the user chose, or the
// program's own word that it did not reach the unit is shown after it.
TEST(Confirmed, ACommandReachesTheUnitOrTheUserIsTold) {
    const Intent store{.kind = Intent::Kind::Store, .step = 1, .at = kT0, .what = "the store to U05", .preset = 5,
                       .needs = {{mcs_code::kPresetName, {'1', '2'}}, {CM_MCS_STORE_PRESET, {5}}}};
    Tellings tellings;
    tellings.any = {"nothing more can be sent to it"};
    tellings.of[Intent::Kind::Store] = {"The store to {} was cut"};
    struct Case {
        const char* what;
        std::vector<Frame> received;
        std::vector<Message> messages;
        bool broken;
    };
    const Case cases[] = {
        {"stored where chosen", {at(10, mcs_code::kPresetName, {'1', '2'}), at(20, CM_MCS_STORE_PRESET, {5})}, {}, false},
        {"stored to the slot above", {at(10, mcs_code::kPresetName, {'1', '2'}), at(20, CM_MCS_STORE_PRESET, {6})}, {}, true},
        {"stored under another name", {at(10, mcs_code::kPresetName, {'1', '3'}), at(20, CM_MCS_STORE_PRESET, {5})}, {}, true},
        {"cut, and told", {at(10, mcs_code::kPresetName, {'1', '2'})}, {{kT0 + 1s, "The store to U05 was cut: ..."}}, false},
        {"refused, and told", {}, {{kT0 + 1s, "The editor is disconnecting: nothing more can be sent to it."}}, false},
        {"cut, and told before it was confirmed", {}, {{kT0 - 1s, "The store to U05 was cut: ..."}}, true},
        {"cut, another command's word", {}, {{kT0 + 1s, "The recall of U05 was cut"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Evidence e = handedAndReceived({}, c.received);
        e.messages = c.messages;
        const auto broken = NotReached({store}, e, tellings);
        EXPECT_EQ(rules(broken), c.broken ? std::vector<std::string>{rule::kNotReached} : std::vector<std::string>{});
        if (!broken.empty()) {
            EXPECT_EQ(broken[0].detail, "store");
        }
    }
    Evidence e = handedAndReceived({}, {at(10, mcs_code::kPresetName, {'1', '2'}), at(20, CM_MCS_STORE_PRESET, {5})});
    const Tally t = Count({store, store}, e, tellings);
    EXPECT_EQ(TallyText(t), "edits=0 edits-reached=0 edits-told-lost=0 commands=2 commands-reached=2 commands-told-lost=0 files=0 files-held=0");
    EXPECT_EQ(TallyText(TallyOfText(TallyText(t))), TallyText(t));
}

// A message that says only that the link went excuses a command the
// program refused at once, or one that was on the link as it went; not one
// that never went to any link while the link failed later for another cause.
TEST(Confirmed, ALinkLostLaterExcusesOnlyWhatWasOnIt) {
    const Request id{CM_MCS_SET_ID, {12}}, ip{CM_MCS_SET_IP, {192, 168, 1, 50}};
    const Intent set{.kind = Intent::Kind::IdIp, .step = 1, .at = kT0, .what = "the ID and address", .needs = {id, ip}};
    Tellings tellings;
    tellings.any = {"The link to the unit was lost"};
    const std::string lost = "The link to the unit was lost: nothing more can be sent to it.";
    const auto handed = [](const Request& r, int ms) { return at(ms, r.code, r.payload, false); };
    struct Case {
        const char* what;
        std::vector<Frame> handed;
        Clock::time_point toldAt;
        bool broken;
    };
    const Case cases[] = {
        {"nothing handed over, a loss told steps later", {}, kT0 + 3s, true},
        {"nothing handed over, told before the next step", {}, kT0 + 200ms, false},
        {"both handed over, then the loss", {handed(id, 10), handed(ip, 20)}, kT0 + 3s, false},
        {"the address handed over, the ID never", {handed(ip, 20)}, kT0 + 3s, true},
        {"handed over only after the loss was told", {handed(id, 3500), handed(ip, 3510)}, kT0 + 3s, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Evidence e;
        e.handed = c.handed;
        e.steps = {{kT0 - 1s, "menu Setting ID/IP"}, {kT0, "click fmNetworkSetup.bSet"}, {kT0 + 500ms, "closebox fmNetworkSetup"}};
        e.messages = {{c.toldAt, lost}};
        EXPECT_EQ(rules(NotReached({set}, e, tellings)), c.broken ? std::vector<std::string>{rule::kNotReached} : std::vector<std::string>{});
    }
}

// A number typed and left: shown as typed and other than before, it was
// taken, and the step must have handed something over.
TEST(Confirmed, AValueShownAsTypedWasSent) {
    struct Case {
        const char* what;
        TypedEntry entry;
        bool broken;
    };
    const Case cases[] = {
        {"shown, sent", {0, "fmOutGain.edGainA", "12", "0.0", "12", 1}, false},
        {"shown, never sent", {0, "fmOutGain.edGainA", "12", "0.0", "12", 0}, true},
        {"refused: the stored value shown again", {0, "fmOutGain.edGainA", "99999", "0.0", "0.0", 0}, false},
        {"taken in its own words", {0, "fmOutGain.edGainA", "12", "0.0", "12.0", 0}, false},
        {"the value it had", {0, "fmOutGain.edGainA", "12", "12", "12", 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ShownNotSent(c.entry, handedAndReceived({}, {})).has_value(), c.broken);
    }
}

// ---------------------------------------------------------------- messages tell the truth

// A preset file of three commands, opened by the user at `opened` ms; what
// the unit received of it and answered, and what the message said.
TEST(Untrue, ACutPresetFileCountsWhatTheUnitAnswered) {
    const std::vector<Request> file{{CM_MCS_PRESET_LOAD, {1}}, {mcs_code::kGain, {0, 1, 0}}, {mcs_code::kGain, {1, 1, 0}}};
    const MessageTexts texts{.cutPresetFile = "the unit confirmed {} of its {} settings;"};
    struct Case {
        const char* what;
        std::vector<Frame> received;
        std::string says;
        bool broken;
        int opened = -1000;
    };
    const auto sent = [&](std::size_t i, int ms, bool answered) { return at(ms, file[i].code, file[i].payload, answered); };
    const Case cases[] = {
        {"two answered, two said", {sent(0, 0, true), sent(1, 10, true), sent(2, 20, false)}, "confirmed 2 of its 3 settings;", false},
        {"two answered, the third's queued frame counted", {sent(0, 0, true), sent(1, 10, true), sent(2, 20, false)},
         "confirmed 3 of its 3 settings;", true},
        {"one sent again, answered the second time", {sent(0, 0, true), sent(1, 10, false), sent(1, 40, true)},
         "confirmed 2 of its 3 settings;", false},
        {"the file's size misstated", {sent(0, 0, true)}, "confirmed 1 of its 4 settings;", true},
        // The link was lost before the file's first frame left.
        {"none of it reached the unit, none said", {}, "confirmed 0 of its 3 settings;", false},
        {"none of it reached the unit, one said", {}, "confirmed 1 of its 3 settings;", true},
        {"an earlier opening's frames are not this one's", {sent(0, 0, true), sent(1, 10, true), sent(2, 20, true)},
         "confirmed 0 of its 3 settings;", false, 500},
        // Cut as the unit answers one otherwise: that one confirms nothing,
        // and the one the link wrote meanwhile may come after the cut.
        {"one answered otherwise, the next answered after it, counted",
         {sent(0, 0, true), answeredOtherwise(sent(1, 10, true)), sent(2, 20, true)}, "confirmed 2 of its 3 settings;", false},
        {"one answered otherwise, the next answered after the cut",
         {sent(0, 0, true), answeredOtherwise(sent(1, 10, true)), sent(2, 20, true)}, "confirmed 1 of its 3 settings;", false},
        {"the one answered otherwise counted",
         {sent(0, 0, true), sent(1, 10, true), answeredOtherwise(sent(2, 20, true))}, "confirmed 3 of its 3 settings;", true},
        {"one answered before the other answer left out",
         {sent(0, 0, true), sent(1, 10, true), answeredOtherwise(sent(2, 20, true))}, "confirmed 1 of its 3 settings;", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Evidence e;
        e.received = c.received;
        e.presetFile = file;
        e.messages = {{kT0 + 1s, "The preset file was cut: the unit " + c.says}};
        const Intent opened{.kind = Intent::Kind::PresetFile, .at = kT0 + std::chrono::milliseconds(c.opened)};
        EXPECT_EQ(rules(UntrueMessages(e, texts, {.intents = {opened}})),
                  c.broken ? std::vector<std::string>{rule::kUntrueMessage} : std::vector<std::string>{});
    }
}

// The same file opened twice, the second time on a unit gone silent before
// its first frame left: the cut that says the unit confirmed none of it is
// true, and tells the user it did not reach the unit.
TEST(Untrue, AFileCutBeforeItsFirstFrameLeftHadNoneConfirmed) {
    const std::vector<Request> file{{CM_MCS_PRESET_LOAD, {1}}, {mcs_code::kPresetName, {'A'}}, {mcs_code::kGain, {0, 1, 0}}};
    const MessageTexts texts{.cutPresetFile = "the unit confirmed {} of its {} settings;"};
    Tellings tellings;
    tellings.of[Intent::Kind::PresetFile] = {"The preset file was cut: the unit confirmed {} of its {} settings;"};
    struct Case {
        const char* says;
        bool untrue;
    };
    const Case cases[] = {{"confirmed 0 of its 3 settings; the others may not have reached it.", false},
                          {"confirmed 3 of its 3 settings; the others may not have reached it.", true},
                          {"confirmed 1 of its 3 settings; the others may not have reached it.", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        const auto r = presetFileOnASilentUnit(file, c.says);
        EXPECT_EQ(rules(UntrueMessages(r.run, texts, {.intents = {r.earlier, r.opened}})),
                  c.untrue ? std::vector<std::string>{rule::kUntrueMessage} : std::vector<std::string>{});
        EXPECT_TRUE(NotReached({r.earlier, r.opened}, r.run, tellings).empty());
    }
    auto untold = presetFileOnASilentUnit(file, "");
    untold.run.messages.clear();
    EXPECT_EQ(rules(NotReached({untold.opened}, untold.run, tellings)), std::vector<std::string>{rule::kNotReached});
}

// A download of U01 and U12 cut half-way: which presets the unit answered
// every block of, and what the message said of each.
TEST(Untrue, ACutDownloadTellsEachPresetAsTheUnitAnsweredIt) {
    const MessageTexts texts{.cutDownload = "The download was cut:", .cutDownloadEarly = "cut before the unit confirmed its reset",
                             .cutWritten = "Presets written whole: {}.", .cutNotWritten = "Presets not written: {}.",
                             .cutNoneWritten = "No preset was written whole."};
    MessageContext context{.download = {{"U01", 0}, {"U12", 11}}};
    // U01 whole; U12's first ten blocks, the tenth unanswered.
    std::vector<Frame> received{at(0, CM_MCS_FACTORY_RESET)};
    received.push_back(at(1, mcs_code::kWriteEeprom, {1, 0, 18}));
    for (int b = 0; b < 44; ++b) received.push_back(at(2 + b, mcs_code::kDownload, {static_cast<std::uint8_t>(b), 0}));
    for (int b = 0; b < 10; ++b) received.push_back(at(50 + b, mcs_code::kDownload, {static_cast<std::uint8_t>(b), 11}, b < 9));
    struct Case {
        const char* what;
        std::string says;
        bool broken;
        bool reached = true;  // the unit received the download's frames
    };
    const Case cases[] = {
        {"as answered", "The download was cut: ...\nPresets written whole: U01.\nPresets that may have been written in part: U12.", false},
        {"U12 whole", "The download was cut: ...\nPresets written whole: U01, U12.", true},
        {"U12 not written", "The download was cut: ...\nPresets written whole: U01.\nPresets not written: U12.", true},
        {"none whole", "The download was cut: ...\nNo preset was written whole.", true},
        {"cut before the reset was confirmed", "The download was cut before the unit confirmed its reset", true},
        // The link lost before the download's reset left.
        {"none of it reached, cut early", "The download was cut before the unit confirmed its reset", false, false},
        {"none of it reached, cut after the reset", "The download was cut: ...\nNo preset was written whole.", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Evidence e;
        if (c.reached) e.received = received;
        e.handed = {Frame{.at = kT0 - 1ms, .code = CM_MCS_FACTORY_RESET, .running = OpKind::Download}};
        e.messages = {{kT0 + 1s, c.says}};
        EXPECT_EQ(UntrueMessages(e, texts, context).empty(), !c.broken);
    }
}

// A unit that answers a download's reset only after the editor's link gave
// up on it and hung up: the early cut's word that the reset was not
// confirmed is true, as it is of an answer that came after the message.
TEST(Untrue, AResetAnsweredOnlyAfterTheLinkHungUpConfirmedNothing) {
    const MessageTexts texts{.cutDownloadEarly = "cut before the unit confirmed its reset"};
    struct Case {
        const char* what;
        std::chrono::milliseconds answered;
        std::vector<std::chrono::milliseconds> hungUp;
        bool broken;
    };
    const Case cases[] = {
        {"answered while the link waited", 200ms, {}, true},
        {"answered while the link waited, hung up later", 200ms, {500ms}, true},
        {"answered after the editor hung up", 800ms, {500ms}, false},
        {"answered after the message", 1500ms, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Evidence e;
        e.received = {Frame{.at = kT0, .code = CM_MCS_FACTORY_RESET, .answered = kT0 + c.answered}};
        e.handed = {Frame{.at = kT0 - 1ms, .code = CM_MCS_FACTORY_RESET, .running = OpKind::Download}};
        for (auto h : c.hungUp) e.hangUps.push_back(kT0 + h);
        e.messages = {{kT0 + 1s, "The download was cut before the unit confirmed its reset"}};
        EXPECT_EQ(UntrueMessages(e, texts, {}).empty(), !c.broken);
    }
}

// A link selection with two new links, In2's and Out1's masks: what the
// unit answered of them, and what the message of the cut apply said.
TEST(Untrue, ACutLinkApplySaysHowManyOfTheNewLinksTheUnitAnswered) {
    const MessageTexts texts{.cutLinksUnconfirmed = "before the unit confirmed the new channel links:",
                             .cutLinksReadBack = "The unit took the new channel links",
                             .cutLinksInPart = "it confirmed {} of their {} settings;"};
    const Request in2{mcs_code::kLink, {1, 6, 0, 0, 0}}, out1{mcs_code::kLink, {18, 3, 0, 0, 0}};
    const Intent selection{.kind = Intent::Kind::LinkSelection, .at = kT0, .needs = {in2, out1}};
    const auto sent = [](const Request& r, int ms, bool answered) { return at(ms, r.code, r.payload, answered); };
    struct Case {
        const char* what;
        std::vector<Frame> received;
        std::string says;
        bool broken;
    };
    const Case cases[] = {
        {"none answered, unconfirmed", {sent(in2, 10, false)}, "before the unit confirmed the new channel links:", false},
        {"both answered, unconfirmed", {sent(in2, 10, true), sent(out1, 20, true)},
         "before the unit confirmed the new channel links:", true},
        {"both answered, taken", {sent(in2, 10, true), sent(out1, 20, true)}, "The unit took the new channel links", false},
        {"one answered, taken", {sent(in2, 10, true), sent(out1, 20, false)}, "The unit took the new channel links", true},
        {"one answered, one of two said", {sent(in2, 10, true), sent(out1, 20, false)}, "it confirmed 1 of their 2 settings;", false},
        {"one answered, two of two said", {sent(in2, 10, true), sent(out1, 20, false)}, "it confirmed 2 of their 2 settings;", true},
        {"one answered, of one said", {sent(in2, 10, true), sent(out1, 20, false)}, "it confirmed 1 of their 1 settings;", true},
        {"an earlier selection's mask answered, none of these", {sent(in2, -100, true)}, "it confirmed 1 of their 2 settings;", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Evidence e;
        e.received = c.received;
        e.messages = {{kT0 + 1s, c.says}};
        EXPECT_EQ(UntrueMessages(e, texts, {.intents = {selection}}).empty(), !c.broken);
    }
}

// What a cut store names, whether a copy was confirmed, whether a last
// command reached the unit: each held to what the unit received.
TEST(Untrue, EachMessageSaysWhatTheUnitReceivedAndAnswered) {
    const MessageTexts texts{.cutStore = "The store to {} was cut",
                             .cutCopyUnconfirmed = "before the unit confirmed the channel copy",
                             .cutCopyReadBack = "The unit made the channel copy",
                             .lockNotReached = "before the new lock code reached the unit",
                             .quitNotReached = "The last changes may not have reached the unit."};
    const Intent store{.kind = Intent::Kind::Store, .at = kT0, .preset = 5};
    const Intent copy{.kind = Intent::Kind::Copy, .at = kT0};
    struct Case {
        const char* what;
        std::vector<Frame> handed, received;
        std::string says;
        bool broken;
    };
    const Frame lock = at(10, mcs_code::kSetLock, {'1', '2', '3', '4'}, false);
    const Frame gain = at(10, mcs_code::kGain, {18, 1, 0}, false);
    const Case cases[] = {
        {"the slot chosen", {}, {}, "The store to U05 was cut", false},
        {"the slot above", {}, {}, "The store to U06 was cut", true},
        {"a copy unanswered, unconfirmed", {}, {at(10, CM_MCS_COPY_CHANNEL, {0, 1}, false)}, "before the unit confirmed the channel copy", false},
        {"a copy answered, unconfirmed", {}, {at(10, CM_MCS_COPY_CHANNEL, {0, 1})}, "before the unit confirmed the channel copy", true},
        {"a copy unanswered, made", {}, {at(10, CM_MCS_COPY_CHANNEL, {0, 1}, false)}, "The unit made the channel copy", true},
        {"a copy answered otherwise, unconfirmed", {}, {answeredOtherwise(at(10, CM_MCS_COPY_CHANNEL, {0, 1}))},
         "before the unit confirmed the channel copy", false},
        {"a copy answered otherwise, made", {}, {answeredOtherwise(at(10, CM_MCS_COPY_CHANNEL, {0, 1}))},
         "The unit made the channel copy", true},
        {"an earlier copy answered, this one never left", {}, {at(-100, CM_MCS_COPY_CHANNEL, {0, 1})},
         "before the unit confirmed the channel copy", false},
        {"a lock code lost with the link", {lock}, {at(-500, CM_MCS_READ_IN_LEVEL, {}, false)}, "before the new lock code reached the unit", false},
        {"a lock code received", {lock}, {at(12, mcs_code::kSetLock, {'1', '2', '3', '4'})}, "before the new lock code reached the unit", true},
        {"a change unanswered at the quit", {gain}, {at(12, mcs_code::kGain, {18, 1, 0}, false)}, "The last changes may not have reached the unit.", false},
        {"every change answered at the quit", {gain}, {at(12, mcs_code::kGain, {18, 1, 0})}, "The last changes may not have reached the unit.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Evidence e;
        e.handed = c.handed;
        e.received = c.received;
        e.messages = {{kT0 + 1s, c.says}};
        EXPECT_EQ(UntrueMessages(e, texts, {.intents = {store, copy}}).empty(), !c.broken);
    }
}


// A press refused once the link has ended tells again what the link's end
// told: that speaks of the copy that ran, not of the refused one. Told anew
// after the unit has received something, it is judged anew.
TEST(Untrue, ARefusalRepeatsWhatTheLinkEndTold) {
    const MessageTexts texts{.cutCopyReadBack = "The unit made the channel copy"};
    const std::string made = "The unit made the channel copy, but the read-back was cut";
    const Intent first{.kind = Intent::Kind::Copy, .at = kT0};
    const Intent refused{.kind = Intent::Kind::Copy, .at = kT0 + 30ms};
    struct Case {
        const char* what;
        std::vector<Frame> received;
        bool broken;
    };
    const Case cases[] = {
        {"nothing received since it was told", {at(10, CM_MCS_COPY_CHANNEL, {0, 1})}, false},
        {"a new link opened since", {at(10, CM_MCS_COPY_CHANNEL, {0, 1}), at(35, CM_MCS_CONNECT, {})}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Evidence e;
        e.received = c.received;
        e.messages = {{kT0 + 20ms, made}, {kT0 + 40ms, made}};
        EXPECT_EQ(UntrueMessages(e, texts, {.intents = {first, refused}}).empty(), !c.broken);
    }
}

// An edit made while the link closes is kept in the editor: it never reaches
// the unit, and the user must be told so after it was made.
TEST(Confirmed, AnEditKeptInTheEditorIsTold) {
    const Intent kept{.kind = Intent::Kind::Edit, .step = 0, .at = kT0, .what = "the edit made while the link closed",
                      .keptInTheModel = true};
    Tellings tellings;
    tellings.any = {"the changes made meanwhile are kept in the editor only"};
    tellings.of[Intent::Kind::Edit] = {"fmNetwork: "};
    struct Case {
        const char* what;
        std::vector<Message> messages;
        bool broken;
    };
    const Case cases[] = {
        {"told once the link closed", {{kT0 + 1s, "fmInformation: ... the changes made meanwhile are kept in the editor only; ..."}}, false},
        {"not told", {}, true},
        {"told of an earlier close", {{kT0 - 1s, "the changes made meanwhile are kept in the editor only"}}, true},
        // The connect window tells of edits handed to a link that was lost,
        // not of one the editor never handed over.
        {"only the connect window came back", {{kT0 + 1s, "fmNetwork: Link Broken"}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Evidence e = handedAndReceived({}, {});
        e.messages = c.messages;
        EXPECT_EQ(NotReached({kept}, e, tellings).empty(), !c.broken);
    }
    Evidence e = handedAndReceived({}, {});
    EXPECT_EQ(TallyText(Count({kept}, e, tellings)),
              "edits=1 edits-reached=0 edits-told-lost=0 commands=0 commands-reached=0 commands-told-lost=0 files=0 files-held=0");
}

// "Kept in the editor only", and the quit's "may not have reached": true
// when an edit was kept in the editor, or the editor held what the unit did
// not as the message came; said of nothing, untrue.
TEST(Untrue, ChangesToldLostWereLost) {
    const MessageTexts texts{.quitNotReached = "The last changes may not have reached the unit.",
                             .closingNotSent = "the changes made meanwhile are kept in the editor only"};
    const Intent kept{.kind = Intent::Kind::Edit, .at = kT0 + 100ms, .keptInTheModel = true};
    struct Case {
        const char* what;
        std::string says;
        std::vector<Intent> intents;
        std::vector<std::pair<Clock::time_point, bool>> heldMore;
        bool broken;
    };
    const Case cases[] = {
        {"kept, told", "the changes made meanwhile are kept in the editor only", {kept}, {}, false},
        {"nothing kept, the editor as the unit", "the changes made meanwhile are kept in the editor only", {}, {{kT0 + 1s, false}}, true},
        {"nothing kept noticed, the editor ahead", "the changes made meanwhile are kept in the editor only", {}, {{kT0 + 1s, true}}, false},
        {"the quit, an edit kept", "The last changes may not have reached the unit.", {kept}, {}, false},
        {"the quit, nothing lost", "The last changes may not have reached the unit.", {}, {{kT0 + 1s, false}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Evidence e;
        e.messages = {{kT0 + 1s, c.says}};
        EXPECT_EQ(UntrueMessages(e, texts, {.intents = c.intents, .editorHeldMore = c.heldMore}).empty(), !c.broken);
    }
}

// A cut told as the unit answering otherwise than asked: on that link the
// unit answered a request with a frame of another code, and what the
// message says the unit confirmed it had confirmed.
TEST(Untrue, ACutToldAnsweredOtherwiseWasAnsweredOtherwise) {
    const std::string other = "The unit answered otherwise than asked";
    const std::string copyUnconfirmed = "The channel copy was cut before the unit confirmed it";
    const std::string copyMade = "The unit made the channel copy, but the read-back of its settings was cut";
    const MessageTexts texts{.cutOtherAnswer = other, .cutOtherCopyUnconfirmed = copyUnconfirmed, .cutOtherCopyReadBack = copyMade};
    const Intent copy{.kind = Intent::Kind::Copy, .at = kT0};
    struct Case {
        const char* what;
        std::vector<Frame> received;
        std::string says;
        bool broken;
    };
    const Case cases[] = {
        {"a level request answered otherwise", {at(0, CM_MCS_CONNECT), answeredOtherwise(at(20, CM_MCS_READ_IN_LEVEL))}, other, false},
        {"everything answered with its own code", {at(0, CM_MCS_CONNECT), at(20, CM_MCS_READ_IN_LEVEL)}, other, true},
        {"answered otherwise on the link before", {answeredOtherwise(at(-50, CM_MCS_READ_IN_LEVEL)), at(0, CM_MCS_CONNECT)}, other, true},
        {"the copy answered otherwise, unconfirmed",
         {at(0, CM_MCS_CONNECT), answeredOtherwise(at(20, CM_MCS_COPY_CHANNEL, {0, 1}))}, copyUnconfirmed, false},
        {"the copy answered otherwise, said made",
         {at(0, CM_MCS_CONNECT), answeredOtherwise(at(20, CM_MCS_COPY_CHANNEL, {0, 1}))}, copyMade, true},
        {"the copy made, its read-back answered otherwise",
         {at(0, CM_MCS_CONNECT), at(20, CM_MCS_COPY_CHANNEL, {0, 1}), answeredOtherwise(at(40, CM_MCS_READ_BLOCK, {0}))}, copyMade,
         false},
        {"the copy made, nothing answered otherwise",
         {at(0, CM_MCS_CONNECT), at(20, CM_MCS_COPY_CHANNEL, {0, 1}), at(40, CM_MCS_READ_BLOCK, {0})}, copyMade, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Evidence e;
        e.received = c.received;
        e.handed = {Frame{.at = kT0 - 1ms, .code = CM_MCS_CONNECT}};
        e.messages = {{kT0 + 1s, "fmInformation: " + c.says + "."}};
        EXPECT_EQ(UntrueMessages(e, texts, {.intents = {copy}}).empty(), !c.broken);
    }
}

// "The link was lost" (and the messages that say so of what it left
// unsent): since the link opened the unit dropped it, answered otherwise,
// or left a request a time-out unanswered. A link the editor closed while
// the unit still answered in time was not lost.
TEST(Untrue, ALinkToldLostWasLost) {
    const std::string lost = "The link to the unit was lost: nothing more can be sent to it.";
    const std::string lockLost = "The link was lost before the new lock code reached the unit: the unit was not locked.";
    const std::string lockUnconfirmed = "The link was lost while the unit still answered what came before the new lock code";
    const MessageTexts texts{.lockNotReached = lockLost, .lockUnconfirmed = lockUnconfirmed, .linkLost = lost};
    const Frame lateGain = [] {
        Frame f = at(20, mcs_code::kGain, {0, 1, 0});
        f.answered = f.at + 1500ms;
        return f;
    }();
    struct Case {
        const char* what;
        std::vector<Frame> received;
        std::vector<Clock::time_point> closures, drops;
        std::string says;
        bool broken;
    };
    const Case cases[] = {
        {"a request unanswered for a time-out", {at(0, CM_MCS_CONNECT), at(20, mcs_code::kGain, {0, 1, 0}, false)}, {}, {}, lost, false},
        {"a request answered a time-out late", {at(0, CM_MCS_CONNECT), lateGain}, {}, {}, lost, false},
        {"a request answered otherwise", {at(0, CM_MCS_CONNECT), answeredOtherwise(at(20, mcs_code::kGain, {0, 1, 0}))}, {}, {}, lost, false},
        {"the unit dropped the connection", {at(0, CM_MCS_CONNECT), at(20, mcs_code::kGain, {0, 1, 0})}, {kT0 + 30ms}, {kT0 + 30ms}, lost,
         false},
        {"everything answered", {at(0, CM_MCS_CONNECT), at(20, mcs_code::kGain, {0, 1, 0})}, {}, {}, lost, true},
        {"the editor closed it, answered in time", {at(0, CM_MCS_CONNECT), at(20, mcs_code::kGain, {0, 1, 0})}, {kT0 + 30ms}, {}, lost,
         true},
        {"the editor closed it with a request still due", {at(0, CM_MCS_CONNECT), at(20, CM_MCS_READ_IN_LEVEL, {}, false)},
         {kT0 + 300ms}, {}, lockLost, true},
        {"a poll unanswered for a time-out, the lock code unsent", {at(0, CM_MCS_CONNECT), at(20, CM_MCS_READ_IN_LEVEL, {}, false)},
         {kT0 + 1200ms}, {}, lockLost, false},
        {"unanswered on the link before", {at(0, mcs_code::kGain, {0, 1, 0}, false), at(50, CM_MCS_CONNECT)}, {}, {}, lost, true},
        // Late once, or silent once, then answering in time again until the
        // editor closed the link: that was not why it went.
        {"answered a time-out late, then in time, the editor closed it",
         {at(0, CM_MCS_CONNECT), [] {
              Frame f = at(20, mcs_code::kGain, {0, 1, 0});
              f.answered = f.at + 1050ms;
              return f;
          }(), at(1100, CM_MCS_READ_IN_LEVEL)},
         {kT0 + 1200ms}, {}, lost, true},
        {"left unanswered once, its retry answered, the editor closed it",
         {at(0, CM_MCS_CONNECT), at(20, mcs_code::kGain, {0, 1, 0}, false), at(1030, mcs_code::kGain, {0, 1, 0})},
         {kT0 + 1300ms}, {}, lockLost, true},
        {"left unanswered, and its retry too, as the link went",
         {at(0, CM_MCS_CONNECT), at(20, CM_MCS_READ_IN_LEVEL, {}, false), at(1030, CM_MCS_READ_IN_LEVEL, {}, false)}, {kT0 + 1300ms},
         {}, lockLost, false},
        {"the lock code behind a level request left unanswered", {at(0, CM_MCS_CONNECT), at(20, CM_MCS_READ_IN_LEVEL, {}, false)},
         {kT0 + 1200ms}, {}, lockUnconfirmed, false},
        {"the lock code behind a level request answered in time", {at(0, CM_MCS_CONNECT), at(20, CM_MCS_READ_IN_LEVEL)},
         {kT0 + 1200ms}, {}, lockUnconfirmed, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Evidence e;
        e.received = c.received;
        e.handed = {Frame{.at = c.received.back().code == CM_MCS_CONNECT ? kT0 + 49ms : kT0 - 1ms, .code = CM_MCS_CONNECT}};
        e.closures = c.closures;
        e.drops = c.drops;
        e.messages = {{kT0 + 1500ms, "fmInformation: " + c.says + " Connect again first."}};
        EXPECT_EQ(UntrueMessages(e, texts, {}).empty(), !c.broken);
    }
}


} // namespace
