// Read-back of a framebuffer rectangle, its display texture, and the contrast stretch.
#include <GL/glew.h>
#include <stdio.h>
#include <stdlib.h>

#include "ogl/alloc_internal.h"
#include "ogl/check.h"
#include "ogl/readback.h"
#include "ogl/readback_internal.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

static int bytesPerPixel(oglReadback::buftype type) {
    return type == oglReadback::depthBuffer ? 2 : type == oglReadback::stencilBuffer ? 1 : 4;
}

static int readFormat(oglReadback::buftype type) {
    return type == oglReadback::depthBuffer     ? GL_DEPTH_COMPONENT
           : type == oglReadback::stencilBuffer ? GL_STENCIL_INDEX
                                                : GL_RGBA;
}

oglReadback::~oglReadback() {
    delete tex;
    free(data);
}

void oglReadback::read(int x_, int y_, int w_, int h_, buftype type_) {
    oglCheck("before oglReadback read");
    type = type_;
    x = x_;
    y = y_;
    w = w_;
    h = h_;
    dataValid = false;
    uploadFromData = type == stencilBuffer;  // GL cannot copy stencil into a texture
    switch (type) {
    case depthBuffer:
        glType = GL_UNSIGNED_SHORT;
        glFormat = GL_DEPTH_COMPONENT;
        texFormat = GL_DEPTH_COMPONENT;
        break;
    case stencilBuffer:
        glType = GL_UNSIGNED_BYTE;
        glFormat = GL_LUMINANCE;
        texFormat = GL_LUMINANCE8;
        break;
    case colorBuffer:
        glType = GL_UNSIGNED_BYTE;
        glFormat = GL_RGBA;
        texFormat = GL_RGBA8;
        break;
    default:
        abort();
    }
}

unsigned char *oglReadback::getData() {
    // In size_t: w * h * 4 passes INT_MAX from 23171 x 23171 on. A negative side needs
    // no buffer; glReadPixels reports it.
    size_t needed = 0;
    if (w > 0 && h > 0 &&
        __builtin_mul_overflow((size_t)w * (size_t)bytesPerPixel(type), (size_t)h, &needed)) {
        char what[120];
        snprintf(what, sizeof what, "%d x %d pixels of %d bytes do not fit in memory", w, h,
                 bytesPerPixel(type));
        oglExit("oglReadback getData", what);
    }
    if (dataSize < needed) {
        free(data);
        dataSize = 0;
        data = (unsigned char *)ogl_detail::allocate(needed);
        if (!data) {
            char what[120];
            snprintf(what, sizeof what, "cannot allocate %zu bytes for %d x %d pixels", needed, w, h);
            oglExit("oglReadback getData", what);
        }
        dataSize = needed;
    } else if (dataValid) {
        return data;
    }
    dataValid = true;
    // Rows are tightly packed, whatever their byte length.
    GLint oldAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &oldAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, w, h, readFormat(type), glType, data);
    glPixelStorei(GL_PACK_ALIGNMENT, oldAlignment);
    oglCheck("oglReadback glReadPixels");
    return data;
}

// Makes the display texture fit the rectangle and kind, re-creating it when either
// changed. True when it did; the new texture is then bound to GL_TEXTURE_2D.
static bool fitTexture(oglReadback &rb) {
    int tw = roundUp(rb.w), th = roundUp(rb.h);
    if (rb.tex && tw == rb.texW && th == rb.texH && rb.texType == rb.type) return false;
    delete rb.tex;
    rb.tex = nullptr;
    rb.texW = tw;
    rb.texH = th;
    rb.texType = rb.type;
    // No source: the upload makes a scratch image of undefined contents and frees it.
    rb.tex = new oglTexture(nullptr, tw, th, oglTexture_linear, rb.glFormat, rb.glType, rb.texFormat,
                            GL_CLAMP_TO_EDGE, GL_TEXTURE_2D);
    return true;
}

oglTexture *oglReadback::getTex() {
    fitTexture(*this);
    glBindTexture(GL_TEXTURE_2D, tex->handle);
    if (uploadFromData) {
        const unsigned char *pixels = getData();
        GLint oldAlignment = 4;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &oldAlignment);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, glFormat, glType, pixels);
        glPixelStorei(GL_UNPACK_ALIGNMENT, oldAlignment);
        oglCheck("oglReadback glTexSubImage2D");
    } else {
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, w, h);
        oglCheck("oglReadback glCopyTexSubImage2D");
    }
    return tex;
}

void oglReadback::show() {
    // Depth and stencil values are stretched to full contrast. A colour read-back is a
    // picture already and is shown as read.
    if (!oglKey('n', "Disable depth normalization")) {
        if (type == depthBuffer)
            normalizeColor((unsigned short *)getData(), w, h, 65535);
        else if (type == stencilBuffer)
            normalizeColor(getData(), w, h, 255);
    }
    // The texture is made and filled (from the stretched copy) before the attribute
    // push: filling or re-creating it while the stack holds the texture state makes the
    // driver keep memory it never gives back, about half a megabyte each time the view
    // changes in a 1000 x 700 window. A stencil read keeps filling from data afterwards,
    // since GL cannot copy stencil to a texture.
    GLint callerTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &callerTexture);
    GLuint before = tex ? tex->handle : 0;
    bool wasFromData = uploadFromData;
    uploadFromData = true;
    oglTexture *shown = getTex();
    uploadFromData = wasFromData;

    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(-1, -1, 0);
    glScaled(2.0 / w, 2.0 / h, 1.0);  // one unit per pixel of the rectangle
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);

    glBindTexture(GL_TEXTURE_2D, shown->handle);
    oglTextureType(oglTexture_linear, GL_TEXTURE_2D);
    float s = (float)w / (float)texW;
    float t = (float)h / (float)texH;
    glBegin(GL_QUAD_STRIP);
    glTexCoord2f(0, 0);
    glVertex3f(0, 0, 0);
    glTexCoord2f(s, 0);
    glVertex3f((float)w, 0, 0);
    glTexCoord2f(0, t);
    glVertex3f(0, (float)h, 0);
    glTexCoord2f(s, t);
    glVertex3f((float)w, (float)h, 0);
    glEnd();
    glPopAttrib();
    // The caller's texture bound again, unless it was the one just replaced.
    bool replaced = before != 0 && before != shown->handle;
    glBindTexture(GL_TEXTURE_2D, replaced && (GLuint)callerTexture == before ? 0 : (GLuint)callerTexture);
}

int roundUp(int n) {
    int p = 1;
    while (p < n && p < (1 << 30)) p *= 2;
    return p;
}

// Value range and stretch kernels.

// Widens [*lo, *hi] to take in n smallest and n largest candidates (lane results of a
// vector loop, or the same plain values twice).
template <class T>
static void widenRange(const T *mins, const T *maxs, ptrdiff_t n, T *lo, T *hi) {
    for (ptrdiff_t k = 0; k < n; k++) {
        if (mins[k] < *lo) *lo = mins[k];
        if (maxs[k] > *hi) *hi = maxs[k];
    }
}

#ifdef __SSE2__
// Four 32-bit values through v * scale + offset, truncated toward zero. Where the result
// is not finite or does not fit, the conversion gives 0x80000000, whose low 16 bits are
// the 0 such a result stores.
static inline __m128i scaleFour(__m128i v, __m128d scale, __m128d offset) {
    __m128d a = _mm_add_pd(_mm_mul_pd(_mm_cvtepi32_pd(v), scale), offset);
    __m128d b = _mm_add_pd(_mm_mul_pd(_mm_cvtepi32_pd(_mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2))), scale),
                           offset);
    return _mm_unpacklo_epi64(_mm_cvttpd_epi32(a), _mm_cvttpd_epi32(b));
}

// The low 16 bits of each 32-bit lane, sign-extended so that the signed pack keeps them.
static inline __m128i low16(__m128i v) { return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16); }
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define OGL_X86_KERNELS 1
#include <immintrin.h>

// The wider kernels below run only where the processor has them; each returns how many
// values it did. Every result must round twice (multiply, then add), exactly as the
// scalar formula does: a fused multiply-add would differ in the last bit.

// Eight values a step with 256-bit doubles. "avx2" does not enable FMA, so the separate
// multiply and add stay separate.
__attribute__((target("avx2"))) static ptrdiff_t scaleValuesAvx2(unsigned short *values, ptrdiff_t n, double scale,
                                                            double offset) {
    const __m256d vscale = _mm256_set1_pd(scale), voffset = _mm256_set1_pd(offset);
    ptrdiff_t i = 0;
    for (; i + 8 <= n; i += 8) {
        __m128i v = _mm_loadu_si128((const __m128i *)(values + i));
        __m256d first = _mm256_cvtepi32_pd(_mm_cvtepu16_epi32(v));
        __m256d second = _mm256_cvtepi32_pd(_mm_cvtepu16_epi32(_mm_srli_si128(v, 8)));
        __m128i a = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(first, vscale), voffset));
        __m128i b = _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(second, vscale), voffset));
        _mm_storeu_si128((__m128i *)(values + i), _mm_packs_epi32(low16(a), low16(b)));
    }
    return i;
}

#pragma GCC diagnostic push
// GCC 12's AVX-512 headers trip this warning on their own placeholder operands.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
// Sixteen values a step with 512-bit doubles. AVX-512 has FMA, so the multiply and the
// add use the explicit-rounding forms, which the compiler never fuses. The narrowing
// store keeps the low 16 bits of each 32-bit result.
__attribute__((target("avx512f"))) static ptrdiff_t scaleValuesAvx512(unsigned short *values, ptrdiff_t n, double scale,
                                                                 double offset) {
    const int nearest = _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC;
    const __m512d vscale = _mm512_set1_pd(scale), voffset = _mm512_set1_pd(offset);
    ptrdiff_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m512i v = _mm512_cvtepu16_epi32(_mm256_loadu_si256((const __m256i *)(values + i)));
        __m512d first = _mm512_cvtepi32_pd(_mm512_castsi512_si256(v));
        __m512d second = _mm512_cvtepi32_pd(_mm512_extracti64x4_epi64(v, 1));
        __m256i a = _mm512_cvttpd_epi32(
            _mm512_add_round_pd(_mm512_mul_round_pd(first, vscale, nearest), voffset, nearest));
        __m256i b = _mm512_cvttpd_epi32(
            _mm512_add_round_pd(_mm512_mul_round_pd(second, vscale, nearest), voffset, nearest));
        __m512i both = _mm512_inserti64x4(_mm512_castsi256_si512(a), b, 1);
        _mm256_storeu_si256((__m256i *)(values + i), _mm512_cvtepi32_epi16(both));
    }
    return i;
}
#pragma GCC diagnostic pop

// Sixteen values a step; returns how many it did.
__attribute__((target("avx2"))) static ptrdiff_t valueRangeAvx2(const unsigned short *values, ptrdiff_t n,
                                                           unsigned short *lo, unsigned short *hi) {
    __m256i vmin = _mm256_set1_epi16(-1), vmax = _mm256_setzero_si256();
    ptrdiff_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m256i v = _mm256_loadu_si256((const __m256i *)(values + i));
        vmin = _mm256_min_epu16(vmin, v);
        vmax = _mm256_max_epu16(vmax, v);
    }
    unsigned short mins[16], maxs[16];
    _mm256_storeu_si256((__m256i *)mins, vmin);
    _mm256_storeu_si256((__m256i *)maxs, vmax);
    widenRange(mins, maxs, 16, lo, hi);
    return i;
}

static bool haveAvx2() {
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}

static bool haveAvx512() {
    static const bool have = __builtin_cpu_supports("avx512f");
    return have;
}
#endif

void ogl_detail::valueRange(const unsigned short *values, ptrdiff_t n, unsigned short *lo, unsigned short *hi) {
    *lo = 0xFFFF;
    *hi = 0;
    ptrdiff_t i = 0;
#ifdef OGL_X86_KERNELS
    if (haveAvx2()) i = valueRangeAvx2(values, n, lo, hi);
#endif
#ifdef __SSE2__
    // SSE2 compares 16-bit lanes as signed only: flip the top bit on the way in and out.
    const __m128i flip = _mm_set1_epi16((short)0x8000);
    __m128i vmin = _mm_set1_epi16(0x7FFF), vmax = _mm_set1_epi16((short)0x8000);
    for (; i + 8 <= n; i += 8) {
        __m128i v = _mm_xor_si128(_mm_loadu_si128((const __m128i *)(values + i)), flip);
        vmin = _mm_min_epi16(vmin, v);
        vmax = _mm_max_epi16(vmax, v);
    }
    unsigned short mins[8], maxs[8];
    _mm_storeu_si128((__m128i *)mins, _mm_xor_si128(vmin, flip));
    _mm_storeu_si128((__m128i *)maxs, _mm_xor_si128(vmax, flip));
    widenRange(mins, maxs, 8, lo, hi);
#endif
    widenRange(values + i, values + i, n - i, lo, hi);
}

// Stencil images are small and not on a hot path: a plain loop.
void ogl_detail::valueRange(const unsigned char *values, ptrdiff_t n, unsigned char *lo, unsigned char *hi) {
    *lo = 0xFF;
    *hi = 0;
    widenRange(values, values, n, lo, hi);
}

void ogl_detail::scaleValues(unsigned short *values, ptrdiff_t n, double scale, double offset) {
    ptrdiff_t i = 0;
#ifdef OGL_X86_KERNELS
    if (haveAvx512())
        i = scaleValuesAvx512(values, n, scale, offset);
    else if (haveAvx2())
        i = scaleValuesAvx2(values, n, scale, offset);
#endif
#ifdef __SSE2__
    const __m128d vscale = _mm_set1_pd(scale), voffset = _mm_set1_pd(offset);
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= n; i += 8) {
        __m128i v = _mm_loadu_si128((const __m128i *)(values + i));
        __m128i first = scaleFour(_mm_unpacklo_epi16(v, zero), vscale, voffset);
        __m128i second = scaleFour(_mm_unpackhi_epi16(v, zero), vscale, voffset);
        _mm_storeu_si128((__m128i *)(values + i), _mm_packs_epi32(low16(first), low16(second)));
    }
#endif
    for (; i < n; i++) values[i] = oglScaleValue(values[i], scale, offset);
}

void ogl_detail::scaleValues(unsigned char *values, ptrdiff_t n, double scale, double offset) {
    // 256 possible inputs: a table is exact and cheap once the image is larger than it.
    if (n < 256) {
        for (ptrdiff_t i = 0; i < n; i++) values[i] = oglScaleValue(values[i], scale, offset);
        return;
    }
    unsigned char table[256];
    for (int v = 0; v < 256; v++) table[v] = oglScaleValue((unsigned char)v, scale, offset);
    for (ptrdiff_t i = 0; i < n; i++) values[i] = table[values[i]];
}

// The public entry points for the two element types the read-back uses.
template <class T>
static void rangeWithKernel(const T *values, ptrdiff_t n, double *lo, double *hi) {
    *lo = 1e30;
    *hi = -1e30;
    if (n <= 0) return;
    T small, large;
    ogl_detail::valueRange(values, n, &small, &large);
    *lo = small;
    *hi = large;
}

template <>
void getMinMax<unsigned short>(const unsigned short *values, ptrdiff_t n, double *lo, double *hi) {
    rangeWithKernel(values, n, lo, hi);
}

template <>
void getMinMax<unsigned char>(const unsigned char *values, ptrdiff_t n, double *lo, double *hi) {
    rangeWithKernel(values, n, lo, hi);
}

template <class T>
static void scaleWithKernel(T *values, ptrdiff_t n, double inLo, double inHi, double outLo, double outHi) {
    double scale = (outHi - outLo) / (inHi - inLo);
    double offset = outLo - inLo * scale;
    ogl_detail::scaleValues(values, n, scale, offset);
}

template <>
void scaleToMinMax<unsigned short>(unsigned short *values, ptrdiff_t n, double inLo, double inHi,
                                   double outLo, double outHi) {
    scaleWithKernel(values, n, inLo, inHi, outLo, outHi);
}

template <>
void scaleToMinMax<unsigned char>(unsigned char *values, ptrdiff_t n, double inLo, double inHi,
                                  double outLo, double outHi) {
    scaleWithKernel(values, n, inLo, inHi, outLo, outHi);
}
