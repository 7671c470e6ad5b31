// Whether what the user confirmed was meant for the unit, from what the unit
// saw of its links and from the user's own steps, without windows or a unit.

#include "tests/app/randomuser/Confirmed.h"
#include "tests/app/randomuser/LinkSeen.h"
#include "tests/app/randomuser/TruthFixtures.h"

#include "device/McsCommands.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace randomuser;
using namespace randomuser::fixtures;

Clock::time_point ms(int n) { return kT0 + std::chrono::milliseconds(n); }

// A link opened at 0 and read by 32 ms; step 0 at 95 ms recalls U01, whose
// read ends with block 44 at 250 ms and its closing poll at 300 ms, which a
// unit gone silent never answers; the link goes at 9 s. Step 1 comes at
// 400 ms. The editor handed each frame over a moment before the unit had it.
Evidence recallOnASilentUnit() {
    Evidence e;
    e.received = {at(0, CM_MCS_CONNECT),           at(10, CM_MCS_READ_VERSION),     at(20, CM_MCS_READ_BLOCK, {44}),
                  at(30, CM_MCS_POLL),              at(100, CM_MCS_RECALL_PRESET, {1}), at(150, CM_MCS_READ_BLOCK, {0}),
                  at(250, CM_MCS_READ_BLOCK, {44}), at(300, CM_MCS_POLL, {}, false)};
    for (const Frame& f : e.received) {
        Frame h{.at = f.at - 1ms, .code = f.code, .payload = f.payload};
        if (f.code == CM_MCS_RECALL_PRESET) h.step = 0;
        e.handed.push_back(h);
    }
    e.closures = {ms(9000)};
    e.steps = {{ms(95), "click fmStoreName.btnOK"}, {ms(400), "type fmOutGain.edGainA 3 Return"}};
    return e;
}

TEST(LinkSeen, ACommandIsMeantOnALinkUpWithNothingHeldAndNoQuit) {
    const Evidence e = recallOnASilentUnit();
    struct Case {
        const char* what;
        int at;
        int own = -1;
        UserSeen user{};
        bool meant;
    };
    const Case cases[] = {
        {"before the unit answered the connect", 1, -1, {}, false},
        {"between the connect and the recall", 50, -1, {}, true},
        {"as the step that recalls confirms it", 96, 0, {}, true},
        {"the recall confirmed by its step, the recall's frame on its way", 97, 1, {}, false},
        {"in the middle of the recall's read", 200, -1, {}, false},
        {"its closing poll reached a unit that never answered it", 400, 1, {}, true},
        {"the quit taken before", 400, 1, {.quits = {ms(350)}}, false},
        {"the link gone", 9100, -1, {}, false},
        // The unit notes a close a moment after the editor made it; the user
        // sees the link button go off-line at once.
        {"the link button read off-line just before the unit noted the close", 8950, -1, {.offLine = {ms(8900)}}, false},
        {"the link button read off-line long before", 8950, -1, {.offLine = {ms(5000)}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LinkSeen(e, c.user).Meant(ms(c.at), c.own), c.meant);
    }
}

// The same recall, its closing poll answered late: it held until then.
TEST(LinkSeen, AnOperationHoldsUntilItsClosingPollsAnswer) {
    Evidence e = recallOnASilentUnit();
    e.received.back().answered = ms(600);
    const LinkSeen seen(e, {});
    EXPECT_EQ(seen.Holds(ms(400)), OpKind::Recall);
    EXPECT_FALSE(seen.Holds(ms(650)));
    // A store step 2 started at 700 ms, whose first frame never reached the
    // unit: it holds until the link goes.
    e.handed.push_back(Frame{.at = ms(701), .code = mcs_code::kPresetName, .payload = {'A'}, .step = 2});
    e.steps.push_back({ms(700), "click fmStoreName.btnOK"});
    EXPECT_EQ(LinkSeen(e, {}).Holds(ms(5000)), OpKind::Store);
    EXPECT_FALSE(LinkSeen(e, {}).Holds(ms(5000), 2));
    // One whose first frame did reach the unit, after the recall's last
    // block and before its poll (a frame foreign to the recall, which that
    // rule judges), holds nothing beyond the recall.
    Evidence foreign = recallOnASilentUnit();
    foreign.received.back().answered = ms(302);
    const auto byTime = [](const Frame& a, const Frame& b) { return a.at < b.at; };
    foreign.received.push_back(at(256, mcs_code::kPresetName, {'A'}, false));
    std::stable_sort(foreign.received.begin(), foreign.received.end(), byTime);
    foreign.handed.push_back(Frame{.at = ms(255), .code = mcs_code::kPresetName, .payload = {'A'}, .step = 2});
    std::stable_sort(foreign.handed.begin(), foreign.handed.end(), byTime);
    foreign.steps.push_back({ms(254), "click fmStoreName.btnOK"});
    EXPECT_FALSE(LinkSeen(foreign, {}).Holds(ms(5000)));
}

// A last command that reached the unit, or that the user confirmed, ends the
// link: it stays up (what is confirmed then must be refused and told), but
// takes nothing more.
TEST(LinkSeen, ALastCommandEndsTheLink) {
    Evidence e = recallOnASilentUnit();
    e.received.back().answered = ms(302);
    EXPECT_TRUE(LinkSeen(e, {}).OnLine(ms(700)));
    EXPECT_FALSE(LinkSeen(e, {.lastCommands = {ms(650)}}).OnLine(ms(700)));
    EXPECT_TRUE(LinkSeen(e, {.lastCommands = {ms(650)}}).Up(ms(700)));
    // One confirmed while the recall held was not meant: it ends nothing.
    EXPECT_TRUE(LinkSeen(e, {.lastCommands = {ms(200)}}).OnLine(ms(700)));
    e.received.push_back(at(660, CM_MCS_DISCONNECT));
    EXPECT_FALSE(LinkSeen(e, {}).OnLine(ms(700)));
    EXPECT_TRUE(LinkSeen(e, {}).Meant(ms(700)));
}

// The editor may have given the link up once the unit left a request
// unanswered for as long as the quickest link waits (7 s).
TEST(LinkSeen, ALinkMayBeGivenUpOnlyAfterTheLinksWholeWait) {
    const Evidence e = recallOnASilentUnit();
    const LinkSeen seen(e, {});
    EXPECT_FALSE(seen.GivenUp(ms(7299)));
    EXPECT_TRUE(seen.GivenUp(ms(7301)));
}

// An edit made as the recall's closing poll went unanswered, on a link the
// editor had given up, stays in the editor: the connect window that follows
// says nothing of it. The program's own word for the recall runs on to the
// close; the unit's does not, so the edit is held to being told.
TEST(LinkSeen, AnEditKeptWhileARecallsClosingPollGoesUnansweredMustBeTold) {
    const Evidence run = recallOnASilentUnit();
    const int editAt = 8000;
    ASSERT_TRUE(LinkSeen(run, {}).Meant(ms(editAt), 1));
    const Intent kept{.kind = Intent::Kind::Edit, .step = 1, .at = ms(editAt), .what = "the edit", .keptInTheModel = true};
    Tellings tellings;
    tellings.any = {"the changes made since are kept in the editor only"};
    tellings.of[Intent::Kind::Edit] = {"fmNetwork: "};
    Evidence told = run;
    told.messages = {{ms(9050), "fmNetwork: Link Broken"}};
    EXPECT_EQ(rules(NotReached({kept}, told, tellings)), std::vector<std::string>{rule::kNotReached});
    told.messages.push_back({ms(9040), "The link to the unit was lost: the changes made since are kept in the editor only; ..."});
    EXPECT_TRUE(NotReached({kept}, told, tellings).empty());
}

} // namespace
