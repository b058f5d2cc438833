// The demo's frames while fragment.txt is rewritten without pause: the longest gap between
// two frames (display callbacks), which is how long the window, the panel and a resize
// would have waited. The demo's own display callback runs in this process on the demo's
// window while a writer thread saves, with no pause between saves, a text never used
// before: in place (emptied, then two halves 2 ms apart) or by atomic renames; and, in
// keep-going mode (GLSL_DEMO_KEEP_GOING=1), the same broken line appended every 50 ms.
// Each scenario runs several times, interleaved; the last lines give the medians.
//
//   scripts/with-display build/bin/frame_gap_bench [runs [seconds per run]]
//   GLSL_DEMO_KEEP_GOING=1 scripts/with-display build/bin/frame_gap_bench
#include <fcntl.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "bench/demo_window.h"
#include "bench/shader_saves.h"
#include "bench/timing.h"

namespace {

int textNumber = 0;
std::string newText() {
    char text[160];
    int n = ++textNumber;
    snprintf(text, sizeof text, "void main() { gl_FragColor = vec4(%d.0 / 997.0, 0.5, %d.0 / 991.0, 1.0); }\n",
             n % 997, (n * 7) % 991);
    return text;
}

void appendBroken(const std::string &) {
    int fd = open("fragment.txt", O_WRONLY | O_APPEND);
    writeAll(fd, "this is not GLSL\n");
    close(fd);
    sleepFor(0.05);
}

struct Scenario {
    const char *name;
    void (*save)(const std::string &text);  // null: no writer
    bool keepGoingOnly;
};
const Scenario scenarios[] = {
    {"no writer", nullptr, false},
    {"in place without pause", saveInPlace, false},
    {"atomic renames without pause", saveAtomically, false},
    {"broken line appended every 50 ms", appendBroken, true},
};

struct Result {
    double longest, typical;
    int frames, shown;
};

Result runOnce(const Scenario &s, const std::string &lit, double seconds) {
    saveAtomically(lit);
    for (int i = 0; i < 10; i++) main_display();
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        while (s.save && !stop) s.save(newText());
    });
    std::vector<double> gaps;
    int shown = 0;
    double start = now(), last = start;
    while (last - start < seconds) {
        glutMainLoopEvent();
        main_display();
        shown += !frame_kept;
        double t = now();
        gaps.push_back(t - last);
        last = t;
    }
    stop = true;
    writer.join();
    return {*std::max_element(gaps.begin(), gaps.end()), median(gaps), (int)gaps.size(), shown};
}

}  // namespace

int main(int argc, char **argv) {
    int runs = argc > 1 ? atoi(argv[1]) : 5;
    double seconds = argc > 2 ? atof(argv[2]) : 5;
    openDemoWindow(&argc, argv);
    std::string lit;
    {
        std::ifstream in("fragment.txt");
        std::stringstream s;
        s << in.rdbuf();
        lit = s.str();
    }
    bool keep = keep_going_mode();
    const size_t count = sizeof scenarios / sizeof scenarios[0];
    std::vector<double> longest[count], typical[count];
    printf("%s mode, %.0f s per run\n", keep ? "keep-going" : "default", seconds);
    printf("run  scenario                           longest gap ms  median gap ms  frames  drawn anew\n");
    for (int r = 0; r < runs; r++) {
        for (size_t i = 0; i < count; i++) {
            if (scenarios[i].keepGoingOnly && !keep) continue;
            Result res = runOnce(scenarios[i], lit, seconds);
            longest[i].push_back(res.longest);
            typical[i].push_back(res.typical);
            printf("%3d  %-33s  %14.1f  %13.2f  %6d  %10d\n", r + 1, scenarios[i].name, 1e3 * res.longest,
                   1e3 * res.typical, res.frames, res.shown);
            fflush(stdout);
        }
    }
    printf("\n");
    for (size_t i = 0; i < count; i++) {
        if (longest[i].empty()) continue;
        int met = 0;
        for (double g : longest[i]) met += g <= 0.25;
        printf("%-33s longest gap: median %.1f ms (goal: at most 250 ms, met in %d of %d runs); median gap %.2f ms\n",
               scenarios[i].name, 1e3 * median(longest[i]), met, (int)longest[i].size(), 1e3 * median(typical[i]));
    }
    return 0;
}
