#pragma once
// Whether a command the user confirmed at some moment was meant for the
// unit, from what the unit saw of its links and from the user's own steps,
// never from what the editor says of itself: an editor that wrongly holds
// itself busy, or off-line, must not take commands out of the rules.
//
// A link is up from the unit's answer to its connect (0x10) until the unit
// sees it closed (by either end, or dropped), a new connect on another
// link, or, a moment before the unit notes the close, the user seeing the
// link button read off-line. It ends (stays up, but takes nothing more)
// once a last command reached the unit on it (a disconnect, a lock code, a
// restart) or the user confirmed one (the link button's disconnect, the lock
// code). An operation holds from the step that started it (or its first
// frame at the unit) until its end at the unit (Rules.h, Until). A command
// is meant for the unit when it is confirmed on a link that is up, with no
// operation held and the quit not taken. Pure: no windows, no unit.

#include "tests/app/randomuser/Rules.h"

#include <optional>
#include <vector>

namespace randomuser {

// What the user did and saw that the unit cannot tell.
struct UserSeen {
    std::vector<Clock::time_point> quits;         // the quit's OK, taken
    std::vector<Clock::time_point> lastCommands;  // the link button's disconnect, the lock code: confirmed
    std::vector<Clock::time_point> offLine;       // the link button seen reading off-line
};

class LinkSeen {
public:
    LinkSeen(const Evidence& run, UserSeen user);

    // A link to the unit is up at `at`, ending or not.
    bool Up(Clock::time_point at) const;
    // Up, and not ending: no last command reached the unit on it or was
    // confirmed by the user before `at`.
    bool OnLine(Clock::time_point at) const;
    // The operation that held at `at`, the one that step `own` started aside.
    std::optional<OpKind> Holds(Clock::time_point at, int own = -1) const;
    // The quit was taken before `at`.
    bool Quitting(Clock::time_point at) const;
    // A command confirmed at `at` by step `own` was meant for the unit: not
    // quitting, a link up, no operation held but the one it starts.
    bool Meant(Clock::time_point at, int own = -1) const;
    // The unit has left a request unanswered on the link up at `at` for as
    // long as a link waits before it gives up on the unit (the shortest
    // wait there is), or dropped it: the editor may have given the link up.
    bool GivenUp(Clock::time_point at) const;

private:
    struct Link {
        Clock::time_point from, to;  // [from, to)
        std::size_t first = 0;       // its connect among the received frames
    };
    struct Held {
        OpKind kind;
        Clock::time_point from, until;
        int step;  // the step that started it, or -1
    };
    const Link* LinkAt(Clock::time_point at) const;

    const Evidence& FRun;
    UserSeen FUser;
    std::vector<Link> FLinks;
    std::vector<Held> FHeld;
};

} // namespace randomuser
