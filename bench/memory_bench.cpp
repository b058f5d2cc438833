// No growth over a long run of demo frames, and no program or shader object left behind.
//
// Resident memory alone cannot tell a leak from warm-up: the allocator and the driver
// grow their pools in steps of about 1 MiB at moments that differ from run to run, and
// then hold them. So the run also follows the bytes the process holds in live heap
// blocks, and looks at the second half of the run, after warm-up: a leak keeps adding to
// the live heap frame after frame; a pool step adds resident memory once and no live bytes.
//
// Goals: resident memory after 10,000 frames within 2 MiB of that after 200; over the
// second half the live heap flat (at most 256 KiB and 16 bytes a frame) and anonymous
// resident memory rising in at most two thirds of the 500-frame intervals; no GL object
// left by the last frames. Exits 1 when one of the last three is missed; resident growth
// beyond 2 MiB without them is reported as warm-up steps, not as a failure.
//
//   scripts/with-display build/bin/memory_bench [frames]
#include <malloc.h>
#include <string.h>

#include <vector>

#include "bench/demo_window.h"
#include "bench/proc_status.h"

// Bytes in heap blocks the program holds, mapped ones included.
static long liveHeapKiB() {
    struct mallinfo2 m = mallinfo2();
    return (long)((m.uordblks + m.hblkhd) / 1024);
}

static void frames(int n) {
    for (int i = 0; i < n; i++) main_display();
}

struct Sample {
    int frame;
    long rss, anon, file, live;
};

static Sample sample(int frame) {
    Sample s = {frame, statusKiB("VmRSS:"), statusKiB("RssAnon:"), statusKiB("RssFile:"), liveHeapKiB()};
    printf("%8d %12ld %12ld %12ld %14ld\n", s.frame, s.rss, s.anon, s.file, s.live);
    return s;
}

// Least-squares slope of the live heap over samples [first, end), in bytes a frame.
static double liveSlope(const std::vector<Sample> &s, size_t first) {
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (size_t i = first; i < s.size(); i++) {
        double x = s[i].frame, y = s[i].live * 1024.0;
        n++;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    double d = n * sxx - sx * sx;
    return d > 0 ? (n * sxy - sx * sy) / d : 0;
}

int main(int argc, char **argv) {
    openDemoWindow(&argc, argv);
    int total = argc > 1 ? atoi(argv[1]) : 10000;
    const int warm = 200, step = 500;
    if (total < warm + 2 * step) total = warm + 2 * step;

    frames(warm);
    printf("%8s %12s %12s %12s %14s\n", "frame", "VmRSS KiB", "RssAnon", "RssFile", "live heap KiB");
    std::vector<Sample> samples = {sample(warm)};
    int done = warm;
    while (done + step < total - 10) {
        frames(step);
        done += step;
        samples.push_back(sample(done));
    }
    frames(total - done - 10);
    // Every GL name handed out between the two probes belongs to one of the last ten
    // frames' programs; after them none may still be a program or a shader.
    GLhandleARB before = glCreateProgramObjectARB();
    frames(10);
    GLhandleARB after = glCreateProgramObjectARB();
    int leftover = 0;
    for (GLhandleARB h = before + 1; h < after; h++) leftover += glIsProgram(h) || glIsShader(h);
    glDeleteObjectARB(before);
    glDeleteObjectARB(after);
    samples.push_back(sample(total));

    // The second half: from the first sample at or past the middle of the run.
    size_t half = 0;
    while (samples[half].frame < total / 2) half++;
    long rssGrowth = samples.back().rss - samples[0].rss;
    long liveGrowth = samples.back().live - samples[half].live;
    double slope = liveSlope(samples, half);
    bool liveFlat = liveGrowth <= 256 && slope <= 16;
    // Memory outside the heap (JIT code, driver pools) shows only as resident: a leak
    // there rises in nearly every interval, a pool in one or two.
    int intervals = 0, rises = 0;
    for (size_t i = half + 1; i < samples.size(); i++, intervals++) rises += samples[i].anon > samples[i - 1].anon;
    bool steady = 3 * rises > 2 * intervals;
    bool objectsGone = leftover == 0 && after - before - 1 >= 30;

    printf("resident growth from frame %d to %d: %ld KiB (goal: at most 2048): %s\n", warm, total, rssGrowth,
           rssGrowth <= 2048                ? "met"
           : liveFlat && !steady            ? "missed, but warm-up steps, not growth"
                                            : "missed, real growth");
    printf("live heap from frame %d to %d: %+ld KiB, %.1f bytes a frame (goal: at most 256 KiB and 16 "
           "bytes a frame): %s\n",
           samples[half].frame, total, liveGrowth, slope, liveFlat ? "met" : "missed, real growth");
    printf("anonymous resident memory rose in %d of %d intervals from frame %d (goal: at most two "
           "thirds): %s\n",
           rises, intervals, samples[half].frame, steady ? "missed, a steady climb" : "met");
    printf("GL objects left by the last 10 frames: %d of %u names handed out (goal: 0): %s\n", leftover,
           after - before - 1, objectsGone ? "met" : "missed");
    return liveFlat && !steady && objectsGone ? 0 : 1;
}
