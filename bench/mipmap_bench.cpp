// The fast mipmap chain against GLU's general builder on a 2048 x 2048 RGBA image, in the
// same GL context, and the filter chain alone (no GL) against a memcpy of the source.
// Run under a display: scripts/with-display build/bin/mipmap_bench
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

#include <random>
#include <vector>

#include "ogl/ogl.h"

namespace {

const int side = 2048;
const size_t imageBytes = (size_t)side * side * 4;

const std::vector<unsigned char> &image() {
    static std::vector<unsigned char> pixels = [] {
        std::vector<unsigned char> p(imageBytes);
        std::mt19937 gen(1);
        for (auto &b : p) b = (unsigned char)gen();
        return p;
    }();
    return pixels;
}

void withTexture(benchmark::State &state, void (*build)(const void *)) {
    const void *src = image().data();
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    for (auto _ : state) {
        build(src);
        glFinish();
    }
    glDeleteTextures(1, &tex);
    oglCheck("mipmap bench");
    state.SetBytesProcessed(state.iterations() * imageBytes);
}

void BM_FastMipmaps(benchmark::State &state) {
    withTexture(state, [](const void *src) {
        oglBuildFast2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, side, side, GL_RGBA, GL_UNSIGNED_BYTE, src);
    });
}

void BM_GluMipmaps(benchmark::State &state) {
    withTexture(state, [](const void *src) {
        gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, side, side, GL_RGBA, GL_UNSIGNED_BYTE, src);
    });
}

// Only the glTexImage2D calls of the whole chain, from the source image: both builders
// pay this, so it bounds how far the fast one can get ahead of GLU.
void BM_UploadsOnly(benchmark::State &state) {
    withTexture(state, [](const void *src) {
        for (int level = 0, w = side; w > 0; level++, w /= 2)
            glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, w, 0, GL_RGBA, GL_UNSIGNED_BYTE, src);
    });
}

// Every level's rows through oglBuildFastRow, into two scratch images as the builder uses.
void BM_FilterChain(benchmark::State &state) {
    std::vector<unsigned int> scratch[2] = {std::vector<unsigned int>(side * side / 4),
                                            std::vector<unsigned int>(side * side / 4)};
    for (auto _ : state) {
        const unsigned int *current = (const unsigned int *)image().data();
        int which = 0;
        for (int w = side / 2; w > 0; w /= 2) {
            unsigned int *dest = scratch[which].data();
            for (int j = 0; j < w; j++)
                oglBuildFastRow(w, current + (size_t)2 * j * 2 * w, current + (size_t)(2 * j + 1) * 2 * w,
                                dest + (size_t)j * w);
            current = dest;
            which ^= 1;
        }
        benchmark::DoNotOptimize(current);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * imageBytes);
}

void BM_MemcpySource(benchmark::State &state) {
    std::vector<unsigned char> dest(imageBytes, 1);
    for (auto _ : state) {
        memcpy(dest.data(), image().data(), imageBytes);
        benchmark::DoNotOptimize(dest.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * imageBytes);
}

BENCHMARK(BM_FastMipmaps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GluMipmaps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UploadsOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterChain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpySource)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char **argv) {
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(64, 64);
    glutCreateWindow("mipmap bench");
    glewInit();
    image();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
