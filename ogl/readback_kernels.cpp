// The read-back's value kernels: the range and the contrast stretch of depth and stencil
// values, with SSE2, and AVX2 or AVX-512 where the processor has them.
#include <stddef.h>

#include "ogl/readback.h"
#include "ogl/readback_internal.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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
