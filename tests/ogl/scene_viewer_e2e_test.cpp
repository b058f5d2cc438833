// The scene_viewer example as a person uses it, each test on an X display of its own:
// xdotool drags and types, ImageMagick looks at the window and netpbm at the snapshot.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "tests/support/child_process.h"
#include "tests/support/process.h"
#include "tests/support/temp_files.h"

namespace {

class ViewerE2E : public ::testing::Test {
public:
    PrivateDisplay display_;
    ChildProcess viewer_;
    std::string win_, dir_ = makeTempDir();
    int shots_ = 0;

    void SetUp() override {
        if (access(binPath("scene_viewer").c_str(), X_OK) != 0) GTEST_SKIP() << "scene_viewer not built";
        ASSERT_TRUE(display_.start("1280x1024x24")) << "no X display";
        // In a scratch directory, where P writes snapshot.ppm.
        viewer_.start({"/bin/sh", "-c", "cd '" + dir_ + "' && exec '" + binPath("scene_viewer") + "'"});
        win_ = shellOutput("timeout 20 xdotool search --sync --onlyvisible --name '^Scene Viewer$' | head -1");
        ASSERT_FALSE(win_.empty()) << "no viewer window";
        // Without a window manager GLUT opens it one pixel off the screen's corner.
        xdo("windowmove " + win_ + " 0 0 " + at(500, 350));
        // Its first picture: the scene in colour.
        waitForShot([](const std::string &s) { return saturation(s) > 0.5; });
    }
    void TearDown() override {
        viewer_.stop(true);
        display_.stop();
    }

    void xdo(const std::string &args) { ASSERT_EQ(system(("xdotool " + args).c_str()), 0) << args; }
    std::string at(int x, int y) { return "mousemove --window " + win_ + " " + std::to_string(x) + " " + std::to_string(y); }
    static void settle(double seconds = 0.6) { usleep((useconds_t)(seconds * 1e6)); }

    // Press at (x0, y0) with the button, move to (x1, y1) in ten steps, release.
    void drag(int button, int x0, int y0, int x1, int y1) {
        std::string b = std::to_string(button), cmd = at(x0, y0) + " sleep 0.1 mousedown " + b;
        for (int i = 1; i <= 10; i++) cmd += " sleep 0.03 " + at(x0 + (x1 - x0) * i / 10, y0 + (y1 - y0) * i / 10);
        xdo(cmd + " sleep 0.1 mouseup " + b);
    }

    // Toggles the key's motion on, and off again once the view has moved.
    void toggleUntilMoved(const std::string &key) {
        std::string before = shot();
        xdo("key " + key);
        waitForShot([&](const std::string &s) { return changedPixels(before, s) > 5000; });
        xdo("key " + key);
    }

    // The window above the frame-rate line, which changes by itself.
    std::string shot() {
        std::string path = dir_ + "/shot" + std::to_string(shots_++) + ".png";
        windowShot(win_, "1000x670+0+0", path);
        return path;
    }
    static std::string magick(const std::string &file, const std::string &format) {
        return shellOutput("convert " + file + " -format '" + format + "' info:");
    }
    static double saturation(const std::string &file) {
        return atof(magick(file, "%[fx:maxima.saturation]").c_str());
    }
    // Shots until one passes the test (a slow machine or a sanitizer build draws few frames
    // a second); that one, or the last taken after 15 s.
    std::string waitForShot(const std::function<bool(const std::string &)> &test) {
        double end = monotonicSeconds() + 15;
        std::string s = shot();
        while (!test(s) && monotonicSeconds() < end) s = shot();
        return s;
    }
    // After an input: the first shot that differs from `before` and matches the one before
    // it, so the view has come to rest.
    std::string shotAtRest(const std::string &before) {
        std::string last = shot();
        return waitForShot([&](const std::string &s) {
            bool rest = changedPixels(before, s) > 5000 && changedPixels(last, s) < 50;
            last = s;
            return rest;
        });
    }
};

// One input on a viewer of its own, so that the six run side by side.
struct ViewInput {
    const char *name;  // also the test's name
    std::function<void(ViewerE2E &)> input;
};
const ViewInput viewInputs[] = {
    {"left_drag_in_the_middle_tumbles", [](ViewerE2E &t) { t.drag(1, 500, 350, 560, 380); }},
    {"left_drag_near_the_edge_twists", [](ViewerE2E &t) { t.drag(1, 950, 350, 950, 150); }},
    {"right_drag_zooms", [](ViewerE2E &t) { t.drag(3, 500, 300, 500, 380); }},
    {"plus_zooms_in_while_toggled_on", [](ViewerE2E &t) { t.toggleUntilMoved("plus"); }},
    {"minus_zooms_out_while_toggled_on", [](ViewerE2E &t) { t.toggleUntilMoved("minus"); }},
    {"t_spins_the_torus_while_toggled_on", [](ViewerE2E &t) { t.toggleUntilMoved("t"); }},
};

class ViewerE2EInput : public ViewerE2E, public ::testing::WithParamInterface<int> {};

TEST_P(ViewerE2EInput, MouseAndToggleKeysMoveTheView) {
    std::string before = shot();
    viewInputs[GetParam()].input(*this);
    std::string after = shotAtRest(before);
    EXPECT_GT(changedPixels(before, after), 5000);
    settle(0.5);
    EXPECT_LT(changedPixels(after, shot()), 50) << "the camera keeps still once the input is over";
    EXPECT_TRUE(viewer_.running());
}

INSTANTIATE_TEST_SUITE_P(Inputs, ViewerE2EInput,
                         ::testing::Range(0, (int)(sizeof viewInputs / sizeof viewInputs[0])),
                         [](const testing::TestParamInfo<int> &info) { return viewInputs[info.param].name; });

TEST_F(ViewerE2E, DepthAndStencilViews) {
    std::string colour = shot();
    EXPECT_GT(saturation(colour), 0.5) << "the scene is in colour";

    auto grey = [](const std::string &s) {
        return atof(magick(s + " -colorspace HSL -channel G -separate", "%[fx:maxima]").c_str());
    };
    xdo("key D");
    std::string depth = waitForShot([&](const std::string &s) { return grey(s) < 0.02; });
    EXPECT_LT(grey(depth), 0.02) << "the depth view is grey";
    EXPECT_GT(atof(magick(depth + " -colorspace gray", "%[fx:standard_deviation]").c_str()), 0.1)
        << "near and far differ";

    xdo("key D key S");
    // Stencil 0 outside the solids, 1 on the torus and 2 on the sphere: black, grey, white.
    auto histogram = [](const std::string &s) {
        return shellOutput("convert " + s + " -colorspace gray -depth 8 -format %c histogram:info:-");
    };
    std::string levels = histogram(waitForShot([&](const std::string &s) {
        std::string h = histogram(s);
        return h.find("gray(0)") != std::string::npos && h.find("gray(255)") != std::string::npos;
    }));
    EXPECT_NE(levels.find("gray(0)"), std::string::npos) << levels;
    EXPECT_NE(levels.find("gray(255)"), std::string::npos) << levels;
    EXPECT_TRUE(levels.find("gray(127)") != std::string::npos || levels.find("gray(128)") != std::string::npos)
        << levels;

    xdo("key S");
    std::string scene = waitForShot([&](const std::string &s) { return changedPixels(colour, s) < 50; });
    EXPECT_LT(changedPixels(colour, scene), 50) << "both views off: the scene again";
}

TEST_F(ViewerE2E, PWritesTheSnapshotAndTheViewComesBack) {
    std::string before = shot();
    xdo("key P");
    EXPECT_EQ(viewer_.wait_for("Wrote", 180), "Wrote 4096 x 4096 pixel 2-way antialiased image to 'snapshot.ppm'");
    std::string file = dir_ + "/snapshot.ppm";
    EXPECT_EQ(shellOutput("pnmfile " + file), file + ":\tPPM raw, 4096 by 4096  maxval 255");
    EXPECT_EQ(magick(file, "%w x %h"), "4096 x 4096");
    EXPECT_EQ(readFile(file).size(), 17u + 4096u * 4096u * 3u);
    // Top row first: the sky at the top-left corner, the checkered ground at the bottom.
    EXPECT_EQ(magick(file, "%[pixel:p{0,0}]"), "srgb(20,26,41)");
    EXPECT_GT(atof(magick(file + " -crop 4096x200+0+3896", "%[fx:standard_deviation]").c_str()), 0.1);
    std::string after = waitForShot([&](const std::string &s) { return changedPixels(before, s) < 50; });
    EXPECT_LT(changedPixels(before, after), 50) << "the ordinary view after the last tile";
    EXPECT_TRUE(viewer_.running());
}

TEST_F(ViewerE2E, QuitKeysExitWithStatusZero) {
    xdo("key q");
    int status = viewer_.wait_exit(10);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// Q and Escape on a fresh viewer each.
TEST_F(ViewerE2E, UpperQAndEscapeQuitToo) {
    xdo("key Q");
    int status = viewer_.wait_exit(10);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    TearDown();
    SetUp();
    xdo("key Escape");
    status = viewer_.wait_exit(10);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
