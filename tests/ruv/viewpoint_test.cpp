// The camera model: where known world points land in pixels, and the GL matrix it makes.
#include <gtest/gtest.h>

#include <cmath>

#include "ruv/viewpoint.h"

using ruv::Viewpoint;
// Checks the camera by projecting world points whose pixel is known beforehand. Most tests take a
// camera from the shared table, build it with fitted, and send points through the view matrix with
// apply and pixel, or through the GL matrix with ndc. The constructor alone sets only the
// orientation; discretize then gives the image its size and turns X and Y into steps of one pixel,
// with S at pixel (0, 0). Later tests change that grid by flipping, windowing or dropping
// perspective, and the last one covers degenerate input.
typedef ruv::Vector3dT<double> V3;

namespace {

// A projected point before the division by w, kept whole because several tests check w itself,
// including its sign.
struct Hom {
    double x, y, z, w;
};

// Multiplies row by row with the point's fourth coordinate taken as 1, so column 3 is added as it
// stands.
Hom apply(const ruv::ViewMatrix3d &m, const V3 &p) {
    double v[4];
    for (int r = 0; r < 4; r++) v[r] = m(r, 0) * p.x + m(r, 1) * p.y + m(r, 2) * p.z + m(r, 3);
    return {v[0], v[1], v[2], v[3]};
}

// Pixel coordinates (x'/w', y'/w') and z'/w' of a world point.
V3 pixel(const Viewpoint &vp, const V3 &p) {
    Hom h = apply(vp.m, p);
    return V3(h.x / h.w, h.y / h.w, h.z / h.w);
}

// Clip coordinates after the GL matrix (column-major, as glLoadMatrixd takes it), divided.
V3 ndc(const double *gl, const V3 &p) {
    double v[4];
    // Row r of column c is gl[4 * c + r], so a row is gathered in strides of four.
    for (int r = 0; r < 4; r++) v[r] = gl[r] * p.x + gl[4 + r] * p.y + gl[8 + r] * p.z + gl[12 + r];
    return V3(v[0] / v[3], v[1] / v[3], v[2] / v[3]);
}

// Signed value of the plane equation: zero on the plane and, for the clip planes tested here,
// positive on the image's side.
double plane(const ruv::Halfspace3d &h, const V3 &p) { return dot(h.n, p) + h.d; }

// There is no default tolerance here; an eps of 0 asks for equal values.
void expectNear(const V3 &a, const V3 &b, double eps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// fov is in degrees and spans the image width, not its height.
struct Camera {
    const char *name;
    V3 eye, target, up;
    int w, h;
    double fov;
};

const Camera cameras[] = {
    {"on the z axis", V3(0, 0, 5), V3(0, 0, 0), V3(0, 1, 0), 800, 600, 60},
    {"oblique, tilted up", V3(3, -2, 7), V3(0.5, 1, -1), V3(0.2, 1, 0.3), 800, 600, 45},
    {"looking down x, odd size", V3(-10, 0, 0), V3(4, 0.5, 0), V3(0, 0, 1), 641, 479, 90},
};

Viewpoint fitted(const Camera &c) {
    Viewpoint vp(c.eye, c.target, c.up);
    // Without this call the size stays at -1 and the axes keep unit length, so pixel coordinates
    // would have no meaning.
    vp.discretize(c.w, c.h, c.fov);
    return vp;
}

}  // namespace

TEST(Viewpoint, EyeTargetUpConstructor) {
    for (const Camera &c : cameras) {
        SCOPED_TRACE(c.name);
        Viewpoint vp(c.eye, c.target, c.up);
        EXPECT_EQ(vp.wid, -1);
        EXPECT_EQ(vp.ht, -1);
        EXPECT_TRUE(vp.perspective);
        EXPECT_EQ(vp.S, c.target);
        EXPECT_EQ(vp.E, c.eye);
        // Z points from the target back to the eye, against the viewing direction.
        expectNear(vp.Z, (c.eye - c.target).dir(), 1e-15);
        EXPECT_NEAR(vp.X.mag(), 1, 1e-15);
        EXPECT_NEAR(vp.Y.mag(), 1, 1e-15);
        EXPECT_NEAR(dot(vp.X, vp.Y), 0, 1e-15);
        EXPECT_NEAR(dot(vp.X, vp.Z), 0, 1e-15);
        EXPECT_GT(dot(vp.Y, c.up), 0);  // pixel y grows with the up vector
        // The axes are right-handed before any flip; the order of X and Y decides the sign.
        expectNear(cross(vp.X, vp.Y), vp.Z, 1e-15);
    }
}

TEST(Viewpoint, DiscretizePlacesTargetAtCentreAndSAtOrigin) {
    for (const Camera &c : cameras) {
        SCOPED_TRACE(c.name);
        Viewpoint vp = fitted(c);
        EXPECT_EQ(vp.wid, c.w);
        EXPECT_EQ(vp.ht, c.h);
        double dist = (c.eye - c.target).mag();

        Hom t = apply(vp.m, c.target);
        // For a perspective view w' is the distance from the eye along the viewing axis, so at the
        // target it equals dist.
        EXPECT_NEAR(t.w, dist, 1e-9);
        expectNear(pixel(vp, c.target), V3(c.w / 2.0, c.h / 2.0, 1.0), 1e-9);
        expectNear(pixel(vp, vp.S), V3(0, 0, 1), 1e-9);

        // Half the field of view to the right of the target is the image's right edge.
        Viewpoint unit(c.eye, c.target, c.up);
        // The unit axis from a fresh Viewpoint is needed because discretize rescaled the one in
        // vp. For the first camera dist is 5 and half the angle is 30 degrees, so the edge lies
        // about 2.887 to the right and must land at pixel x = 800.
        V3 edge = c.target + unit.X * (dist * std::tan(c.fov * M_PI / 360));
        expectNear(pixel(vp, edge), V3(c.w, c.h / 2.0, 1.0), 1e-6);

        // Twice as far from the eye: z'/w' halves and w' doubles.
        V3 far = c.eye + (c.target - c.eye) * 2.0;
        EXPECT_NEAR(pixel(vp, far).z, 0.5, 1e-12);
        EXPECT_NEAR(apply(vp.m, far).w, 2 * dist, 1e-9);
    }
}

// A flip moves S to the opposite edge and negates Y, so pixel row y becomes h - y. discretizeFlip
// must give the same result in one call.
TEST(Viewpoint, FlipTurnsPixelRowsOver) {
    for (const Camera &c : cameras) {
        SCOPED_TRACE(c.name);
        Viewpoint before = fitted(c);
        Viewpoint vp = before;
        vp.flip();
        Viewpoint both(c.eye, c.target, c.up);
        both.discretizeFlip(c.w, c.h, c.fov);

        expectNear(pixel(vp, c.target), V3(c.w / 2.0, c.h / 2.0, 1), 1e-9);
        // This point uses the S and X from before the flip, as the flipped S is a different
        // corner.
        V3 bottom = before.S + before.X * 37.0;  // pixel (37, 0) before the flip
        expectNear(pixel(vp, bottom), V3(37, c.h, 1), 1e-6);
        expectNear(pixel(both, bottom), V3(37, c.h, 1), 1e-6);
        expectNear(vp.Y, before.Y * -1.0, 0);
    }
}

TEST(Viewpoint, WindowSelectsASubImage) {
    Viewpoint vp = fitted(cameras[1]);
    // Both points are built before window is called, because they are numbered in the full image.
    // The call takes the size first and then the offset, so pixel (100, 50) becomes (0, 0) and
    // (130, 70) becomes (30, 20).
    V3 corner = vp.S + vp.X * 100.0 + vp.Y * 50.0;
    V3 inside = vp.S + vp.X * 130.0 + vp.Y * 70.0;
    vp.window(200, 120, 100, 50);
    EXPECT_EQ(vp.wid, 200);
    EXPECT_EQ(vp.ht, 120);
    expectNear(pixel(vp, corner), V3(0, 0, 1), 1e-6);
    expectNear(pixel(vp, inside), V3(30, 20, 1), 1e-6);
}

TEST(Viewpoint, SixArgumentConstructorDerivesZFromTheGrid) {
    const Camera &c = cameras[1];
    Viewpoint vp = fitted(c);
    // Z is not passed in; the constructor gets its direction from cross(X, Y), so the order and
    // signs of the two axes matter.
    Viewpoint copy(vp.E, vp.S, vp.X, vp.Y, vp.wid, vp.ht);
    EXPECT_TRUE(copy.perspective);
    EXPECT_EQ(copy.X, vp.X);  // copied unchanged, not normalised
    expectNear(copy.Z, vp.Z, 1e-12);
    expectNear(pixel(copy, c.target), pixel(vp, c.target), 1e-6);

    // From a flipped grid cross(X, Y) points away from the eye: w' turns negative.
    Viewpoint flipped = vp;
    flipped.flip();
    Viewpoint away(flipped.E, flipped.S, flipped.X, flipped.Y, flipped.wid, flipped.ht);
    // Flipping negated Y, which reverses the cross product and with it Z.
    expectNear(away.Z, vp.Z * -1.0, 1e-12);
    EXPECT_LT(apply(away.m, c.target).w, 0);
}

TEST(Viewpoint, ClipPlanesBoundTheImage) {
    for (const Camera &c : cameras) {
        SCOPED_TRACE(c.name);
        Viewpoint vp = fitted(c);
        auto at = [&](double px, double py, double depth) {
            // The world point at pixel (px, py), depth times as far as the image plane.
            V3 onPlane = vp.S + vp.X * px + vp.Y * py;
            // Moves along the ray from the eye through the pixel: depth 1 is on the image plane,
            // 0.5 halfway to it and 3 three times as far. The pixel stays the same at each depth.
            return vp.E + (onPlane - vp.E) * depth;
        };
        const double inside[][3] = {{1, 1, 1}, {c.w / 2.0, c.h / 2.0, 3}, {c.w - 1.0, c.h - 1.0, 0.5}};
        for (const auto &p : inside)
            for (int i = 0; i < 4; i++) EXPECT_GE(plane(vp.getClip(i), at(p[0], p[1], p[2])), 0) << "plane " << i;

        // Planes 0 and 1 bound x at 0 and the width, planes 2 and 3 bound y at 0 and the height.
        // Each point breaks just the one bound named beside it.
        struct Outside {
            double px, py;
            int plane;
        } outside[] = {{-1, 10, 0}, {c.w + 1.0, 10, 1}, {10, -1, 2}, {10, c.h + 1.0, 3}};
        for (const Outside &o : outside) EXPECT_LT(plane(vp.getClip(o.plane), at(o.px, o.py, 2)), 0) << o.plane;

        // The side planes pass through the eye, so a point on the edge stays on the plane whatever
        // its depth; 1.5 is just a sample.
        EXPECT_NEAR(plane(vp.getClip(1), at(c.w, 20, 1.5)), 0, 1e-9);
        EXPECT_NEAR(plane(vp.getClip(3), at(20, c.h, 1.5)), 0, 1e-9);
        // An index outside 0 to 3 is answered with plane 0 rather than an error.
        for (int bad : {7, -1, 4}) {
            ruv::Halfspace3d a = vp.getClip(bad), b = vp.getClip(0);
            EXPECT_EQ(a.n, b.n);
            EXPECT_EQ(a.d, b.d);
        }
    }
}

TEST(Viewpoint, MakeOpenGLMapsPixelsAndDepth) {
    for (const Camera &c : cameras) {
        SCOPED_TRACE(c.name);
        Viewpoint vp = fitted(c);
        Viewpoint before = vp;
        double zn = 0.5, zf = 40, gl[16];
        vp.makeOpenGL(gl, zn, zf);
        for (int i = 0; i < 16; i++) EXPECT_EQ(vp.m.m[i], before.m.m[i]);  // unchanged

        V3 ahead = (c.target - c.eye).dir();
        // The depth is compared with itself, so only x and y are tested here; the next two checks
        // cover depth.
        expectNear(ndc(gl, c.target), V3(0, 0, ndc(gl, c.target).z), 1e-9);
        // Distances run along the viewing direction from the eye: 0.5 maps to -1 and 40 maps to 1.
        EXPECT_NEAR(ndc(gl, c.eye + ahead * zn).z, -1, 1e-9);
        EXPECT_NEAR(ndc(gl, c.eye + ahead * zf).z, 1, 1e-9);
        expectNear(ndc(gl, vp.S), V3(-1, -1, ndc(gl, vp.S).z), 1e-9);
        // The corner opposite S, one full width and height away in pixel steps, lands at (1, 1).
        V3 far = vp.S + vp.X * double(c.w) + vp.Y * double(c.h);
        EXPECT_NEAR(ndc(gl, far).x, 1, 1e-9);
        EXPECT_NEAR(ndc(gl, far).y, 1, 1e-9);
    }
}

TEST(Viewpoint, ViewMatrixRowsAndTranspose) {
    ruv::ViewMatrix3d m;
    // Each entry spells out its own place as row and column, so 13 is row 1, column 3. It must
    // appear at m.m[7] in row order and at gl[13] in column order.
    for (int r = 0; r < 4; r++) m.setRow(r, V3(r * 10 + 0, r * 10 + 1, r * 10 + 2), r * 10 + 3);
    double gl[16];
    m.makeOpenGL(gl);
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) {
            EXPECT_EQ(m(r, c), r * 10 + c);
            EXPECT_EQ(m.m[4 * r + c], r * 10 + c);
            EXPECT_EQ(gl[4 * c + r], r * 10 + c);
        }
}

TEST(Viewpoint, ParallelProjection) {
    // Axes deliberately neither unit nor perpendicular.
    V3 E(1, 2, 3), X(2, 0, 0), Y(1, 3, 0), Z(0.5, 0.5, 4);
    // Either value of the last argument must give a parallel view with the same mapping.
    for (bool flag : {true, false}) {
        Viewpoint vp(E, X, Y, Z, 320, 200, flag);
        EXPECT_FALSE(vp.perspective);
        EXPECT_EQ(vp.S, E);
        EXPECT_EQ(vp.Z, Z);
        struct {
            double a, b, c;
        } pts[] = {{0, 0, 0}, {1, 2, 3}, {-4.5, 0.25, 7}};
        for (const auto &p : pts) {
            // The matrix has to undo the axes as a whole, since plain dot products would mix axes
            // that are not perpendicular. For (1, 2, 3) the world point is (6.5, 9.5, 15), which
            // must map back to (1, 2, 3).
            Hom h = apply(vp.m, E + X * p.a + Y * p.b + Z * p.c);
            EXPECT_NEAR(h.x, p.a, 1e-12);
            EXPECT_NEAR(h.y, p.b, 1e-12);
            EXPECT_NEAR(h.z, p.c, 1e-12);
            EXPECT_EQ(h.w, 1);
        }
    }

    // The GL matrix of a parallel view: rows 0 and 1 to the viewport, the third row
    // keeps m's first two entries, zero, the depth offset, plus a times row 3.
    Viewpoint vp(E, X, Y, Z, 320, 200, true);
    double zn = 1, zf = 9, gl[16];
    vp.makeOpenGL(gl, zn, zf);
    double a = (zn + zf) / (zf - zn), b = -2 * zn * zf / (zf - zn);
    double row2[4] = {vp.m(2, 0), vp.m(2, 1), 0 + a * 0, b + a * 1};
    for (int c = 0; c < 4; c++) EXPECT_DOUBLE_EQ(gl[4 * c + 2], row2[c]) << c;
    for (int c = 0; c < 4; c++) {
        // Scaling by 2 / width and subtracting row 3 takes pixels 0 to 320 to -1 to 1; pixel 160
        // gives 0.
        EXPECT_DOUBLE_EQ(gl[4 * c + 0], (2.0 / 320) * vp.m(0, c) - vp.m(3, c));
        EXPECT_DOUBLE_EQ(gl[4 * c + 1], (2.0 / 200) * vp.m(1, c) - vp.m(3, c));
        EXPECT_DOUBLE_EQ(gl[4 * c + 3], vp.m(3, c));
    }

    // disablePerspective keeps the grid: S still maps to (0, 0, 0).
    Viewpoint p = fitted(cameras[0]);
    p.disablePerspective();
    EXPECT_FALSE(p.perspective);
    Hom s = apply(p.m, p.S);
    EXPECT_NEAR(s.x, 0, 1e-12);
    EXPECT_NEAR(s.y, 0, 1e-12);
    // The coordinate is read without dividing by w, so five steps along X must give 5 directly.
    EXPECT_NEAR(apply(p.m, p.S + p.X * 5.0).x, 5, 1e-9);
}

TEST(Viewpoint, DegenerateInputIsNotFinite) {
    // With eye and target equal the viewing direction has zero length, and normalising it gives
    // NaN. An up vector along that direction fails the same way one step later, in X.
    Viewpoint same(V3(1, 1, 1), V3(1, 1, 1), V3(0, 1, 0));
    EXPECT_FALSE(std::isfinite(same.Z.x));
    Viewpoint parallelUp(V3(0, 0, 5), V3(0, 0, 0), V3(0, 0, 1));
    EXPECT_FALSE(std::isfinite(parallelUp.X.x));
    Viewpoint vp = fitted(cameras[0]);
    // makeOpenGL reads wid when it is called and divides by it, so a width of 0 shows in the
    // matrix, with no error raised.
    vp.wid = 0;
    double gl[16];
    vp.makeOpenGL(gl, 1, 10);
    EXPECT_FALSE(std::isfinite(gl[0]));
}
