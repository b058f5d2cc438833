/*
 * Runs the demo as a child process in a scratch directory, sends it mouse and key input through
 * xdotool, and judges the result from screenshots turned into plain RGB arrays. Progress is
 * measured in frames: an inotify watch on the directory queues the opens of vertex.txt,
 * forgetFrames empties that queue, and waitForFrames counts what arrives afterwards, so the input
 * methods call them in that order. Without a watch, or in on-change mode, a fixed sleep replaces
 * the count. The picture waits poll screenshots until a test passes or the time is up.
 */
#include "tests/demo/demo_session.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "tests/support/process.h"
#include "tests/support/temp_files.h"

// The environment variable tells the two processes apart: the parent sets it and reruns its own
// binary, filtered to the current test, and the child returns at the first line instead of
// starting another.
bool onOwnDisplay() {
    if (getenv("DEMO_E2E_CHILD")) return true;
    const testing::TestInfo *info = testing::UnitTest::GetInstance()->current_test_info();
    std::string filter = std::string(info->test_suite_name()) + "." + info->name();
    char self[4096];
    // readlink writes no terminator, so one byte is kept free for it; a failure (-1) leaves an
    // empty string.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    self[n > 0 ? n : 0] = 0;
    setenv("DEMO_E2E_CHILD", "1", 1);
    ProcessResult r = runProcess({sourcePath("scripts/with-display"), "-s", "1024x768x24",
                                  self, "--gtest_filter=" + filter},
                                 true);
    // Cleared so that the next test in this process starts a child of its own too.
    unsetenv("DEMO_E2E_CHILD");
    EXPECT_TRUE(r.exited(0)) << r.out;
    return false;
}

// 0.2, 0.3 and 0.4 of 255 are 51, 76.5 and 102; the tolerance takes in either rounding of the
// middle one.
bool isBackground(const unsigned char *p) { return abs(p[0] - 51) <= 2 && abs(p[1] - 76) <= 2 && abs(p[2] - 102) <= 2; }

// The panel's grey (0.8).
static bool isPanel(const unsigned char *p) { return abs(p[0] - 204) <= 2 && abs(p[1] - 204) <= 2 && abs(p[2] - 204) <= 2; }

// x1 and y1 are exclusive, and the rectangle must lie inside the picture, since at() checks no
// bounds.
int Picture::count(int x0, int y0, int x1, int y1, bool (*test)(const unsigned char *)) const {
    int n = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) n += test(at(x, y));
    return n;
}

// Pictures of different sizes count as wholly changed (1); with no rows below the panel's 50 the
// share is 0.
double changedShare(const Picture &a, const Picture &b) {
    if (a.width != b.width || a.height != b.height) return 1;
    int changed = 0, total = 0;
    for (int y = 50; y < a.height; y++)
        for (int x = 0; x < a.width; x++, total++) {
            const unsigned char *p = a.at(x, y), *q = b.at(x, y);
            // The three channel differences are summed before the comparison: 4 + 4 + 4 = 12 is
            // still the same, 5 + 4 + 4 = 13 is a change.
            changed += abs(p[0] - q[0]) + abs(p[1] - q[1]) + abs(p[2] - q[2]) > 12;
        }
    return total ? (double)changed / total : 0;
}

DemoSession::DemoSession(const std::string &shaders, const std::string &fragment) {
    dir = makeTempDir();
    std::string src = shaders + "/";
    writeFile(dir + "/vertex.txt", readFile(src + "vertex.txt"));
    writeFile(dir + "/fragment.txt", fragment.empty() ? readFile(src + "fragment.txt") : fragment);
    // A folder's texture goes with its shaders, as the demo would find it there.
    std::string texture = readFile(src + "texture.png");
    if (!texture.empty()) writeFile(dir + "/texture.png", texture);
    reads_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    // The watch is in place before the demo starts, so its first reads are queued too. If it
    // fails, -1 switches waitForFrames to sleeping.
    if (reads_ >= 0 && inotify_add_watch(reads_, dir.c_str(), IN_OPEN) < 0) {
        close(reads_);
        reads_ = -1;
    }
    const char *redraw = getenv("GLSL_DEMO_REDRAW");
    onChange_ = redraw && strcmp(redraw, "on-change") == 0;
    demo_.start_logged({binPath("lighting_demo")}, dir, dir + "/demo.out", dir + "/demo.err");
    window = shellOutput("timeout 20 xdotool search --sync --onlyvisible --name '^GLSL Lighting Demo$' | head -n 1");
    if (window.empty()) return;
    // Without a window manager GLUT leaves the window one pixel off the screen's corner,
    // where a screenshot would lose its first row and column.
    shellOutput("xdotool windowmove " + window + " 0 0");
    // The first picture: the panel's grey along the top, the scene's background in the
    // scene's upper corners (whatever the shaders draw, or fail to).
    waitForPicture([this](const Picture &p) {
        // An ended demo also stops the wait, so callers check running() or the picture themselves.
        // The size test comes first because it guards the at() calls after it.
        if (!demo_.running()) return true;
        return p.width > 796 && p.height > 60 && isPanel(p.at(2, 2)) && isPanel(p.at(p.width - 3, 2)) &&
               isBackground(p.at(3, 60)) && isBackground(p.at(796, 60));
    });
}

DemoSession::~DemoSession() {
    if (reads_ >= 0) close(reads_);
}

void DemoSession::forgetFrames() const {
    char events[4096];
    // The descriptor is non-blocking: read fails once the queue is empty, which ends the loop.
    while (reads_ >= 0 && read(reads_, events, sizeof events) > 0) {
    }
}

bool DemoSession::waitForFrames(int frames, double seconds) const {
    if (onChange_ || reads_ < 0) {
        settle(0.6);
        return true;
    }
    double end = monotonicSeconds() + seconds;
    // Aligned because the bytes are read in place as inotify_event records.
    alignas(inotify_event) char events[4096];
    while (frames > 0) {
        if (monotonicSeconds() > end || !demo_.running()) return false;
        ssize_t n = read(reads_, events, sizeof events);
        if (n <= 0) {
            usleep(5000);
            continue;
        }
        // One read can return several records of different lengths, each a header followed by len
        // bytes of name. frames may drop below zero here, which ends the outer loop as well.
        for (char *at = events; at < events + n;) {
            const inotify_event *e = (const inotify_event *)at;
            frames -= e->len && strcmp(e->name, "vertex.txt") == 0;
            at += sizeof *e + e->len;
        }
    }
    return true;
}

double DemoSession::cpuSeconds() const {
    std::string stat = readFile("/proc/" + std::to_string(demo_.pid()) + "/stat");
    size_t name = stat.rfind(')');  // the command name may hold spaces
    if (demo_.pid() <= 0 || name == std::string::npos) return -1;
    unsigned long utime = 0, stime = 0;
    // After the name: state, then fields 4 to 13, then utime and stime (fields 14, 15).
    if (sscanf(stat.c_str() + name + 1, " %*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2)
        return -1;
    // Clock ticks to seconds: 150 ticks at 100 a second are 1.5.
    return (double)(utime + stime) / sysconf(_SC_CLK_TCK);
}

std::string DemoSession::out() const { return readFile(dir + "/demo.out"); }
std::string DemoSession::err() const { return readFile(dir + "/demo.err"); }

void DemoSession::settle(double seconds) { usleep((useconds_t)(seconds * 1e6)); }

bool DemoSession::waitForPicture(const std::function<bool(const Picture &)> &test, double seconds) const {
    double end = monotonicSeconds() + seconds;
    for (;;) {
        // Tested before the deadline is checked, so at least one screenshot is taken. A failed one
        // arrives as an empty picture, so a test must check the size before it reads a pixel.
        if (test(screenshot())) return true;
        if (monotonicSeconds() > end) return false;
        settle(0.2);
    }
}

bool DemoSession::waitForPixel(int x, int y, bool (*test)(const unsigned char *), double seconds) const {
    return waitForPicture([&](const Picture &p) { return x < p.width && y < p.height && test(p.at(x, y)); },
                          seconds);
}

Picture loadPicture(const std::string &path) {
    Picture p;
    std::string ppm = path + ".ppm";
    shellOutput("convert '" + path + "' -depth 8 ppm:'" + ppm + "' 2>/dev/null");
    std::string data = readFile(ppm);
    unlink(ppm.c_str());
    int maxval = 0, consumed = 0;
    if (sscanf(data.c_str(), "P6 %d %d %d%n", &p.width, &p.height, &maxval, &consumed) != 3) return Picture();
    // One whitespace byte separates the header from the pixels: in "P6\n800 600\n255\n" consumed
    // is 14, so the data starts at 15.
    size_t start = consumed + 1, size = (size_t)p.width * p.height * 3;
    if (data.size() < start + size) return Picture();
    p.rgb.assign(data.begin() + start, data.begin() + start + size);
    return p;
}

Picture DemoSession::screenshot() const {
    std::string path = dir + "/shot.png";
    shellOutput("timeout 20 import -window " + window + " " + path + " 2>/dev/null");
    return loadPicture(path);
}

void DemoSession::click(int x, int y) const {
    // The pointer's arrival (entering a window, say) is taken before the press.
    forgetFrames();
    shellOutput("xdotool mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y));
    waitForFrames(2);
    // Frames drawn for the pointer's move must not count as frames that show the press.
    forgetFrames();
    shellOutput("xdotool click 1");
    waitForFrames();
}

void DemoSession::drag(int x0, int y0, int x1, int y1) const {
    std::string cmd = "xdotool mousemove --window " + window + " " + std::to_string(x0) + " " + std::to_string(y0) +
                      " sleep 0.2 mousedown 1";
    // Ten equal steps, the last exactly on the end point: from 100 to 116, step 5 is at 100 + 16 *
    // 5 / 10 = 108.
    for (int i = 1; i <= 10; i++)
        cmd += " sleep 0.05 mousemove --window " + window + " " + std::to_string(x0 + (x1 - x0) * i / 10) + " " +
               std::to_string(y0 + (y1 - y0) * i / 10);
    shellOutput(cmd + " sleep 0.2 mouseup 1");
    // Forgotten only after the release, so frames drawn during the drag do not count.
    forgetFrames();
    waitForFrames();
}

void DemoSession::type(const std::string &text) const {
    // The -- keeps a text such as -1 from being taken for an option.
    shellOutput("xdotool type --delay 50 -- '" + text + "'");
    forgetFrames();
    shellOutput("xdotool key Return");
    waitForFrames();
}

void DemoSession::key(const std::string &keysym) const {
    forgetFrames();
    shellOutput("xdotool key " + keysym);
    waitForFrames();
}
