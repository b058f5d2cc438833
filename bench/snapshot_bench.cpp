// The standard key P's snapshot of the scene_viewer scene (4096 x 4096, 2 x 2 samples,
// 256 tiles of 512 x 512 in the default 1000 x 700 window): total time, the share spent
// in the CPU box filter and the file write (goal: at most 10 %), what writing beside the
// old file and renaming over it adds to the write (goal: at most 1 % of the snapshot),
// and the peak resident memory above the viewer's steady state (goal: at most the
// 48 MiB output + one tile + 8 MiB). Runs are interleaved and their medians reported; a
// goal is met when most runs meet it. Exits 1 when a goal is missed.
//
//   scripts/with-display build/bin/snapshot_bench [runs]     (default 5)
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "examples/viewer_scene.h"  // ogl.h: GLEW before GL
#include <GL/freeglut.h>
#include "bench/proc_status.h"
#include "ogl/framework_internal.h"
#include "ogl/ogl.h"
#include "ogl/screenshot_internal.h"

using namespace ogl_detail;

static double now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

// Starts a new peak: VmHWM becomes the current resident size.
static void resetPeak() {
    FILE *f = fopen("/proc/self/clear_refs", "w");
    if (!f || fputs("5", f) < 0 || fclose(f) != 0) {
        fprintf(stderr, "cannot reset the resident peak (/proc/self/clear_refs)\n");
        exit(1);
    }
}

static double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The snapshot with its 258 progress lines out of the way.
static void snapshot() {
    fflush(stdout);
    int saved = dup(1), null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
    oglScreenshot(4096, 4096, 2, "snapshot.ppm");
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
}

int main(int argc, char **argv) {
    int runs = argc > 1 ? atoi(argv[1]) : 5;
    char dir[] = "/tmp/snapshot-bench-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) {
        perror("bench working directory");
        return 1;
    }

    // The viewer as scene_viewer sets it up, without entering the event loop.
    oglOptions options;
    options.title = "Scene Viewer";
    options.stencil = true;
    options.background = ruv::Vector3dT<double>(0.08, 0.1, 0.16);
    oglSetup(options, &argc, argv);
    static oglTrackballController camera = viewerCamera();
    myCtl = &camera;
    myScene = new ViewerScene;
    glutDisplayFunc(ogl_main_display);
    for (int i = 0; i < 10; i++) glutMainLoopEvent();
    for (int i = 0; i < 100; i++) ogl_main_display();  // steady state: texture, buffers, driver caches

    const int w = 4096, h = 4096, aa = 2, tw = tileSide(myCfg.width), th = tileSide(myCfg.height);
    const int ow = tw / aa, oh = th / aa;
    const long outputKiB = (long)w * h * 3 / 1024, tileKiB = (long)tw * th * 4 / 1024;
    printf("window %d x %d, tiles %d x %d, %d tiles\n", myCfg.width, myCfg.height, tw, th,
           ((w + ow - 1) / ow) * ((h + oh - 1) / oh));

    // The same CPU work as inside a snapshot, timed on its own: every tile's box filter
    // from a tile of samples, and the file write of the whole output.
    std::vector<unsigned char> tile((size_t)tw * th * 4, 0), out((size_t)w * h * 3, 0);
    for (size_t i = 0; i < tile.size(); i++) tile[i] = (unsigned char)(i * 2654435761u >> 24);

    // Both files exist before the first run, so every run replaces one.
    for (const char *name : {"direct.ppm", "renamed.ppm"})
        if (!saveSnapshot(name, out.data(), w, h)) return 1;

    std::vector<double> total, filter, write, share, rename_, renameShare, peakMiB;
    int timeMet = 0, renameMet = 0, memoryMet = 0;
    for (int r = 0; r < runs; r++) {
        ogl_main_display();
        long steady = statusKiB("VmRSS:");
        resetPeak();
        double t0 = now();
        snapshot();
        double t1 = now();
        long peak = statusKiB("VmHWM:");

        double f0 = now();
        for (int ty = 0; ty < h; ty += oh)
            for (int tx = 0; tx < w; tx += ow)
                boxFilterTile(tile.data(), tw, aa, tx, ty, std::min(tx + ow, w), std::min(ty + oh, h), out.data(), w);
        double f1 = now();
        // The file written both ways over a 48 MiB file of the run before: as it used
        // to be, truncated and rewritten in place, and as the snapshot now does it,
        // beside it and renamed over it. Replacing a file still waiting to be written
        // costs ext4 30 to 70 ms either way; the difference is what the rename adds.
        double f2 = 0, r0 = 0, r1 = 0;
        for (int way = 0; way < 2; way++) {
            bool renamed = (way + r) % 2 == 1;  // the two in turn, first one then the other
            double w0 = now();
            bool ok;
            if (renamed) {
                ok = saveSnapshot("renamed.ppm", out.data(), w, h);
            } else {
                FILE *file = fopen("direct.ppm", "wb");
                ok = file && writePPM(file, out.data(), w, h);
                if (file && fclose(file) != 0) ok = false;
            }
            double w1 = now();
            if (!ok) {
                fprintf(stderr, "cannot write the file\n");
                return 1;
            }
            if (renamed) {
                r0 = w0;
                r1 = w1;
            } else {
                f2 = f1 + (w1 - w0);
            }
        }
        double added = (r1 - r0) - (f2 - f1);

        total.push_back(t1 - t0);
        filter.push_back(f1 - f0);
        write.push_back(f2 - f1);
        share.push_back((f2 - f0) / (t1 - t0));
        rename_.push_back(added);
        renameShare.push_back(added / (t1 - t0));
        renameMet += renameShare.back() <= 0.01;
        peakMiB.push_back((peak - steady) / 1024.0);
        timeMet += share.back() <= 0.10;
        memoryMet += peak - steady <= outputKiB + tileKiB + 8 * 1024;
        printf("run %d: snapshot %.0f ms, filter %.1f ms, write %.1f ms, share %.1f %%, rename adds %.1f ms (%.2f %%), "
               "peak +%.1f MiB\n",
               r + 1, 1000 * total.back(), 1000 * filter.back(), 1000 * write.back(), 100 * share.back(),
               1000 * rename_.back(), 100 * renameShare.back(), peakMiB.back());
        fflush(stdout);
    }

    double goalMiB = (outputKiB + tileKiB) / 1024.0 + 8;
    printf("median snapshot %.0f ms; box filter %.1f ms and file write %.1f ms: %.1f %% (goal: at most 10 %%, met in "
           "%d of %d runs)\n",
           1000 * median(total), 1000 * median(filter), 1000 * median(write), 100 * median(share), timeMet, runs);
    printf("median time the temporary file and rename add to the write %.1f ms: %.2f %% (goal: at most 1 %%, met in %d "
           "of %d runs)\n",
           1000 * median(rename_), 100 * median(renameShare), renameMet, runs);
    printf("median peak resident memory above steady state %.1f MiB (goal: at most %.0f MiB, met in %d of %d runs)\n",
           median(peakMiB), goalMiB, memoryMet, runs);
    unlink("snapshot.ppm");
    unlink("direct.ppm");
    unlink("renamed.ppm");
    return 2 * timeMet > runs && 2 * renameMet > runs && 2 * memoryMet > runs ? 0 : 1;
}
