// Texture upload, the BGRA reorderings, and the fast mipmap chain's upload (its filter is
// in mipmap.cpp, its workers in mipmap_pool.cpp).
#include <GL/glew.h>
#include <GL/glu.h>
#include <stdlib.h>
#include <sys/mman.h>

#include <memory>
#include <new>

#include "ogl/alloc_internal.h"
#include "ogl/check.h"
#include "ogl/texture.h"
#include "ogl/texture_internal.h"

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

// Both reorderings move whole bytes within a pixel, so on a little-endian host they are
// shifts of 32-bit words: four pixels per SSE2 operation, the odd rest byte by byte.
void convertBGRAtoRGBA(unsigned char *dest, const unsigned char *src, int n) {
    int i = 0;
#ifdef __SSE2__
    const __m128i keep = _mm_set1_epi32((int)0xFF00FF00u);  // G and A stay
    for (; i + 4 <= n; i += 4, dest += 16, src += 16) {
        __m128i v = _mm_loadu_si128((const __m128i *)src);
        __m128i rb = _mm_andnot_si128(keep, v);
        __m128i swapped = _mm_or_si128(_mm_srli_epi32(rb, 16), _mm_slli_epi32(rb, 16));
        _mm_storeu_si128((__m128i *)dest, _mm_or_si128(_mm_and_si128(v, keep), swapped));
    }
#endif
    for (; i < n; i++, dest += 4, src += 4) {
        unsigned char b = src[0], g = src[1], r = src[2], a = src[3];
        dest[0] = r;
        dest[1] = g;
        dest[2] = b;
        dest[3] = a;
    }
}

void convertARGBtoRGBA(unsigned char *dest, const unsigned char *src, int n) {
    int i = 0;
#ifdef __SSE2__
    for (; i + 4 <= n; i += 4, dest += 16, src += 16) {
        __m128i v = _mm_loadu_si128((const __m128i *)src);
        _mm_storeu_si128((__m128i *)dest, _mm_or_si128(_mm_srli_epi32(v, 8), _mm_slli_epi32(v, 24)));
    }
#endif
    for (; i < n; i++, dest += 4, src += 4) {
        unsigned char a = src[0], r = src[1], g = src[2], b = src[3];
        dest[0] = r;
        dest[1] = g;
        dest[2] = b;
        dest[3] = a;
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

// The scratch is written once per call on a fresh mapping, where every 4 KiB page costs a
// fault; large ones ask for 2 MiB pages, which cuts that cost several times.
static unsigned int *allocScratch(size_t bytes) {
    const size_t hugePage = (size_t)2 << 20;
    if (bytes < hugePage) return (unsigned int *)ogl_detail::allocate(bytes ? bytes : 4);
    size_t rounded = (bytes + hugePage - 1) / hugePage * hugePage;
    void *p = ogl_detail::allocate(rounded, hugePage);
    if (p) madvise(p, rounded, MADV_HUGEPAGE);
    return (unsigned int *)p;
}

// A source-sized scratch image; throws std::bad_alloc when it cannot be had.
static unsigned char *allocScratchBytes(size_t bytes) {
    void *p = allocScratch(bytes);
    if (!p) throw std::bad_alloc();
    return (unsigned char *)p;
}

void oglUploadTexture2D(const unsigned char *src, int w, int h, oglTexture_t kind, int srcFormat,
                        int srcType, int internalFormat, int wrap, int target) {
    size_t pixels = (size_t)(w > 0 ? w : 0) * (size_t)(h > 0 ? h : 0);
    std::unique_ptr<unsigned char, void (*)(void *)> scratch(nullptr, free);
    const unsigned char *raw = nullptr;  // a BGRA source the fast builder's workers reorder
    ogl_detail::PixelReorder reorder = nullptr;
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
        reorder = bytesAreARGB ? convertARGBtoRGBA : convertBGRAtoRGBA;
        scratch.reset(allocScratchBytes(pixels * 4));
        if (kind == oglTexture_mipmap && w == h) {
            raw = src;  // the builder's workers and this thread make the copy together
        } else {
            for (int row = 0; row < h; row++) {
                size_t offset = (size_t)row * w * 4;
                reorder(scratch.get() + offset, src + offset, w);
            }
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
    else if (raw)
        ogl_detail::buildFastMipmaps(target, internalFormat, w, w, srcFormat, srcType, raw,
                                     ogl_detail::mipmapWorkers(w, w), reorder, (unsigned int *)src);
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

using namespace ogl_detail;

namespace {

// Whether GL took level 0: a rejected image leaves another size (or none) there.
bool levelZeroTaken(int target, int width, int height) {
    GLint w = -1, h = -1;
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_HEIGHT, &h);
    return w == width && h == height;
}

// Each level of a chain with its one glTexImage2D call; a level 0 that went without
// pixels is then filled in bands of rows, each read with the unpack state that would
// have read the whole level.
struct ChainUpload {
    int target, internalFormat, format, type;
    const MipChain &c;

    bool operator()(int n, const unsigned int *pixels) const {
        glTexImage2D(target, n, internalFormat, c.width[n], c.height[n], 0, format, type, pixels);
        // After a refused level 0 (too large, say) the rest is wasted work.
        return n > 0 || levelZeroTaken(target, c.width[0], c.height[0]);
    }
    void operator()(int first, int last, const unsigned int *pixels) const {
        glTexSubImage2D(target, 0, 0, first, c.width[0], last - first, format, type,
                        pixels + (size_t)first * c.width[0]);
    }
};

}  // namespace

namespace ogl_detail {

void buildFastMipmaps(int target, int internalFormat, int width, int height, int format, int type,
                      const void *data, int workers, PixelReorder reorder, unsigned int *level0) {
    const MipChain c = mipChain(width, height);
    ChainUpload upload{target, internalFormat, format, type, c};

    // A texture without images would first get storage for level 0 alone and then again
    // for the whole chain; telling GL the chain's length first saves the first one.
    GLint maxLevel = 0, oldWidth = -1;
    if (target == GL_TEXTURE_2D) {
        glGetTexParameteriv(target, GL_TEXTURE_MAX_LEVEL, &maxLevel);
        glGetTexLevelParameteriv(target, 0, GL_TEXTURE_WIDTH, &oldWidth);
    }
    const GLint defaultMaxLevel = 1000;
    bool fresh = target == GL_TEXTURE_2D && oldWidth == 0 && maxLevel == defaultMaxLevel;
    if (fresh) glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, c.levels - 1);

    if (!data) {
        // Storage of undefined contents: nothing to filter.
        for (int n = 0; n < c.levels && upload(n, nullptr); n++) {}
    } else {
        unsigned int *scratch = allocScratch(c.pixels * 4);
        if (!scratch) oglExit("oglBuildFast2DMipmaps", "out of memory for the mipmap levels");
        runChain(c, data, scratch, workers, callLevelTake<ChainUpload>, &upload, reorder, level0,
                 callRowsTake<ChainUpload>);
        free(scratch);
    }
    if (fresh) glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, defaultMaxLevel);
}

}  // namespace ogl_detail

extern "C" void oglBuildFast2DMipmaps(int target, int internalFormat, int width, int height,
                                      int format, int type, const void *data) {
    buildFastMipmaps(target, internalFormat, width, height, format, type, data,
                     data ? mipmapWorkers(width, height) : 0);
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
