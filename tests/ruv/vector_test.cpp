// Vector, matrix and axes value types: the arithmetic order and the degenerate cases.
#include <gtest/gtest.h>

#include <cmath>

#include "ruv/matrix.h"
#include "ruv/vector.h"

using ruv::mat4;
using ruv::Vector3dT;
using ruv::Vector4dT;
// Pins down the arithmetic of the small vector, matrix and axes types that the tests build by
// hand. Vector results are mostly compared exactly, since the order of operations decides the last
// bit. The matrix tests first fix the memory layout, where column c and row r sit at float 4 * c +
// r, and then rely on it through flatMatrix to check products. Degenerate input is expected to
// give non-finite or zero results, not an error.
typedef Vector3dT<double> V3;

// The tolerance is absolute and applies to each component separately, so it suits values near 1
// rather than very large ones.
static void expectNear(const V3 &a, const V3 &b, double eps = 1e-12) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Vector3d, ConstructionAndArithmetic) {
    V3 s(2.5);
    EXPECT_EQ(s, V3(2.5, 2.5, 2.5));

    V3 a(1, 2, 3), b(-4, 0.5, 8);
    EXPECT_EQ(a + b, V3(-3, 2.5, 11));
    EXPECT_EQ(a - b, V3(5, 1.5, -5));
    EXPECT_EQ(a * 2.0, V3(2, 4, 6));
    EXPECT_EQ(2.0 * a, V3(2, 4, 6));
    EXPECT_EQ(a * -1.0, V3(-1, -2, -3));
    V3 c = a;
    c += b;
    EXPECT_EQ(c, a + b);
    // Adding and subtracting b returns exactly to a only because these values are multiples of one
    // half and need no rounding.
    c -= b;
    EXPECT_EQ(c, a);
    EXPECT_EQ(dot(a, b), -4 + 1 + 24.0);
    EXPECT_EQ(cross(V3(1, 0, 0), V3(0, 1, 0)), V3(0, 0, 1));  // right-handed
    EXPECT_EQ(cross(a, b), V3(2 * 8 - 3 * 0.5, 3 * -4 - 1 * 8, 1 * 0.5 - 2 * -4));
}

TEST(Vector3d, DivisionMultipliesByOneReciprocal) {
    // 1/3 is rounded once, then each component is multiplied by it: 0.1 / 3 done that way
    // differs from a true division in the last bit.
    V3 v(0.1, 7.0, 1e-300);
    // The comparisons below are exact on purpose: a tolerance would accept a true division as
    // well.
    double r = 1.0 / 3.0;
    V3 q = v / 3.0;
    EXPECT_EQ(q.x, 0.1 * r);
    EXPECT_EQ(q.y, 7.0 * r);
    EXPECT_EQ(q.z, 1e-300 * r);
    EXPECT_NE(q.y, 7.0 / 3.0);
}

TEST(Vector3d, MagnitudeAndDirection) {
    struct Case {
        V3 in;
        double mag;
        V3 dir;
    } cases[] = {
        {V3(3, 4, 0), 5, V3(0.6, 0.8, 0)},
        {V3(0, 0, -7), 7, V3(0, 0, -1)},
        {V3(1, 1, 1), std::sqrt(3.0), V3(1 / std::sqrt(3.0))},
    };
    for (const Case &c : cases) {
        EXPECT_DOUBLE_EQ(c.in.mag(), c.mag);
        expectNear(c.in.dir(), c.dir, 1e-15);
        // Exact equality fixes the method: one reciprocal of the length, then a multiplication per
        // component.
        EXPECT_EQ(c.in.dir(), c.in * (1.0 / c.in.mag()));
    }
    // The length is 0, its reciprocal is infinite and 0 times infinity is NaN, so callers must
    // rule out zero vectors themselves.
    V3 z = V3(0, 0, 0).dir();
    EXPECT_FALSE(std::isfinite(z.x) || std::isfinite(z.y) || std::isfinite(z.z));
}

TEST(Vector4d, FromVector3AndAsFloatArray) {
    Vector4dT<float> v(Vector3dT<double>(1, 2, 3), 0);
    const float *f = v;
    // The conversion gives a pointer into the vector itself, not to a copy, so it is valid only as
    // long as v lives.
    EXPECT_EQ(f, &v.x);
    EXPECT_EQ(f[0], 1.0f);
    EXPECT_EQ(f[1], 2.0f);
    EXPECT_EQ(f[2], 3.0f);
    EXPECT_EQ(f[3], 0.0f);
    static_assert(sizeof(Vector4dT<float>) == 4 * sizeof(float), "four contiguous floats");
    static_assert(sizeof(Vector3dT<double>) == 3 * sizeof(double), "three contiguous doubles");

    Vector4dT<float> d(0.1, 0.2, 0.3, 1.0);  // doubles are rounded to float
    EXPECT_EQ(d.x, 0.1f);
    EXPECT_EQ(d.z, 0.3f);
}

// Fills in memory order, so f[0] to f[3] become column 0, not row 0. The cast goes through the
// conversion operator of mat4.
static mat4 flatMatrix(const float (&f)[16]) {
    mat4 m;
    for (int i = 0; i < 16; i++) ((float *)m)[i] = f[i];
    return m;
}

TEST(Mat4, LayoutIsColumnMajor) {
    mat4 z;
    for (int i = 0; i < 16; i++) EXPECT_EQ(((float *)z)[i], 0.0f);
    mat4 id = mat4::identity();
    // The diagonal lies at floats 0, 5, 10 and 15, which are the multiples of 5.
    for (int i = 0; i < 16; i++) EXPECT_EQ(((float *)id)[i], (i % 5 == 0) ? 1.0f : 0.0f);
    static_assert(sizeof(mat4) == 16 * sizeof(float), "sixteen contiguous floats");

    mat4 m;
    m.colRow(3, 1) = 7;  // column 3, row 1: float 13
    EXPECT_EQ(((float *)m)[13], 7.0f);
    EXPECT_EQ(m[3].y, 7.0f);
}

// The two element accessors take their indices in the orders their names say, and reach
// the same float. Row 0 column 3 (a translation) and row 3 column 0 tell a swap apart.
TEST(Mat4, ElementAccessorsNameTheirIndexOrder) {
    struct Case {
        int row, col, flat;
    } cases[] = {{0, 0, 0}, {1, 0, 1}, {3, 0, 3}, {0, 1, 4}, {2, 1, 6}, {0, 3, 12}, {2, 3, 14}, {3, 3, 15}};
    for (const Case &c : cases) {
        mat4 m;
        m.rowCol(c.row, c.col) = 5;
        // Looking at all sixteen floats also catches a write that lands in a second place.
        for (int i = 0; i < 16; i++) EXPECT_EQ(((const float *)m)[i], i == c.flat ? 5.0f : 0.0f) << c.row << "," << c.col;
        EXPECT_EQ(m.col[c.col][c.row], 5.0f);

        // The const reference selects the const accessors, which the writes through m do not
        // exercise.
        const mat4 &k = m;
        EXPECT_EQ(k.colRow(c.col, c.row), 5.0f);
        EXPECT_EQ(k.rowCol(c.row, c.col), 5.0f);
        m.colRow(c.col, c.row) = 9;
        EXPECT_EQ(((const float *)m)[c.flat], 9.0f);
    }
}

TEST(Mat4, MatrixTimesVector) {
    const float f[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    Vector4dT<float> r = flatMatrix(f) * Vector4dT<float>(1, 10, 100, 1000);
    // The powers of ten show which column each term came from: row 0 is 1*1 + 5*10 + 9*100 +
    // 13*1000 = 13951.
    EXPECT_EQ(r, Vector4dT<float>(13951, 15062, 16173, 17284));

    Vector4dT<float> v(0.25f, -3, 1e7f, 2);
    EXPECT_EQ(mat4::identity() * v, v);

    mat4 t = mat4::identity();
    t[3] = Vector4dT<float>(5, 6, 7, 1);  // translation column
    // The translation is added because w is 1; with w at 0 the vector would stay (1, 2, 3).
    EXPECT_EQ(t * Vector4dT<float>(1, 2, 3, 1), Vector4dT<float>(6, 8, 10, 1));
}

TEST(Mat4, ProductIsFormedColumnByColumn) {
    // A translation and a quarter turn about z do not commute, so the order shows.
    mat4 t = mat4::identity();
    t[3] = Vector4dT<float>(1, 0, 0, 1);
    mat4 r;
    r[0] = Vector4dT<float>(0, 1, 0, 0);
    r[1] = Vector4dT<float>(-1, 0, 0, 0);
    r[2] = Vector4dT<float>(0, 0, 1, 0);
    r[3] = Vector4dT<float>(0, 0, 0, 1);
    Vector4dT<float> p(1, 0, 0, 1);
    // The right-hand factor acts first: r turns (1, 0, 0) into (0, 1, 0), then t moves it to (1,
    // 1, 0).
    EXPECT_EQ((t * r) * p, Vector4dT<float>(1, 1, 0, 1));  // rotate, then translate
    EXPECT_EQ((r * t) * p, Vector4dT<float>(0, 2, 0, 1));  // translate, then rotate

    const float a[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    const float b[16] = {2, 0, 1, 0, 0, 1, 0, 3, 1, 1, 1, 1, 0, 0, 0, 1};
    mat4 A = flatMatrix(a), B = flatMatrix(b), AB = A * B;
    // Column 0 of B is (2, 0, 1, 0), so column 0 of AB is twice A's first column plus its third:
    // (11, 14, 17, 20). Small integers keep the comparison exact.
    for (int c = 0; c < 4; c++) EXPECT_EQ(AB[c], A * B[c]) << "column " << c;
}

// Z becomes cross(X, Y) first, and Y then becomes cross(Z, X). For X = (2, 0, 0) and Y = (0, 3, 0)
// that gives Z = (0, 0, 6) and Y = (0, 12, 0).
TEST(Axes3d, OrthoKeepsXAndRebuildsZ) {
    struct Case {
        V3 x, y, wantY, wantZ;
    } cases[] = {
        {V3(1, 0, 0), V3(1, 1, 0), V3(0, 1, 0), V3(0, 0, 1)},
        {V3(1, 0, 0), V3(0, 0, 1), V3(0, 0, 1), V3(0, -1, 0)},
        {V3(2, 0, 0), V3(0, 3, 0), V3(0, 12, 0), V3(0, 0, 6)},  // lengths are not normalised
        {V3(1, 0, 0), V3(2, 0, 0), V3(0, 0, 0), V3(0, 0, 0)},   // parallel: zero axes
    };
    for (const Case &c : cases) {
        ruv::Axes3d a;
        a.X = c.x;
        a.Y = c.y;
        a.Z = V3(9, 9, 9);  // ignored
        a.ortho();
        EXPECT_EQ(a.X, c.x);
        expectNear(a.Y, c.wantY);
        expectNear(a.Z, c.wantZ);
        // Indexing must reach the members themselves, so the addresses are compared rather than
        // the values.
        EXPECT_EQ(&a[0], &a.X);
        EXPECT_EQ(&a[1], &a.Y);
        EXPECT_EQ(&a[2], &a.Z);
    }
}
