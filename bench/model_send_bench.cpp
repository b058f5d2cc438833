// Sending a model file: the demo's frame with a 100,000-triangle model (the model table's
// fifth entry, drawn as GL_TRIANGLES) against the floor, the minimal frame with a bare
// loop of the same glNormal3fv and glVertex3fv calls from a prepared array as its
// glBegin block; and the model's own glBegin block against the bare loop alone, with the
// same program and uniforms. All in one process on the demo's 800 x 600 window,
// interleaved, each iteration finished with glFinish so the driver's work is counted;
// the last lines give the ratios of the medians.
//
//   scripts/with-display build/bin/model_send_bench
#include <benchmark/benchmark.h>
#include <math.h>

#include <map>
#include <string>
#include <vector>

#include "bench/demo_window.h"
#include "bench/median_reporter.h"
#include "bench/minimal_frame.h"
#include "demo/model_file.h"
#include "ogl/ogl.h"

// A 225 x 225 height field of quads: 100,352 triangles, no normals in the file.
static std::string writeTerrain() {
    std::string path = "terrain.obj";
    FILE *f = fopen(path.c_str(), "w");
    const int n = 225;
    for (int j = 0; j < n; j++)
        for (int i = 0; i < n; i++)
            fprintf(f, "v %d %.4f %d\n", i, 3 * sin(i * 0.11) * cos(j * 0.07), j);
    for (int j = 0; j + 1 < n; j++)
        for (int i = 0; i + 1 < n; i++) {
            int a = j * n + i + 1;
            fprintf(f, "f %d %d %d %d\n", a, a + n, a + n + 1, a + 1);
        }
    fclose(f);
    return path;
}

static modelFile model;           // the same file, loaded for the block on its own
static std::vector<float> normals, positions;  // the floor's prepared arrays
static GLhandleARB program = 0;   // the demo's default pair, for the blocks

static void BM_DemoFrame(benchmark::State &state) {
    for (auto _ : state) {
        main_display();
        glFinish();
    }
}

static void bareLoop() {
    const size_t n = positions.size() / 3;
    glBegin(GL_TRIANGLES);
    glColor4f(0.8f, 0.8f, 0.8f, 1.0f);
    for (size_t i = 0; i < n; i++) {
        glNormal3fv(&normals[3 * i]);
        glVertex3fv(&positions[3 * i]);
    }
    glEnd();
}

static void BM_FloorFrame(benchmark::State &state) {
    for (auto _ : state) {
        minimalFrame(bareLoop);
        glFinish();
    }
}

static void BM_ModelBlock(benchmark::State &state) {
    glUseProgramObjectARB(program);
    setStartUniforms(program);
    for (auto _ : state) {
        glBegin(GL_TRIANGLES);
        sendModelFile(model, false);
        glEnd();
        glFinish();
    }
    glUseProgramObjectARB(0);
}

static void BM_BareLoop(benchmark::State &state) {
    glUseProgramObjectARB(program);
    setStartUniforms(program);
    for (auto _ : state) {
        bareLoop();
        glFinish();
    }
    glUseProgramObjectARB(0);
}

BENCHMARK(BM_DemoFrame)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(9);
BENCHMARK(BM_FloorFrame)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(9);
BENCHMARK(BM_ModelBlock)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(9);
BENCHMARK(BM_BareLoop)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(9);

int main(int argc, char **argv) {
    openDemoWindow(&argc, argv);
    std::string path = writeTerrain();
    std::string why;
    if (!add_model_file(path.c_str()) || !loadModelFile(path, &model, &why)) {
        fprintf(stderr, "model_send_bench: %s\n", why.c_str());
        return 1;
    }
    for (size_t i = 0; i < model.cornerCount(); i++) {
        normals.insert(normals.end(), &model.corners[6 * i], &model.corners[6 * i + 3]);
        positions.insert(positions.end(), &model.corners[6 * i + 3], &model.corners[6 * i + 6]);
    }
    oglProgramObject *p = oglProgramFromFiles("vertex.txt", "fragment.txt");
    program = p->handle;
    printf("model: %zu triangles\n", model.cornerCount() / 3);

    MedianReporter r;
    if (!runInterleaved(argc, argv, &r)) return 1;
    double frame = r.median["BM_DemoFrame"], floorFrame = r.median["BM_FloorFrame"];
    double block = r.median["BM_ModelBlock"], bare = r.median["BM_BareLoop"];
    if (frame > 0 && floorFrame > 0 && block > 0 && bare > 0) {
        // A goal is met when most repetitions meet it, each against the floor's median.
        auto within = [&](const char *name, double floor) {
            int k = 0;
            for (double t : r.runs[name]) k += t <= 1.2 * floor;
            return std::to_string(k) + " of " + std::to_string(r.runs[name].size());
        };
        printf("median: demo frame %.2f ms, floor frame %.2f ms; model block %.2f ms, bare loop %.2f ms\n", frame,
               floorFrame, block, bare);
        printf("demo frame / floor frame %.3f (goal: at most 1.2; %s runs within)\n", frame / floorFrame,
               within("BM_DemoFrame", floorFrame).c_str());
        printf("model block / bare loop %.3f (goal: at most 1.2; %s runs within)\n", block / bare,
               within("BM_ModelBlock", bare).c_str());
    }
    delete p;
    return 0;
}
