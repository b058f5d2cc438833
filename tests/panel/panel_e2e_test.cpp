// The panel end to end, used as a person would: panel_sample runs on an X display of
// its own, xdotool moves, clicks, drags and types, and we read the lines the sample
// prints on every change and look at the screen's pixels.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "panel/draw_internal.h"
#include "tests/support/child_process.h"
#include "tests/support/process.h"

static const std::string rgb_format = "-format '%[fx:int(255*r+0.5)],%[fx:int(255*g+0.5)],%[fx:int(255*b+0.5)]'";
static const std::string white = "255,255,255", panel_grey = "204,204,204", slate = "51,76,102";

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

class PanelE2E : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display_.start()) << "no X display";
        sample_path_ = binPath("panel_sample");
    }

    void TearDown() override {
        sample_.stop(true);
        display_.stop();
    }

    // Starts the sample and learns where its controls are.
    void start(const std::vector<std::string> &extra = {}) {
        std::vector<std::string> args = {sample_path_, "--layout"};
        args.insert(args.end(), extra.begin(), extra.end());
        sample_.start(args);
        for (std::string l = sample_.line(10); l != "ready"; l = sample_.line(10)) {
            ASSERT_FALSE(l.empty()) << "sample did not start";
            char label[64];
            Rect r;
            if (sscanf(l.c_str(), "control %63s %d %d %d %d", label, &r.x, &r.y, &r.w, &r.h) == 5) {
                std::string name = label;
                if (name == "Size:") spinner_ = r;
                if (name == "Colour:") list_ = r;
                if (name == "Turn:") ball_ = r;
            }
        }
        win_ = shellOutput("timeout 10 xdotool search --sync --onlyvisible --name '^panel sample$' | head -1");
        ASSERT_FALSE(win_.empty()) << "no sample window";
        // Ready once the panel shows: the spinner's field is white.
        ASSERT_TRUE(wait_pixel(field_x(), field_y(), white)) << "panel never drawn";
    }

    void xdo(const std::string &args) { ASSERT_EQ(system(("xdotool " + args).c_str()), 0) << args; }
    void move(int x, int y) { xdo("mousemove --window " + win_ + " " + std::to_string(x) + " " + std::to_string(y)); }
    void click(int x, int y) {
        move(x, y);
        xdo("click 1");
    }

    // The panel sits at the window's top-left corner, so control places are window
    // places. A spinner's arrows are its last 12 pixels; its field comes before them.
    int arrow_x() const { return spinner_.x + spinner_.w - 6; }
    int up_y() const { return spinner_.y + 3; }
    int down_y() const { return spinner_.y + spinner_.h - 3; }
    int field_x() const { return spinner_.x + spinner_.w - 30; }
    int field_y() const { return spinner_.y + spinner_.h / 2; }
    int box_x() const { return list_.x + list_.w - 30; }
    int box_y() const { return list_.y + list_.h / 2; }
    // The drop-down list opens just below the box, 14 pixels an item.
    int item_y(int i) const { return list_.y + list_.h + 1 + 14 * i + 7; }
    int ball_cx() const { return ball_.x + ball_.w - 23; }
    int ball_cy() const { return ball_.y + 23; }

    // The colour at a window pixel as "red,green,blue" in 0..255.
    std::string pixel(int x, int y) {
        return shellOutput("timeout 20 import -window " + win_ + " -crop 1x1+" + std::to_string(x) + "+" + std::to_string(y) +
                           " +repage " + rgb_format + " info:- 2>/dev/null");
    }
    bool wait_pixel(int x, int y, const std::string &colour, double timeout = 5) {
        double end = monotonicSeconds() + timeout;
        while (monotonicSeconds() < end) {
            if (pixel(x, y) == colour) return true;
            usleep(50000);
        }
        return false;
    }
    // Until the drop-down list covers the scene below the box: its last item shows
    // white, or highlighted when it is the selected one.
    bool wait_list_open() {
        double end = monotonicSeconds() + 5;
        while (monotonicSeconds() < end) {
            std::string p = pixel(box_x(), item_y(3) + 5);
            if (p == white || p == "184,184,184") return true;
            usleep(50000);
        }
        return false;
    }

    // Share of dark (text) pixels inside the spinner's field, arrows excluded.
    double field_ink() {
        int x = spinner_.x + spinner_.w - 12 - 62, y = spinner_.y + 2;
        std::string mean = shellOutput("timeout 20 import -window " + win_ + " -crop 60x" + std::to_string(spinner_.h - 4) +
                                       "+" + std::to_string(x) + "+" + std::to_string(y) +
                                       " +repage png:- 2>/dev/null | convert - -colorspace gray -threshold 50% "
                                       "-format '%[fx:mean]' info:- 2>/dev/null");
        return mean.empty() ? 0 : 1 - atof(mean.c_str());
    }
    bool wait_ink(double least, double timeout = 5) {
        double end = monotonicSeconds() + timeout;
        while (monotonicSeconds() < end) {
            if (field_ink() >= least) return true;
            usleep(50000);
        }
        return false;
    }

    float spin_value(const std::string &l) { return (float)atof(l.c_str() + strlen("spinner ")); }

    // Size of the panel's subwindow, "w h": of the children at the window's top-left
    // corner, the lowest in the stacking order (the list's hidden window lies above).
    std::string panel_geometry() {
        return shellOutput("xwininfo -children -id " + win_ +
                   " | sed -n 's/.*(has no name): ()  \\([0-9]*\\)x\\([0-9]*\\)+0+0 .*/\\1 \\2/p' | tail -1");
    }
    bool wait_geometry(const std::string &geometry, double timeout = 5) {
        double end = monotonicSeconds() + timeout;
        while (monotonicSeconds() < end) {
            if (panel_geometry() == geometry) return true;
            usleep(50000);
        }
        return false;
    }

    PrivateDisplay display_;
    ChildProcess sample_;
    std::string sample_path_, win_;
    Rect spinner_, list_, ball_;
};

static std::vector<float> matrix(const std::string &line) {
    std::vector<float> m;
    std::istringstream in(line.substr(strlen("rotation")));
    for (float f; in >> f;) m.push_back(f);
    return m;
}

static void expect_rotation(const std::vector<float> &m) {
    ASSERT_EQ(m.size(), 16u);
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            double d = 0;
            for (int k = 0; k < 3; k++) d += m[i * 4 + k] * m[j * 4 + k];
            EXPECT_NEAR(d, i == j ? 1 : 0, 1e-4) << i << "," << j;
        }
    }
    for (int i : {3, 7, 11, 12, 13, 14}) EXPECT_EQ(m[i], 0.0f) << i;
    EXPECT_EQ(m[15], 1.0f);
}

TEST_F(PanelE2E, SpinnerArrowsHoldDragAndTyping) {
    start();
    click(arrow_x(), up_y());
    EXPECT_EQ(sample_.wait_for("spinner"), "spinner 5.1");
    click(arrow_x(), down_y());
    EXPECT_EQ(sample_.wait_for("spinner"), "spinner 5");

    // Holding the up arrow repeats.
    move(arrow_x(), up_y());
    xdo("mousedown 1");
    std::string l;
    for (int i = 0; i < 6; i++) l = sample_.wait_for("spinner", 3);
    xdo("mouseup 1");
    ASSERT_FALSE(l.empty()) << "holding did not repeat";
    EXPECT_GT(spin_value(l), 5.5f);
    sample_.drain(0.3);

    // Dragging down from an arrow lowers the value with the motion, and keeps
    // following outside the window, where the lower limit stops it.
    float held = spin_value(l);
    move(arrow_x(), up_y());
    xdo("mousedown 1");
    for (int dy = 4; dy <= 20; dy += 4) move(arrow_x(), up_y() + dy);
    std::vector<std::string> lines = sample_.drain(0.4);
    ASSERT_GE(lines.size(), 3u);
    for (size_t i = 2; i < lines.size(); i++) EXPECT_LT(spin_value(lines[i]), spin_value(lines[i - 1])) << lines[i];
    EXPECT_NEAR(spin_value(lines.back()), held + 0.1f - 2.0f, 0.31f);
    move(arrow_x(), 900);
    xdo("mouseup 1");
    EXPECT_EQ(sample_.wait_for("spinner 0"), "spinner 0");

    // Typing into the field: limited to 10, numbers only.
    click(field_x(), field_y());
    xdo("type 12");
    xdo("key Return");
    EXPECT_EQ(sample_.wait_for("spinner"), "spinner 10");

    click(field_x(), field_y());
    xdo("type 3.5");
    xdo("key Tab");
    EXPECT_EQ(sample_.wait_for("spinner"), "spinner 3.5");

    // Refused texts leave the value: the next arrow click steps from 3.5.
    for (const char *bad : {"abc", "12abc", "1e999", "1-2", "inf"}) {
        click(field_x(), field_y());
        xdo(std::string("type '") + bad + "'");
        xdo("key Return");
    }
    click(field_x(), field_y());
    xdo("type 7");
    xdo("key Escape");
    click(arrow_x(), up_y());
    EXPECT_EQ(sample_.wait_for("spinner"), "spinner 3.6");

    // A very long text is cut, not a crash; 40 nines clamp to 10.
    click(field_x(), field_y());
    xdo("type --delay 0 " + std::string(300, '9'));
    xdo("key Return");
    EXPECT_EQ(sample_.wait_for("spinner"), "spinner 10");
    EXPECT_TRUE(sample_.running());
}

// A text longer than the field stays on show while typing, and Home brings its start
// into view (a caret past the field's left edge once made the whole text vanish).
TEST_F(PanelE2E, LongTextInTheFieldStaysVisible) {
    start();
    ASSERT_TRUE(wait_ink(0.02)) << "the value is not shown";  // one digit
    click(field_x(), field_y());
    xdo("type --delay 20 1234567890123456789012345");
    EXPECT_TRUE(wait_ink(0.15)) << field_ink();  // a field full of digits
    xdo("key Home");
    EXPECT_TRUE(wait_ink(0.15)) << field_ink();
    xdo("key Delete");
    xdo("key Return");
    EXPECT_EQ(sample_.wait_for("spinner"), "spinner 10");  // clamped
    EXPECT_TRUE(wait_ink(0.02));
}

TEST_F(PanelE2E, ListBoxPicksEveryItem) {
    start();
    for (int item : {1, 2, 3, 0}) {
        SCOPED_TRACE("item " + std::to_string(item));
        click(box_x(), box_y());
        // The list shows over the scene once the panel's window has grown.
        ASSERT_TRUE(wait_list_open()) << "list did not open";
        click(box_x(), item_y(item));
        EXPECT_EQ(sample_.wait_for("listbox"), "listbox " + std::to_string(item));
    }
    // Press on the box, drag to an item and let go there.
    move(box_x(), box_y());
    xdo("mousedown 1");
    ASSERT_TRUE(wait_list_open());
    for (int y = box_y(); y <= item_y(2); y += 6) move(box_x(), y);
    move(box_x(), item_y(2));
    xdo("mouseup 1");
    EXPECT_EQ(sample_.wait_for("listbox"), "listbox 2");
    // Closed again: the scene shows below the panel.
    EXPECT_TRUE(wait_pixel(box_x(), item_y(3) + 5, "115,26,51")) << pixel(box_x(), item_y(3) + 5);
}

TEST_F(PanelE2E, RotationBallTurnsAndStaysARotation) {
    start();
    move(ball_cx() - 10, ball_cy() + 5);
    xdo("mousedown 1");
    for (int i = 1; i <= 8; i++) move(ball_cx() - 10 + 3 * i, ball_cy() + 5 - i);
    xdo("mouseup 1");
    std::vector<std::string> lines = sample_.drain(0.5);
    ASSERT_FALSE(lines.empty());
    std::vector<float> m = matrix(lines.back());
    expect_rotation(m);
    EXPECT_GT(m[8], 0.2f);  // dragged rightwards: the z axis turned towards +x

    // A drag that leaves the panel and the window, then a second one from there.
    move(ball_cx(), ball_cy());
    xdo("mousedown 1");
    for (int i = 1; i <= 6; i++) move(ball_cx() + 40 * i, ball_cy() + 60 * i);
    move(1200, 1000);
    move(700, 20);
    xdo("mouseup 1");
    lines = sample_.drain(0.5);
    ASSERT_FALSE(lines.empty());
    std::vector<float> m2 = matrix(lines.back());
    expect_rotation(m2);
    EXPECT_NE(m2, m);

    move(ball_cx() + 15, ball_cy());
    xdo("mousedown 1");
    for (int i = 1; i <= 5; i++) move(ball_cx() + 15, ball_cy() - 4 * i);
    xdo("mouseup 1");
    lines = sample_.drain(0.5);
    ASSERT_FALSE(lines.empty());
    expect_rotation(matrix(lines.back()));
    EXPECT_TRUE(sample_.running());
}

TEST_F(PanelE2E, PanelFollowsTheParentsWidth) {
    start();
    EXPECT_TRUE(wait_geometry("640 50")) << panel_geometry();
    xdo("windowsize " + win_ + " 900 400");
    EXPECT_TRUE(wait_geometry("900 50")) << panel_geometry();
    EXPECT_TRUE(wait_pixel(880, 20, panel_grey));
    xdo("windowsize " + win_ + " 420 200");
    EXPECT_TRUE(wait_geometry("420 50")) << panel_geometry();
    // Still working after the moves.
    click(arrow_x(), up_y());
    EXPECT_EQ(sample_.wait_for("spinner"), "spinner 5.1");
}

// After each resize the scene below the panel is drawn in full, the area the window
// gained included: it once stayed black until a panel change.
TEST_F(PanelE2E, SceneIsRepaintedAfterEveryResize) {
    start();
    const struct {
        int w, h;
    } sizes[] = {{900, 500}, {420, 200}, {800, 600}, {1000, 300}, {700, 650}};
    for (const auto &s : sizes) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
        xdo("windowsize " + win_ + " " + std::to_string(s.w) + " " + std::to_string(s.h));
        EXPECT_TRUE(wait_pixel(s.w - 10, s.h - 10, slate)) << pixel(s.w - 10, s.h - 10);
        EXPECT_TRUE(wait_pixel(10, s.h - 10, slate)) << pixel(10, s.h - 10);
        EXPECT_TRUE(wait_pixel(s.w - 10, 60, slate)) << pixel(s.w - 10, 60);
    }
}

// The wire cube is as wide as it is high, in a wide window and a tall one.
TEST_F(PanelE2E, CubeKeepsItsAspectRatio) {
    start();
    for (const char *size : {"640 360", "400 650"}) {
        SCOPED_TRACE(size);
        xdo(std::string("windowsize ") + win_ + " " + size);
        // The bounding box of the cube's pale yellow lines in the scene, once a frame of
        // the new size shows it square (a slow machine may take its time).
        auto measure = [&] {
            return shellOutput("timeout 20 import -window " + win_ +
                               " png:- 2>/dev/null | convert - -crop +0+50 +repage -fuzz 15% "
                               "-fill black +opaque '#ffffcc' -trim -format '%w %h' info:- 2>/dev/null");
        };
        std::string box = measure();
        int w = 0, h = 0;
        for (double end = monotonicSeconds() + 5; monotonicSeconds() < end; box = measure())
            if (sscanf(box.c_str(), "%d %d", &w, &h) == 2 && h > 50 && abs(w - h) <= 3) break;
        ASSERT_EQ(sscanf(box.c_str(), "%d %d", &w, &h), 2) << box;
        EXPECT_GT(h, 50) << box;
        EXPECT_NEAR(w, h, 3) << box;
    }
}

TEST_F(PanelE2E, ScreenshotShowsTheControlsWhereTheLayoutPutsThem) {
    start();
    // The scene below the panel is drawn too.
    EXPECT_TRUE(wait_pixel(320, 55, slate)) << pixel(320, 55);
    std::string png = "/tmp/panel_e2e_" + std::to_string(getpid()) + ".png";
    ASSERT_EQ(system(("timeout 20 import -window " + win_ + " " + png).c_str()), 0);
    auto at = [&](int x, int y) {
        return shellOutput("convert " + png + " -crop 1x1+" + std::to_string(x) + "+" + std::to_string(y) +
                           " +repage " + rgb_format + " info:-");
    };
    EXPECT_EQ(at(field_x(), field_y() + 5), white);  // field, below the text
    EXPECT_EQ(at(spinner_.x + spinner_.w + 2, 30), panel_grey);          // panel background
    EXPECT_EQ(at(list_.x + list_.w - 40, list_.y + 2), "230,230,230");  // list box
    EXPECT_EQ(at(list_.x + list_.w - 7, box_y()), "0,0,0");  // its arrow
    // The bar between the spinner's and the list's columns: dark then light.
    int bar = spinner_.x + spinner_.w + panel_detail::PANEL_COLUMN_GAP / 2 - 1;
    EXPECT_EQ(at(bar, 30), "115,115,115");
    EXPECT_EQ(at(bar + 1, 30), white);
    // The ball is shaded: neither background nor flat.
    std::string centre = at(ball_cx(), ball_cy());
    EXPECT_NE(centre, panel_grey);
    EXPECT_NE(at(ball_cx() - 15, ball_cy() + 10), centre);
    EXPECT_EQ(at(ball_cx() + 30, ball_cy()), panel_grey);
    // Below the panel the scene's "Slate" background.
    EXPECT_EQ(at(320, 55), slate);
    if (!HasFailure()) unlink(png.c_str());
}

TEST_F(PanelE2E, EmptyListAndStrayInputDoNoHarm) {
    start({"--empty-list"});
    click(box_x(), box_y());
    usleep(200000);
    EXPECT_EQ(pixel(box_x(), item_y(3) + 5), slate);  // nothing opened
    xdo("key Down Up Return space Escape");
    xdo("type 'hello'");
    // Keys and clicks on the bare panel and a spinner hold that leaves the window.
    click(spinner_.x + spinner_.w + 2, 40);
    xdo("type 'xyz'");
    move(arrow_x(), up_y());
    xdo("mousedown 1");
    move(arrow_x(), 300);
    move(5000, 5000);
    xdo("mouseup 1");
    sample_.drain(0.3);
    EXPECT_TRUE(sample_.running());
    // The panel still answers.
    click(field_x(), field_y());
    xdo("type 4");
    xdo("key Return");
    EXPECT_EQ(sample_.wait_for("spinner"), "spinner 4");
}

TEST_F(PanelE2E, ProgramChangesShowOnThePanel) {
    start();
    click(arrow_x(), up_y());
    EXPECT_EQ(sample_.wait_for("spinner"), "spinner 5.1");
    // 'r' in the scene resets the live variables and calls sync_live.
    move(300, 200);
    xdo("key r");
    EXPECT_EQ(sample_.wait_for("reset"), "reset");
    click(arrow_x(), up_y());
    EXPECT_EQ(sample_.wait_for("spinner"), "spinner 5.1");
}
