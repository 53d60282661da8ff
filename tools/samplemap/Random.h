#pragma once

// Deterministic pseudo-random numbers. The builder must write the same bytes on every machine,
// so it never uses std::random_device or the standard distributions (whose results differ
// between standard libraries); every stream is seeded from a text key.

#include <cstdint>
#include <string_view>

namespace samplemap {

inline std::uint64_t HashText(std::string_view text, std::uint64_t seed = 0)
{
    std::uint64_t h = 1469598103934665603ull ^ seed; // FNV-1a
    for (char c : text) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h;
}

class Random
{
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    explicit Random(std::string_view key) : state_(HashText(key)) {}

    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull); // SplitMix64
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double unit() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    double uniform(double lo, double hi) { return lo + (hi - lo) * unit(); }
    // Uniform in [0, n); n > 0.
    std::uint32_t below(std::uint32_t n) { return std::uint32_t((next() >> 32) % n); }
    int range(int lo, int hi) { return lo + int(below(std::uint32_t(hi - lo + 1))); } // inclusive
    bool chance(double p) { return unit() < p; }

private:
    std::uint64_t state_;
};

} // namespace samplemap
