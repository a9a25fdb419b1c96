#include "simulation/TrialRunner.h"

namespace qel {

std::uint64_t TrialSeed(std::uint64_t seed, std::int64_t trial) {
    // SplitMix64 of the seed moved on by (trial + 1) steps of its increment: streams of
    // neighbouring trials and neighbouring seeds share no structure.
    std::uint64_t z = seed + 0x9E3779B97F4A7C15ULL * (static_cast<std::uint64_t>(trial) + 1);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::int32_t UniformBelow(std::mt19937_64& stream, std::int32_t n) {
    if (n <= 1) return 0;
    // Rejection keeps every value equally likely, and the draw is the same on every platform
    // (std::uniform_int_distribution is not).
    const std::uint64_t range = static_cast<std::uint64_t>(n);
    const std::uint64_t limit = stream.max() - (stream.max() % range + 1) % range;
    std::uint64_t x = stream();
    while (x > limit) x = stream();
    return static_cast<std::int32_t>(x % range);
}

int TrialThreadCount(int threads, std::int64_t trials) {
    int t = threads;
    if (t <= 0) t = static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
    return static_cast<int>(std::max<std::int64_t>(1, std::min<std::int64_t>(t, trials)));
}

}  // namespace qel
