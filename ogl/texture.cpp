// Texture upload, the BGRA reorderings and the fast box-filter mipmap chain.
#include <GL/glew.h>
#include <GL/glu.h>
#include <stdlib.h>
#include <sys/mman.h>

#include <memory>
#include <new>

#include "check.h"
#include "ogl/alloc_internal.h"
#include "texture.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

void oglTextureType(oglTexture_t kind, unsigned int target) {
    switch (kind) {
    case oglTexture_nearest:
        glTexParameterf(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameterf(target, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        break;
    case oglTexture_linear:
        glTexParameterf(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameterf(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        break;
    case oglTexture_mipmap:
        glTexParameterf(target, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameterf(target, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        break;
    default:
        break;
    }
}

void convertBGRAtoRGBA(unsigned char *dest, const unsigned char *src, int n) {
    for (int i = 0; i < n; i++, dest += 4, src += 4) {
        dest[0] = src[2];
        dest[1] = src[1];
        dest[2] = src[0];
        dest[3] = src[3];
    }
}

void convertARGBtoRGBA(unsigned char *dest, const unsigned char *src, int n) {
    for (int i = 0; i < n; i++, dest += 4, src += 4) {
        dest[0] = src[1];
        dest[1] = src[2];
        dest[2] = src[3];
        dest[3] = src[0];
    }
}

// Bytes per pixel of a format/type pair; 16 (four floats, the widest) when unknown, so
// a scratch image made with it is never too short for GL to read.
static size_t pixelBytes(int format, int type) {
    switch (type) {
    case GL_UNSIGNED_BYTE_3_3_2: case GL_UNSIGNED_BYTE_2_3_3_REV:
        return 1;
    case GL_UNSIGNED_SHORT_5_6_5: case GL_UNSIGNED_SHORT_5_6_5_REV:
    case GL_UNSIGNED_SHORT_4_4_4_4: case GL_UNSIGNED_SHORT_4_4_4_4_REV:
    case GL_UNSIGNED_SHORT_5_5_5_1: case GL_UNSIGNED_SHORT_1_5_5_5_REV:
        return 2;
    case GL_UNSIGNED_INT_8_8_8_8: case GL_UNSIGNED_INT_8_8_8_8_REV:
    case GL_UNSIGNED_INT_10_10_10_2: case GL_UNSIGNED_INT_2_10_10_10_REV:
    case GL_UNSIGNED_INT_24_8: case GL_UNSIGNED_INT_10F_11F_11F_REV: case GL_UNSIGNED_INT_5_9_9_9_REV:
        return 4;
    case GL_FLOAT_32_UNSIGNED_INT_24_8_REV:
        return 8;
    }
    size_t channel;
    switch (type) {
    case GL_UNSIGNED_BYTE: case GL_BYTE: channel = 1; break;
    case GL_UNSIGNED_SHORT: case GL_SHORT: case GL_HALF_FLOAT: channel = 2; break;
    case GL_UNSIGNED_INT: case GL_INT: case GL_FLOAT: channel = 4; break;
    default: return 16;
    }
    switch (format) {
    case GL_RED: case GL_GREEN: case GL_BLUE: case GL_ALPHA: case GL_LUMINANCE:
    case GL_DEPTH_COMPONENT: case GL_STENCIL_INDEX: case GL_COLOR_INDEX:
    case GL_RED_INTEGER: case GL_GREEN_INTEGER: case GL_BLUE_INTEGER: case GL_ALPHA_INTEGER:
        return channel;
    case GL_LUMINANCE_ALPHA: case GL_RG: case GL_RG_INTEGER: case GL_DEPTH_STENCIL:
        return 2 * channel;
    case GL_RGB: case GL_BGR: case GL_RGB_INTEGER: case GL_BGR_INTEGER:
        return 3 * channel;
    case GL_RGBA: case GL_BGRA: case GL_RGBA_INTEGER: case GL_BGRA_INTEGER:
        return 4 * channel;
    }
    return 16;
}

// The fast builder averages bytes of 32-bit words: only four unsigned 8-bit channels
// per pixel survive that unchanged.
static bool fastMipmapType(int type) {
    return type == GL_UNSIGNED_BYTE || type == GL_UNSIGNED_INT_8_8_8_8 ||
           type == GL_UNSIGNED_INT_8_8_8_8_REV;
}

// A source-sized scratch image; throws std::bad_alloc when it cannot be had.
static unsigned char *allocScratchBytes(size_t bytes) {
    void *p = ogl_detail::allocate(bytes);
    if (!p) throw std::bad_alloc();
    return (unsigned char *)p;
}

void oglUploadTexture2D(const unsigned char *src, int w, int h, oglTexture_t kind, int srcFormat,
                        int srcType, int internalFormat, int wrap, int target) {
    size_t pixels = (size_t)(w > 0 ? w : 0) * (size_t)(h > 0 ? h : 0);
    std::unique_ptr<unsigned char, void (*)(void *)> scratch(nullptr, free);
    if (!src) {
        size_t bytes = pixelBytes(srcFormat, srcType);
        scratch.reset(allocScratchBytes(pixels * (bytes < 4 ? 4 : bytes)));
        src = scratch.get();
    } else if (srcFormat == GL_BGRA &&
               (srcType == GL_UNSIGNED_BYTE || srcType == GL_UNSIGNED_INT_8_8_8_8_REV)) {
        // A little-endian host stores an 8_8_8_8_REV BGRA word as bytes B, G, R, A:
        // the same layout as the byte type. A big-endian one stores A, R, G, B.
        bool bytesAreARGB = srcType == GL_UNSIGNED_INT_8_8_8_8_REV &&
                            __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__;
        scratch.reset(allocScratchBytes(pixels * 4));
        for (int row = 0; row < h; row++) {
            size_t offset = (size_t)row * w * 4;
            if (bytesAreARGB)
                convertARGBtoRGBA(scratch.get() + offset, src + offset, w);
            else
                convertBGRAtoRGBA(scratch.get() + offset, src + offset, w);
        }
        src = scratch.get();
        srcFormat = GL_RGBA;
        srcType = GL_UNSIGNED_BYTE;
    }

    // Our rows are tightly packed; GL's default would pad each to four bytes.
    GLint oldAlignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &oldAlignment);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (kind != oglTexture_mipmap)
        glTexImage2D(target, 0, internalFormat, w, h, 0, srcFormat, srcType, src);
    else if (w == h && (srcFormat == GL_RGBA || srcFormat == GL_BGRA) && fastMipmapType(srcType))
        oglBuildFast2DMipmaps(target, internalFormat, w, w, srcFormat, srcType, src);
    else
        gluBuild2DMipmaps(target, internalFormat, w, h, srcFormat, srcType, src);
    glPixelStorei(GL_UNPACK_ALIGNMENT, oldAlignment);
    scratch.reset();

    oglTextureType(kind, GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    oglCheck("after texture build");
}

// Box filter of four pixels, two 8-bit channels per 32-bit operation: bytes 0 and 2 in
// one pass, bytes 1 and 3 (pre-shifted by 2) in the other. Each lane's sum stays below
// 1023, so no carry reaches the next channel.
static inline unsigned int boxPixel(unsigned int a, unsigned int b, unsigned int c, unsigned int d) {
    unsigned int low = ((((a & 0x00FF00FFu) + (b & 0x00FF00FFu) + (c & 0x00FF00FFu) +
                          (d & 0x00FF00FFu) + 0x00020002u) >> 2) & 0x00FF00FFu);
    unsigned int high = ((((a >> 2) & 0x3FC03FC0u) + ((b >> 2) & 0x3FC03FC0u) +
                          ((c >> 2) & 0x3FC03FC0u) + ((d >> 2) & 0x3FC03FC0u) + 0x00800080u) &
                         0xFF00FF00u);
    return low | high;
}

#ifdef __SSE2__
// The same result for 16 channels at once, from byte averages that round up:
// x = avg(a, b), y = avg(c, d), and avg(x, y) is one too high exactly when a + b or
// c + d was odd and x + y is odd, so that low bit is taken off again.
static inline __m128i boxPixels(__m128i a, __m128i b, __m128i c, __m128i d) {
    __m128i x = _mm_avg_epu8(a, b);
    __m128i y = _mm_avg_epu8(c, d);
    __m128i oddPair = _mm_or_si128(_mm_xor_si128(a, b), _mm_xor_si128(c, d));
    __m128i tooHigh = _mm_and_si128(_mm_and_si128(oddPair, _mm_xor_si128(x, y)), _mm_set1_epi8(1));
    return _mm_sub_epi8(_mm_avg_epu8(x, y), tooHigh);
}

// Eight consecutive pixels split into the even ones (0, 2, 4, 6) and the odd ones.
static inline void loadPairs(const unsigned int *p, __m128i *even, __m128i *odd) {
    __m128 first = _mm_castsi128_ps(_mm_loadu_si128((const __m128i *)p));
    __m128 second = _mm_castsi128_ps(_mm_loadu_si128((const __m128i *)(p + 4)));
    *even = _mm_castps_si128(_mm_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0)));
    *odd = _mm_castps_si128(_mm_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1)));
}
#endif

void oglBuildFastRow(int n, const unsigned int *row0, const unsigned int *row1, unsigned int *dest) {
    int i = 0;
#ifdef __SSE2__
    for (; i + 4 <= n; i += 4) {
        __m128i a, b, c, d;
        loadPairs(row0 + 2 * i, &a, &b);
        loadPairs(row1 + 2 * i, &c, &d);
        _mm_storeu_si128((__m128i *)(dest + i), boxPixels(a, b, c, d));
    }
#endif
    for (; i < n; i++)
        dest[i] = boxPixel(row0[2 * i], row0[2 * i + 1], row1[2 * i], row1[2 * i + 1]);
}

// A scratch image is written once per call on a fresh mapping, where every 4 KiB page
// costs a fault; large ones ask for 2 MiB pages, which cuts that cost several times.
static unsigned int *allocScratch(size_t bytes) {
    const size_t hugePage = (size_t)2 << 20;
    if (bytes < hugePage) return (unsigned int *)ogl_detail::allocate(bytes ? bytes : 4);
    size_t rounded = (bytes + hugePage - 1) / hugePage * hugePage;
    void *p = ogl_detail::allocate(rounded, hugePage);
    if (p) madvise(p, rounded, MADV_HUGEPAGE);
    return (unsigned int *)p;
}

extern "C" void oglBuildFast2DMipmaps(int target, int internalFormat, int width, int height,
                                      int format, int type, const void *data) {
    size_t bytes = (size_t)(width > 0 ? width : 0) * (size_t)(height > 0 ? height : 0) * 4;
    unsigned int *scratch[2] = {allocScratch(bytes), allocScratch(bytes)};
    if (!scratch[0] || !scratch[1])
        oglExit("oglBuildFast2DMipmaps", "out of memory for the mipmap levels");

    const unsigned int *current = (const unsigned int *)data;
    int level = 0;
    for (;;) {
        glTexImage2D(target, level, internalFormat, width, height, 0, format, type, current);
        level++;
        unsigned int *dest = current == scratch[0] ? scratch[1] : scratch[0];
        int sourceWidth = width;
        width /= 2;
        height /= 2;
        if (width == 0) break;
        for (int j = 0; j < height; j++)
            oglBuildFastRow(width, current + (size_t)2 * j * sourceWidth,
                            current + (size_t)(2 * j + 1) * sourceWidth, dest + (size_t)j * width);
        current = dest;
    }
    free(scratch[0]);
    free(scratch[1]);
}

oglTexture::oglTexture(const unsigned char *src, int w, int h, oglTexture_t kind, int srcFormat,
                       int srcType, int internalFormat, int wrap, int target) {
    glGenTextures(1, &handle);
    glBindTexture(target, handle);
    try {
        oglUploadTexture2D(src, w, h, kind, srcFormat, srcType, internalFormat, wrap, target);
    } catch (...) {
        glDeleteTextures(1, &handle);
        throw;
    }
}

oglTexture::~oglTexture() { glDeleteTextures(1, &handle); }
