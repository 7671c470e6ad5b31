/*
 * Confirms that a step list still fails, then searches for a shorter one over step indices rather
 * than the steps themselves. Shrink proposes index lists, KeepSteps cuts each from the list as
 * taken, and the caller's stillBreaks judges them in batches.
 */
#include "tests/app/randomuser/Shrink.h"

#include <algorithm>
#include <numeric>
#include <string>

namespace randomuser {

StepList KeepSteps(const StepList& all, const std::vector<std::size_t>& kept) {
    StepList list{all.unit, {}};
    std::size_t next = 0;
    int pause = 0;
    for (std::size_t i = 0; i < all.steps.size(); ++i) {
        // With pauses of 100, 200 and 300 and steps 0 and 2 kept, step 2 waits 500. Pauses after
        // the last kept step are lost.
        pause += all.steps[i].afterMs;
        // An index out of ascending order, or a repeated one, would never match and would block
        // those after it.
        if (next < kept.size() && kept[next] == i) {
            Step s = all.steps[i];
            s.afterMs = pause;
            list.steps.push_back(s);
            pause = 0;
            ++next;
        }
    }
    return list;
}

std::optional<StepList> ShrinkSteps(const StepList& taken, const StillBreaks& stillBreaks, const ShrinkOptions& options) {
    const auto log = [&](const std::string& line) {
        if (options.log) options.log(line);
    };
    bool again = false;
    for (int tries = 0; tries < options.replayTries && !again; ++tries) again = stillBreaks({taken}).front();
    if (!again) return std::nullopt;

    using Clock = std::chrono::steady_clock;
    const auto until = Clock::now() + options.budget;
    // At least one, or the batch loop below would never advance.
    const std::size_t atOnce = static_cast<std::size_t>(std::max(1, options.atOnce));
    std::vector<std::size_t> all(taken.steps.size());
    std::iota(all.begin(), all.end(), std::size_t{0});
    int replays = 0;
    const auto firstFailing = [&](const std::vector<std::vector<std::size_t>>& candidates) -> std::optional<std::size_t> {
        // In batches of as many as run at once; the earliest failing one
        // of the first batch that has one.
        for (std::size_t from = 0; from < candidates.size(); from += atOnce) {
            std::vector<StepList> batch;
            for (std::size_t i = from; i < std::min(candidates.size(), from + atOnce); ++i)
                batch.push_back(KeepSteps(taken, candidates[i]));
            const std::vector<bool> fails = stillBreaks(batch);
            replays += static_cast<int>(batch.size());
            for (std::size_t i = 0; i < fails.size(); ++i)
                if (fails[i]) {
                    log(std::to_string(batch[i].steps.size()) + " steps still break it");
                    return from + i;
                }
            // Looked at only after a batch, so a failure found late still counts; returning none
            // lets Shrink reach its own time check and stop.
            if (Clock::now() > until) return std::nullopt;
        }
        return std::nullopt;
    };
    const auto kept = Shrink<std::size_t>(all, firstFailing, [&] { return Clock::now() > until; });
    log(std::to_string(replays) + " replays");
    return KeepSteps(taken, kept);
}

} // namespace randomuser
