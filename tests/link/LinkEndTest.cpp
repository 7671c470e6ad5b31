// The end of a link on purpose, without windows: a table of what happens to
// the last command and the link under it, against what the close does at
// each moment and what the user is told once the link has gone.

#include "link/LinkEnd.h"

#include <gtest/gtest.h>

#include <cctype>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

using tiro::link::LinkEnd;
using Step = LinkEnd::Step;

// What happens, in order.
enum class Event {
    HandedTaken,        // the link took the last command
    HandedNoOwnLink,    // no link of the editor's own took it (none, a stand-in)
    HandedRefusedLost,  // a link that had given up on the unit refused it
    Written,            // the link reported it written
    Settled,            // ... and settled: the unit answered what came before
    SettledUnanswered,  // ... settled once the answers owed were overdue, nothing since
    StaleWritten,       // reports with the token of a link closed before
    StaleSettled,
    Due,                // the close's least wait has passed
    LinkGaveUp,         // the link can no longer write or settle anything
};

struct Case {
    const char* name;
    std::vector<Event> events;
    bool connected;
    // What the close does after the last event, and what is told as the
    // link closes then.
    Step step;
    std::string told;
    bool settledRuns;
};

const LinkEnd::Close kClose{.notReachedKey = "NOT_REACHED", .unconfirmedKey = "UNCONFIRMED", .unansweredKey = "UNANSWERED"};

const Case kCases[] = {
    {"handed, not yet due", {Event::HandedTaken}, true, Step::None, "NOT_REACHED", false},
    {"due before it is written", {Event::HandedTaken, Event::Due}, true, Step::Wait, "NOT_REACHED", false},
    {"written, not settled", {Event::HandedTaken, Event::Due, Event::Written}, true, Step::Wait, "UNCONFIRMED", false},
    {"written and settled, then due", {Event::HandedTaken, Event::Written, Event::Settled, Event::Due}, true, Step::Close, "", true},
    {"due, then written and settled", {Event::HandedTaken, Event::Due, Event::Written, Event::Settled}, true, Step::Close, "", true},
    {"settled with nothing from the unit since it was written",
     {Event::HandedTaken, Event::Written, Event::SettledUnanswered, Event::Due}, true, Step::Close, "UNANSWERED", true},
    {"the link gave up before writing it", {Event::HandedTaken, Event::Due, Event::LinkGaveUp}, true, Step::CloseAsLost,
     "NOT_REACHED", false},
    {"the link gave up once it was written", {Event::HandedTaken, Event::Written, Event::Due, Event::LinkGaveUp}, true,
     Step::CloseAsLost, "UNCONFIRMED", false},
    {"the link gave up, the unit refused for its type", {Event::HandedTaken, Event::Due, Event::LinkGaveUp}, false,
     Step::Close, "NOT_REACHED", false},
    {"refused by a link that had given up", {Event::HandedRefusedLost, Event::LinkGaveUp, Event::Due}, true,
     Step::CloseAsLost, "NOT_REACHED", false},
    {"no link of the editor's own", {Event::HandedNoOwnLink, Event::Due}, true, Step::Close, "", true},
    {"reports of a link closed before count for nothing",
     {Event::HandedTaken, Event::StaleWritten, Event::StaleSettled, Event::Due}, true, Step::Wait, "NOT_REACHED", false},
};

class LinkEndTable : public ::testing::TestWithParam<Case> {};

TEST_P(LinkEndTable, TellsWhatTheUnitsAnswersShowAndClosesInTime)
{
    const Case& c = GetParam();
    LinkEnd end;
    bool canSettle = true;
    bool settledRan = false, closedRan = false;
    LinkEnd::Close close = kClose;
    close.settled = [&] { settledRan = true; };
    close.closed = [&] { closedRan = true; };
    // A last command of a link before, whose reports come late.
    const std::uintptr_t stale = end.Begin(std::nullopt);
    end.Handed(stale, true, true, false);
    end.Forget();
    std::uintptr_t token = 0;
    for (Event e : c.events) {
        switch (e) {
        case Event::HandedTaken:
            token = end.Begin(close);
            end.Handed(token, true, true, false);
            break;
        case Event::HandedNoOwnLink:
            token = end.Begin(close);
            end.Handed(token, false, false, false);
            break;
        case Event::HandedRefusedLost:
            token = end.Begin(close);
            end.Handed(token, false, true, false);
            break;
        case Event::Written: EXPECT_TRUE(end.ReportWritten(token)); break;
        case Event::Settled: EXPECT_TRUE(end.ReportSettled(token, false)); break;
        case Event::SettledUnanswered: EXPECT_TRUE(end.ReportSettled(token, true)); break;
        case Event::StaleWritten: EXPECT_FALSE(end.ReportWritten(stale)); break;
        case Event::StaleSettled: EXPECT_FALSE(end.ReportSettled(stale, false)); break;
        case Event::Due: end.MarkDue(); break;
        case Event::LinkGaveUp: canSettle = false; break;
        }
    }
    EXPECT_TRUE(end.Disconnecting()) << "the link is disconnecting from the hand-over on";
    EXPECT_EQ(end.Next(canSettle, c.connected), c.step);
    const LinkEnd::Ending ending = end.End();
    EXPECT_TRUE(ending.hadClose);
    EXPECT_EQ(ending.tell, c.told);
    if (ending.settled) ending.settled();
    if (ending.closed) ending.closed();
    EXPECT_EQ(settledRan, c.settledRuns);
    EXPECT_TRUE(closedRan);
    // The close has ended with the link.
    EXPECT_FALSE(end.Disconnecting());
    EXPECT_EQ(end.Next(canSettle, c.connected), Step::None);
}

INSTANTIATE_TEST_SUITE_P(Events, LinkEndTable, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

// A close whose keys are empty tells nothing, and one without an
// unconfirmed key tells the written command as not reached.
TEST(LinkEnd, EmptyKeysFallBackOrTellNothing)
{
    LinkEnd end;
    std::uintptr_t token = end.Begin(LinkEnd::Close{.notReachedKey = "NOT_REACHED"});
    end.Handed(token, true, true, false);
    end.ReportWritten(token);
    EXPECT_EQ(end.End().tell, "NOT_REACHED");

    token = end.Begin(LinkEnd::Close{});
    end.Handed(token, true, true, false);
    end.ReportWritten(token);
    end.ReportSettled(token, true);
    EXPECT_EQ(end.End().tell, "");
}

// The quit's final frame stands for the last command held, or for one of
// its own, and the reports of the last command held before the link
// opened count for nothing once it is forgotten.
TEST(LinkEnd, AFinalFrameStandsForTheLastCommand)
{
    LinkEnd end;
    const std::uintptr_t token = end.Begin(std::nullopt);
    end.Handed(token, true, true, false);
    EXPECT_EQ(end.FinalToken(), token);
    end.Forget();
    EXPECT_FALSE(end.Held());
    EXPECT_FALSE(end.ReportWritten(token));
    const std::uintptr_t final = end.FinalToken();
    EXPECT_NE(final, token);
    EXPECT_TRUE(end.ReportWritten(final));
    EXPECT_TRUE(end.Written());
}

// A second last command refused behind one still on its way leaves the
// close waiting for the first.
TEST(LinkEnd, ARefusalBehindAnAwaitedCommandKeepsIt)
{
    LinkEnd end;
    const std::uintptr_t first = end.Begin(std::nullopt);
    end.Handed(first, true, true, false);
    const std::uintptr_t second = end.Begin(std::nullopt);
    end.Handed(second, false, true, end.Awaited(true));
    EXPECT_TRUE(end.ReportWritten(first));
    EXPECT_FALSE(end.ReportWritten(second));
}

// Changes of the user's refused while the link ended: told at the close
// only where the model still holds them apart from what the unit was sent,
// named by how the link was ending when the first was refused, and unread
// until the user has read the word.
struct RefusedCase {
    const char* name;
    std::vector<LinkEnd::Going> refused;
    bool changedSinceSent;
    std::optional<LinkEnd::Going> told;
};

TEST(LinkEnd, RefusedChangesAreToldOnlyWhereTheModelHoldsThem)
{
    using E = LinkEnd::Going;
    const std::vector<std::uint8_t> sent(16, 1);
    std::vector<std::uint8_t> changed = sent;
    changed[3] = 2;
    const RefusedCase cases[] = {
        {"nothing refused", {}, true, std::nullopt},
        {"refused while disconnecting, kept", {E::Disconnecting}, true, E::Disconnecting},
        {"refused while lost, kept", {E::Lost}, true, E::Lost},
        {"refused, then undone", {E::Disconnecting}, false, std::nullopt},
        {"the first refusal names the end", {E::Disconnecting, E::Lost}, true, E::Disconnecting},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        LinkEnd end;
        end.ModelHandedOver(sent);
        for (E how : c.refused) end.ChangeRefused(how);
        const auto& model = c.changedSinceSent ? changed : sent;
        EXPECT_EQ(end.RefusedChangesKept(model), c.told.has_value());
        EXPECT_EQ(end.RefusedChangesToTell(model), c.told);
        EXPECT_EQ(end.RefusedChangesUntold(), c.told.has_value());
        end.RefusedChangesRead();
        EXPECT_FALSE(end.RefusedChangesUntold());
        // Told once: the close has taken them.
        EXPECT_FALSE(end.RefusedChangesKept(model));
    }
}

// Nothing of the link before counts on a new link: refusals, the model as
// sent, a lost link's held changes.
TEST(LinkEnd, ANewLinkForgetsWhatTheEndOfTheOneBeforeLeft)
{
    LinkEnd end;
    end.ChangeRefused(LinkEnd::Going::Lost);
    end.LostHoldingChanges();
    end.Forget();
    EXPECT_FALSE(end.RefusedChangesKept(std::vector<std::uint8_t>(4, 0)));
    EXPECT_FALSE(end.LostHeldChanges());
    // A refusal with no hand-over on the new link keeps the change.
    end.ChangeRefused(LinkEnd::Going::Disconnecting);
    EXPECT_TRUE(end.RefusedChangesKept(std::vector<std::uint8_t>(4, 0)));
}

} // namespace
