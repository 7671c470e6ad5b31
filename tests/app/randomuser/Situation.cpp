/*
 * Turns a situation line into a typed value and back, and checks a finished run against that
 * value. Parsing picks the kind by the line's first word and fills in just the fields that kind
 * uses; anything malformed gives nothing instead of a partial value. The check then reads the
 * fields for the same kind and looks for one witness in the run: an operation, a frame, a message
 * or a screen. Operations are parsed anew from the received frames on each check, so nothing is
 * kept between calls.
 */
#include "tests/app/randomuser/Situation.h"

#include "device/McsCommands.h"
#include "tests/app/randomuser/Rules.h"
#include "tests/app/randomuser/Steps.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace randomuser {

namespace {

// Ends at the colon: parsing cuts off exactly this much and lets the word split swallow the blank,
// while formatting adds one blank itself.
constexpr const char* kPrefix = "situation:";

struct EndWords {
    Situation::End end;
    const char* words;
};
// Read in both directions, by the parser and the formatter. The words are compared with a line's
// words rejoined by single blanks, so an entry with a double blank would match no line, and an end
// without a row would be formatted as the bare operation.
constexpr EndWords kEnds[] = {
    {Situation::End::Done, "done"},
    {Situation::End::Cut, "cut"},
    {Situation::End::CutByDisconnect, "cut by a disconnect"},
    {Situation::End::CutByLostLink, "cut by a lost link"},
};

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

std::string joined(const std::vector<std::string>& w, std::size_t from) {
    std::string out;
    for (std::size_t i = from; i < w.size(); ++i) out += (out.empty() ? "" : " ") + w[i];
    return out;
}

// "0x27", two hex digits.
std::optional<std::uint8_t> code(const std::string& s) {
    unsigned value = 0;
    int used = 0;
    // The length and the count of digits read are both needed: "0x7" fails on length, and "0x2g"
    // has the length but stops after one digit, which would otherwise pass as 0x02.
    if (s.size() != 4 || (s.rfind("0x", 0) != 0 && s.rfind("0X", 0) != 0) ||
        std::sscanf(s.c_str() + 2, "%2x%n", &value, &used) != 1 || used != 2)
        return std::nullopt;
    return static_cast<std::uint8_t>(value);
}

std::optional<int> number(const std::string& s) {
    int value = 0;
    int used = 0;
    // The whole word must be consumed, so "2x" (one character read of two) is no number.
    if (std::sscanf(s.c_str(), "%d%n", &value, &used) != 1 || used != static_cast<int>(s.size())) return std::nullopt;
    return value;
}

bool formName(const std::string& s) { return !s.empty() && s.find_first_of(".|") == std::string::npos; }

// Each operation of `kind` the unit received, with until when it held.
struct Held {
    // Points into the parse's own list of operations, so the parse must outlive it.
    const Operation* op;
    Clock::time_point from, until;
};
std::vector<Held> held(const Parse& parse, OpKind kind, const Evidence& run) {
    std::vector<Held> out;
    for (const Operation& op : parse.ops)
        if (op.kind == kind) out.push_back({&op, run.received[op.first].at, Until(op, run)});
    return out;
}

// How an operation ended: cut by a disconnect in its middle, or by a new
// connect (the old link gone) or its link closed under it with nothing
// after.
bool cutByDisconnect(const Parse& parse, const Operation& op) {
    // The position comes from the address, so `op` must be the element inside `parse.ops`; a copy
    // would give a meaningless index.
    const auto index = static_cast<std::size_t>(&op - parse.ops.data());
    return std::any_of(parse.intrusions.begin(), parse.intrusions.end(),
                       [&](const Intrusion& in) { return in.operation == index && in.disconnect; });
}
bool cutByLostLink(const Parse& parse, const Operation& op, const Evidence& run) {
    // A cut operation without a disconnect among its intrusions is put down to the link. One still
    // running counts only if a connection closed at or after its last frame: with that frame at
    // 10, a closure at 4 belongs to an earlier link and one at 12 cuts it.
    if (op.end == Operation::End::Cut) return !cutByDisconnect(parse, op);
    if (op.end != Operation::End::Running) return false;
    const Clock::time_point last = run.received[op.last].at;
    return std::any_of(run.closures.begin(), run.closures.end(), [&](Clock::time_point c) { return c >= last; });
}

bool ended(const Parse& parse, const Operation& op, Situation::End end, const Evidence& run) {
    switch (end) {
    case Situation::End::Done: return op.end == Operation::End::Done;
    case Situation::End::Cut: return cutByDisconnect(parse, op) || cutByLostLink(parse, op, run);
    case Situation::End::CutByDisconnect: return cutByDisconnect(parse, op);
    case Situation::End::CutByLostLink: return cutByLostLink(parse, op, run);
    }
    return false;
}

// The screen at `at`, as last seen before it.
const ScreenSeen* screenAt(const std::vector<ScreenSeen>& screens, Clock::time_point at) {
    const ScreenSeen* seen = nullptr;
    for (const ScreenSeen& s : screens) {
        // Relies on the screens being in time order. An entry at exactly `at` counts, and the
        // result is null when `at` lies before the first one.
        if (s.at > at) break;
        seen = &s;
    }
    return seen;
}

bool shows(const std::vector<std::string>& names, const std::string& form) {
    return std::find(names.begin(), names.end(), form) != names.end();
}

// When the user was first shown the program's text of `key`: the text up
// to its first blank to fill, which every showing holds.
std::optional<Clock::time_point> shownAt(const std::string& key, const Witness& w) {
    const std::string text = w.textOf ? w.textOf(key) : std::string();
    // A text "Cut at {} of {}" is searched for as "Cut at "; one with no blank to fill is searched
    // for whole.
    const std::string fixed = text.substr(0, text.find("{}"));
    // An empty string is found in every message, so an unknown key, or a text that opens with a
    // blank to fill, would otherwise match the first message shown.
    if (fixed.empty()) return std::nullopt;
    for (const Message& m : w.run.messages)
        if (m.text.find(fixed) != std::string::npos) return m.at;
    return std::nullopt;
}

} // namespace

std::optional<Situation> ParseSituation(const std::string& line) {
    if (line.rfind(kPrefix, 0) != 0) return std::nullopt;
    const auto w = words(line.substr(std::string(kPrefix).size()));
    if (w.empty()) return std::nullopt;
    Situation s;
    if (w[0] == "step") {
        const auto step = w.size() == 4 ? number(w[1]) : std::nullopt;
        // Steps count from 1, as the check subtracts one to get an index.
        if (!step || *step < 1) return std::nullopt;
        s.step = *step;
        if (w[2] == "with" && formName(w[3])) {
            s.kind = Situation::Kind::StepWith;
            s.forms = {w[3]};
            return s;
        }
        const auto op = OpOfWord(w[3]);
        if (w[2] != "during" || !op) return std::nullopt;
        s.kind = Situation::Kind::StepDuring;
        s.op = *op;
        return s;
    }
    if (w[0] == "message") {
        s.kind = Situation::Kind::Message;
        if (w.size() != 2) return std::nullopt;
        s.key = w[1];
        return s;
    }
    // Tried before operations and windows. Once the first word reads as a code, the line must fit
    // one of the three code forms below or it is refused.
    if (const auto c = code(w[0])) {
        s.code = *c;
        if (w.size() == 3 && w[1] == "during") {
            const auto op = OpOfWord(w[2]);
            if (!op) return std::nullopt;
            s.kind = Situation::Kind::ReceivedDuring;
            s.op = *op;
            return s;
        }
        if (w.size() == 4 && w[1] == "out" && w[2] == "with" && formName(w[3])) {
            s.kind = Situation::Kind::HandedWith;
            s.forms = {w[3]};
            return s;
        }
        if (w.size() == 4 && w[1] == "after" && w[2] == "message") {
            s.kind = Situation::Kind::ReceivedAfterMessage;
            s.key = w[3];
            return s;
        }
        return std::nullopt;
    }
    if (const auto op = OpOfWord(w[0])) {
        s.kind = Situation::Kind::Ended;
        s.op = *op;
        // The end is required: "download" alone leaves an empty rest, which matches no entry.
        const std::string rest = joined(w, 1);
        for (const EndWords& e : kEnds)
            if (rest == e.words) {
                s.end = e.end;
                return s;
            }
        return std::nullopt;
    }
    // Windows up together: "fmA with fmB [with fmC ...]".
    s.kind = Situation::Kind::Together;
    // Window names sit at even positions and "with" at odd ones.
    for (std::size_t i = 0; i < w.size(); i += 2) {
        if (!formName(w[i]) || (i + 1 < w.size() && w[i + 1] != "with")) return std::nullopt;
        s.forms.push_back(w[i]);
    }
    // An even word count means a trailing "with": "fmA with fmB with" passes the loop with two
    // names but has four words. A single name is no situation either.
    if (s.forms.size() < 2 || w.size() % 2 == 0) return std::nullopt;
    return s;
}

std::string FormatSituation(const Situation& s) {
    std::string what;
    switch (s.kind) {
    case Situation::Kind::Ended:
        what = OpWord(s.op);
        for (const EndWords& e : kEnds)
            if (e.end == s.end) what += std::string(" ") + e.words;
        break;
    case Situation::Kind::StepDuring: what = "step " + std::to_string(s.step) + " during " + OpWord(s.op); break;
    case Situation::Kind::StepWith:
        what = "step " + std::to_string(s.step) + " with " + (s.forms.empty() ? "" : s.forms[0]);
        // Without a window the line ends after "with", which the parser refuses; the guard just
        // avoids reading an empty list.
        break;
    case Situation::Kind::ReceivedDuring: what = Hex(s.code) + " during " + OpWord(s.op); break;
    case Situation::Kind::Message: what = "message " + s.key; break;
    case Situation::Kind::Together:
        for (const std::string& f : s.forms) what += (what.empty() ? "" : " with ") + f;
        break;
    case Situation::Kind::HandedWith: what = Hex(s.code) + " out with " + (s.forms.empty() ? "" : s.forms[0]); break;
    case Situation::Kind::ReceivedAfterMessage: what = Hex(s.code) + " after message " + s.key; break;
    }
    return std::string(kPrefix) + " " + what;
}

bool Came(const Situation& s, const Witness& w) {
    const Evidence& run = w.run;
    switch (s.kind) {
    case Situation::Kind::Ended: {
        const Parse parse = ParseOperations(run.received, run.AsRead());
        return std::any_of(parse.ops.begin(), parse.ops.end(),
                           [&](const Operation& op) { return op.kind == s.op && ended(parse, op, s.end, run); });
    }
    case Situation::Kind::StepDuring: {
        const auto index = static_cast<std::size_t>(s.step - 1);
        // A step of 0 wraps round to a huge index and is turned away here too. Step 2 is index 1
        // in both lists, the first giving its time and the second showing it was taken.
        if (index >= run.steps.size() || index >= w.taken.size()) return false;
        const Clock::time_point at = run.steps[index].at;
        const ScreenSeen* seen = screenAt(w.screens, at);
        // The program's word is enough by itself, and covers the time before the unit has received
        // the operation's first frame. Failing that, the step must fall strictly inside the span
        // held at the unit.
        if (seen && seen->running == s.op) return true;
        const Parse parse = ParseOperations(run.received, run.AsRead());
        const auto ops = held(parse, s.op, run);
        return std::any_of(ops.begin(), ops.end(), [&](const Held& h) { return h.from < at && at < h.until; });
    }
    case Situation::Kind::StepWith: {
        const auto index = static_cast<std::size_t>(s.step - 1);
        return index < w.taken.size() && !s.forms.empty() && shows(w.taken[index].onScreen, s.forms[0]);
    }
    case Situation::Kind::ReceivedDuring: {
        const Parse parse = ParseOperations(run.received, run.AsRead());
        for (const Held& h : held(parse, s.op, run))
            for (std::size_t i = h.op->first; i < run.received.size() && run.received[i].at <= h.until; ++i)
                if (run.received[i].code == s.code) return true;
        return false;
    }
    case Situation::Kind::Message: return shownAt(s.key, w).has_value();
    case Situation::Kind::ReceivedAfterMessage: {
        const auto shown = shownAt(s.key, w);
        // Measured from the first showing, so a later repeat of the message changes nothing; a
        // frame at the very moment of showing does not count.
        return shown && std::any_of(run.received.begin(), run.received.end(),
                                    [&](const Frame& f) { return f.code == s.code && f.at > *shown; });
    }
    case Situation::Kind::Together:
        // All the windows must stand in one and the same screen entry; having each been up at
        // different times is not enough.
        return std::any_of(w.screens.begin(), w.screens.end(), [&](const ScreenSeen& seen) {
            return std::all_of(s.forms.begin(), s.forms.end(), [&](const std::string& f) { return shows(seen.names, f); });
        });
    case Situation::Kind::HandedWith:
        return std::any_of(run.handed.begin(), run.handed.end(), [&](const Frame& h) {
            // The screen is looked up just for frames of the wanted code; others, and frames
            // handed over before the first screen was noted, give null and do not match.
            const ScreenSeen* seen = h.code == s.code ? screenAt(w.screens, h.at) : nullptr;
            return seen && !s.forms.empty() && shows(seen->names, s.forms[0]);
        });
    }
    return false;
}

} // namespace randomuser
