// The contrast stretch of a 1000 x 700 depth read-back (toggles off) against a loop that
// only reads the same values, in nanoseconds per pixel.
// Run: build/bin/readback_bench (no display needed)
#include <benchmark/benchmark.h>
#include <string.h>

#include <random>
#include <vector>

#include "ogl/ogl.h"

namespace {

const int width = 1000, height = 700, pixels = width * height;

// A depth image: a smooth ramp with noise, like a scene's depth buffer.
const std::vector<unsigned short> &depthImage() {
    static std::vector<unsigned short> image = [] {
        std::vector<unsigned short> v(pixels);
        std::mt19937 gen(3);
        for (int i = 0; i < pixels; i++) v[i] = (unsigned short)(20000 + (i % width) * 30 + gen() % 500);
        return v;
    }();
    return image;
}

void perPixel(benchmark::State &state) {
    state.counters["ns/pixel"] = benchmark::Counter((double)state.iterations() * pixels,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_NormalizeDepth(benchmark::State &state) {
    std::vector<unsigned short> work(pixels);
    for (auto _ : state) {
        state.PauseTiming();
        memcpy(work.data(), depthImage().data(), pixels * sizeof(unsigned short));
        state.ResumeTiming();
        normalizeColor(work.data(), width, height, 65535);
        benchmark::DoNotOptimize(work.data());
        benchmark::ClobberMemory();
    }
    perPixel(state);
}

void BM_ReadValuesOnly(benchmark::State &state) {
    const unsigned short *values = depthImage().data();
    for (auto _ : state) {
        unsigned long sum = 0;
        for (int i = 0; i < pixels; i++) sum += values[i];
        benchmark::DoNotOptimize(sum);
    }
    perPixel(state);
}

BENCHMARK(BM_NormalizeDepth);
BENCHMARK(BM_ReadValuesOnly);

}  // namespace

BENCHMARK_MAIN();
