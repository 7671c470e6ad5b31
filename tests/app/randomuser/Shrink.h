#pragma once
// Shrinking a failing step list, as property-based testing tools shrink a
// failing case (delta debugging): drop chunks of it, halves first, then
// smaller ones down to single steps, keeping each candidate that still
// fails, until no single step can be dropped or the time is up.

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

} // namespace randomuser
