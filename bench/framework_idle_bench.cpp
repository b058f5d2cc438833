// CPU use of an idle framework application: a window with nothing to draw and no repaint
// pending, so each idle call sleeps 1 ms, against a bare loop that does nothing but the
// same 1 ms select sleeps (the floor of this design). Each run starts both at once, as
// two processes side by side, and measures their CPU time over the same stretch after
// one second of warm-up; the last line gives the median of the runs' ratios.
//
//   scripts/with-display build/bin/framework_idle_bench [runs [seconds per run]]
#include <GL/glew.h>
#include <GL/glut.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ogl/ogl.h"

namespace {

const int warmUpMs = 1000;
int measureMs = 10000;

double cpuSeconds() {
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + 1e-6 * (u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

double wallSeconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

// ---- The framework application ----

class Still : public oglController {
public:
    ruv::Viewpoint camera;
    ruv::Viewpoint &getViewpoint(int w, int h) override {
        camera = ruv::Viewpoint(ruv::Vector3dT<double>(0, 0, 5), ruv::Vector3dT<double>(0.0),
                                ruv::Vector3dT<double>(0, 1, 0));
        camera.discretize(w, h, 60);
        return camera;
    }
};

class Nothing : public oglDrawable {
public:
    void draw(const ruv::Viewpoint &) override {}
};

double appCpuStart;

void appMeasureEnd(int) {
    printf("%.6f\n", cpuSeconds() - appCpuStart);
    fflush(stdout);
    oglExit();
}

void appMeasureStart(int) {
    appCpuStart = cpuSeconds();
    glutTimerFunc(measureMs, appMeasureEnd, 0);
}

int runApp(int argc, char **argv) {
    oglOptions options;
    options.title = "idle bench";
    options.width = 320;
    options.height = 240;
    options.showFrameRate = false;
    oglSetup(options, &argc, argv);
    glutTimerFunc(warmUpMs, appMeasureStart, 0);
    return oglEventloop(new Still, new Nothing);
}

// ---- The bare loop ----

void sleepUntil(double end) {
    while (wallSeconds() < end) {
        timeval oneMs = {0, 1000};
        select(0, nullptr, nullptr, nullptr, &oneMs);
    }
}

int runLoop() {
    double start = wallSeconds();
    sleepUntil(start + warmUpMs * 0.001);
    double cpu = cpuSeconds();
    sleepUntil(start + (warmUpMs + measureMs) * 0.001);
    printf("%.6f\n", cpuSeconds() - cpu);
    return 0;
}

// ---- The comparison ----

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

double readSeconds(FILE *p) {
    char line[64] = "";
    if (!p || !fgets(line, sizeof line, p)) return -1;
    return atof(line);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc > 2 && !strcmp(argv[1], "--app")) {
        measureMs = atoi(argv[2]);
        return runApp(argc, argv);
    }
    if (argc > 2 && !strcmp(argv[1], "--loop")) {
        measureMs = atoi(argv[2]);
        return runLoop();
    }
    int runs = argc > 1 ? atoi(argv[1]) : 5;
    double seconds = argc > 2 ? atof(argv[2]) : 10;
    std::string self = std::string(argv[0]) + " ";
    std::string ms = " " + std::to_string((int)(seconds * 1000));

    std::vector<double> app, loop, ratio;
    printf("run  framework CPU s  bare loop CPU s  ratio   (over %.0f s each)\n", seconds);
    for (int r = 0; r < runs; r++) {
        FILE *a = popen((self + "--app" + ms).c_str(), "r");
        FILE *b = popen((self + "--loop" + ms).c_str(), "r");
        double ca = readSeconds(a), cb = readSeconds(b);
        if (a) pclose(a);
        if (b) pclose(b);
        if (ca < 0 || cb <= 0) {
            fprintf(stderr, "run %d: no measurement (framework %g, loop %g)\n", r + 1, ca, cb);
            return 1;
        }
        app.push_back(ca);
        loop.push_back(cb);
        ratio.push_back(ca / cb);
        printf("%3d  %15.3f  %15.3f  %5.2f\n", r + 1, ca, cb, ca / cb);
        fflush(stdout);
    }
    int met = 0;
    for (double q : ratio) met += q <= 1.3;
    printf("median idle CPU: framework %.1f %% of a core, bare loop %.1f %%; median ratio %.2f "
           "(goal: at most 1.3, met in %d of %d runs)\n",
           100 * median(app) / seconds, 100 * median(loop) / seconds, median(ratio), met, runs);
    return 0;
}
