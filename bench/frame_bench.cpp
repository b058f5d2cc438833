// Frame time of the demo against a minimal program that makes the same GL calls with
// none of our code: read both shader files, compile, link, set the seven uniforms, send
// the sphere as a triangle strip, delete, swap. Both run in one process on one window
// at 800 x 600, interleaved; the last line gives the demo's time relative to the minimal.
//
//   build/bin/frame_bench   (needs a display; scripts/with-display build/bin/frame_bench)
#include <benchmark/benchmark.h>
#include <math.h>
#include <string.h>


#include "bench/demo_window.h"
#include "bench/median_reporter.h"
#include "bench/minimal_frame.h"

// The sphere as the demo sends it, in its own glBegin block.
static void sphereStrip() {
    glBegin(GL_TRIANGLE_STRIP);
    glColor4f(1, 0, 1, 0.3);
    for (double t = -M_PI / 2; t + M_PI / 20 <= M_PI / 2; t += M_PI / 20) {
        double z0 = sin(t), z1 = sin(t + M_PI / 20), r0 = sqrt(1 - z0 * z0), r1 = sqrt(1 - z1 * z1);
        for (double f = 0; f <= 2 * M_PI; f += 2 * M_PI / 30) {
            float a[4] = {(float)(cos(f) * r0), (float)(sin(f) * r0), (float)z0, 1};
            float b[4] = {(float)(cos(f) * r1), (float)(sin(f) * r1), (float)z1, 1};
            glNormal3fv(a);
            glVertex4fv(a);
            glNormal3fv(b);
            glVertex4fv(b);
        }
    }
    glEnd();
}

// ---- The two benchmarks, one frame per iteration. ----

static void BM_MinimalFrame(benchmark::State &state) {
    for (auto _ : state) minimalFrame(sphereStrip);
    glFinish();
}

static void BM_DemoFrame(benchmark::State &state) {
    for (auto _ : state) main_display();
    glFinish();
}

BENCHMARK(BM_MinimalFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(9);
BENCHMARK(BM_DemoFrame)->Unit(benchmark::kMillisecond)->MinTime(1.0)->Repetitions(9);

int main(int argc, char **argv) {
    openDemoWindow(&argc, argv);
    MedianReporter reporter;
    if (!runInterleaved(argc, argv, &reporter)) return 1;
    double demo = reporter.median["BM_DemoFrame"], minimal = reporter.median["BM_MinimalFrame"];
    if (demo > 0 && minimal > 0)
        printf("median frame: demo %.3f ms, minimal %.3f ms, demo/minimal %.3f (goal: at most 1.05)\n", demo, minimal,
               demo / minimal);
    return 0;
}
