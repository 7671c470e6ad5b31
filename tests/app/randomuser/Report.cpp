/*
 * Turns a finished sequence into text and reads such text back. ReportText writes the verdict and
 * counts first, then the steps, then a timeline that merges the received frames with the step
 * marks by time. ParseReport takes the verdict, counts and steps apart again by the same line
 * prefixes, but keeps the timeline only as plain text.
 */
#include "tests/app/randomuser/Report.h"

#include "app/MainLevels.h"

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <tuple>
#include <utility>

namespace randomuser {

namespace {

// Writer and parser share these, so a changed prefix still reads back, though reports saved
// earlier no longer match. None may begin another, since the parser tests only the start of a
// line: "cut short: " and "cut: " part at the fourth character.
constexpr const char* kVerdict = "verdict: ";
constexpr const char* kWhy = "why: ";
constexpr const char* kAlso = "also: ";
constexpr const char* kSteps = "--- steps";
constexpr const char* kReached = "reached: ";
constexpr const char* kDone = "done: ";
constexpr const char* kCutShort = "cut short: ";
constexpr const char* kConfirmed = "confirmed: ";
constexpr const char* kCut = "cut: ";
constexpr const char* kEdits = "edits reached: ";

long long msFrom(Clock::time_point start, Clock::time_point at) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(at - start).count();
}

// The sign is always shown and the number padded to eight places, so the lines align: 1234 gives "
// +1234 ms", and a time before the start shows a minus.
std::string stamp(long long ms) {
    char text[24];
    std::snprintf(text, sizeof text, "%+8lld ms  ", ms);
    return text;
}

// "rule (detail)", or "rule" alone.
std::pair<std::string, std::string> ruleAndDetail(const std::string& text) {
    // Splits at the first " (" and drops the last bracket, so a detail may hold brackets itself:
    // "late (a (b))" gives "late" and "a (b)". An empty text returns here before back() is called
    // on it.
    const size_t open = text.find(" (");
    if (open == std::string::npos || text.back() != ')') return {text, {}};
    return {text.substr(0, open), text.substr(open + 2, text.size() - open - 3)};
}

bool levelPoll(std::uint8_t code) {
    return std::find(levels::kRequestCodes.begin(), levels::kRequestCodes.end(), code) != levels::kRequestCodes.end();
}

// Reads back what ReachedText wrote. A word without "=" or of an unknown kind is skipped, and a
// kind not named has no entry rather than a zero.
std::map<OpKind, int> reachedOf(const std::string& text) {
    std::map<OpKind, int> reached;
    std::istringstream in(text);
    for (std::string word; in >> word;) {
        const size_t eq = word.find('=');
        if (eq == std::string::npos) continue;
        if (const auto kind = OpOfWord(word.substr(0, eq))) reached[*kind] = std::atoi(word.c_str() + eq + 1);
    }
    return reached;
}

} // namespace

std::string ReportText(const ReportContents& r) {
    std::ostringstream out;
    out << kVerdict << (r.verdict.ok ? "pass" : "fail " + r.verdict.rule) << (r.verdict.detail.empty() ? "" : " (" + r.verdict.detail + ")")
        << "\n";
    if (!r.verdict.ok) out << kWhy << r.verdict.why << "\n";
    for (const Violation& v : r.verdict.also)
        out << kAlso << v.rule << (v.detail.empty() ? "" : " (" + v.detail + ")") << ": " << v.text << "\n";
    if (r.seed) out << "seed: " << *r.seed << "\n";
    out << kReached << ReachedText(r.reached) << "\n";
    out << kDone << ReachedText(r.done) << "\n";
    out << kCutShort << ReachedText(r.cutShort) << "\n";
    out << kConfirmed << TallyText(r.tally) << "\n";
    out << kEdits << EditsText(r.edits) << "\n";
    if (!r.cuts.empty()) {
        out << kCut;
        for (std::size_t i = 0; i < r.cuts.size(); ++i) out << (i ? " " : "") << CutPlaceText(r.cuts[i]);
        out << "\n";
    }
    out << kSteps << "\n" << FormatSteps(r.taken);
    // This heading also ends the step list for ParseReport, which reads steps up to the next line
    // starting with "---".
    out << "--- the way out\n";
    for (const std::string& line : r.wayOut) out << line << "\n";
    if (!r.notes.empty()) out << "--- notes\n";
    for (const std::string& line : r.notes) out << line << "\n";
    // The steps (and the way out's actions) where they fell among the
    // frames; level polls one after another on one line.
    out << "--- the unit received (ms from the start)\n";
    std::size_t mark = 0, polls = 0;
    Clock::time_point firstPoll;
    // Writes the pending run of polls, stamped with its first one. It has to come before any other
    // line, or the timeline would run backwards: three polls, a mark and two polls give x3, the
    // mark, x2.
    auto pollsUpTo = [&] {
        if (polls == 0) return;
        out << stamp(msFrom(r.start, firstPoll)) << "level polls (0x42, 0x43) x" << polls << "\n";
        polls = 0;
    };
    auto marksUpTo = [&](Clock::time_point at) {
        for (; mark < r.marks.size() && r.marks[mark].at <= at; ++mark) {
            // A mark without text prints nothing and does not split a run of polls.
            if (r.marks[mark].text.empty()) continue;
            pollsUpTo();
            out << stamp(msFrom(r.start, r.marks[mark].at)) << "----- " << r.marks[mark].text << "\n";
        }
    };
    for (const Frame& f : r.frames) {
        // Marks go first, and one with the same time as the frame counts as earlier, so a step
        // stands above the frame it shares its time with.
        marksUpTo(f.at);
        if (levelPoll(f.code)) {
            if (polls++ == 0) firstPoll = f.at;
            continue;
        }
        pollsUpTo();
        out << stamp(msFrom(r.start, f.at)) << FrameText(f) << (f.answered ? "" : " (unanswered)") << "\n";
    }
    // Polls still pending are older than the marks left over, so they go first; the maximum time
    // then lets every remaining mark through.
    pollsUpTo();
    marksUpTo(Clock::time_point::max());
    return out.str();
}

void WriteReport(const ReportContents& report, const std::string& path) {
    const std::string text = ReportText(report);
    std::printf("%s", text.c_str());
    // Flushed at once, so the report is out even if the process dies later.
    std::fflush(stdout);
    if (!path.empty()) std::ofstream(path) << text;
}

std::optional<ReadReport> ParseReport(const std::string& text) {
    ReadReport r;
    std::istringstream in(text);
    std::string line, steps;
    bool verdict = false, inSteps = false;
    std::ostringstream rest;
    while (std::getline(in, line)) {
        if (line.rfind(kVerdict, 0) == 0) {
            const std::string v = line.substr(std::string(kVerdict).size());
            verdict = true;
            // Anything but exactly "pass" counts as failed; a rule is taken only from a "fail "
            // line.
            r.ok = v == "pass";
            if (!r.ok && v.rfind("fail ", 0) == 0) {
                std::tie(r.rule, r.detail) = ruleAndDetail(v.substr(5));
                r.broken.push_back({r.rule, r.detail});
            }
        } else if (line.rfind(kAlso, 0) == 0) {
            const std::string broken = line.substr(std::string(kAlso).size());
            // With a detail the rule ends at "): ", so a colon inside the detail does not cut it:
            // "late (at: 5): too soon" leaves "late (at: 5)", which is then split. Without one it
            // ends at the first ": ".
            const size_t detailed = broken.find("): ");
            r.broken.push_back(ruleAndDetail(detailed != std::string::npos ? broken.substr(0, detailed + 1)
                                                                            : broken.substr(0, broken.find(": "))));
        } else if (line.rfind(kReached, 0) == 0) {
            r.reached = reachedOf(line.substr(std::string(kReached).size()));
        } else if (line.rfind(kDone, 0) == 0) {
            r.done = reachedOf(line.substr(std::string(kDone).size()));
        } else if (line.rfind(kCutShort, 0) == 0) {
            r.cutShort = reachedOf(line.substr(std::string(kCutShort).size()));
        } else if (line.rfind(kConfirmed, 0) == 0) {
            r.tally = TallyOfText(line.substr(std::string(kConfirmed).size()));
        } else if (line.rfind(kEdits, 0) == 0) {
            r.edits = EditsOfText(line.substr(std::string(kEdits).size()));
        } else if (line.rfind(kCut, 0) == 0) {
            std::istringstream places(line.substr(std::string(kCut).size()));
            for (std::string word; places >> word;)
                if (const auto place = CutPlaceOfText(word)) r.cuts.push_back(*place);
        } else if (line.rfind(kWhy, 0) == 0) {
            r.why = line.substr(std::string(kWhy).size());
        } else if (line == kSteps) {
            inSteps = true;
        } else if (inSteps && line.rfind("---", 0) == 0) {
            inSteps = false;
        } else if (inSteps) {
            // The prefixes above are tested first, so a step's text must not begin with one of
            // them, nor with "---".
            steps += line + "\n";
        }
        // Keeps every line after the verdict except the verdict, why and also lines, so the seed
        // and the counts above the steps are in it too. Whatever was printed before the verdict is
        // left out.
        if (verdict && line.rfind(kVerdict, 0) != 0 && line.rfind(kWhy, 0) != 0 && line.rfind(kAlso, 0) != 0)
            rest << line << "\n";
    }
    const auto list = ParseSteps(steps);
    // Without a verdict line, or with steps that ParseSteps refuses, nothing is returned, not even
    // the fields already read.
    if (!verdict || !list) return std::nullopt;
    r.steps = *list;
    r.rest = rest.str();
    return r;
}

std::string ReachedText(const std::map<OpKind, int>& reached) {
    std::string text;
    for (OpKind kind : kOpKinds) {
        // A kind missing from the map is written as 0, so every report names the same kinds in the
        // same order.
        const auto n = reached.find(kind);
        text += (text.empty() ? "" : " ") + OpWord(kind) + "=" + std::to_string(n == reached.end() ? 0 : n->second);
    }
    return text;
}

std::string CutsText(const std::map<std::string, int>& cuts) {
    std::vector<std::string> words;
    for (OpKind kind : kOpKinds) words.push_back(OpWord(kind));
    // The keys of `cuts` must be the words CutPlaceText gives: a count under any other key is not
    // shown.
    words.push_back(CutPlaceText({CutPlace::Where::Beside}));
    words.push_back(CutPlaceText({}));
    std::string text;
    for (const std::string& w : words) {
        const auto n = cuts.find(w);
        text += (text.empty() ? "" : " ") + w + "=" + std::to_string(n == cuts.end() ? 0 : n->second);
    }
    return text;
}

} // namespace randomuser
