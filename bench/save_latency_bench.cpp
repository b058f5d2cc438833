// Save-to-screen latency of the real lighting_demo, in its default mode and in the
// on-change mode (GLSL_DEMO_REDRAW=on-change): every save writes a fragment shader of a
// colour never used before (so the driver's shader cache cannot answer), alternately by
// an atomic rename and in place (emptied, then two halves 2 ms apart), and the time from
// the end of the save to the first window pixel of that colour is taken, read from the
// window with XGetImage. In the same run this process measures the floor, the driver
// compiling and linking a text of the same kind (a twin of each saved text, also new),
// and the demo's frame on its default pair; latencies are also given in those frames.
// Then the demo's idle CPU over a stretch in both modes, and the time from a typo's save
// to the default mode's abort. Each run starts the demos afresh; the last lines give the
// medians of the runs and the goals.
//
//   scripts/with-display build/bin/save_latency_bench [runs [saves per kind and mode [idle seconds]]]
#include <GL/glew.h>
#include <GL/freeglut.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/demo_window.h"
#include "bench/shader_saves.h"
#include "bench/timing.h"
#include "ogl/ogl.h"

namespace {

double percentile90(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, (size_t)(0.9 * (v.size() - 1) + 0.5))];
}

std::string readAll(const char *path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A new colour for every save of the whole bench, far from the background and each other.
struct Colour {
    int r, g, b;
};
Colour colourNumber(int n) {
    return {40 + (n * 37) % 200, 40 + (n * 91) % 200, 40 + (n * 53) % 200};
}

// A number of this bench run's own, so that no shader cache, on disk either, has seen its
// texts before.
const long nonce = (long)time(nullptr) * 1000 + getpid() % 1000;

// The default fragment shader, all its lighting still computed, showing colour c: spin_y
// is always 0, but the compiler cannot know it. The twin differs in its constants, so that
// neither compile can use the other's.
std::string fragmentOf(const std::string &lit, Colour c, bool twin) {
    const std::string last = "gl_FragColor = vec4(lit, baseColour.a);";
    size_t at = lit.find(last), uniforms = lit.find("uniform float spin_x;");
    if (at == std::string::npos || uniforms == std::string::npos) {
        fprintf(stderr, "the default fragment shader is not the one this bench knows\n");
        exit(1);
    }
    char colour[200];
    snprintf(colour, sizeof colour,
             "gl_FragColor = vec4(%d.%d / 255.0, %d.0 / 255.0, %d.0 / 255.0, 1.0) + spin_y * vec4(lit, %ld.0);", c.r,
             twin ? 5 : 0, c.g, c.b, nonce % 1000000);
    std::string text = lit;
    text.replace(at, last.size(), colour);
    text.insert(uniforms, "uniform float spin_y;\n");
    return text;
}

// ---- The demo as a child, and its window's pixels. ----

Display *dpy;

Window findWindow(Window w, const char *title) {
    char *name = nullptr;
    if (XFetchName(dpy, w, &name) && name) {
        bool match = strcmp(name, title) == 0;
        XFree(name);
        if (match) return w;
    }
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    if (!XQueryTree(dpy, w, &root, &parent, &kids, &n)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < n && !found; i++) found = findWindow(kids[i], title);
    if (kids) XFree(kids);
    return found;
}

struct Demo {
    pid_t pid = -1;
    Window window = 0;
};

Demo startDemo(const char *redraw) {
    Demo d;
    d.pid = fork();
    if (d.pid == 0) {
        if (redraw) setenv("GLSL_DEMO_REDRAW", redraw, 1);
        unsetenv("GLSL_DEMO_KEEP_GOING");
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        execl(LIGHTING_DEMO, LIGHTING_DEMO, (char *)nullptr);
        _exit(127);
    }
    for (double end = now() + 20; !d.window && now() < end; sleepFor(0.05))
        d.window = findWindow(DefaultRootWindow(dpy), "GLSL Lighting Demo");
    if (!d.window) {
        fprintf(stderr, "the demo's window did not appear\n");
        exit(1);
    }
    return d;
}

void stopDemo(Demo &d) {
    kill(d.pid, SIGTERM);
    waitpid(d.pid, nullptr, 0);
    d.pid = -1;
}

// The sphere's lower middle, in window pixels from the top-left corner.
const int probeX = 443, probeY = 385;

bool shows(const Demo &d, Colour c) {
    XImage *img = XGetImage(dpy, d.window, probeX, probeY, 1, 1, AllPlanes, ZPixmap);
    if (!img) return false;
    unsigned long p = XGetPixel(img, 0, 0);
    XDestroyImage(img);
    int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
    return abs(r - c.r) <= 2 && abs(g - c.g) <= 2 && abs(b - c.b) <= 2;
}

// Seconds from now until the demo shows c, or a negative number after 10 s.
double untilShown(const Demo &d, Colour c) {
    double start = now();
    while (!shows(d, c)) {
        if (now() - start > 10) return -1;
        sleepFor(0.0005);
    }
    return now() - start;
}

double cpuOf(pid_t pid) {
    std::string stat = readAll(("/proc/" + std::to_string(pid) + "/stat").c_str());
    size_t name = stat.rfind(')');
    unsigned long utime = 0, stime = 0;
    if (name == std::string::npos ||
        sscanf(stat.c_str() + name + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2)
        return -1;
    return (double)(utime + stime) / sysconf(_SC_CLK_TCK);
}

// ---- This process's own measurements: the floor and the demo frame. ----

// Compiles and links the pair and draws one triangle with it: the driver finishes turning
// a program into machine code only when it first draws with it.
double compileAndLink(const std::string &vertex, const std::string &fragment) {
    glFinish();
    double start = now();
    oglProgramObject *p = oglProgramFromStrings(vertex.c_str(), fragment.c_str());
    glUseProgramObjectARB(p->handle);
    glBegin(GL_TRIANGLES);
    glVertex4f(0, 0, 0, 1);
    glVertex4f(0.1f, 0, 0, 1);
    glVertex4f(0, 0.1f, 0, 1);
    glEnd();
    glFinish();
    double t = now() - start;
    glUseProgramObjectARB(0);
    delete p;
    return t;
}

double demoFrame() {
    double start = now();
    main_display();
    glFinish();
    return now() - start;
}

int saveNumber = 0;

// One mode's figures in one run, in seconds (idle: a share of a core).
struct ModeRun {
    double floor, frame, atomic, atomic90, inPlace, inPlace90, idle;
    bool never;  // a save did not show within 10 s
};

bool medianMet(double latency, const ModeRun &r) { return latency <= r.floor + r.frame; }
bool tailMet(const ModeRun &r) { return r.inPlace90 <= r.floor + 3 * r.frame; }

}  // namespace

int main(int argc, char **argv) {
    int runs = argc > 1 ? atoi(argv[1]) : 3;
    int saves = argc > 2 ? atoi(argv[2]) : 10;
    double idleSeconds = argc > 3 ? atof(argv[3]) : 10;
    openDemoWindow(&argc, argv);  // enters a scratch folder with the default pair
    glutSetWindowTitle("save latency bench");
    dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        fprintf(stderr, "no display\n");
        return 1;
    }
    const std::string vertex = readAll("vertex.txt"), lit = readAll("fragment.txt");
    const char *modes[] = {nullptr, "on-change"};
    const char *modeNames[] = {"default", "on-change"};
    std::vector<ModeRun> results[2];
    std::vector<double> abortAfter;

    printf("run  mode       atomic median/p90 ms  in place median/p90 ms  floor ms  frame ms  idle CPU %%\n");
    for (int run = 0; run < runs; run++) {
        for (int i = 0; i < 30; i++) demoFrame();
        std::vector<double> runFrames;
        for (int i = 0; i < 30; i++) runFrames.push_back(demoFrame());
        double frame = median(runFrames);
        for (int m = 0; m < 2; m++) {
            saveAtomically(lit);
            Demo d = startDemo(modes[m]);
            sleepFor(1.0);
            std::vector<double> atomic, inPlace, floors;
            for (int s = 0; s < 2 * saves; s++) {
                Colour c = colourNumber(++saveNumber);
                floors.push_back(compileAndLink(vertex, fragmentOf(lit, c, true)));
                std::string text = fragmentOf(lit, c, false);
                if (s % 2) {
                    saveInPlace(text);
                    inPlace.push_back(untilShown(d, c));
                } else {
                    saveAtomically(text);
                    atomic.push_back(untilShown(d, c));
                }
                sleepFor(0.1);
            }
            // Idle: nothing saved, nothing asked.
            saveAtomically(lit);
            sleepFor(1.0);
            double cpu = cpuOf(d.pid);
            sleepFor(idleSeconds);
            double idle = (cpuOf(d.pid) - cpu) / idleSeconds;
            stopDemo(d);
            bool never = std::count_if(atomic.begin(), atomic.end(), [](double t) { return t < 0; }) +
                             std::count_if(inPlace.begin(), inPlace.end(), [](double t) { return t < 0; }) >
                         0;
            ModeRun r = {median(floors), frame, median(atomic), percentile90(atomic), median(inPlace),
                         percentile90(inPlace), idle, never};
            results[m].push_back(r);
            printf("%3d  %-9s  %9.1f / %-9.1f  %10.1f / %-9.1f  %8.1f  %8.2f  %9.1f%s\n", run + 1, modeNames[m],
                   1e3 * r.atomic, 1e3 * r.atomic90, 1e3 * r.inPlace, 1e3 * r.inPlace90, 1e3 * r.floor, 1e3 * frame,
                   100 * idle, never ? "  (a save never showed)" : "");
            fflush(stdout);
        }
        // A typo saved in place: how long the default mode takes to believe it and end.
        saveAtomically(lit);
        Demo d = startDemo(nullptr);
        sleepFor(1.0);
        saveInPlace("void main() { gl_FragColor = vec4(1.0) }\n");
        double start = now();
        waitpid(d.pid, nullptr, 0);
        abortAfter.push_back(now() - start);
        saveAtomically(lit);  // this process draws from the same folder
    }

    // Medians of the runs; a goal counts as met in a run when that run's own figures meet it.
    printf("\nmedians of %d runs (floor: compile, link and first draw of a new text, measured beside that mode's "
           "demo)\n",
           runs);
    for (int m = 0; m < 2; m++) {
        const std::vector<ModeRun> &rs = results[m];
        auto of = [&](double ModeRun::*field) {
            std::vector<double> v;
            for (const ModeRun &r : rs) v.push_back(r.*field);
            return median(v);
        };
        int atomicMet = 0, inPlaceMet = 0, tail = 0, idleMet = 0;
        for (const ModeRun &r : rs) {
            atomicMet += medianMet(r.atomic, r);
            inPlaceMet += medianMet(r.inPlace, r);
            tail += tailMet(r);
            idleMet += r.idle <= 0.03;
        }
        double floor = of(&ModeRun::floor), frame = of(&ModeRun::frame);
        printf("%s: floor %.1f ms, frame %.2f ms\n", modeNames[m], 1e3 * floor, 1e3 * frame);
        printf("  atomic   median %5.1f ms = floor + %4.1f frames (goal floor + 1 met in %d of %d runs); 90th "
               "percentile %5.1f ms = floor + %4.1f frames\n",
               1e3 * of(&ModeRun::atomic), (of(&ModeRun::atomic) - floor) / frame, atomicMet, runs,
               1e3 * of(&ModeRun::atomic90), (of(&ModeRun::atomic90) - floor) / frame);
        printf("  in place median %5.1f ms = floor + %4.1f frames (goal floor + 1 met in %d of %d runs); 90th "
               "percentile %5.1f ms = floor + %4.1f frames (goal floor + 3 met in %d of %d runs)\n",
               1e3 * of(&ModeRun::inPlace), (of(&ModeRun::inPlace) - floor) / frame, inPlaceMet, runs,
               1e3 * of(&ModeRun::inPlace90), (of(&ModeRun::inPlace90) - floor) / frame, tail, runs);
        printf("  idle CPU over %.0f s: %.1f %% of a core", idleSeconds, 100 * of(&ModeRun::idle));
        if (m == 1) printf(" (goal: at most 3 %%, met in %d of %d runs)", idleMet, runs);
        printf("\n");
    }
    int reported = 0;
    for (double t : abortAfter) reported += t <= 0.15;
    printf("typo saved in place to the default mode's abort: median %.0f ms (goal: at most 150 ms, met in %d of %d "
           "runs)\n",
           1e3 * median(abortAfter), reported, runs);
    XCloseDisplay(dpy);
    return 0;
}
