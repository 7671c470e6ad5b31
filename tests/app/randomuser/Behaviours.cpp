#include "tests/app/randomuser/Behaviours.h"

#include <sstream>

namespace randomuser {

namespace {

// Steps this close after the one before, on the same control, are a burst.
constexpr int kBurstPauseMs = 60;
constexpr int kBurstLeast = 3;

bool endsWith(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

bool sameControl(const Step& a, const Step& b) {
    return !a.control.empty() && a.form == b.form && a.control == b.control;
}

// The button whose click, as a level request went out, names the step.
struct AtLevel {
    const char* form;
    const char* control;
    const char* name;
};
constexpr AtLevel kAtLevel[] = {
    {"fmMain", "rzbMenuLink", "link-button-at-level"},
    {"fmLockSetup", "btnOK", "lock-ok-at-level"},
    {"fmExit", "btnOK", "quit-ok-at-level"},
};

} // namespace

Counts StepBehaviours(const StepList& list) {
    Counts counts;
    if (list.unit.otherAnswer) ++counts["unit-other-answer"];
    if (list.unit.lateAnswer) ++counts["unit-late-answer"];
    std::size_t run = 1;
    for (std::size_t i = 0; i < list.steps.size(); ++i) {
        const Step& s = list.steps[i];
        if (s.kind == Step::Kind::Type) ++counts[endsWith(s.text, " Tab") ? "type-tab" : "type-return"];
        if (s.kind == Step::Kind::Drag && s.held) ++counts["drag-held"];
        if (s.moment == Step::Moment::End) ++counts["at-end"];
        if (s.moment == Step::Moment::Closing) ++counts["at-closing"];
        if (s.moment == Step::Moment::Level) ++counts["at-level"];
        if (s.moment == Step::Moment::Level && s.kind == Step::Kind::Click)
            for (const AtLevel& a : kAtLevel)
                if (s.form == a.form && s.control == a.control) ++counts[a.name];
        // A factory default confirmed at once behind edits: its menu row
        // and its OK in quick steps after a step on a control.
        if (i >= 2 && s.form == "fmFactory" && s.control == "btnOK" && s.afterMs <= kBurstPauseMs &&
            list.steps[i - 1].kind == Step::Kind::Menu && list.steps[i - 1].afterMs <= kBurstPauseMs &&
            !list.steps[i - 2].control.empty() && list.steps[i - 2].form != "fmMain")
            ++counts["factory-ok-behind-edits"];
        // A burst is counted once, when it reaches its least length.
        run = i > 0 && sameControl(s, list.steps[i - 1]) && s.afterMs <= kBurstPauseMs ? run + 1 : 1;
        if (run == kBurstLeast) ++counts["burst"];
    }
    return counts;
}

Counts CameInReport(const std::string& report) {
    Counts counts;
    std::istringstream in(report);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("came: ", 0) != 0) continue;
        std::istringstream words(line.substr(6));
        std::string word;
        if (words >> word) ++counts[word];
    }
    return counts;
}

void AddCounts(Counts& into, const Counts& more) {
    for (const auto& [name, n] : more) into[name] += n;
}

std::string CountsText(const Counts& counts) {
    std::string text;
    for (const auto& [name, n] : counts) text += (text.empty() ? "" : " ") + name + "=" + std::to_string(n);
    return text.empty() ? "none" : text;
}

} // namespace randomuser
