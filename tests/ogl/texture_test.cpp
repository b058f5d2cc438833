// Texture upload: filters and level chains per kind, the fast box-filter chain against a
// plain per-channel reference, the BGRA reorderings against GL's own reading of them,
// and the GLU route for images the fast builder cannot take.
#include <GL/glew.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <vector>

#include "ogl/alloc_internal.h"
#include "ogl/ogl.h"
#include "ogl/texture_internal.h"
#include "tests/support/gl_context.h"
#include "tests/support/random_bytes.h"

namespace {

// The reference: each channel of each output pixel is (a + b + c + d + 2) / 4 over the
// 2x2 block at (2x, 2y); odd last columns and rows are left out.
Bytes boxReference(const Bytes &src, int w, int h, int *outW, int *outH) {
    int nw = w / 2, nh = h / 2;
    Bytes out((size_t)nw * nh * 4);
    for (int y = 0; y < nh; y++)
        for (int x = 0; x < nw; x++)
            for (int ch = 0; ch < 4; ch++) {
                auto at = [&](int px, int py) { return (int)src[((size_t)py * w + px) * 4 + ch]; };
                int sum = at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) +
                          at(2 * x + 1, 2 * y + 1);
                out[((size_t)y * nw + x) * 4 + ch] = (unsigned char)((sum + 2) / 4);
            }
    *outW = nw;
    *outH = nh;
    return out;
}

int levelParam(int level, GLenum what) {
    GLint v = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, what, &v);
    return v;
}

// Number of levels with a non-zero width, counting from 0.
int levelCount() {
    int n = 0;
    while (n < 20 && levelParam(n, GL_TEXTURE_WIDTH) > 0) n++;
    return n;
}

int texParam(GLenum what) {
    GLint v = -1;
    glGetTexParameteriv(GL_TEXTURE_2D, what, &v);
    return v;
}

Bytes readLevel(int level, GLenum format, GLenum type, size_t bytesPerPixel) {
    Bytes out((size_t)levelParam(level, GL_TEXTURE_WIDTH) * levelParam(level, GL_TEXTURE_HEIGHT) *
              bytesPerPixel);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, level, format, type, out.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return out;
}

class Texture : public GLTest {};

struct KindCase {
    int kind;
    int mag, min;  // expected filters (GL defaults for a kind outside 0..2)
    int levels;    // for the 16x16 source
};

TEST_F(Texture, KindsSetFiltersWrapAndLevels) {
    const KindCase cases[] = {
        {oglTexture_nearest, GL_NEAREST, GL_NEAREST, 1},
        {oglTexture_linear, GL_LINEAR, GL_LINEAR, 1},
        {oglTexture_mipmap, GL_LINEAR, GL_LINEAR_MIPMAP_LINEAR, 5},
        {3, GL_LINEAR, GL_NEAREST_MIPMAP_LINEAR, 1},
    };
    Bytes src = randomBytes(16 * 16 * 4, 1);
    for (const KindCase &c : cases) {
        SCOPED_TRACE(c.kind);
        for (int wrap : {GL_REPEAT, GL_CLAMP_TO_EDGE}) {
            oglTexture tex(src.data(), 16, 16, (oglTexture_t)c.kind, GL_RGBA, GL_UNSIGNED_BYTE, GL_RGBA8,
                           wrap, GL_TEXTURE_2D);
            GLint bound = 0;
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
            EXPECT_EQ((GLuint)bound, tex.handle);
            EXPECT_EQ(texParam(GL_TEXTURE_MAG_FILTER), c.mag);
            EXPECT_EQ(texParam(GL_TEXTURE_MIN_FILTER), c.min);
            EXPECT_EQ(texParam(GL_TEXTURE_WRAP_S), wrap);
            EXPECT_EQ(texParam(GL_TEXTURE_WRAP_T), wrap);
            EXPECT_EQ(levelCount(), c.levels);
            for (int level = 0; level < c.levels; level++) {
                EXPECT_EQ(levelParam(level, GL_TEXTURE_WIDTH), 16 >> level);
                EXPECT_EQ(levelParam(level, GL_TEXTURE_HEIGHT), 16 >> level);
            }
            EXPECT_EQ(readLevel(0, GL_RGBA, GL_UNSIGNED_BYTE, 4), src);
        }
    }
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(Texture, FastChainMatchesBoxReferenceOnEverySize) {
    for (int side : {1, 2, 3, 5, 7, 8, 13, 16, 33, 64, 100}) {
        SCOPED_TRACE(side);
        Bytes src = randomBytes((size_t)side * side * 4, side);
        oglTexture tex(src.data(), side, side, oglTexture_mipmap, GL_RGBA, GL_UNSIGNED_BYTE, GL_RGBA8,
                       GL_REPEAT, GL_TEXTURE_2D);
        Bytes expected = src;
        int w = side, h = side, level = 0;
        while (w > 0) {
            SCOPED_TRACE(level);
            ASSERT_EQ(levelParam(level, GL_TEXTURE_WIDTH), w);
            ASSERT_EQ(levelParam(level, GL_TEXTURE_HEIGHT), h);
            EXPECT_EQ(readLevel(level, GL_RGBA, GL_UNSIGNED_BYTE, 4), expected);
            expected = boxReference(expected, w, h, &w, &h);
            level++;
        }
        EXPECT_EQ(levelCount(), level);
    }
}

TEST_F(Texture, FiveByFiveGivesFiveTwoOne) {
    Bytes src = randomBytes(5 * 5 * 4, 55);
    oglTexture tex(src.data(), 5, 5, oglTexture_mipmap, GL_RGBA, GL_UNSIGNED_BYTE, GL_RGBA8, GL_REPEAT,
                   GL_TEXTURE_2D);
    ASSERT_EQ(levelCount(), 3);
    EXPECT_EQ(levelParam(1, GL_TEXTURE_WIDTH), 2);
    EXPECT_EQ(levelParam(2, GL_TEXTURE_WIDTH), 1);
    Bytes level1 = readLevel(1, GL_RGBA, GL_UNSIGNED_BYTE, 4);
    for (int ch = 0; ch < 4; ch++) {
        int sum = src[0 + ch] + src[4 + ch] + src[20 + ch] + src[24 + ch];  // (0,0) (1,0) (0,1) (1,1)
        EXPECT_EQ(level1[ch], (sum + 2) / 4);
    }
}

TEST(FastRow, RoundsHalvesUpPerChannel) {
    // Byte 0 sees 0,0,0,1 (-> 0); byte 1 sees 0,0,1,1 (a half, rounds up to 1); byte 2
    // sees 255 four times (stays 255); byte 3 sees 1,2,3,4 (2.5 -> 3).
    auto word = [](unsigned b0, unsigned b1, unsigned b2, unsigned b3) {
        return b0 | b1 << 8 | b2 << 16 | b3 << 24;
    };
    const unsigned int row0[2] = {word(0, 0, 255, 1), word(0, 0, 255, 2)};
    const unsigned int row1[2] = {word(0, 1, 255, 3), word(1, 1, 255, 4)};
    unsigned int out = 0;
    oglBuildFastRow(1, row0, row1, &out);
    EXPECT_EQ(out, word(0, 1, 255, 3));
}

TEST(FastRow, BitIdenticalToScalarFormulaForEveryLength) {
    std::mt19937 gen(7);
    for (int n = 0; n <= 70; n++) {
        SCOPED_TRACE(n);
        // Odd source widths (2n + 1) leave an unread last pixel, as odd levels do.
        std::vector<unsigned int> row0(2 * n + 1), row1(2 * n + 1), out(n + 1, 0x12345678u);
        for (auto &v : row0) v = gen();
        for (auto &v : row1) v = gen();
        if (n == 5) {  // extremes in one case
            std::fill(row0.begin(), row0.end(), 0xFFFFFFFFu);
            std::fill(row1.begin(), row1.end(), 0xFFFFFFFFu);
        }
        oglBuildFastRow(n, row0.data(), row1.data(), out.data());
        for (int i = 0; i < n; i++) {
            unsigned int expected = 0;
            for (int ch = 0; ch < 4; ch++) {
                auto byte = [&](unsigned int word) { return (word >> (8 * ch)) & 0xFFu; };
                unsigned int sum = byte(row0[2 * i]) + byte(row0[2 * i + 1]) + byte(row1[2 * i]) +
                                   byte(row1[2 * i + 1]);
                expected |= ((sum + 2) / 4) << (8 * ch);
            }
            ASSERT_EQ(out[i], expected) << "pixel " << i;
        }
        EXPECT_EQ(out[n], 0x12345678u) << "wrote past the row";
    }
}

// Every combination of bytes near the ends and the middle, where rounding and carries
// go wrong first; one combination per output pixel, the same in all four channels.
TEST(FastRow, BitIdenticalOnEdgeByteCombinations) {
    const unsigned edges[] = {0, 1, 2, 3, 127, 128, 129, 253, 254, 255};
    std::vector<unsigned int> row0, row1, expected;
    for (unsigned a : edges)
        for (unsigned b : edges)
            for (unsigned c : edges)
                for (unsigned d : edges) {
                    row0.push_back(a * 0x01010101u);
                    row0.push_back(b * 0x01010101u);
                    row1.push_back(c * 0x01010101u);
                    row1.push_back(d * 0x01010101u);
                    expected.push_back((a + b + c + d + 2) / 4 * 0x01010101u);
                }
    std::vector<unsigned int> out(expected.size());
    oglBuildFastRow((int)out.size(), row0.data(), row1.data(), out.data());
    EXPECT_EQ(out, expected);
}

// Both BGRA layouts must come out of the texture as GL itself reads the unconverted
// source: upload it raw with glTexImage2D and compare.
TEST_F(Texture, BgraSourcesReadAsGLReadsThem) {
    const int side = 16;
    Bytes src = randomBytes(side * side * 4, 99);
    for (int type : {GL_UNSIGNED_BYTE, GL_UNSIGNED_INT_8_8_8_8_REV}) {
        SCOPED_TRACE(type);
        GLuint raw = 0;
        glGenTextures(1, &raw);
        glBindTexture(GL_TEXTURE_2D, raw);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, side, side, 0, GL_BGRA, type, src.data());
        Bytes glReading = readLevel(0, GL_RGBA, GL_UNSIGNED_BYTE, 4);
        glDeleteTextures(1, &raw);

        for (oglTexture_t kind : {oglTexture_linear, oglTexture_mipmap}) {
            oglTexture tex(src.data(), side, side, kind, GL_BGRA, type, GL_RGBA8, GL_REPEAT, GL_TEXTURE_2D);
            EXPECT_EQ(readLevel(0, GL_RGBA, GL_UNSIGNED_BYTE, 4), glReading);
            EXPECT_EQ(levelCount(), kind == oglTexture_mipmap ? 5 : 1);
        }
    }
    // And the byte type is plainly bytes 2, 1, 0, 3.
    oglTexture tex(src.data(), side, side, oglTexture_linear, GL_BGRA, GL_UNSIGNED_BYTE, GL_RGBA8,
                   GL_REPEAT, GL_TEXTURE_2D);
    Bytes rgba = readLevel(0, GL_RGBA, GL_UNSIGNED_BYTE, 4);
    EXPECT_EQ(rgba[0], src[2]);
    EXPECT_EQ(rgba[1], src[1]);
    EXPECT_EQ(rgba[2], src[0]);
    EXPECT_EQ(rgba[3], src[3]);
}

TEST(Convert, ReordersEachPixel) {
    const unsigned char src[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    unsigned char out[8];
    convertBGRAtoRGBA(out, src, 2);
    EXPECT_EQ(Bytes(out, out + 8), (Bytes{3, 2, 1, 4, 7, 6, 5, 8}));
    convertARGBtoRGBA(out, src, 2);
    EXPECT_EQ(Bytes(out, out + 8), (Bytes{2, 3, 4, 1, 6, 7, 8, 5}));
}

// Vector bodies and scalar tails, on buffers that are not 16-byte aligned and in place,
// must give every pixel its source bytes and write nothing past n pixels.
TEST(Convert, EveryLengthAndAlignmentMatchesTheByteOrder) {
    struct Case {
        void (*convert)(unsigned char *, const unsigned char *, int);
        int from[4];  // source byte of each destination byte
    };
    const Case cases[] = {{convertBGRAtoRGBA, {2, 1, 0, 3}}, {convertARGBtoRGBA, {1, 2, 3, 0}}};
    for (const Case &c : cases) {
        for (int n = 0; n <= 37; n++) {
            SCOPED_TRACE(n);
            Bytes src = randomBytes((size_t)n * 4 + 3, n);
            Bytes out((size_t)n * 4 + 8, 0xAB);
            c.convert(out.data() + 1, src.data() + 3, n);
            for (int i = 0; i < n; i++)
                for (int b = 0; b < 4; b++)
                    ASSERT_EQ(out[1 + 4 * i + b], src[3 + 4 * i + c.from[b]]) << "pixel " << i;
            EXPECT_EQ(out[0], 0xAB);
            EXPECT_EQ(out[1 + 4 * n], 0xAB) << "wrote past the last pixel";
            Bytes inPlace(src.begin() + 3, src.end());
            c.convert(inPlace.data(), inPlace.data(), n);
            EXPECT_TRUE(std::equal(inPlace.begin(), inPlace.end(), out.begin() + 1)) << "in place";
        }
    }
}

TEST_F(Texture, BgraMipmap256HasNineLevelsOfConvertedPixels) {
    Bytes src = randomBytes(256 * 256 * 4, 256);
    Bytes rgba(src.size());
    convertBGRAtoRGBA(rgba.data(), src.data(), 256 * 256);
    oglTexture tex(src.data(), 256, 256, oglTexture_mipmap, GL_BGRA, GL_UNSIGNED_BYTE, GL_RGBA8,
                   GL_REPEAT, GL_TEXTURE_2D);
    EXPECT_EQ(levelCount(), 9);
    int w, h;
    EXPECT_EQ(readLevel(1, GL_RGBA, GL_UNSIGNED_BYTE, 4), boxReference(rgba, 256, 256, &w, &h));
}

// Square BGRA images are reordered in the fast builder's bands, threaded when they are
// large: every level must be the one of the image reordered first, odd last rows too.
TEST_F(Texture, BgraChainsMatchTheChainsOfTheReorderedImage) {
    for (int side : {255, 513, 1024}) {
        Bytes src = randomBytes((size_t)side * side * 4, side + 1);
        Bytes rgba(src.size());
        convertBGRAtoRGBA(rgba.data(), src.data(), side * side);
        std::vector<Bytes> expected;
        {
            oglTexture tex(rgba.data(), side, side, oglTexture_mipmap, GL_RGBA, GL_UNSIGNED_BYTE, GL_RGBA8,
                           GL_REPEAT, GL_TEXTURE_2D);
            for (int level = 0; level < levelCount(); level++)
                expected.push_back(readLevel(level, GL_RGBA, GL_UNSIGNED_BYTE, 4));
        }
        for (int type : {GL_UNSIGNED_BYTE, GL_UNSIGNED_INT_8_8_8_8_REV}) {
            SCOPED_TRACE(testing::Message() << side << " type " << type);
            oglTexture tex(src.data(), side, side, oglTexture_mipmap, GL_BGRA, type, GL_RGBA8, GL_REPEAT,
                           GL_TEXTURE_2D);
            ASSERT_EQ(levelCount(), (int)expected.size());
            for (int level = 0; level < levelCount(); level++)
                EXPECT_TRUE(readLevel(level, GL_RGBA, GL_UNSIGNED_BYTE, 4) == expected[level]) << "level " << level;
        }
    }
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// Images the fast builder cannot take go to GLU, which keeps the aspect ratio down to
// 1x1 and filters each channel of its own type.
TEST_F(Texture, OtherImagesGoThroughGlu) {
    {
        Bytes src = randomBytes(256 * 128 * 4, 3);
        oglTexture tex(src.data(), 256, 128, oglTexture_mipmap, GL_RGBA, GL_UNSIGNED_BYTE, GL_RGBA8,
                       GL_REPEAT, GL_TEXTURE_2D);
        ASSERT_EQ(levelCount(), 9);
        EXPECT_EQ(levelParam(7, GL_TEXTURE_HEIGHT), 1);
        EXPECT_EQ(levelParam(8, GL_TEXTURE_WIDTH), 1);
        EXPECT_EQ(levelParam(8, GL_TEXTURE_HEIGHT), 1);  // the fast chain would stop at 1x0
    }
    {
        Bytes src = randomBytes(8 * 8, 4);
        oglTexture tex(src.data(), 8, 8, oglTexture_mipmap, GL_LUMINANCE, GL_UNSIGNED_BYTE, GL_LUMINANCE8,
                       GL_REPEAT, GL_TEXTURE_2D);
        ASSERT_EQ(levelCount(), 4);
        Bytes level1 = readLevel(1, GL_RED, GL_UNSIGNED_BYTE, 1);
        int sum = src[0] + src[1] + src[8] + src[9];
        EXPECT_NEAR(level1[0], sum / 4.0, 0.5);
    }
    {
        // Square RGBA floats: 16 bytes a pixel, which the 32-bit box filter would garble.
        std::vector<float> src(4 * 4 * 4);
        for (size_t i = 0; i < src.size(); i++) src[i] = (float)(i % 7) / 8.0f;
        oglTexture tex((const unsigned char *)src.data(), 4, 4, oglTexture_mipmap, GL_RGBA, GL_FLOAT,
                       GL_RGBA32F, GL_REPEAT, GL_TEXTURE_2D);
        ASSERT_EQ(levelCount(), 3);
        std::vector<float> level1(2 * 2 * 4);
        glGetTexImage(GL_TEXTURE_2D, 1, GL_RGBA, GL_FLOAT, level1.data());
        for (int ch = 0; ch < 4; ch++) {
            float mean = (src[ch] + src[4 + ch] + src[16 + ch] + src[20 + ch]) / 4;
            EXPECT_NEAR(level1[ch], mean, 1e-6) << "channel " << ch;
        }
    }
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// Rows are tightly packed whatever their byte length, and the caller's unpack alignment
// survives the upload.
TEST_F(Texture, OddRowLengthsArePackedTightly) {
    Bytes src = randomBytes(5 * 3, 5);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    oglTexture tex(src.data(), 5, 3, oglTexture_nearest, GL_LUMINANCE, GL_UNSIGNED_BYTE, GL_LUMINANCE8,
                   GL_CLAMP_TO_EDGE, GL_TEXTURE_2D);
    GLint alignment = 0;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 8);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    EXPECT_EQ(readLevel(0, GL_RED, GL_UNSIGNED_BYTE, 1), src);
}

TEST_F(Texture, NullSourceMakesTextureOfRequestedSize) {
    struct Case {
        oglTexture_t kind;
        int format, type, internal, levels;
    };
    const Case cases[] = {
        {oglTexture_linear, GL_RGBA, GL_UNSIGNED_BYTE, GL_RGBA8, 1},
        {oglTexture_mipmap, GL_RGBA, GL_UNSIGNED_BYTE, GL_RGBA8, 4},
        {oglTexture_mipmap, GL_BGRA, GL_UNSIGNED_BYTE, GL_RGBA8, 4},
        {oglTexture_nearest, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, GL_DEPTH_COMPONENT, 1},
        {oglTexture_linear, GL_RGBA, GL_FLOAT, GL_RGBA32F, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        oglTexture tex(nullptr, 8, 8, c.kind, c.format, c.type, c.internal, GL_REPEAT, GL_TEXTURE_2D);
        EXPECT_EQ(levelCount(), c.levels);
        EXPECT_EQ(levelParam(0, GL_TEXTURE_WIDTH), 8);
        EXPECT_EQ(levelParam(0, GL_TEXTURE_HEIGHT), 8);
    }
}

TEST_F(Texture, OneByOneMipmapHasLevelZeroOnly) {
    const unsigned char pixel[4] = {10, 20, 30, 40};
    oglTexture tex(pixel, 1, 1, oglTexture_mipmap, GL_RGBA, GL_UNSIGNED_BYTE, GL_RGBA8, GL_REPEAT,
                   GL_TEXTURE_2D);
    EXPECT_EQ(levelCount(), 1);
    EXPECT_EQ(readLevel(0, GL_RGBA, GL_UNSIGNED_BYTE, 4), Bytes(pixel, pixel + 4));
}

std::set<GLuint> liveTextures() {
    std::set<GLuint> live;
    for (GLuint name = 1; name < 5000; name++)
        if (glIsTexture(name)) live.insert(name);
    return live;
}

TEST_F(Texture, DestructorAndFailedConstructionReleaseTheName) {
    std::set<GLuint> before = liveTextures();
    GLuint name;
    {
        oglTexture tex(nullptr, 4, 4, oglTexture_linear, GL_RGBA, GL_UNSIGNED_BYTE, GL_RGBA8, GL_REPEAT,
                       GL_TEXTURE_2D);
        name = tex.handle;
        EXPECT_TRUE(glIsTexture(name));
    }
    EXPECT_FALSE(glIsTexture(name));
    // A scratch image that cannot be had.
    ogl_detail::failAllocationsFrom(64);
    EXPECT_THROW(oglTexture(nullptr, 16, 16, oglTexture_linear, GL_RGBA, GL_UNSIGNED_BYTE, GL_RGBA8,
                            GL_REPEAT, GL_TEXTURE_2D),
                 std::bad_alloc);
    ogl_detail::failAllocationsFrom(SIZE_MAX);
    EXPECT_EQ(liveTextures(), before);
}

TEST_F(Texture, FastBuilderOutOfMemoryIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<unsigned char> image(16 * 16 * 4);
    EXPECT_DEATH(
        {
            ogl_detail::failAllocationsFrom(64);
            oglBuildFast2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, 16, 16, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
        },
        "FATAL OpenGL Error in oglBuildFast2DMipmaps: out of memory for the mipmap levels");
}

// Direct calls of any shape: the chain follows the width, heights may reach 0 first,
// a null source gives every level of the chain without contents, and each filtered level
// is the box average of the one before.
TEST_F(Texture, DirectCallsFollowTheWidth) {
    struct Case {
        int w, h;
        bool null;
        std::vector<std::pair<int, int>> sizes;
    };
    const Case cases[] = {
        {8, 2, false, {{8, 2}, {4, 1}, {2, 0}, {1, 0}}},
        {2, 8, false, {{2, 8}, {1, 4}}},
        {5, 3, false, {{5, 3}, {2, 1}, {1, 0}}},
        {64, 64, true, {{64, 64}, {32, 32}, {16, 16}, {8, 8}, {4, 4}, {2, 2}, {1, 1}}},
        {8, 2, true, {{8, 2}, {4, 1}, {2, 0}, {1, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << (c.null ? " null" : ""));
        GLuint tex = 0;
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        Bytes src = randomBytes((size_t)c.w * c.h * 4, c.w * 31 + c.h);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        oglBuildFast2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, c.w, c.h, GL_RGBA, GL_UNSIGNED_BYTE,
                              c.null ? nullptr : src.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        Bytes expected = src;
        int w = c.w, h = c.h;
        for (size_t level = 0; level < c.sizes.size(); level++) {
            SCOPED_TRACE(level);
            EXPECT_EQ(levelParam(level, GL_TEXTURE_WIDTH), c.sizes[level].first);
            EXPECT_EQ(levelParam(level, GL_TEXTURE_HEIGHT), c.sizes[level].second);
            if (!c.null && h > 0) {
                EXPECT_EQ(readLevel(level, GL_RGBA, GL_UNSIGNED_BYTE, 4), expected);
            }
            expected = boxReference(expected, w, h, &w, &h);
        }
        EXPECT_EQ(levelParam(c.sizes.size(), GL_TEXTURE_WIDTH), 0) << "a level past the chain";
        glDeleteTextures(1, &tex);
    }
}

// A level 0 that GL refuses (a little wider than it can take) leaves its error for the
// caller and nothing else: level 1 would fit, but is not made. A reordered source is
// refused before its bands, with the workers busy on them.
TEST_F(Texture, RefusedLevelZeroEndsTheChain) {
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    struct Case {
        int h;
        bool reorder;
        int workers;
    };
    const Case cases[] = {{2, false, 0}, {2, true, 0}, {256, true, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << " rows" << (c.reorder ? ", reordered, " : ", ") << c.workers
                                        << " workers");
        const int w = maxSize + 1;
        Bytes src((size_t)w * c.h * 4, 7);
        std::vector<unsigned int> level0(c.reorder ? (size_t)w * c.h : 0);
        GLuint tex = 0;
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        ogl_detail::buildFastMipmaps(GL_TEXTURE_2D, GL_RGBA8, w, c.h, GL_RGBA, GL_UNSIGNED_BYTE, src.data(),
                                     c.workers, c.reorder ? convertBGRAtoRGBA : nullptr, level0.data());
        EXPECT_EQ(glGetError(), (GLenum)GL_INVALID_VALUE);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR) << "more than the refusal";
        EXPECT_EQ(levelParam(0, GL_TEXTURE_WIDTH), 0);
        EXPECT_EQ(levelParam(1, GL_TEXTURE_WIDTH), 0);
        glDeleteTextures(1, &tex);
    }
}

// A reordered level 0 goes to GL in bands of rows after its storage: on one texture in
// turn, fresh, reused at the same size with other pixels and made smaller, every level
// must be the one of the reordered image, the last short band included, and the
// caller's pending error and unpack state must come through.
TEST_F(Texture, ReorderedBandsFillEveryLevelAsTheReorderedImage) {
    struct Step {
        int w, h, seed;
    };
    const Step steps[] = {{300, 203, 1}, {300, 203, 2}, {97, 1000, 3}, {64, 64, 4}};
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (const Step &s : steps) {
        SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << " seed " << s.seed);
        Bytes src = randomBytes((size_t)s.w * s.h * 4, s.seed);
        Bytes rgba(src.size());
        convertBGRAtoRGBA(rgba.data(), src.data(), s.w * s.h);
        std::vector<Bytes> expected;
        {
            GLuint plain = 0;
            glGenTextures(1, &plain);
            glBindTexture(GL_TEXTURE_2D, plain);
            ogl_detail::buildFastMipmaps(GL_TEXTURE_2D, GL_RGBA8, s.w, s.h, GL_RGBA, GL_UNSIGNED_BYTE,
                                         rgba.data(), 0);
            for (int level = 0; levelParam(level, GL_TEXTURE_WIDTH) > 0; level++)
                expected.push_back(readLevel(level, GL_RGBA, GL_UNSIGNED_BYTE, 4));
            glDeleteTextures(1, &plain);
            glBindTexture(GL_TEXTURE_2D, tex);
        }
        for (int workers : {0, 3}) {
            SCOPED_TRACE(workers);
            std::vector<unsigned int> level0((size_t)s.w * s.h);
            glEnable(0xFFFF);  // the caller's error, pending across the build
            ogl_detail::buildFastMipmaps(GL_TEXTURE_2D, GL_RGBA8, s.w, s.h, GL_RGBA, GL_UNSIGNED_BYTE, src.data(),
                                         workers, convertBGRAtoRGBA, level0.data());
            EXPECT_EQ(glGetError(), (GLenum)GL_INVALID_ENUM);
            EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
            GLint alignment = 0;
            glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
            EXPECT_EQ(alignment, 1);
            // Levels past a narrower chain keep what an earlier build left there.
            ASSERT_GE(levelCount(), (int)expected.size());
            for (int level = 0; level < (int)expected.size(); level++)
                EXPECT_TRUE(readLevel(level, GL_RGBA, GL_UNSIGNED_BYTE, 4) == expected[level]) << "level " << level;
        }
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glDeleteTextures(1, &tex);
}

// A fresh texture is told its chain length before level 0 and gets GL's default back;
// a texture with its own maximum level keeps it.
TEST_F(Texture, MaxLevelIsLeftAsFound) {
    Bytes src = randomBytes(32 * 32 * 4, 32);
    for (int own : {-1, 3}) {
        SCOPED_TRACE(own);
        GLuint tex = 0;
        glGenTextures(1, &tex);
        glBindTexture(GL_TEXTURE_2D, tex);
        if (own >= 0) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, own);
        oglBuildFast2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, 32, 32, GL_RGBA, GL_UNSIGNED_BYTE, src.data());
        EXPECT_EQ(texParam(GL_TEXTURE_MAX_LEVEL), own >= 0 ? own : 1000);
        EXPECT_EQ(levelCount(), 6);
        glDeleteTextures(1, &tex);
    }
}

// Through GL: each level is uploaded only once every band has finished it.
TEST_F(Texture, ThreadedChainUploadsTheSameLevels) {
    // Uneven bands, odd sizes, a square power of two and levels left to the calling thread.
    const std::pair<int, int> sizes[] = {{255, 255}, {512, 130}, {97, 1000}, {1024, 1024}};
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        Bytes src = randomBytes((size_t)w * h * 4, w * h);
        std::vector<Bytes> levels[2];
        for (int pass = 0; pass < 2; pass++) {
            GLuint tex = 0;
            glGenTextures(1, &tex);
            glBindTexture(GL_TEXTURE_2D, tex);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            ogl_detail::buildFastMipmaps(GL_TEXTURE_2D, GL_RGBA8, w, h, GL_RGBA, GL_UNSIGNED_BYTE, src.data(),
                                         pass == 0 ? 0 : 3);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            for (int level = 0; levelParam(level, GL_TEXTURE_WIDTH) > 0; level++)
                levels[pass].push_back(levelParam(level, GL_TEXTURE_HEIGHT) > 0
                                           ? readLevel(level, GL_RGBA, GL_UNSIGNED_BYTE, 4)
                                           : Bytes());
            glDeleteTextures(1, &tex);
        }
        EXPECT_EQ(levels[1].size(), ogl_detail::mipChain(w, h).levels);
        EXPECT_TRUE(levels[1] == levels[0]);
    }
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

}  // namespace
