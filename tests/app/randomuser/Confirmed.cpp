#include "tests/app/randomuser/Confirmed.h"

#include "device/McsCommands.h"
#include "link/SendQueue.h"

#include <algorithm>
#include <sstream>

namespace randomuser {

namespace {

// The commands that change a parameter of the image: what an edit hands
// over.
bool setter(std::uint8_t code) {
    static constexpr std::uint8_t kSetters[] = {0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D,
                                                0x3E, 0x55, 0x56, 0x57, 0x5A, 0x5B, 0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x6A};
    return std::find(std::begin(kSetters), std::end(kSetters), code) != std::end(kSetters);
}

// The link's own rule of what takes whose place in its queue: the same
// code and the same target bytes (channel, band, source, ...).
bool sameTarget(const Request& a, const Request& b) {
    if (a.code != b.code) return false;
    const std::size_t n = tiro::link::ReplaceTargetSize(a.code, a.payload.size());
    return n == tiro::link::ReplaceTargetSize(b.code, b.payload.size()) &&
           std::equal(a.payload.begin(), a.payload.begin() + static_cast<std::ptrdiff_t>(n), b.payload.begin());
}

std::string stepText(const Evidence& run, int step) {
    if (step < 0 || step >= static_cast<int>(run.steps.size())) return "";
    return " by step " + std::to_string(step + 1) + " (" + run.steps[static_cast<std::size_t>(step)].text + ")";
}

bool received(const Request& need, Clock::time_point from, const Evidence& run) {
    return std::any_of(run.received.begin(), run.received.end(), [&](const Frame& f) {
        return f.at >= from && f.code == need.code && f.payload == need.payload;
    });
}

// A later frame handed over for the same target reached the unit: the
// value the step set was taken over by a newer one, which arrived.
bool takenOver(const Request& need, Clock::time_point from, const Evidence& run) {
    for (const Frame& h : run.handed) {
        if (h.at <= from || !setter(h.code)) continue;
        const Request later{h.code, h.payload};
        if (sameTarget(need, later) && received(later, h.at, run)) return true;
    }
    return false;
}

bool tellingShown(const std::string& pattern, Clock::time_point from, const Evidence& run) {
    return std::any_of(run.messages.begin(), run.messages.end(),
                       [&](const Message& m) { return m.at >= from && FindTelling(pattern, m.text).has_value(); });
}

} // namespace

const char* IntentWord(Intent::Kind kind) {
    switch (kind) {
    case Intent::Kind::Edit: return "edit";
    case Intent::Kind::Store: return "store";
    case Intent::Kind::Recall: return "recall";
    case Intent::Kind::FactoryDefault: return "factory default";
    case Intent::Kind::Lock: return "lock code";
    case Intent::Kind::LinkSelection: return "link selection";
    case Intent::Kind::IdIp: return "ID/IP";
    case Intent::Kind::Copy: return "copy";
    case Intent::Kind::PresetFile: return "preset file";
    case Intent::Kind::Download: return "download";
    case Intent::Kind::Disconnect: return "disconnect";
    }
    return "command";
}

std::vector<Intent> EditsOfSteps(const Evidence& run) {
    std::map<int, Intent> byStep;
    for (const Frame& h : run.handed) {
        // An operation's own frames (a preset file's) are the operation's.
        if (h.step < 0 || !setter(h.code) || h.running) continue;
        Intent& edit = byStep[h.step];
        if (edit.step < 0) {
            edit.kind = Intent::Kind::Edit;
            edit.step = h.step;
            edit.at = h.at;
        }
        const Request r{h.code, h.payload};
        // Its last value for each thing it set.
        for (std::size_t i = edit.needs.size(); i-- > 0;)
            if (sameTarget(edit.needs[i], r)) {
                edit.needs.erase(edit.needs.begin() + static_cast<std::ptrdiff_t>(i));
                edit.from.erase(edit.from.begin() + static_cast<std::ptrdiff_t>(i));
            }
        edit.needs.push_back(r);
        edit.from.push_back(h.at);
    }
    std::vector<Intent> out;
    for (auto& [step, edit] : byStep) {
        edit.what = "the edit " + FrameText({.code = edit.needs.back().code, .payload = edit.needs.back().payload});
        if (edit.needs.size() > 1) edit.what += " and " + std::to_string(edit.needs.size() - 1) + " more";
        out.push_back(edit);
    }
    return out;
}

namespace {
Clock::time_point fromOf(const Intent& intent, std::size_t i) { return i < intent.from.size() ? intent.from[i] : intent.at; }
} // namespace

bool Reached(const Intent& intent, const Evidence& run) {
    if (intent.keptInTheModel) return false;
    for (std::size_t i = 0; i < intent.needs.size(); ++i) {
        const Clock::time_point from = fromOf(intent, i);
        if (!received(intent.needs[i], from, run) && !(intent.kind == Intent::Kind::Edit && takenOver(intent.needs[i], from, run)))
            return false;
    }
    return true;
}

namespace {

// Whether a message that says only that the link went, or was going,
// speaks of the command: the program said it before the user's next step
// (it refused the command at once), or every request of the command the
// unit did not receive had been handed to the link by then (the command
// was on the link that went). A command that never went to any link is
// not excused by a link that failed later for another cause.
bool speaksOf(const Message& m, const Intent& intent, const Evidence& run) {
    const std::size_t next = static_cast<std::size_t>(intent.step + 1);
    if (intent.step >= 0 && (next >= run.steps.size() || m.at <= run.steps[next].at)) return true;
    for (std::size_t i = 0; i < intent.needs.size(); ++i) {
        const Clock::time_point from = fromOf(intent, i);
        if (received(intent.needs[i], from, run)) continue;
        const bool handed = std::any_of(run.handed.begin(), run.handed.end(), [&](const Frame& h) {
            return h.at >= from && h.at <= m.at && Request{h.code, h.payload} == intent.needs[i];
        });
        if (!handed) return false;
    }
    return true;
}

} // namespace

bool Told(const Intent& intent, const Evidence& run, const Tellings& tellings) {
    for (const std::string& t : tellings.any)
        for (const Message& m : run.messages)
            if (m.at >= intent.at && FindTelling(t, m.text) && (intent.keptInTheModel || speaksOf(m, intent, run))) return true;
    // An edit kept in the editor never went to a link: the connect window
    // that follows a lost link says nothing of it.
    if (intent.keptInTheModel) return false;
    const auto own = tellings.of.find(intent.kind);
    if (own == tellings.of.end()) return false;
    return std::any_of(own->second.begin(), own->second.end(), [&](const std::string& t) { return tellingShown(t, intent.at, run); });
}

std::vector<Violation> NotReached(const std::vector<Intent>& intents, const Evidence& run, const Tellings& tellings) {
    std::vector<Violation> out;
    for (const Intent& intent : intents) {
        if (Reached(intent, run) || Told(intent, run, tellings)) continue;
        if (intent.keptInTheModel) {
            out.push_back({rule::kNotReached, intent.what + stepText(run, intent.step) +
                                                  " was kept in the editor only, and the user was not told",
                           "an edit kept in the editor"});
            continue;
        }
        std::string missing;
        for (std::size_t i = 0; i < intent.needs.size() && missing.empty(); ++i)
            if (!received(intent.needs[i], fromOf(intent, i), run))
                missing = FrameText({.code = intent.needs[i].code, .payload = intent.needs[i].payload});
        out.push_back({rule::kNotReached,
                       intent.what + ", confirmed" + stepText(run, intent.step) + ", did not reach the unit (it received no " +
                           missing + " after it), and the user was not told",
                       IntentWord(intent.kind)});
    }
    return out;
}

Tally Count(const std::vector<Intent>& intents, const Evidence& run, const Tellings& tellings) {
    Tally t;
    for (const Intent& intent : intents) {
        const bool edit = intent.kind == Intent::Kind::Edit;
        const bool reached = Reached(intent, run);
        const bool told = !reached && Told(intent, run, tellings);
        (edit ? t.edits : t.commands) += 1;
        (edit ? t.editsReached : t.commandsReached) += reached;
        (edit ? t.editsTold : t.commandsTold) += told;
    }
    return t;
}

std::string TallyText(const Tally& t) {
    std::ostringstream out;
    out << "edits=" << t.edits << " edits-reached=" << t.editsReached << " edits-told-lost=" << t.editsTold
        << " commands=" << t.commands << " commands-reached=" << t.commandsReached << " commands-told-lost=" << t.commandsTold
        << " files=" << t.files << " files-held=" << t.filesHeld;
    return out.str();
}

Tally TallyOfText(const std::string& text) {
    Tally t;
    const std::pair<const char*, int*> words[] = {{"edits", &t.edits},
                                                  {"edits-reached", &t.editsReached},
                                                  {"edits-told-lost", &t.editsTold},
                                                  {"commands", &t.commands},
                                                  {"commands-reached", &t.commandsReached},
                                                  {"commands-told-lost", &t.commandsTold},
                                                  {"files", &t.files},
                                                  {"files-held", &t.filesHeld}};
    std::istringstream in(text);
    for (std::string word; in >> word;) {
        const std::size_t eq = word.find('=');
        if (eq == std::string::npos) continue;
        for (const auto& [name, value] : words)
            if (word.compare(0, eq, name) == 0 && eq == std::string(name).size()) *value = std::atoi(word.c_str() + eq + 1);
    }
    return t;
}

Tally& operator+=(Tally& sum, const Tally& more) {
    sum.edits += more.edits;
    sum.editsReached += more.editsReached;
    sum.editsTold += more.editsTold;
    sum.commands += more.commands;
    sum.commandsReached += more.commandsReached;
    sum.commandsTold += more.commandsTold;
    sum.files += more.files;
    sum.filesHeld += more.filesHeld;
    return sum;
}

std::optional<Violation> ShownNotSent(const TypedEntry& e, const Evidence& run) {
    // The field shows the number as typed and other than before: it was
    // taken as the new value, which must go to the unit.
    if (e.after == e.before || e.after != e.typed || e.handed > 0) return std::nullopt;
    return Violation{rule::kNotReached,
                     "the value " + e.typed + " typed into " + e.field + stepText(run, e.step) + " shows there (it showed " +
                         e.before + "), but nothing was handed over for it",
                     "a value shown, never sent"};
}

std::optional<std::vector<std::string>> FindTelling(const std::string& pattern, const std::string& text) {
    std::vector<std::string> pieces;
    for (std::size_t from = 0;;) {
        const std::size_t place = pattern.find("{}", from);
        pieces.push_back(pattern.substr(from, place == std::string::npos ? std::string::npos : place - from));
        if (place == std::string::npos) break;
        from = place + 2;
    }
    if (pattern.empty()) return std::nullopt;
    // Each place takes the least text before the next piece; one that ends
    // the pattern takes the rest of the line.
    for (std::size_t start = text.find(pieces[0]); start != std::string::npos; start = text.find(pieces[0], start + 1)) {
        std::vector<std::string> values;
        std::size_t at = start + pieces[0].size();
        bool whole = true;
        for (std::size_t i = 1; i < pieces.size(); ++i) {
            const std::size_t next = pieces[i].empty() ? text.find('\n', at) : text.find(pieces[i], at);
            if (next == std::string::npos && !pieces[i].empty()) {
                whole = false;
                break;
            }
            const std::size_t end = next == std::string::npos ? text.size() : next;
            values.push_back(text.substr(at, end - at));
            at = end + pieces[i].size();
        }
        if (whole) return values;
    }
    return std::nullopt;
}

} // namespace randomuser
