// The walk-through program of docs/toolkit.md, built from the page itself, as a person
// uses it on an X display of the test's own: a trackball over a lit sphere that posts no
// redisplay of its own unless its o toggle is on. With a toggle that moves the view on
// and no input, the window changes by itself; with it off again, it keeps still.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/support/child_process.h"
#include "tests/support/process.h"
#include "tests/support/temp_files.h"

namespace {

class Walkthrough : public ::testing::Test {
protected:
    PrivateDisplay display_;
    ChildProcess program_;
    std::string win_, dir_ = makeTempDir();
    int shots_ = 0;

    void SetUp() override {
        ASSERT_TRUE(display_.start("1024x768x24")) << "no X display";
        program_.start({binPath("toolkit_walkthrough")});
        win_ = shellOutput("timeout 20 xdotool search --sync --onlyvisible --name '^Planet$' | head -1");
        ASSERT_FALSE(win_.empty()) << "no walk-through window";
        // Without a window manager GLUT opens it one pixel off the screen's corner; keys
        // go to the window under the pointer.
        xdo("windowmove " + win_ + " 0 0 mousemove --window " + win_ + " 320 240");
    }
    void TearDown() override {
        program_.stop(true);
        display_.stop();
    }

    void xdo(const std::string &args) { ASSERT_EQ(system(("xdotool " + args).c_str()), 0) << args; }

    // The window above the frame-rate line, which changes with every frame.
    std::string shot() {
        std::string path = dir_ + "/shot" + std::to_string(shots_++) + ".png";
        windowShot(win_, "640x450+0+0", path);
        return path;
    }
    // Waits until two shots in a row are alike: the frames have stopped (or not yet
    // begun to differ). Returns the last shot, or "" when the window never kept still.
    std::string steady(double timeout = 15) {
        std::string last = shot();
        for (double end = monotonicSeconds() + timeout; monotonicSeconds() < end;) {
            usleep(200000);
            std::string next = shot();
            if (changedPixels(last, next) < 50) return next;
            last = next;
        }
        return "";
    }
    // Waits for a shot that differs from `from`: the view has moved. "" after 15 s.
    std::string changedFrom(const std::string &from) {
        for (double end = monotonicSeconds() + 15; monotonicSeconds() < end;) {
            std::string next = shot();
            if (changedPixels(from, next) > 1000) return next;
            usleep(200000);
        }
        return "";
    }
    // The first picture: the lit sphere, not the blank window before the first frame.
    bool drawn() {
        for (double end = monotonicSeconds() + 15; monotonicSeconds() < end; usleep(200000)) {
            std::string deviation = shellOutput("convert " + shot() + " -format '%[fx:standard_deviation]' info:");
            if (atof(deviation.c_str()) > 0.02) return true;
        }
        return false;
    }
};

TEST_F(Walkthrough, ToggledMotionAnimatesAndStopsWithoutInput) {
    // Each toggle's key is typed once to turn it on and once to turn it off.
    struct {
        const char *name;
        const char *key;  // xdotool key name; none: nothing toggled
    } cases[] = {
        {"nothing toggled on", nullptr},
        {"+ zooms in", "plus"},
        {"- zooms out", "minus"},
        {"o orbits the moon", "o"},
    };
    ASSERT_TRUE(drawn()) << "the sphere never showed";
    ASSERT_FALSE(steady().empty()) << "the first frame never settled";
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.key) {
            std::string a = shot();
            sleep(1);
            EXPECT_LT(changedPixels(a, shot()), 50) << "no frames without input";
            continue;
        }
        xdo("key " + std::string(c.key));
        // Moved once may be the key's own redraw; moving on from there is the motion.
        std::string moved = changedFrom(shot());
        EXPECT_FALSE(moved.empty() || changedFrom(moved).empty()) << "the view moves by itself while the toggle is on";
        xdo("key " + std::string(c.key));
        std::string still = steady();
        ASSERT_FALSE(still.empty()) << "the frames did not stop with the toggle off";
        sleep(1);
        EXPECT_LT(changedPixels(still, shot()), 50) << "the view keeps still with the toggle off";
    }
    EXPECT_TRUE(program_.running());
}

TEST_F(Walkthrough, OwnKeyAndStandardKeys) {
    xdo("key h");
    EXPECT_EQ(program_.wait_for("Planet:", 10),
              "Planet: drag to turn, + and - to zoom, o to orbit the moon, P snapshot, q quits");
    xdo("key q");
    int status = program_.wait_exit(10);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
