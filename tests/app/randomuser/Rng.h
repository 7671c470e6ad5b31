#pragma once
// The random user's numbers: the same for a seed on every machine and
// compiler (splitmix64), for drawing steps and for deriving the seeds of
// the sequences of an exploration.

#include <cstdint>
#include <numeric>
#include <vector>

namespace randomuser {

class Rng {
public:
    explicit Rng(std::uint64_t seed) : FState(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (FState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. n-1; 0 when n is 0.
    int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
    int Between(int low, int high) { return low + Below(high - low + 1); }
    // Index of one of `weights`, each as likely as its weight.
    int Pick(const std::vector<int>& weights) {
        int at = Below(std::accumulate(weights.begin(), weights.end(), 0));
        for (std::size_t i = 0; i < weights.size(); ++i) {
            if (at < weights[i]) return static_cast<int>(i);
            at -= weights[i];
        }
        return 0;
    }

private:
    std::uint64_t FState;
};

} // namespace randomuser
