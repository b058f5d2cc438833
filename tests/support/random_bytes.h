// Test support: reproducible pseudo-random image bytes.
#ifndef TESTS_RANDOM_BYTES_H
#define TESTS_RANDOM_BYTES_H

#include <random>
#include <vector>

typedef std::vector<unsigned char> Bytes;

// n bytes from a generator seeded with seed: the same bytes for the same seed.
inline Bytes randomBytes(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    Bytes out(n);
    for (auto &b : out) b = (unsigned char)gen();
    return out;
}

#endif
