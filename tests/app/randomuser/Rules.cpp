#include "tests/app/randomuser/Rules.h"

#include "device/McsCommands.h"

#include <algorithm>

namespace randomuser {

namespace {

std::string stepText(const Evidence& run, int step) {
    if (step < 0 || step >= static_cast<int>(run.steps.size())) return {};
    return " by step " + std::to_string(step + 1) + " (" + run.steps[static_cast<std::size_t>(step)].text + ")";
}

long long msBetween(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

// When the editor last handed a frame of the download that the unit
// received first at `first` over: the link it went on ends at the next
// connect. The unit's first frame of it if none shows.
Clock::time_point lastHandOver(const Evidence& run, std::size_t first) {
    const auto from = HandedAs(run.received[first], run.handed);
    if (!from) return run.received[first].at;
    Clock::time_point last = run.handed[*from].at;
    for (std::size_t i = *from + 1; i < run.handed.size() && run.handed[i].code != CM_MCS_CONNECT; ++i) {
        const std::uint8_t code = run.handed[i].code;
        if (code == mcs_code::kWriteEeprom || code == mcs_code::kDownload || code == mcs_code::kMcuReset) last = run.handed[i].at;
    }
    return last;
}

} // namespace

std::vector<Violation> Intrusions(const Evidence& run) {
    std::vector<Violation> out;
    const Parse parse = ParseOperations(run.received, run.AsRead());
    for (const Intrusion& in : parse.intrusions) {
        const Operation& op = parse.ops[in.operation];
        const Frame& f = run.received[in.frame];
        const std::string of = op.kind == OpKind::PresetFile
                                   ? " of its " + std::to_string(run.presetFile.size()) + " frames"
                                   : " of its frames (the last " + FrameText(run.received[op.last]) + ")";
        if (in.disconnect) {
            if (ReadsTheUnit(op.kind)) continue;
            out.push_back({rule::kCutByDisconnect,
                           "the disconnect (0x11) reached the unit in the middle of the " + std::string(OpName(op.kind)) +
                               ", after " + std::to_string(op.frames) + of,
                           std::string("the ") + OpName(op.kind)});
            continue;
        }
        out.push_back({rule::kForeignFrame,
                       FrameText(f) + " reached the unit in the middle of the " + OpName(op.kind) + ", after " +
                           std::to_string(op.frames) + of,
                       Hex(f.code) + " in the " + OpName(op.kind)});
    }
    return out;
}

Clock::time_point Until(const Operation& op, const Evidence& run) {
    const Frame& last = run.received[op.last];
    switch (op.end) {
    case Operation::End::Running: {
        // Its link closed under it, as a new connect to an address where
        // no unit answers closes the one before, or hung up while the unit
        // still waited to answer its last request (the unit notes that
        // close only once it has taken what the link wrote before): nothing
        // more of it can come.
        Clock::time_point until = Clock::time_point::max();
        for (const auto* ends : {&run.closures, &run.hangUps})
            for (Clock::time_point end : *ends)
                if (end >= last.at) until = std::min(until, end);
        return until;
    }
    case Operation::End::Cut: return last.at;
    case Operation::End::Done: break;
    }
    if (op.kind == OpKind::Download) {
        for (Clock::time_point closed : run.closures)
            if (closed >= last.at) return closed;
        return Clock::time_point::max();
    }
    // Unanswered, the link failed under it: it held no longer than its
    // last frame shows.
    return last.answered.value_or(last.at);
}

std::vector<Violation> HandedBeforeTheAnswer(const Evidence& run) {
    std::vector<Violation> out;
    for (const Operation& op : ParseOperations(run.received, run.AsRead()).ops) {
        if (op.end != Operation::End::Done) continue;
        const Frame& last = run.received[op.last];
        const Frame& request = run.received[op.request];
        const Clock::time_point until = Until(op, run);
        if (until == last.at) continue;
        // From the hand-over of its last request on: what was handed over
        // before it reached the unit before it, and is an intrusion if
        // anything.
        const auto from = HandedAs(request, run.handed);
        std::size_t j = from ? *from + 1 : 0;
        if (!from)
            while (j < run.handed.size() && run.handed[j].at <= request.at) ++j;
        for (; j < run.handed.size() && run.handed[j].at < until; ++j) {
            const Frame& h = run.handed[j];
            if (Background(h.code) || (ReadsTheUnit(op.kind) && h.code == CM_MCS_DISCONNECT)) continue;
            const std::string answer = op.kind == OpKind::Download
                                           ? " the download's link closed after its restart"
                                           : " the unit answered the poll that closes the " + std::string(OpName(op.kind)) +
                                                 " (after its last request, " + FrameText(request) + ")";
            const std::string before = until == Clock::time_point::max()
                                           ? ""
                                           : ", " + std::to_string(msBetween(h.at, until)) + " ms";
            out.push_back({rule::kBeforeTheAnswer,
                           FrameText(h) + " was handed over" + stepText(run, h.step) + before + " before" + answer,
                           Hex(h.code) + " before the " + OpName(op.kind) + "'s " +
                               (op.kind == OpKind::Download ? "close" : "answer")});
            break;
        }
    }
    return out;
}

std::vector<Violation> AheadOfTheAnswer(const Evidence& run) {
    std::vector<Violation> out;
    const Parse parse = ParseOperations(run.received, run.AsRead());
    std::vector<bool> foreign(run.received.size(), false);
    for (const Intrusion& in : parse.intrusions) foreign[in.frame] = true;
    for (const Operation& op : parse.ops) {
        // The operation's own requests in turn: each one after the unit
        // answered the one before (any copy of it the link wrote again),
        // not on an answer to another request. An answer of another code
        // is still the unit's answer to it: the link takes it so.
        std::optional<std::size_t> before;
        constexpr Clock::time_point kNever = Clock::time_point::max();
        Clock::time_point answered = kNever;
        for (std::size_t i = op.first; i <= op.last && i < run.received.size(); ++i) {
            const Frame& f = run.received[i];
            if (foreign[i] || Background(f.code)) continue;
            if (before && f.Same(run.received[*before])) {
                // A copy of the request before: the first answer to any
                // copy is its answer.
            } else {
                // When the program took the step: as it handed the request
                // over (the link, which writes one request at a time, would
                // hold it back until an answer came, whichever it was). A
                // preset file hands its commands over all at once, for the
                // link to write in turn: when each reached the unit.
                const auto handed = op.kind == OpKind::PresetFile ? std::nullopt : HandedAs(f, run.handed);
                const Clock::time_point taken = handed ? run.handed[*handed].at : f.at;
                if (before && answered > taken) {
                    const Frame& b = run.received[*before];
                    out.push_back({rule::kAheadOfTheAnswer,
                                   FrameText(f) + " of the " + OpName(op.kind) + (handed ? " was handed over" : " reached the unit") +
                                       " before the unit had answered " + FrameText(b) +
                                       (answered != kNever ? ", " + std::to_string(msBetween(taken, answered)) + " ms early" : ""),
                                   Hex(f.code) + " ahead of the answer to " + Hex(b.code) + " in the " + OpName(op.kind)});
                    break;
                }
                before = i;
                answered = kNever;
            }
            if (f.answered) answered = std::min(answered, *f.answered);
        }
    }
    return out;
}

std::vector<Violation> StartedDuringAnother(const Evidence& run) {
    std::vector<Violation> out;
    const Reading reading = run.AsRead();
    const Parse ran = ParseOperations(run.received, reading);
    for (const Operation& started : ParseOperations(run.handed, reading, Stream::Handed).ops) {
        const int step = run.handed[started.first].step;
        if (step < 0 || step >= static_cast<int>(run.steps.size())) continue;
        const Clock::time_point at = run.steps[static_cast<std::size_t>(step)].at;
        for (const Operation& other : ran.ops) {
            if (run.received[other.first].at >= at || Until(other, run) <= at) continue;
            out.push_back({rule::kStartedDuring,
                           "the " + std::string(OpName(started.kind)) + " (" + FrameText(run.handed[started.first]) +
                               ") was started" + stepText(run, step) + ", taken while the " + OpName(other.kind) +
                               " ran (" + std::to_string(other.frames) + " of its frames had reached the unit by its end)",
                           std::string("the ") + OpName(started.kind) + " during the " + OpName(other.kind)});
            break;
        }
    }
    return out;
}

std::vector<Violation> DownloadsLeftUntold(const Evidence& run, const std::vector<std::string>& tellings) {
    std::vector<Violation> out;
    for (const Operation& op : ParseOperations(run.received, run.AsRead()).ops) {
        if (op.kind != OpKind::Download || op.end == Operation::End::Done) continue;
        // Told once the editor had handed the last of it over: a message
        // before that cannot speak for what went after. Not "once the unit
        // had its last frame": a unit that sits on one answer past the
        // link's patience reads what the link wrote meanwhile (its retries)
        // only after the link was given up, and the cut told.
        const Clock::time_point handed = lastHandOver(run, op.first);
        const bool told = std::any_of(run.messages.begin(), run.messages.end(), [&](const Message& m) {
            return m.at >= handed && std::any_of(tellings.begin(), tellings.end(), [&](const std::string& t) {
                       return !t.empty() && m.text.find(t) != std::string::npos;
                   });
        });
        if (!told)
            out.push_back({rule::kDownloadUntold, "a download reset the unit and ended after " + std::to_string(op.frames) +
                                                      " of its frames (the last " + FrameText(run.received[op.last]) +
                                                      ") without its restart (0x04), and the user was not told after the "
                                                      "editor handed its last frame over",
                           {}});
    }
    return out;
}

std::vector<Violation> AfterDisconnect(const std::vector<Frame>& received) {
    std::vector<Violation> out;
    for (std::size_t i = 0; i + 1 < received.size(); ++i) {
        if (received[i].code != CM_MCS_DISCONNECT) continue;
        const Frame& next = received[i + 1];
        if (next.code == CM_MCS_CONNECT || next.code == CM_MCS_DISCONNECT) continue;
        out.push_back({rule::kAfterDisconnect,
                       FrameText(next) + " reached the unit after the disconnect (0x11), before any new connect", Hex(next.code)});
        break;
    }
    return out;
}

std::optional<Violation> StillWatch::Look(Clock::time_point now, std::optional<OpKind> running, std::size_t progress,
                                          bool asking, bool linked) {
    if (running != FRunning || progress != FProgress || linked != FLinked || asking || !running) {
        FRunning = running;
        FProgress = progress;
        FLinked = linked;
        FSince = now;
        return std::nullopt;
    }
    if (FCalled || now - FSince <= (linked ? FBound : FUnlinkedBound)) return std::nullopt;
    FCalled = true;
    return Violation{rule::kStandsStill,
                     "the " + std::string(OpName(*running)) + " ran for " + std::to_string(msBetween(FSince, now)) +
                         " ms with no frame of its own handed over or answered" +
                         (linked ? "" : ", no link to the unit open") + ", and no question on screen",
                     std::string("the ") + OpName(*running)};
}

std::size_t Progress(const Evidence& run) {
    std::size_t n = 0;
    for (const Frame& f : run.handed) n += !Background(f.code);
    for (const Frame& f : run.received) n += !Background(f.code) && f.answered;
    return n;
}

} // namespace randomuser
