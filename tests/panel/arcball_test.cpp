// The rotation control's trackball maths: results stay pure rotations, drags turn about
// the expected axes, and many drags do not drift.
#include <gtest/gtest.h>
#include <math.h>

#include "panel/arcball.h"

// Runs PanelArcball through its two steps: begin with a start matrix and a press point, then drag
// with the pointer's new place, which writes the turned matrix. expectRotation and axisAngle judge
// that matrix by its properties, while the last two tests call panelOrthonormalise and
// panelRotationBetween directly. Matrices are column-major, so elements 0 to 2 hold the image of
// the model's x axis.
static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Element of row r, column c of a column-major matrix.
static double at(const float m[16], int r, int c) { return m[c * 4 + r]; }

// The columns' dot products must give the identity, which makes them unit length and square to
// each other. A mirror image passes that too, so the determinant must also be +1.
static void expectRotation(const float m[16], double tol, const char *what) {
    for (int i = 0; i < 3; i++) {
        for (int j = 0; j < 3; j++) {
            double d = 0;
            for (int k = 0; k < 3; k++) d += at(m, k, i) * at(m, k, j);
            EXPECT_NEAR(d, i == j ? 1.0 : 0.0, tol) << what << " columns " << i << "," << j;
        }
    }
    double det = at(m, 0, 0) * (at(m, 1, 1) * at(m, 2, 2) - at(m, 2, 1) * at(m, 1, 2)) -
                 at(m, 0, 1) * (at(m, 1, 0) * at(m, 2, 2) - at(m, 2, 0) * at(m, 1, 2)) +
                 at(m, 0, 2) * (at(m, 1, 0) * at(m, 2, 1) - at(m, 2, 0) * at(m, 1, 1));
    EXPECT_NEAR(det, 1.0, tol) << what;
    // The last row and the translation are compared exactly: a drag may not leave even rounding
    // noise there.
    const int fixed[] = {3, 7, 11, 12, 13, 14};
    for (int i : fixed) EXPECT_EQ(m[i], 0.0f) << what << " element " << i;
    EXPECT_EQ(m[15], 1.0f) << what;
}

// Unit axis and angle of a rotation matrix.
static void axisAngle(const float m[16], double axis[3], double *angle) {
    // These differences are 2 sin(angle) times the axis, and the trace is 1 + 2 cos(angle). A
    // quarter turn about y gives y = 2, x = z = 0 and c = 0, so atan2(1, 0) is a quarter turn.
    double x = at(m, 2, 1) - at(m, 1, 2), y = at(m, 0, 2) - at(m, 2, 0), z = at(m, 1, 0) - at(m, 0, 1);
    double s = sqrt(x * x + y * y + z * z);
    double c = (at(m, 0, 0) + at(m, 1, 1) + at(m, 2, 2) - 1) / 2;
    *angle = atan2(s / 2, c);
    // s is zero for no turn and for a half turn, so callers need an angle strictly between the
    // two.
    axis[0] = x / s;
    axis[1] = y / s;
    axis[2] = z / s;
}

// A ball of radius 50 centred at pixel (100, 100); pixel y grows downwards.
class Arcball : public ::testing::Test {
protected:
    void SetUp() override { ball.set_ball(100, 100, 50); }
    void dragFrom(const float start[16], double x0, double y0, double x1, double y1, float out[16]) {
        ball.begin(start, x0, y0);
        ball.drag(x1, y1, out);
    }
    PanelArcball ball;
};

// On a ball of radius 50, a point 30 pixels from the centre lies asin(0.6) away from the view
// axis, so 60 pixels across the middle turn it by twice that, about 74 degrees. Points outside
// count as rim points, where only the direction from the centre matters: right to top is a quarter
// turn about z.
TEST_F(Arcball, DragsTurnAboutTheExpectedAxis) {
    const struct {
        const char *what;
        double x0, y0, x1, y1;
        double axis[3];
        double angle;
    } cases[] = {
        {"left to right across the centre", 70, 100, 130, 100, {0, 1, 0}, 2 * asin(0.6)},
        {"right to left", 130, 100, 70, 100, {0, -1, 0}, 2 * asin(0.6)},
        {"top to bottom", 100, 70, 100, 130, {1, 0, 0}, 2 * asin(0.6)},
        {"bottom to top", 100, 130, 100, 70, {-1, 0, 0}, 2 * asin(0.6)},
        {"centre to the right edge", 100, 100, 150, 100, {0, 1, 0}, M_PI / 2},
        {"outside: right to top, about the view axis", 200, 100, 100, 0, {0, 0, 1}, M_PI / 2},
        {"outside: top to left", 100, -80, -30, 100, {0, 0, 1}, M_PI / 2},
        {"outside: right to bottom", 180, 100, 100, 190, {0, 0, -1}, M_PI / 2},
    };
    for (const auto &c : cases) {
        float m[16];
        dragFrom(identity, c.x0, c.y0, c.x1, c.y1, m);
        expectRotation(m, 1e-5, c.what);
        double axis[3], angle;
        axisAngle(m, axis, &angle);
        EXPECT_NEAR(angle, c.angle, 1e-4) << c.what;
        for (int i = 0; i < 3; i++) EXPECT_NEAR(axis[i], c.axis[i], 1e-4) << c.what << " axis " << i;
    }
}

TEST_F(Arcball, NoMotionLeavesTheMatrix) {
    const float quarter_z[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float m[16];
    dragFrom(quarter_z, 120, 90, 120, 90, m);
    for (int i = 0; i < 16; i++) EXPECT_NEAR(m[i], quarter_z[i], 1e-6) << i;
}

TEST_F(Arcball, TurnsOnFromTheCurrentMatrix) {
    // A quarter turn about z, then a drag that turns a quarter about y in view space:
    // the result maps the model's x axis (now view y) to view y, and model y to +z.
    const float quarter_z[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float m[16];
    dragFrom(quarter_z, 100, 100, 150, 100, m);
    expectRotation(m, 1e-5, "combined");
    // Column 2 is the model's z axis, which the drag took to +x. Multiplying the two turns in the
    // other order would put (0, 0, -1) in column 0, so this also pins the order.
    const float expected[16] = {0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; i++) EXPECT_NEAR(m[i], expected[i], 1e-5) << i;
}

TEST_F(Arcball, ManySmallDragsDoNotDrift) {
    float m[16];
    for (int i = 0; i < 16; i++) m[i] = identity[i];
    // A wandering pointer: 5000 one- or two-pixel drags, each from the last result.
    for (int i = 0; i < 5000; i++) {
        double x = 100 + 40 * sin(i * 0.37), y = 100 + 40 * cos(i * 0.23);
        float next[16];
        dragFrom(m, x, y, x + 1 + (i % 2), y - 1, next);
        for (int k = 0; k < 16; k++) m[k] = next[k];
    }
    // Tighter than the 1e-5 asked of a single drag, because errors must not add up from one result
    // to the next.
    expectRotation(m, 1e-6, "after 5000 drags");

    // Forth and back 2000 times comes home.
    float start[16];
    for (int k = 0; k < 16; k++) start[k] = m[k];
    for (int i = 0; i < 2000; i++) {
        float a[16], b[16];
        dragFrom(m, 90, 110, 93, 106, a);
        dragFrom(a, 93, 106, 90, 110, b);
        for (int k = 0; k < 16; k++) m[k] = b[k];
    }
    // Looser than the rotation check: over 4000 drags rounding may shift the orientation a little
    // while the matrix stays a rotation.
    for (int k = 0; k < 16; k++) EXPECT_NEAR(m[k], start[k], 1e-3) << k;
}

// The first column keeps its direction and the others give way: the skewed (1, 1, 0) loses its
// part along x and becomes (0, 1, 0), and a mirrored third column is flipped. Parallel or zero
// columns, which span no plane, give the identity.
TEST(Orthonormalise, MendsOrReplacesBadMatrices) {
    const struct {
        const char *what;
        float in[16];
        float out[16];
    } cases[] = {
        {"all zero", {0}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"translation dropped", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 2}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"scaled", {3, 0, 0, 0, 0, 2, 0, 0, 0, 0, 9, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"mirrored becomes right-handed", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"skewed", {1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"parallel columns", {0, 2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"not a number", {NAN, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        // Degeneracy does not depend on the scale: rounding noise of parallel columns is
        // no direction, and a tiny rotation is still a rotation.
        {"parallel, large", {1e10f, 2e10f, 3e10f, 0, 1e12f, 2e12f, 3e12f, 0, 0, 0, 0, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"parallel, huge", {-1.6e35f, -1.6e35f, -1.6e35f, 0, -1.6e35f, -1.6e35f, -1.6e35f, 0, 0, 0, 0, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"rotation, tiny", {0, 1e-8f, 0, 0, -1e-8f, 0, 0, 0, 0, 0, 1e-8f, 0, 0, 0, 0, 1}, {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {"rotation, huge", {0, 1e30f, 0, 0, -1e30f, 0, 0, 0, 0, 0, 1e30f, 0, 0, 0, 0, 1}, {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
    };
    for (const auto &c : cases) {
        float m[16];
        for (int i = 0; i < 16; i++) m[i] = c.in[i];
        panelOrthonormalise(m);
        for (int i = 0; i < 16; i++) EXPECT_NEAR(m[i], c.out[i], 1e-6) << c.what << " element " << i;
    }
}

// The cross product of opposite vectors is zero and names no axis; any axis square to x would do.
// The diagonal -1, -1, 1 pins it to z, where a half turn about y would give -1, 1, -1.
TEST(RotationBetween, OppositeRimPointsMakeAHalfTurnAboutTheViewAxis) {
    double r[16];
    panelRotationBetween({1, 0, 0}, {-1, 0, 0}, r);
    EXPECT_NEAR(r[0], -1, 1e-12);
    EXPECT_NEAR(r[5], -1, 1e-12);
    EXPECT_NEAR(r[10], 1, 1e-12);
}
