// Loading a model file: the demo's loader (parse, check, centre, scale, normals, the
// flat corner array) against tinyobjloader's own parse of the same 1,000,000-triangle
// OBJ, interleaved in one process; then the resident memory a loaded model keeps
// against the vertex data it holds. No display needed.
//
//   build/bin/model_load_bench
#include <benchmark/benchmark.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <tiny_obj_loader.h>

#include "bench/median_reporter.h"
#include "bench/proc_status.h"
#include "demo/model_file.h"

// A 709 x 709 height field: 1,002,528 triangles, as quads without normals (the loader
// computes them) or as triangles with a normal per vertex.
static std::string writeTerrain(const std::string &dir, bool withNormals) {
    std::string path = dir + (withNormals ? "/terrain-normals.obj" : "/terrain.obj");
    FILE *f = fopen(path.c_str(), "w");
    const int n = 709;
    for (int j = 0; j < n; j++)
        for (int i = 0; i < n; i++) fprintf(f, "v %d %.4f %d\n", i, 3 * sin(i * 0.11) * cos(j * 0.07), j);
    if (withNormals)
        for (int j = 0; j < n; j++)
            for (int i = 0; i < n; i++) fprintf(f, "vn %.4f 1 %.4f\n", -0.33 * cos(i * 0.11) * cos(j * 0.07), 0.21 * sin(i * 0.11) * sin(j * 0.07));
    for (int j = 0; j + 1 < n; j++)
        for (int i = 0; i + 1 < n; i++) {
            int a = j * n + i + 1, b = a + n, c = a + n + 1, d = a + 1;
            if (withNormals)
                fprintf(f, "f %d//%d %d//%d %d//%d\nf %d//%d %d//%d %d//%d\n", a, a, b, b, c, c, a, a, c, c, d, d);
            else
                fprintf(f, "f %d %d %d %d\n", a, b, c, d);
        }
    fclose(f);
    return path;
}

static std::string plain, normals;

static void load(benchmark::State &state, const std::string *path) {
    for (auto _ : state) {
        modelFile m;
        std::string why;
        if (!loadModelFile(*path, &m, &why)) state.SkipWithError(why.c_str());
        benchmark::DoNotOptimize(m.corners.data());
    }
}

// The reader alone, as the loader configures it.
static void parse(benchmark::State &state, const std::string *path) {
    for (auto _ : state) {
        tinyobj::ObjReaderConfig config;
        config.triangulate = true;
        config.vertex_color = false;
        tinyobj::ObjReader reader;
        if (!reader.ParseFromFile(*path, config)) state.SkipWithError(reader.Error().c_str());
        benchmark::DoNotOptimize(reader.GetShapes().data());
    }
}

BENCHMARK_CAPTURE(load, quads_without_normals, &plain)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);
BENCHMARK_CAPTURE(parse, quads_without_normals, &plain)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);
BENCHMARK_CAPTURE(load, triangles_with_normals, &normals)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);
BENCHMARK_CAPTURE(parse, triangles_with_normals, &normals)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7);

int main(int argc, char **argv) {
    char dir[] = "/tmp/model-bench-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    plain = writeTerrain(dir, false);
    normals = writeTerrain(dir, true);

    // Memory first, in a fresh process: what holding one loaded model costs.
    long before = statusKiB("VmRSS:");
    {
        modelFile m;
        std::string why;
        if (!loadModelFile(plain, &m, &why)) {
            fprintf(stderr, "%s\n", why.c_str());
            return 1;
        }
        long after = statusKiB("VmRSS:");
        double kept = (m.corners.size() + m.texcoords.size()) * sizeof(float) / 1024.0;
        printf("memory: resident growth %ld KiB for %.0f KiB of vertex data kept (%zu corners): %.3fx "
               "(goal: at most 1.5x); peak %ld KiB\n",
               after - before, kept, m.cornerCount(), (after - before) / kept, statusKiB("VmHWM:"));
    }

    MedianReporter r;
    if (!runInterleaved(argc, argv, &r)) return 1;
    for (const char *file : {"quads_without_normals", "triangles_with_normals"}) {
        double l = r.median[std::string("load/") + file], p = r.median[std::string("parse/") + file];
        if (l <= 0 || p <= 0) continue;
        int k = 0;
        for (double t : r.runs[std::string("load/") + file]) k += t <= 1.5 * p;
        printf("%s: median load %.0f ms, parse %.0f ms, load/parse %.3f (goal: at most 1.5; %d of %zu runs within)\n",
               file, l, p, l / p, k, r.runs[std::string("load/") + file].size());
    }
    unlink(plain.c_str());
    unlink(normals.c_str());
    rmdir(dir);
    return 0;
}
