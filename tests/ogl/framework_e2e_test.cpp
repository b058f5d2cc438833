// A framework application end to end: framework_probe on an X display of the test's own,
// driven with xdotool as a person would, its controller and drawable printing every call
// they get. Their lines are what the framework delivered: positions, button masks,
// toggles, redraws and the repaint requests served by the idle callback.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/process.h"

namespace {

bool startsWith(const std::string &s, const std::string &prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// The lines that start with one of the prefixes.
std::vector<std::string> only(const std::vector<std::string> &lines, const std::vector<std::string> &prefixes) {
    std::vector<std::string> kept;
    for (const std::string &l : lines)
        for (const std::string &p : prefixes)
            if (startsWith(l, p)) {
                kept.push_back(l);
                break;
            }
    return kept;
}

int count(const std::vector<std::string> &lines, const std::string &prefix) {
    return (int)only(lines, {prefix}).size();
}

class FrameworkE2E : public ::testing::Test {
protected:
    PrivateDisplay display_;
    ChildProcess probe_;
    std::string win_, setup_;
    std::vector<std::string> startLines_;

    void SetUp() override { ASSERT_TRUE(display_.start("1024x768x24")) << "no X display"; }
    void TearDown() override {
        probe_.stop(true);
        display_.stop();
    }

    // Starts the probe, waits for its first frame and puts its window at the screen's
    // corner (without a window manager it opens one pixel off it).
    void start(const std::vector<std::string> &options) {
        std::vector<std::string> args = {binPath("framework_probe"), "run"};
        args.insert(args.end(), options.begin(), options.end());
        probe_.start(args);
        for (std::string l = probe_.line(10);; l = probe_.line(10)) {
            ASSERT_FALSE(l.empty()) << "the probe never drew";
            startLines_.push_back(l);
            if (startsWith(l, "setup")) setup_ = l;
            if (startsWith(l, "draw")) break;
        }
        win_ = shellOutput("timeout 10 xdotool search --sync --onlyvisible --name '^framework probe$' | head -1");
        ASSERT_FALSE(win_.empty()) << "no probe window";
        xdo("windowmove " + win_ + " 0 0");
        // The frames the window system asks for (mapping, moving) are over once the probe
        // has been quiet for a while.
        double end = monotonicSeconds() + 10;
        while (!settle().empty() && monotonicSeconds() < end) {
        }
    }

    void xdo(const std::string &args) { ASSERT_EQ(system(("xdotool " + args).c_str()), 0) << args; }
    // Window-relative position, origin top-left as X counts.
    std::string at(int x, int y) {
        return "mousemove --window " + win_ + " " + std::to_string(x) + " " + std::to_string(y);
    }
    // What the probe printed until things went quiet.
    std::vector<std::string> settle(double seconds = 0.5) { return probe_.drain(seconds); }
    // What the probe printed up to and including the first line that starts with last;
    // a slow machine may take its time.
    std::vector<std::string> until(const std::string &last, double timeout = 10) {
        std::vector<std::string> lines;
        double end = monotonicSeconds() + timeout;
        while (monotonicSeconds() < end && !probe_.at_end()) {
            std::string l = probe_.line(end - monotonicSeconds());
            if (l.empty()) continue;
            lines.push_back(l);
            if (startsWith(l, last)) return lines;
        }
        ADD_FAILURE() << "no line starting with \"" << last << "\"";
        return lines;
    }

    // Largest grey value (0..255) in a window rectangle.
    int brightest(int x, int y, int w, int h) {
        std::string v = shellOutput("timeout 20 import -window " + win_ + " -crop " + std::to_string(w) + "x" + std::to_string(h) +
                                    "+" + std::to_string(x) + "+" + std::to_string(y) +
                                    " +repage -colorspace gray -format '%[fx:int(255*maxima)]' info:- 2>/dev/null");
        return v.empty() ? -1 : atoi(v.c_str());
    }
    // Waits until the rectangle's brightest grey is the value given; the last value seen.
    int waitBrightest(int x, int y, int w, int h, int value) {
        double end = monotonicSeconds() + 5;
        int v = brightest(x, y, w, h);
        while (v != value && monotonicSeconds() < end) {
            usleep(50000);
            v = brightest(x, y, w, h);
        }
        return v;
    }
};

TEST_F(FrameworkE2E, StartsWithTheConfiguredSize) {
    start({"width=300", "height=200"});
    EXPECT_TRUE(startsWith(setup_, "setup window=1 mode=146 gamemode=0")) << setup_;
    // oglEventloop's own reshape comes before the first frame, which asks for the
    // window's size.
    std::vector<std::string> first = only(startLines_, {"reshape", "view", "draw"});
    ASSERT_GE(first.size(), 3u);
    EXPECT_EQ(first[0], "reshape 300 200");
    EXPECT_TRUE(startsWith(first.back(), "draw 300 200 frame=1 ")) << first.back();
}

TEST_F(FrameworkE2E, CommandLineGeometryOverridesTheConfiguredSize) {
    // The configured size goes to GLUT before the command line does, so a user's
    // -geometry wins; the first frame already has the window's real size.
    start({"width=300", "height=200", "-geometry", "320x240"});
    std::vector<std::string> first = only(startLines_, {"reshape", "draw"});
    ASSERT_GE(first.size(), 3u);
    EXPECT_EQ(first[0], "reshape 300 200");
    EXPECT_EQ(first[1], "reshape 320 240");
    EXPECT_TRUE(startsWith(first.back(), "draw 320 240 frame=1 ")) << first.back();
}

TEST_F(FrameworkE2E, GameModeFallsBackToAWindow) {
    // This display cannot change its mode, so GLUT refuses game mode: the framework
    // opens an ordinary window without a word of its own. The mode string shows what was
    // asked for; without argc GLUT knows the program as "foo".
    struct Case {
        std::vector<std::string> options;
        const char *environment;  // GLUT_GAME_MODE, or null for unset
        const char *setup;
        const char *glutSays;  // GLUT's own warning, or null for none
    } cases[] = {
        {{"fullscreen=1"}, nullptr, "setup window=1 mode=146 gamemode=0 game=200x150:32", "failed to change"},
        {{"fullscreen=1", "noargs"}, nullptr, "setup window=1 mode=146 gamemode=0 game=200x150:32",
         "freeglut (foo): failed to change"},
        {{}, "640x480:16", "setup window=1 mode=146 gamemode=0 game=640x480:16", "failed to change"},
        {{"stencil=1", "depth=0"}, "", "setup window=1 mode=162 gamemode=0", "failed to change"},  // empty counts
        {{}, nullptr, "setup window=1 mode=146 gamemode=0 game=-1x-1:-1", nullptr},                // not asked
    };
    for (const Case &c : cases) {
        // GLUT's warnings go to standard error: among the probe's lines here.
        std::string command = "exec " + binPath("framework_probe") + " run width=200 height=150";
        for (const std::string &o : c.options) command += " " + o;
        if (c.environment) setenv("GLUT_GAME_MODE", c.environment, 1);
        probe_.start({"/bin/sh", "-c", command + " 2>&1"});
        unsetenv("GLUT_GAME_MODE");
        std::string out;
        for (const std::string &l : until("draw 200 150 frame=1")) out += l + "\n";  // the window draws
        probe_.stop(true);
        EXPECT_NE(out.find(c.setup), std::string::npos) << c.setup << "\n" << out;
        EXPECT_EQ(out.find("freeglut") != std::string::npos, c.glutSays != nullptr) << out;
        if (c.glutSays) {
            EXPECT_NE(out.find(c.glutSays), std::string::npos) << out;
        }
    }
}

TEST_F(FrameworkE2E, PointerFromTheBottomLeftAndButtonMasks) {
    start({"width=300", "height=200"});
    // The top-left pixel: a click with no motion is down, one drag at the same place, up.
    xdo(at(0, 0) + " sleep 0.1 click 1");
    // Left and right held together at the bottom-right pixel, then released.
    xdo(at(299, 199) + " sleep 0.1 mousedown 1 mousedown 3 mouseup 3 mouseup 1");
    // A drag with motion.
    xdo(at(100, 100) + " sleep 0.1 mousedown 1 sleep 0.1 " + at(150, 120) + " sleep 0.1 mouseup 1");
    std::vector<std::string> got = only(until("up 0 150"), {"down", "drag", "up", "hover"});
    std::vector<std::string> want = {
        "down 0 0 200 mask=1",   "drag 1 0 200 mask=1",   "up 0 0 200 mask=0",     "down 0 299 1 mask=1",
        "down 2 299 1 mask=5",   "drag 5 299 1 mask=5",   "up 2 299 1 mask=1",     "drag 1 299 1 mask=1",
        "up 0 299 1 mask=0",     "down 0 100 100 mask=1", "drag 1 150 80 mask=1",  "drag 1 150 80 mask=1",
        "up 0 150 80 mask=0",
    };
    EXPECT_EQ(got, want);
}

TEST_F(FrameworkE2E, KeysFlipToggleThenRedrawOnce) {
    start({"width=300", "height=200"});
    struct Case {
        const char *key, *expected;
    } cases[] = {{"a", "key 97 toggle=1"}, {"a", "key 97 toggle=0"}, {"p", "key 112 toggle=1"}};
    for (const Case &c : cases) {
        xdo(at(150, 100) + " sleep 0.1 key " + c.key);
        std::vector<std::string> got = only(until("draw"), {"key", "draw"});
        ASSERT_EQ(got.size(), 2u) << c.expected;
        EXPECT_EQ(got[0], c.expected);
        EXPECT_TRUE(startsWith(got[1], "draw 300 200")) << got[1];
        EXPECT_EQ(only(settle(0.3), {"key", "draw"}).size(), 0u) << "one redraw per key";
    }
}

TEST_F(FrameworkE2E, FrameRateLineAndDepthView) {
    // The line sits in the lower-left corner, white on the black background; the top-left
    // corner is background, black, until D shows the depth buffer, where it is the far
    // plane, white. A second D brings the scene back.
    start({"width=300", "height=200"});
    EXPECT_GT(brightest(140, 90, 20, 20), 150);  // the lit sphere
    EXPECT_GT(brightest(0, 180, 150, 20), 200);
    EXPECT_EQ(brightest(0, 0, 20, 20), 0);
    xdo(at(150, 100) + " sleep 0.1 key D");
    EXPECT_EQ(waitBrightest(0, 0, 20, 20, 255), 255);
    xdo("key D");
    EXPECT_EQ(waitBrightest(0, 0, 20, 20, 0), 0);

    probe_.stop(true);
    start({"width=300", "height=200", "fps=0"});
    EXPECT_EQ(brightest(0, 180, 150, 20), 0);
}

TEST_F(FrameworkE2E, BufferViewsLeakNothing) {
    // Cycling the depth and stencil views, stretched and raw, under the frame-rate line
    // re-creates and refills the display texture at every change of kind. What the
    // driver keeps of that stays out of the sanitizer's sight (its allocations end in the
    // driver, whose stacks are suppressed): so the resident size after a warm-up, and the
    // live texture names, must stay flat. Without its quarantine the address sanitizer's allocator does not grow
    // by itself.
    const char *asan = getenv("ASAN_OPTIONS");
    std::string saved = asan ? asan : "";
    setenv("ASAN_OPTIONS", (saved + ":quarantine_size_mb=0").c_str(), 1);
    start({"width=1000", "height=700", "stencil=1"});
    setenv("ASAN_OPTIONS", saved.c_str(), 1);
    if (!asan) unsetenv("ASAN_OPTIONS");

    auto cycle = [&](int cycles) {
        for (int done = 0; done < cycles; done += 10) {
            std::string keys = at(256, 256) + " key --delay 8";  // time for a frame between keys
            for (int i = 0; i < 10; i++) keys += " D S n";
            xdo(keys);
            int seen = 0;  // every key is taken before the next batch
            for (std::string l = probe_.line(20); !l.empty() && (seen += startsWith(l, "key")) < 30; l = probe_.line(20)) {
            }
            ASSERT_EQ(seen, 30);
        }
    };
    auto report = [&](long *kib, int *textures) {
        probe_.send("report\nrepaint 1\n");
        std::string l = until("report rss").back();
        ASSERT_EQ(sscanf(l.c_str(), "report rss=%ld textures=%d", kib, textures), 2) << l;
    };
    long warm = 0, later = 0;
    int texturesWarm = 0, texturesLater = 0;
    cycle(20);
    report(&warm, &texturesWarm);
    cycle(200);
    report(&later, &texturesLater);
    EXPECT_EQ(texturesLater, texturesWarm) << "live texture names";
    EXPECT_LT(later - warm, 16 * 1024) << "KiB grown over 200 cycles, from " << warm << " KiB";
}

TEST_F(FrameworkE2E, IdleServesRepaintRequests) {
    start({"width=300", "height=200"});
    // 1: one frame, and the request reads 0 while it draws; then quiet.
    probe_.send("repaint 1\n");
    std::vector<std::string> draws = only(until("draw"), {"draw"});
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_NE(draws[0].find("req=0"), std::string::npos) << draws[0];
    EXPECT_EQ(count(settle(0.5), "draw"), 0) << "one repaint only";

    // -1: a frame at every idle call, the request staying -1, until it is set back to 0.
    probe_.send("repaint -1\n");
    draws = only(settle(0.8), {"draw"});
    EXPECT_GE(draws.size(), 3u);
    for (const std::string &d : draws) EXPECT_NE(d.find("req=-1"), std::string::npos) << d;
    probe_.send("repaint 0\n");
    ASSERT_FALSE(probe_.wait_for("stored 0").empty());
    settle(0.4);  // a frame already asked for may still come
    EXPECT_EQ(count(settle(0.5), "draw"), 0);
}

TEST_F(FrameworkE2E, ResizeReachesControllerAndFrame) {
    start({"width=300", "height=200"});
    xdo("windowsize " + win_ + " 400 320");
    // The next frame asks for the new size.
    EXPECT_EQ(only(until("view 400 320"), {"reshape"}), std::vector<std::string>{"reshape 400 320"});
}

TEST_F(FrameworkE2E, QuitKeysEndTheProgram) {
    for (const char *key : {"q", "Q", "Escape"}) {
        start({"width=300", "height=200"});
        xdo(at(150, 100) + " sleep 0.1 key " + key);
        int status = probe_.wait_exit(5);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << key << " status " << status;
        // After the key, no frame: only the drawable's destructor, not the controller's.
        until("key");
        EXPECT_EQ(probe_.drain(0.2), std::vector<std::string>{"drawable destroyed"}) << key;
        probe_.stop(false);
    }
}

TEST_F(FrameworkE2E, MinimalControllerKeepsTheBase) {
    // A controller with nothing but getViewpoint: mouse events change nothing, a key
    // redraws, q quits.
    start({"width=300", "height=200", "minimal"});
    xdo(at(100, 100) + " sleep 0.1 click 1 click 3");
    EXPECT_EQ(count(settle(), "draw"), 0);
    xdo("key p");
    until("draw");
    EXPECT_EQ(count(settle(0.3), "draw"), 0) << "one redraw per key";
    xdo("key q");
    int status = probe_.wait_exit(5);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
