#pragma once
// Shrinking a failing step list to the shortest that still breaks the
// same rule by the same thing, as property-based testing tools shrink a
// failing case (delta debugging): drop chunks of it, halves first, then
// smaller ones down to single steps, keeping each candidate that still
// fails, until no single step can be dropped or the time is up.

#include "tests/app/randomuser/Steps.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace randomuser {

// `firstFailing` tries candidates (several at once if it likes) and names
// one that still fails, the earliest it knows of; `timeUp` ends the
// shrinking with the shortest list found so far.
template <class T>
std::vector<T> Shrink(std::vector<T> items,
                      const std::function<std::optional<std::size_t>(const std::vector<std::vector<T>>&)>& firstFailing,
                      const std::function<bool()>& timeUp) {
    std::size_t chunks = 2;
    while (!items.empty() && !timeUp()) {
        chunks = std::min(chunks, items.size());
        std::vector<std::vector<T>> candidates;
        for (std::size_t c = 0; c < chunks; ++c) {
            const std::size_t from = items.size() * c / chunks, to = items.size() * (c + 1) / chunks;
            std::vector<T> without(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(from));
            without.insert(without.end(), items.begin() + static_cast<std::ptrdiff_t>(to), items.end());
            candidates.push_back(std::move(without));
        }
        if (const auto failing = firstFailing(candidates)) {
            items = candidates[*failing];
            chunks = std::max<std::size_t>(chunks - 1, 2);
            continue;
        }
        if (chunks == items.size()) break;
        chunks = std::min(chunks * 2, items.size());
    }
    return items;
}

// The steps kept (by index into `all`, ascending); a dropped step's pause
// goes to the next one kept, so that the steps keep their times.
StepList KeepSteps(const StepList& all, const std::vector<std::size_t>& kept);

// Replays each list (all at once, as far as it can) and says of each
// whether it still breaks the rule aimed at.
using StillBreaks = std::function<std::vector<bool>(const std::vector<StepList>& lists)>;

struct ShrinkOptions {
    int atOnce = 2;                       // candidates replayed together
    std::chrono::seconds budget{600};     // how long shrinking may take
    int replayTries = 3;                  // tries of the steps as taken first
    // Told of each shorter list found, and of the replays in all.
    std::function<void(const std::string& line)> log;
};

// The steps as a run took them, replayed (a replay meets the unit's answers
// a little earlier or later than the run did: a few tries before they count
// as not breaking it again) and, when they break it again, shrunk. None
// when they did not break it again.
std::optional<StepList> ShrinkSteps(const StepList& taken, const StillBreaks& stillBreaks, const ShrinkOptions& options);

} // namespace randomuser
