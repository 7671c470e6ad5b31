#include "tests/app/randomuser/LinkSeen.h"

#include "device/McsCommands.h"
#include "link/LinkTiming.h"

#include <algorithm>

namespace randomuser {

namespace {

using namespace std::chrono_literals;

// How long the unit may take to note a close the editor made: a link the
// user saw go off-line this long before the unit noted it closed was closed
// from then on.
constexpr auto kCloseNoted = 250ms;

// The shortest time a link takes to report a missing answer once the unit's
// type is known: no link gave up on a unit that left nothing unanswered for
// this long.
const auto kPatience = [] {
    const tiro::link::LinkTiming t;
    return std::chrono::milliseconds(
        tiro::link::MissingAnswerReportMs(tiro::link::LinkKind::Net, t.otherTypeCheckedTimeoutMs, t.connectedRetries));
}();

bool lastCommand(std::uint8_t code) {
    return code == CM_MCS_DISCONNECT || code == mcs_code::kSetLock || code == mcs_code::kMcuReset;
}

bool between(Clock::time_point at, Clock::time_point from, Clock::time_point to) { return from <= at && at < to; }

} // namespace

LinkSeen::LinkSeen(const Evidence& run, UserSeen user) : FRun(run), FUser(std::move(user)) {
    const auto& received = run.received;
    for (std::size_t i = 0; i < received.size(); ++i) {
        const Frame& f = received[i];
        if (f.code != CM_MCS_CONNECT || !f.answered) continue;
        Link link{*f.answered, Clock::time_point::max(), i};
        for (const auto* ends : {&run.closures, &run.hangUps, &run.drops})
            for (Clock::time_point end : *ends)
                if (end >= link.from) link.to = std::min(link.to, end);
        // A connect after it is a link of its own: this one has gone.
        for (std::size_t j = i + 1; j < received.size(); ++j)
            if (received[j].code == CM_MCS_CONNECT) {
                link.to = std::min(link.to, received[j].at);
                break;
            }
        for (Clock::time_point seen : FUser.offLine)
            if (between(seen, link.from, link.to) && link.to - seen <= kCloseNoted) {
                link.to = seen;
                break;
            }
        FLinks.push_back(link);
    }

    // Each operation the unit received, from the step whose handling
    // started it (the program's first frame of it may wait its turn on the
    // link) or its first frame.
    const Reading reading = run.AsRead();
    const Parse ran = ParseOperations(received, reading);
    for (const Operation& op : ran.ops) {
        Held held{op.kind, received[op.first].at, Until(op, run), -1};
        if (const auto h = HandedAs(received[op.first], run.handed)) {
            const int step = run.handed[*h].step;
            if (step >= 0 && step < static_cast<int>(run.steps.size())) {
                held.step = step;
                held.from = std::min(held.from, run.steps[static_cast<std::size_t>(step)].at);
            }
        }
        FHeld.push_back(held);
    }
    // One a step started whose first frame never reached the unit holds
    // until its link goes.
    const auto reached = [&](std::size_t h) {
        return std::any_of(received.begin(), received.end(), [&](const Frame& f) {
            return f.Same(run.handed[h]) && f.at >= run.handed[h].at && HandedAs(f, run.handed) == h;
        });
    };
    for (const Operation& op : ParseOperations(run.handed, reading, Stream::Handed).ops) {
        const int step = run.handed[op.first].step;
        if (step < 0 || step >= static_cast<int>(run.steps.size()) || reached(op.first)) continue;
        const Clock::time_point from = run.steps[static_cast<std::size_t>(step)].at;
        if (const Link* link = LinkAt(from)) FHeld.push_back({op.kind, from, link->to, step});
    }

    // A last command the user confirmed ends its link only if it was meant
    // for the unit.
    std::erase_if(FUser.lastCommands, [this](Clock::time_point c) { return !Meant(c); });
}

const LinkSeen::Link* LinkSeen::LinkAt(Clock::time_point at) const {
    for (const Link& link : FLinks)
        if (between(at, link.from, link.to)) return &link;
    return nullptr;
}

bool LinkSeen::Up(Clock::time_point at) const { return LinkAt(at) != nullptr; }

bool LinkSeen::OnLine(Clock::time_point at) const {
    const Link* link = LinkAt(at);
    if (!link) return false;
    for (std::size_t i = link->first; i < FRun.received.size() && FRun.received[i].at <= at; ++i)
        if (lastCommand(FRun.received[i].code)) return false;
    return std::none_of(FUser.lastCommands.begin(), FUser.lastCommands.end(),
                        [&](Clock::time_point c) { return between(c, link->from, at); });
}

std::optional<OpKind> LinkSeen::Holds(Clock::time_point at, int own) const {
    for (const Held& h : FHeld)
        if ((own < 0 || h.step != own) && between(at, h.from, h.until)) return h.kind;
    return std::nullopt;
}

bool LinkSeen::Quitting(Clock::time_point at) const {
    return std::any_of(FUser.quits.begin(), FUser.quits.end(), [&](Clock::time_point q) { return q < at; });
}

bool LinkSeen::Meant(Clock::time_point at, int own) const { return !Quitting(at) && Up(at) && !Holds(at, own); }

bool LinkSeen::GivenUp(Clock::time_point at) const {
    const Link* link = LinkAt(at);
    if (!link) return false;
    for (std::size_t i = link->first; i < FRun.received.size() && FRun.received[i].at <= at; ++i) {
        const Frame& f = FRun.received[i];
        if ((!f.answered || *f.answered > at) && at - f.at >= kPatience) return true;
    }
    return false;
}

} // namespace randomuser
