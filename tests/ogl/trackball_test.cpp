// The trackball against a real camera: drags, presses, zoom keys and the joystick, each
// checked on the eye and the up direction that getViewpoint hands the frame.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <functional>
#include <vector>

#include "ogl/event_internal.h"
#include "ogl/framework_internal.h"
#include "ogl/ogl.h"
#include "ogl/trackball_internal.h"
#include "tests/support/gl_context.h"

using ruv::Vector3dT;
typedef Vector3dT<double> V;

namespace {

// Each coordinate is non-zero and different, so expectations are compared after subtracting it
// from the eye; a controller that turned about the origin would not match.
const V center(1, 2, 3);
const double startDistance = 5;

struct Point {
    int x, y;
};

// A twist drag a quarter turn counter-clockwise round the centre of a W x H window,
// from 45 degrees below the x axis to 45 degrees above it.
std::vector<Point> quarterTurn(int W, int H, double radius, int steps) {
    // With W 1000, H 700, radius 450 and 90 steps, the path runs from (818, 32) through (950, 350)
    // to (818, 668), one degree per step. Points are rounded to whole pixels, so the summed turn
    // is only close to 90 degrees. steps must be positive, since it is a divisor.
    std::vector<Point> path;
    for (int i = 0; i <= steps; i++) {
        double a = M_PI / 2 * i / steps - M_PI / 4;
        path.push_back({(int)lround(W / 2.0 + radius * cos(a)), (int)lround(H / 2.0 + radius * sin(a))});
    }
    return path;
}

std::vector<Point> line(Point a, Point b) { return {a, b}; }

void expectNear(const V &got, const V &want, double tol, const char *what) {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
    EXPECT_NEAR(got.z, want.z, tol) << what;
}

// The pairs taken are X-Y, Y-Z and Z-X. Unit length and right angles would also hold for a
// mirrored frame, so the cross product is checked as well.
void expectOrthonormal(const ruv::Axes3d &a) {
    for (int i = 0; i < 3; i++) {
        EXPECT_NEAR(a[i].mag(), 1, 1e-12) << "axis " << i;
        EXPECT_NEAR(dot(a[i], a[(i + 1) % 3]), 0, 1e-12) << "axes " << i << " and " << (i + 1) % 3;
    }
    expectNear(cross(a.X, a.Y), a.Z, 1e-12, "right-handed");
}

// glutPostRedisplay after every drag step needs a GLUT window.
class Trackball : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        memset(oglToggles, 0, sizeof oglToggles);
        // Key and joystick motion scales with this time, so at zero getViewpoint leaves the camera
        // where the drags put it.
        oglLastFrameTime = 0;
        ogl_detail::joySetDevicePath("/nonexistent/js0");  // no real joystick, whatever the machine has
        ogl_detail::joyResetState();
        // The options are global. Restoring the defaults here undoes a change such as the zRatio
        // set in DepthRangeFollowsTheDistance, which TearDown leaves in place.
        ogl_detail::myCfg = oglOptions();
    }
    void TearDown() override {
        memset(oglToggles, 0, sizeof oglToggles);
        ogl_detail::joyResetState();
    }

    // Press at the path's first point, drag along the rest, release at the last, the
    // way the framework delivers it (one more drag at the release).
    static void drag(oglTrackballController &t, int button, const std::vector<Point> &path) {
        // path needs at least one point. With exactly one, the loop is skipped and the press is
        // followed by a drag of zero length and the release.
        t.mouseDown(button, path[0].x, path[0].y);
        // mouseDown and mouseUp take the button number, but mouseDrag takes a mask with one bit
        // per button: left 0 becomes 1, right 2 becomes 4.
        for (size_t i = 1; i < path.size(); i++) t.mouseDrag(1 << button, path[i].x, path[i].y);
        t.mouseDrag(1 << button, path.back().x, path.back().y);
        t.mouseUp(button, path.back().x, path.back().y);
    }
};

struct DragCase {
    const char *name;
    bool slow;  // back-quote toggle on
    int button;
    std::vector<Point> path;
    V eye;  // expected eye relative to the centre
    V up;   // expected unit up vector of the camera
    // Applied as is to the unit up vector and five times as wide to the eye, which sits about 5
    // units from the centre. The twists need 0.01 because of their rounded pixels.
    double tol;
};

TEST_F(Trackball, DragsMoveTheCamera) {
    const int W = 1000, H = 700;
    // The turn is the arctangent of the scaled motion, not the motion itself: 10 * 0.002 = 0.02
    // gives about 0.019997 radians. In slow mode 100 px give the same angle.
    const double th = atan(0.02);  // 10 px at 0.002 per pixel
    // Zoom multiplies the distance by 1 plus 0.002 per pixel: 100 px up gives 5 * 1.2 = 6, and a
    // tenth of that motion in slow mode gives 5 * 1.02 = 5.1. The 680 px jump down would give 1 -
    // 1.36, below zero, so the minimum factor applies and the eye stops at 0.05.
    const std::vector<DragCase> cases = {
        {"zoom 100 px up", false, GLUT_RIGHT_BUTTON, line({500, 300}, {500, 400}), V(0, 0, 6), V(0, 1, 0), 1e-12},
        {"zoom 100 px down", false, GLUT_RIGHT_BUTTON, line({500, 300}, {500, 200}), V(0, 0, 4), V(0, 1, 0), 1e-12},
        {"slow zoom up", true, GLUT_RIGHT_BUTTON, line({500, 300}, {500, 400}), V(0, 0, 5.1), V(0, 1, 0), 1e-12},
        {"slow zoom down", true, GLUT_RIGHT_BUTTON, line({500, 300}, {500, 200}), V(0, 0, 4.9), V(0, 1, 0), 1e-12},
        {"middle button zooms too, x ignored", false, GLUT_MIDDLE_BUTTON, line({500, 300}, {900, 400}), V(0, 0, 6),
         V(0, 1, 0), 1e-12},
        {"zoom jump past the centre stays in front", false, GLUT_RIGHT_BUTTON, line({500, 690}, {500, 10}),
         V(0, 0, 5 * ogl_detail::minZoomFactor), V(0, 1, 0), 1e-12},
        {"rotate 10 px right", false, GLUT_LEFT_BUTTON, line({500, 350}, {510, 350}),
         V(-5 * sin(th), 0, 5 * cos(th)), V(0, 1, 0), 1e-12},
        {"rotate 10 px up", false, GLUT_LEFT_BUTTON, line({500, 350}, {500, 360}), V(0, -5 * sin(th), 5 * cos(th)),
         V(0, cos(th), sin(th)), 1e-12},
        {"slow rotate 100 px right", true, GLUT_LEFT_BUTTON, line({500, 350}, {600, 350}),
         V(-5 * sin(th), 0, 5 * cos(th)), V(0, 1, 0), 1e-12},
        {"press and release without motion", false, GLUT_LEFT_BUTTON, {{520, 340}}, V(0, 0, 5), V(0, 1, 0), 1e-12},
        {"quarter twist round the centre", false, GLUT_LEFT_BUTTON, quarterTurn(W, H, 450, 90), V(0, 0, 5),
         V(1, 0, 0), 0.01},
        {"quarter twist, slow toggle does not matter", true, GLUT_LEFT_BUTTON, quarterTurn(W, H, 450, 90),
         V(0, 0, 5), V(1, 0, 0), 0.01},
    };
    for (const DragCase &c : cases) {
        SCOPED_TRACE(c.name);
        // 96 is the character code of the back-quote. Assigning it for every case also clears what
        // the case before left on.
        oglToggles[96] = c.slow;
        oglTrackballController t(startDistance, 45, center);
        // The controller learns the window size here. Without this call a left press in the middle
        // would twist instead of rotate.
        t.getViewpoint(W, H);
        drag(t, c.button, c.path);
        ruv::Viewpoint &v = t.getViewpoint(W, H);
        expectNear(v.E - center, c.eye, c.tol * 5, "eye");
        expectNear(v.Y.dir(), c.up, c.tol, "up");
        EXPECT_NEAR(t.distance, (v.E - center).mag(), 1e-12);
        EXPECT_GT(t.distance, 0);
        expectOrthonormal(t.axes);
    }
}

// For a 1000 x 700 window the switch from rotate to twist lies between 427 and 428 px. The
// distance is the same measure in x and y, so y = 777, above the window's top, still rotates.
TEST_F(Trackball, PressChoosesTheDragByDistanceFromTheCentre) {
    struct {
        const char *name;
        bool firstFrame;  // getViewpoint(1000, 700) before the press
        int button, x, y, mode;
    } cases[] = {
        {"400 px from the centre rotates", true, GLUT_LEFT_BUTTON, 900, 350, ogl_detail::dragRotate},
        {"427 px from the centre rotates", true, GLUT_LEFT_BUTTON, 500, 350 + 427, ogl_detail::dragRotate},
        {"428 px from the centre twists", true, GLUT_LEFT_BUTTON, 500 + 428, 350, ogl_detail::dragTwist},
        {"a corner twists", true, GLUT_LEFT_BUTTON, 0, 700, ogl_detail::dragTwist},
        {"right button zooms anywhere", true, GLUT_RIGHT_BUTTON, 0, 700, ogl_detail::dragZoom},
        {"wheel button zooms", true, 3, 500, 350, ogl_detail::dragZoom},
        {"before the first frame any left press twists", false, GLUT_LEFT_BUTTON, 0, 0, ogl_detail::dragTwist},
        {"before the first frame even the middle twists", false, GLUT_LEFT_BUTTON, 500, 350, ogl_detail::dragTwist},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        oglTrackballController t(startDistance, 45, center);
        if (c.firstFrame) t.getViewpoint(1000, 700);
        t.mouseDown(c.button, c.x, c.y);
        EXPECT_EQ(t.dragMode, c.mode);
        EXPECT_EQ(t.lastX, c.x);
        EXPECT_EQ(t.lastY, c.y);
    }
}

TEST_F(Trackball, TwistStepOnTheCentreIsSkipped) {
    oglTrackballController t(startDistance, 45, center);
    t.getViewpoint(1000, 700);
    t.mouseDown(GLUT_LEFT_BUTTON, 0, 0);
    // A copy, so the exact comparisons below see whether the drag changed the controller's own
    // axes.
    ruv::Axes3d before = t.axes;
    t.mouseDrag(1, 500, 350);  // exactly the centre: no defined angle
    EXPECT_EQ(t.axes.X, before.X);
    EXPECT_EQ(t.axes.Y, before.Y);
    // The skipped step still moves the last position, so the next drag starts from the centre,
    // where the old angle is undefined too. The axes must stay finite there.
    EXPECT_EQ(t.lastX, 500);
    t.mouseDrag(1, 500, 360);  // from the centre on, twisting resumes
    EXPECT_TRUE(std::isfinite(t.axes.X.x));
    expectOrthonormal(t.axes);
}

// Key and joystick motion over one frame of 0.1 s.
TEST_F(Trackball, FrameMotionFromKeysAndJoystick) {
    // Builds the 8-byte record of the Linux joystick interface: 4 bytes of time, a 16-bit value,
    // the type (1 button, 2 axis) and a number counted from 0. Slots count from 1, so button(5)
    // sends number 4.
    auto button = [](int slot) {
        unsigned char r[8] = {0, 0, 0, 0, 1, 0, 1, (unsigned char)(slot - 1)};
        ogl_detail::joyHandleEvent(r);
    };
    auto axis = [](int slot, short value) {
        unsigned char r[8] = {0, 0, 0, 0, 0, 0, 2, (unsigned char)(slot - 1)};
        memcpy(r + 4, &value, 2);
        ogl_detail::joyHandleEvent(r);
    };
    // Held zoom keys scale the distance by 2 to the power of the frame time: in 0.1 s, 5 becomes
    // about 4.665 going in or 5.359 going out. Button 6 divides the exponent by ten. A fully
    // deflected axis turns by atan(0.1), about 0.0997 radians.
    const double f = 0.1;
    struct {
        const char *name;
        std::function<void()> input;
        V eye;
    } cases[] = {
        {"nothing on", [] {}, V(0, 0, 5)},
        {"+ zooms in", [] { oglToggles['+'] = 1; }, V(0, 0, 5 * pow(2, -f))},
        {"= zooms in", [] { oglToggles['='] = 1; }, V(0, 0, 5 * pow(2, -f))},
        {"- zooms out", [] { oglToggles['-'] = 1; }, V(0, 0, 5 * pow(2, f))},
        {"_ zooms out", [] { oglToggles['_'] = 1; }, V(0, 0, 5 * pow(2, f))},
        {"+ and - together zoom out", [] { oglToggles['+'] = oglToggles['-'] = 1; }, V(0, 0, 5 * pow(2, f))},
        {"joystick button 5 zooms in", [&] { button(5); }, V(0, 0, 5 * pow(2, -f))},
        {"joystick button 7 zooms out", [&] { button(7); }, V(0, 0, 5 * pow(2, f))},
        {"button 6 makes the zoom 10x slower", [&] { button(6), oglToggles['-'] = 1; },
         V(0, 0, 5 * pow(2, f / 10))},
        {"axis 1 turns about the up axis", [&] { axis(1, 32767); }, V(-5 * sin(atan(f)), 0, 5 * cos(atan(f)))},
        {"axis 2 turns about the right axis", [&] { axis(2, 32767); }, V(0, 5 * sin(atan(f)), 5 * cos(atan(f)))},
        {"button 6 slows the axes too", [&] { axis(1, 32767), button(6); },
         V(-5 * sin(atan(f / 10)), 0, 5 * cos(atan(f / 10)))},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once per test, not per case, so keys and joystick state are cleared here;
        // otherwise an earlier case's input would add to this one.
        memset(oglToggles, 0, sizeof oglToggles);
        ogl_detail::joyResetState();
        oglTrackballController t(startDistance, 45, center);
        c.input();
        // Must be set before getViewpoint, which applies one frame of motion on each call. It is
        // therefore called just once per case.
        oglLastFrameTime = f;
        ruv::Viewpoint &v = t.getViewpoint(800, 600);
        expectNear(v.E - center, c.eye, 1e-12, "eye");
        expectOrthonormal(t.axes);
        EXPECT_EQ(v.wid, 800);
        EXPECT_EQ(v.ht, 600);
    }
}

TEST_F(Trackball, CameraLooksAtTheCentreWithTheFieldOfView) {
    oglTrackballController t(startDistance, 90, center);
    ruv::Viewpoint &v = t.getViewpoint(800, 600);
    // The centre lands at the image centre; 90 degrees wide: the half-width at the
    // centre's distance is the distance itself.
    double p[4];
    // Multiplies the point, with w = 1, by the viewpoint matrix and overwrites p. The pixel
    // position appears only after dividing by p[3].
    auto project = [&](const V &w) {
        for (int r = 0; r < 4; r++) p[r] = v.m(r, 0) * w.x + v.m(r, 1) * w.y + v.m(r, 2) * w.z + v.m(r, 3);
    };
    project(center);
    EXPECT_NEAR(p[0] / p[3], 400, 1e-9);
    EXPECT_NEAR(p[1] / p[3], 300, 1e-9);
    // Half of 90 degrees has tangent 1, so a point 5 units to the right at distance 5 falls on the
    // right edge, x = 800. The angle thus spans the width, not the height.
    project(center + V(startDistance, 0, 0));
    EXPECT_NEAR(p[0] / p[3], 800, 1e-9);
}

TEST_F(Trackball, DepthRangeFollowsTheDistance) {
    oglTrackballController t(startDistance, 45, center);
    double n, f;
    // Near is the distance divided by zRatio and far is the distance times it: 5 gives 0.05 and
    // 500 with the default, and 2 with a ratio of 10 gives 0.2 and 20.
    t.getZRange(n, f);
    EXPECT_DOUBLE_EQ(n, 0.05);
    EXPECT_DOUBLE_EQ(f, 500);
    ogl_detail::myCfg.zRatio = 10;
    t.distance = 2;
    t.getZRange(n, f);
    EXPECT_DOUBLE_EQ(n, 0.2);
    EXPECT_DOUBLE_EQ(f, 20);
}

TEST(TrackballMaths, ZoomFactorStaysPositive) {
    // 1 + ry as it is while positive, however small; the floor only where it is not.
    struct {
        // The floor replaces only results of zero or less: -0.995 keeps about 0.005, although that
        // is below 0.01, while -1.0 jumps to 0.01. Writing 1 - 0.995 rather than 0.005 repeats the
        // rounding of the subtraction, which EXPECT_DOUBLE_EQ would otherwise reject.
        double ry, factor;
    } cases[] = {{0.2, 1.2},  {-0.2, 0.8},  {-0.98, 1 - 0.98},    {-0.995, 1 - 0.995}, {-0.9999, 1 - 0.9999},
                 {-1.0, 0.01}, {-1.4, 0.01}, {-1e9, 0.01}};
    for (auto c : cases) EXPECT_DOUBLE_EQ(ogl_detail::zoomFactor(c.ry), c.factor) << c.ry;
    EXPECT_EQ(ogl_detail::minZoomFactor, 0.01);
}

}  // namespace
