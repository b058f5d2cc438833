// Buffer read-back: the stretch arithmetic (exact, wrapping, the mouse window and the
// zebra bands), reading depth, stencil and colour patterns of odd widths, reading once
// per read, buffer and texture reuse, and what show puts on the screen.
#include <GL/glew.h>

#include <climits>
#include <cmath>
#include <random>
#include <vector>

#include "ogl/alloc_internal.h"
#include "ogl/ogl.h"
#include "ogl/readback_internal.h"
#include "tests/support/gl_context.h"
#include "tests/support/gl_feedback.h"

namespace {

typedef std::vector<unsigned char> Bytes;
typedef std::vector<unsigned short> Shorts;

// Anything below 1 gives 1, so a size taken from the result is not zero. The last row is the upper
// limit: INT_MAX gives 1 << 30, the largest power of two an int holds, which is then smaller than
// n.
TEST(RoundUp, SmallestPowerOfTwoAtLeastN) {
    const int cases[][2] = {{-3, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 4}, {5, 8}, {64, 64}, {65, 128},
                            {1000, 1024}, {1 << 30, 1 << 30}, {INT_MAX, 1 << 30}};
    for (const auto &c : cases) EXPECT_EQ(roundUp(c[0]), c[1]) << c[0];
}

TEST(MinMax, NoValuesLeaveTheStartValues) {
    double lo = 0, hi = 0;
    // The cast picks the overload, and with a count of 0 the null pointer is not read. An empty
    // input therefore comes back with lo above hi, which a caller can tell from real data.
    getMinMax((const unsigned short *)nullptr, 0, &lo, &hi);
    EXPECT_EQ(lo, 1e30);
    EXPECT_EQ(hi, -1e30);
    getMinMax((const unsigned char *)nullptr, 0, &lo, &hi);
    EXPECT_EQ(lo, 1e30);
    EXPECT_EQ(hi, -1e30);
}

// Every length up to a few vector widths, so that each kernel's tail is exercised.
template <class T>
void checkMinMaxAllLengths(unsigned seed) {
    // A fixed seed gives the same values on every run, so a failing length can be reproduced.
    std::mt19937 gen(seed);
    for (int n = 1; n <= 80; n++) {
        std::vector<T> v(n);
        for (auto &x : v) x = (T)gen();
        // Random values seldom hit the ends of the type, so some lengths get a planted 0 and some
        // a planted maximum. At 35 and 70 both are planted, and the second may land on the first;
        // the plain search below still gives the right answer.
        if (n % 5 == 0) v[gen() % n] = 0;
        if (n % 7 == 0) v[gen() % n] = std::numeric_limits<T>::max();
        double lo, hi;
        getMinMax(v.data(), n, &lo, &hi);
        EXPECT_EQ(lo, (double)*std::min_element(v.begin(), v.end())) << n;
        EXPECT_EQ(hi, (double)*std::max_element(v.begin(), v.end())) << n;
    }
}

TEST(MinMax, MatchesPlainSearchForEveryLength) {
    checkMinMaxAllLengths<unsigned short>(1);
    checkMinMaxAllLengths<unsigned char>(2);
    float f[3] = {2.5f, -1.0f, 7.0f};
    double lo, hi;
    getMinMax(f, 3, &lo, &hi);
    EXPECT_EQ(lo, -1.0);
    EXPECT_EQ(hi, 7.0);
}

// The stretch, written out plainly: multiply, add, truncate into a 32-bit (16-bit for
// bytes) integer, 0 when that fails, keep the low bits.
template <class T>
T referenceScale(T v, double scale, double offset) {
    double r = v * scale;
    r = r + offset;
    // Bytes go through a 16-bit integer, so a byte result counts as failed from 32768 on, while
    // shorts keep going up to 2147483648.
    double limit = sizeof(T) >= 2 ? 2147483648.0 : 32768.0;
    // Written as a negated test so that NaN, which fails both comparisons, also returns 0. The
    // lower bound is one further out because truncation goes towards zero: -32768.5 becomes -32768
    // and still fits.
    if (!(r > -limit - 1 && r < limit)) return 0;
    long long k = (long long)r;
    // Going through unsigned keeps the low bits of negative numbers too: for bytes, 300 becomes 44
    // and -5 becomes 251.
    return (T)(unsigned long long)k;
}

template <class T>
void checkScaleAgainstReference(unsigned seed) {
    std::mt19937 gen(seed);
    struct Range { double inLo, inHi, outLo, outHi; };
    // Besides ordinary stretches the table holds a reversed output, ranges that overflow and two
    // empty inputs. For 3..3 the scale is 255 / 0, infinity, and the offset minus infinity, so the
    // sum is NaN and each value becomes 0. For 0..85 the scale is 3, so a byte of 100 gives 300
    // and wraps to 44.
    const Range ranges[] = {
        {0, 85, 0, 255},       {10, 20, 0, 65535},  {0, 10, 0, 255},     {-5, 300, 255, 0},
        {0, 1e-9, 0, 65535},   {3, 3, 0, 255},      {0, 0, 0, 65535},    {0, 65535, -1e12, 1e12},
        {1000, 1001, 0, 4e9},  {0, 1, 0, 1e300},
    };
    for (const Range &r : ranges) {
        // The lengths lie on, just under and just past multiples of 8 and 16, so both whole blocks
        // and leftovers are compared.
        for (int n : {1, 7, 8, 15, 16, 17, 31, 33, 255, 256, 300}) {
            std::vector<T> v(n);
            for (auto &x : v) x = (T)gen();
            std::vector<T> expected(n);
            // Scale and offset are worked out here with the same double operations that the code
            // under test has to use. The comparison is exact, so reordering the arithmetic on one
            // side can shift a last bit and fail the test.
            double scale = (r.outHi - r.outLo) / (r.inHi - r.inLo);
            double offset = r.outLo - r.inLo * scale;
            for (int i = 0; i < n; i++) expected[i] = referenceScale(v[i], scale, offset);
            // The stretch overwrites its input, which is why the expected values are computed
            // first.
            scaleToMinMax(v.data(), n, r.inLo, r.inHi, r.outLo, r.outHi);
            ASSERT_EQ(v, expected) << "range " << r.inLo << ".." << r.inHi << " n " << n;
        }
    }
}

TEST(Scale, MatchesPlainFormulaExactly) {
    checkScaleAgainstReference<unsigned short>(3);
    checkScaleAgainstReference<unsigned char>(4);
}

// 23410 * 0.7 rounds up to 16387, so minus 3 is 16384; a fused multiply-add rounds
// once and gives 16383. Every kernel width must round twice.
TEST(Scale, RoundsTheProductBeforeTheSum) {
    EXPECT_EQ(referenceScale((unsigned short)23410, 0.7, -3.0), 16384);
    for (int n : {1, 8, 16, 40}) {
        Shorts v(n, 23410);
        ogl_detail::scaleValues(v.data(), n, 0.7, -3.0);
        EXPECT_EQ(v, Shorts(n, 16384)) << n;
    }
}

// The toggles and the mouse position are globals that outlive a test. They are cleared on both
// sides, so that a test starts from the plain stretch whatever ran before, and leaves no mode on
// for the tests after it.
class Stretch : public ::testing::Test {
protected:
    void SetUp() override { clearToggles(); }
    void TearDown() override { clearToggles(); }
    static void clearToggles() {
        oglToggles['m'] = oglToggles['z'] = oglToggles['n'] = 0;
        oglMouseX = oglMouseY = 0;
    }
};

TEST_F(Stretch, CasesFromFullRangeToBands) {
    struct Case {
        const char *what;
        bool zebra;
        Bytes in, out;
    };
    // In the zebra row the range 160 is cut into 16 bands of 10, so the scale is 255 / 10 = 25.5.
    // Then 10 gives 255, 11 gives 280.5, cut to 280 and wrapped to 24, and 20 gives 510, wrapped
    // to 254. Each band thus runs through the whole output range once.
    const Case cases[] = {
        {"0..85 stretched by 3", false, {0, 1, 2, 85, 40}, {0, 3, 6, 255, 120}},
        {"all equal becomes 0", false, {9, 9, 9, 9}, {0, 0, 0, 0}},
        {"zebra 0..160 wraps", true, {0, 10, 11, 20, 160}, {0, 255, 24, 254, (unsigned char)(4080 % 256)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        oglToggles['z'] = c.zebra;
        Bytes v = c.in;
        normalizeColor(v.data(), (int)v.size(), 1, 255);
        EXPECT_EQ(v, c.out);
    }
    // The 16-bit overload with a flat image: there is no range to divide by, and the result must
    // be 0 rather than the old value or the maximum.
    Shorts same(6, 1234);
    normalizeColor(same.data(), 3, 2, 65535);
    EXPECT_EQ(same, Shorts(6, 0));
}

// The window is one sixteenth of the range wide, centred on the value under the mouse;
// a pointer outside the image uses the nearest pixel.
TEST_F(Stretch, MouseWindowCentresOnThePointedValue) {
    struct Case {
        int mouseX, mouseY;
        int usedX, usedY;
    };
    // Each coordinate is clamped by itself: (-5, 7) on the 4 x 3 image becomes (0, 2), and (50,
    // -1) becomes (3, 0).
    const Case cases[] = {{2, 1, 2, 1}, {-5, 7, 0, 2}, {50, -1, 3, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.mouseX);
        // 4 x 3 image of values 0, 16, 32, ... 176: range 176, window 11 wide.
        Bytes v(12);
        for (int i = 0; i < 12; i++) v[i] = (unsigned char)(16 * i);
        double pointed = v[4 * c.usedY + c.usedX];
        oglToggles['m'] = 1;
        oglMouseX = c.mouseX;
        oglMouseY = c.mouseY;
        // With the mouse window on, normalizeColor also prints the pointed value, so the capture
        // has to enclose the call. The printed value is the one before the stretch, hence pointed
        // is saved above.
        testing::internal::CaptureStdout();
        normalizeColor(v.data(), 4, 3, 255);
        std::string printed = testing::internal::GetCapturedStdout();
        char expected[200];
        snprintf(expected, sizeof expected, "Value at %d,%d: %lf (scaled) or %lf\n", c.usedX, c.usedY, pointed,
                 pointed / 255);
        EXPECT_EQ(printed, expected);
        // For the first case the pointed value is 96, so the window starts at 90.5 and the scale
        // is 255 / 11. The value 96 lands on 5.5 * 255 / 11 = 127.5, cut to 127.
        double lo = pointed - 5.5, scale = 255 / 11.0;
        for (int i = 0; i < 12; i++)
            EXPECT_EQ(v[i], referenceScale((unsigned char)(16 * i), scale, -lo * scale)) << i;
        // The pointed value sits in the middle of the output range.
        EXPECT_EQ(v[4 * c.usedY + c.usedX], 127);
    }
}

// With both on, the zebra bands divide the mouse window, not the whole range: sixteen
// bands across a window one sixteenth of the range wide.
TEST_F(Stretch, MouseWindowAndZebraTogetherBandTheWindow) {
    Bytes v(256);
    for (int i = 0; i < 256; i++) v[i] = (unsigned char)i;  // 16 x 16, range 255
    oglToggles['m'] = oglToggles['z'] = 1;
    oglMouseX = 5;
    oglMouseY = 3;  // value 53
    testing::internal::CaptureStdout();
    normalizeColor(v.data(), 16, 16, 255);
    testing::internal::GetCapturedStdout();
    // The window is 15.9375 wide and starts at 45.03125; one band is 0.99609375, so the scale is
    // exactly 256 and the offset -11528. As 256 * i adds nothing to the low byte, values up to 173
    // all give 248. From 174 on the sum passes 32767 and the result is 0.
    double window = 255 * 0.0625, lo = 53 - window / 2, hi = lo + window * 0.0625;
    double scale = 255 / (hi - lo);
    for (int i = 0; i < 256; i++)
        EXPECT_EQ(v[i], referenceScale((unsigned char)i, scale, -lo * scale)) << i;
}

// ---- GL read-back ---------------------------------------------------------------------

class Readback : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        glViewport(0, 0, 256, 256);
        glDisable(GL_SCISSOR_TEST);
        oglToggles['m'] = oglToggles['z'] = oglToggles['n'] = 0;
    }
    void TearDown() override {
        glDisable(GL_SCISSOR_TEST);
        oglToggles['n'] = 0;
    }

    // Column c of the window gets stencil value f(c) (and depth f(c)/255).
    template <class F>
    static void paintColumns(F f) {
        // glClear ignores the viewport but obeys the scissor box, so one clear per column paints
        // exact values without drawing any geometry or depending on the matrices.
        glEnable(GL_SCISSOR_TEST);
        for (int c = 0; c < 256; c++) {
            glScissor(c, 0, 1, 256);
            glClearStencil(f(c));
            glClearDepth(f(c) / 255.0);
            glClear(GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        glDisable(GL_SCISSOR_TEST);
    }

    // Row r of the window gets colour (r, 255 - r, 7 * r, 255).
    static void paintColourRows() {
        // Colour varies by row while stencil and depth vary by column, so a read that swaps the
        // axes or loses an offset shows up in one of them.
        glEnable(GL_SCISSOR_TEST);
        for (int r = 0; r < 256; r++) {
            glScissor(0, r, 256, 1);
            glClearColor(r / 255.0f, (255 - r) / 255.0f, (7 * r % 256) / 255.0f, 1);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glDisable(GL_SCISSOR_TEST);
    }

    static Bytes screen() {
        Bytes pixels(256 * 256 * 4);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, 256, 256, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
};

// Since 37 is odd, the 256 columns get 256 different values, and a read shifted by even one column
// cannot match.
int stencilPattern(int c) { return (c * 37 + 11) % 256; }

TEST_F(Readback, ReadsPatternsOfEveryWidth) {
    paintColumns(stencilPattern);
    paintColourRows();
    // Rows of one byte would be padded to 8 if the read used this setting, yet the data must be
    // tightly packed. The check after the loop also needs the reads to put the caller's value
    // back.
    glPixelStorei(GL_PACK_ALIGNMENT, 8);
    oglReadback rb;
    for (int w : {1, 2, 3, 5, 7, 13, 64, 255}) {
        SCOPED_TRACE(w);
        // The origin is off zero to catch a dropped x or y. With x = 1 the widest read, 255, ends
        // exactly at the window's right edge.
        const int x = 1, y = 2, h = 3;
        rb.read(x, y, w, h, oglReadback::stencilBuffer);
        const unsigned char *s = rb.getData();
        for (int j = 0; j < h; j++)
            for (int i = 0; i < w; i++) ASSERT_EQ(s[j * w + i], stencilPattern(x + i)) << i << "," << j;

        // The depth was cleared to v / 255, and 65535 / 255 is 257, so the 16-bit reading is v *
        // 257, give or take 1 for the depth buffer's own rounding.
        rb.read(x, y, w, h, oglReadback::depthBuffer);
        const unsigned short *d = (const unsigned short *)rb.getData();
        for (int j = 0; j < h; j++)
            for (int i = 0; i < w; i++)
                ASSERT_NEAR(d[j * w + i], stencilPattern(x + i) * 257, 1) << i << "," << j;

        rb.read(x, y, w, h, oglReadback::colorBuffer);
        const unsigned char *rgba = rb.getData();
        for (int j = 0; j < h; j++)
            for (int i = 0; i < w; i++) {
                const unsigned char *p = rgba + 4 * (j * w + i);
                ASSERT_EQ(p[0], y + j);
                ASSERT_EQ(p[1], 255 - (y + j));
                ASSERT_EQ(p[2], 7 * (y + j) % 256);
            }
    }
    GLint alignment = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 8);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
}

TEST_F(Readback, ReadsTheFramebufferOncePerRead) {
    paintColumns([](int) { return 5; });
    oglReadback rb;
    rb.read(0, 0, 9, 4, oglReadback::stencilBuffer);
    // read only notes the rectangle and the kind; the pixels are fetched by the first getData.
    // Whatever is drawn between the two calls is therefore what gets read.
    EXPECT_FALSE(rb.dataValid);
    unsigned char *first = rb.getData();
    EXPECT_TRUE(rb.dataValid);
    // Repainting between the two calls tells a kept copy from a second fetch: the values must
    // still be 5. Only another read, even one with the same arguments, drops the copy.
    paintColumns([](int) { return 6; });
    unsigned char *second = rb.getData();
    EXPECT_EQ(second, first);
    EXPECT_EQ(Bytes(second, second + 36), Bytes(36, 5)) << "read the framebuffer again";
    rb.read(0, 0, 9, 4, oglReadback::stencilBuffer);
    EXPECT_FALSE(rb.dataValid);
    EXPECT_EQ(Bytes(rb.getData(), rb.getData() + 36), Bytes(36, 6));
}

TEST_F(Readback, BufferOnlyGrows) {
    struct Step {
        int w, h;
        oglReadback::buftype type;
        size_t dataSize;
        bool samePointer;
    };
    // Depth takes 2 bytes a pixel, colour 4 and stencil 1. So 5 x 5 depth needs 50 bytes and 20 x
    // 5 stencil 100; both fit in what is there, and dataSize stays at the capacity rather than the
    // size in use.
    const Step steps[] = {
        {10, 10, oglReadback::depthBuffer, 200, false},
        {5, 5, oglReadback::depthBuffer, 200, true},
        {10, 10, oglReadback::colorBuffer, 400, false},
        {20, 5, oglReadback::stencilBuffer, 400, true},
        {20, 20, oglReadback::depthBuffer, 800, false},
    };
    oglReadback rb;
    EXPECT_EQ(rb.data, nullptr);
    EXPECT_EQ(rb.dataSize, 0u);
    unsigned char *last = nullptr;
    for (const Step &s : steps) {
        SCOPED_TRACE(s.dataSize);
        rb.read(0, 0, s.w, s.h, s.type);
        unsigned char *data = rb.getData();
        EXPECT_EQ(rb.dataSize, s.dataSize);
        // Only a kept pointer is checked. After growth the allocator may hand out the same address
        // again, so a difference cannot be demanded.
        if (s.samePointer) {
            EXPECT_EQ(data, last);
        }
        last = data;
    }
}

TEST_F(Readback, TextureIsReusedUntilRoundedSizeOrKindChanges) {
    struct Step {
        int w, h;
        oglReadback::buftype type;
        int texW, texH;
        bool reused;
    };
    // Each side is rounded up by itself: 120 x 40 still fits 128 x 64, while 130 needs 256. A
    // smaller rounded size also replaces the texture, as the last step shows, so unlike the data
    // buffer it can shrink.
    const Step steps[] = {
        {100, 50, oglReadback::depthBuffer, 128, 64, false},
        {100, 50, oglReadback::depthBuffer, 128, 64, true},
        {120, 40, oglReadback::depthBuffer, 128, 64, true},
        {130, 40, oglReadback::depthBuffer, 256, 64, false},
        {130, 40, oglReadback::stencilBuffer, 256, 64, false},
        {129, 33, oglReadback::stencilBuffer, 256, 64, true},
        {129, 33, oglReadback::colorBuffer, 256, 64, false},
        {3, 1, oglReadback::colorBuffer, 4, 1, false},
    };
    paintColumns(stencilPattern);
    oglReadback rb;
    oglTexture *last = nullptr;
    for (const Step &s : steps) {
        SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << " kind " << s.type);
        rb.read(0, 0, s.w, s.h, s.type);
        oglTexture *tex = rb.getTex();
        ASSERT_NE(tex, nullptr);
        if (s.reused) {
            EXPECT_EQ(tex, last);
        }
        EXPECT_EQ(rb.texW, s.texW);
        EXPECT_EQ(rb.texH, s.texH);
        // getTex must leave its texture bound, and the size queries below rely on that, as they
        // ask about the bound texture.
        GLint bound = 0, tw = 0, th = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ((GLuint)bound, tex->handle);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &tw);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &th);
        EXPECT_EQ(tw, s.texW);
        EXPECT_EQ(th, s.texH);
        last = tex;
    }
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// The lower left w x h of the texture holds the rectangle: copied from the framebuffer for
// depth, uploaded from the CPU copy for stencil.
TEST_F(Readback, TextureHoldsTheRectangle) {
    paintColumns(stencilPattern);
    oglReadback rb;
    const int w = 7, h = 3;
    for (oglReadback::buftype type : {oglReadback::depthBuffer, oglReadback::stencilBuffer}) {
        SCOPED_TRACE(type);
        rb.read(4, 5, w, h, type);
        rb.getTex();
        int bytes = type == oglReadback::depthBuffer ? 2 : 1;
        Bytes tex(rb.texW * rb.texH * bytes);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        if (type == oglReadback::depthBuffer)
            glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, tex.data());
        else
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RED, GL_UNSIGNED_BYTE, tex.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        const unsigned char *data = rb.getData();
        // The two copies have different row lengths: the 7 x 3 rectangle sits in an 8 x 4 texture,
        // so its second row starts at texel 8 there but at pixel 7 in the CPU copy.
        for (int j = 0; j < h; j++)
            for (int i = 0; i < w * bytes; i++)
                EXPECT_EQ(tex[(j * rb.texW) * bytes + i], data[j * w * bytes + i]) << i << "," << j;
    }
}

// Once show has stretched the CPU copy, a depth read that follows a stencil read must
// take its texture from the framebuffer again, not from that stretched copy.
TEST_F(Readback, TextureOfADepthReadAfterAStencilShowHoldsTheRawValues) {
    paintColumns([](int col) { return col % 2 ? 85 : 1; });  // depth 257 and 21845
    oglReadback rb;
    Shorts texels(256 * 256);
    // The second round starts from what the first left behind, so the change from depth back to
    // stencil and on to depth again is covered as well.
    for (int round = 0; round < 2; round++) {
        rb.read(0, 0, 256, 256, oglReadback::stencilBuffer);
        rb.show();
        rb.read(0, 0, 256, 256, oglReadback::depthBuffer);
        rb.show();
        rb.getTex();
        glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, texels.data());
        for (int col = 0; col < 4; col++)
            EXPECT_NEAR(texels[100 * 256 + col], col % 2 ? 21845 : 257, 1)
                << "round " << round << " column " << col;
    }
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// 46341 x 46341 x 4 bytes passes INT_MAX: the size must be reckoned without wrapping,
// and a buffer that cannot be had ends the program naming it, never writing past it.
TEST_F(Readback, HugeReadThatCannotBeHadIsFatalNamingItsSize) {
    // In this style the child process runs the test again from its start instead of forking in the
    // middle, so it gets a GL context of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    oglReadback rb;
    // This runs outside the death statement, so read itself must neither allocate nor fail. The
    // sides alone multiply to 2147488281, already above INT_MAX before the 4 bytes a pixel. The
    // allocation failure is set inside the statement and so affects the child alone.
    rb.read(0, 0, 46341, 46341, oglReadback::colorBuffer);
    EXPECT_DEATH(
        {
            ogl_detail::failAllocationsFrom((size_t)1 << 32);
            rb.getData();
        },
        "FATAL OpenGL Error in oglReadback getData: cannot allocate 8589953124 bytes for 46341 x "
        "46341 pixels\n");
}

// show in feedback mode: one quad over the viewport, texture coordinates w/texW, h/texH.
TEST_F(Readback, ShowCoversViewportWithRectangleTexCoords) {
    struct Case {
        int w, h;
        float s, t;
    };
    // The texture sides are the rounded ones, 1024 x 1024 for the first case and 256 x 128 for the
    // second: 1000 / 1024 = 0.9765625 and 100 / 128 = 0.78125. A rectangle larger than the
    // viewport is still squeezed into it.
    const Case cases[] = {{1000, 700, 0.9765625f, 0.68359375f}, {200, 100, 0.78125f, 0.78125f},
                          {256, 256, 1, 1}};
    oglToggles['n'] = 1;  // the values do not matter here
    for (const Case &c : cases) {
        SCOPED_TRACE(c.w);
        oglReadback rb;
        rb.read(0, 0, c.w, c.h, oglReadback::depthBuffer);
        auto prims = captureFeedback([&] { rb.show(); });
        // A GL may split the quad into triangles, so the vertices of all polygons are pooled, and
        // each window corner only has to occur with its own texture coordinates.
        std::vector<FeedbackVertex> corners;
        for (auto &p : prims) {
            EXPECT_EQ(p.token, (GLenum)GL_POLYGON_TOKEN);
            corners.insert(corners.end(), p.vertices.begin(), p.vertices.end());
        }
        auto has = [&](float x, float y, float s, float t) {
            for (auto &v : corners)
                if (std::fabs(v.x - x) < 1e-3 && std::fabs(v.y - y) < 1e-3 && std::fabs(v.s - s) < 1e-6 &&
                    std::fabs(v.t - t) < 1e-6)
                    return true;
            return false;
        };
        EXPECT_TRUE(has(0, 0, 0, 0));
        EXPECT_TRUE(has(256, 0, c.s, 0));
        EXPECT_TRUE(has(0, 256, 0, c.t));
        EXPECT_TRUE(has(256, 256, c.s, c.t));
    }
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// On screen: stencil columns 0..85 come out stretched by 3, or raw with n on; a colour
// read-back comes out as it was read. One rectangle pixel per window pixel, so the
// linear filter hits texel centres and returns texel values.
TEST_F(Readback, ShowDrawsTheStretchedPicture) {
    struct Case {
        oglReadback::buftype type;
        bool raw;
    };
    const Case cases[] = {{oglReadback::stencilBuffer, false},
                          {oglReadback::stencilBuffer, true},
                          {oglReadback::colorBuffer, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << (c.raw ? " raw" : ""));
        paintColumns([](int col) { return col / 3; });  // 0..85
        paintColourRows();
        // Taken before show, which draws over the same back buffer that screen reads.
        Bytes before = screen();
        oglToggles['n'] = c.raw;
        oglReadback rb;
        rb.read(0, 0, 256, 256, c.type);
        // Both are on to prove two things: show hands them back enabled, and neither one hides or
        // shades its picture.
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_LIGHTING);
        rb.show();
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
        EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        Bytes after = screen();
        for (int col : {0, 1, 2, 3, 100, 254, 255}) {
            const unsigned char *p = &after[4 * (128 * 256 + col)];
            if (c.type == oglReadback::colorBuffer) {
                EXPECT_EQ(Bytes(p, p + 3), Bytes(&before[4 * (128 * 256 + col)], &before[4 * (128 * 256 + col)] + 3));
            } else {
                // The largest stencil value is 85, so the stretch multiplies by 3. Column 100
                // holds 33 and shows 99, or 33 when raw; the integer division makes three
                // neighbouring columns share a value.
                int expected = c.raw ? col / 3 : col / 3 * 3;
                EXPECT_EQ(p[0], expected) << "column " << col;
                EXPECT_EQ(p[1], expected) << "column " << col;
            }
        }
        EXPECT_EQ(rb.uploadFromData, c.type == oglReadback::stencilBuffer);
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

// Depth of odd width through show: the stretch reads the tightly packed copy.
TEST_F(Readback, ShowStretchesDepthOfOddWidth) {
    paintColumns([](int col) { return 100 + col % 3; });
    // The viewport is narrowed to the width read, so the picture is drawn at one pixel per pixel.
    glViewport(0, 0, 255, 256);
    oglReadback rb;
    rb.read(0, 0, 255, 256, oglReadback::depthBuffer);
    rb.show();
    // show stretches the buffer that getData returns, so after show the caller sees the stretched
    // values. Code that needs the raw ones must take them before.
    const unsigned short *d = (const unsigned short *)rb.getData();
    for (int col = 0; col < 255; col++) {
        // The depths are about 25700, 25957 and 26214, a range of 514, so the scale is about 127.5
        // and the middle value lands on 32767. One unit of depth rounding moves it by some 127,
        // which is why the tolerance is 300. The two ends are checked exactly below.
        int expected = col % 3 == 0 ? 0 : col % 3 == 1 ? 32767 : 65535;
        ASSERT_NEAR(d[100 * 255 + col], expected, 300) << col;  // depth 24->16 bit rounding
    }
    EXPECT_EQ(d[0], 0);
    EXPECT_EQ(d[2], 65535);
    glViewport(0, 0, 256, 256);
}

TEST_F(Readback, PendingErrorAndBadKindAreFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The GL error is raised inside the death statement, so it stays pending in the child and not
    // in the parent, where it would upset later calls.
    oglReadback rb;
    EXPECT_DEATH(
        {
            glEnable(0xFFFF);  // GL_INVALID_ENUM
            rb.read(0, 0, 1, 1, oglReadback::depthBuffer);
        },
        "FATAL OpenGL Error in before oglReadback read: ");
    // The kind 3 is none of those used above, and it must end the program in read itself rather
    // than later in getData.
    EXPECT_DEATH(rb.read(0, 0, 1, 1, (oglReadback::buftype)3), "");
}

}  // namespace
