// The fast mipmap chain's box filter: one output row from two source rows, the chain's
// level sizes, and a band of a level's rows.
#include <stddef.h>

#include "ogl/texture.h"
#include "ogl/texture_internal.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

#if defined(__x86_64__) && defined(__GNUC__)
#define OGL_ROW_AVX2 1
#include <immintrin.h>

// The same arithmetic eight pixels at a time. The in-lane shuffle leaves the four 64-bit
// quarters in the order 0, 2, 1, 3; one permute puts them back.
__attribute__((target("avx2"))) static int boxRowAvx2(int n, const unsigned int *row0,
                                                      const unsigned int *row1, unsigned int *dest) {
    int i = 0;
    const __m256i one = _mm256_set1_epi8(1);
    for (; i + 8 <= n; i += 8) {
        __m256 r0a = _mm256_castsi256_ps(_mm256_loadu_si256((const __m256i *)(row0 + 2 * i)));
        __m256 r0b = _mm256_castsi256_ps(_mm256_loadu_si256((const __m256i *)(row0 + 2 * i + 8)));
        __m256 r1a = _mm256_castsi256_ps(_mm256_loadu_si256((const __m256i *)(row1 + 2 * i)));
        __m256 r1b = _mm256_castsi256_ps(_mm256_loadu_si256((const __m256i *)(row1 + 2 * i + 8)));
        __m256i a = _mm256_castps_si256(_mm256_shuffle_ps(r0a, r0b, _MM_SHUFFLE(2, 0, 2, 0)));
        __m256i b = _mm256_castps_si256(_mm256_shuffle_ps(r0a, r0b, _MM_SHUFFLE(3, 1, 3, 1)));
        __m256i c = _mm256_castps_si256(_mm256_shuffle_ps(r1a, r1b, _MM_SHUFFLE(2, 0, 2, 0)));
        __m256i d = _mm256_castps_si256(_mm256_shuffle_ps(r1a, r1b, _MM_SHUFFLE(3, 1, 3, 1)));
        __m256i x = _mm256_avg_epu8(a, b);
        __m256i y = _mm256_avg_epu8(c, d);
        __m256i oddPair = _mm256_or_si256(_mm256_xor_si256(a, b), _mm256_xor_si256(c, d));
        __m256i tooHigh = _mm256_and_si256(_mm256_and_si256(oddPair, _mm256_xor_si256(x, y)), one);
        __m256i out = _mm256_sub_epi8(_mm256_avg_epu8(x, y), tooHigh);
        _mm256_storeu_si256((__m256i *)(dest + i), _mm256_permute4x64_epi64(out, _MM_SHUFFLE(3, 1, 2, 0)));
    }
    return i;
}

// Asked once at start-up; a caller before that gets the SSE2 path, with the same result.
static const bool haveAvx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
#endif

void oglBuildFastRow(int n, const unsigned int *row0, const unsigned int *row1, unsigned int *dest) {
    int i = 0;
#ifdef OGL_ROW_AVX2
    if (haveAvx2) i = boxRowAvx2(n, row0, row1, dest);
#endif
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

namespace ogl_detail {

MipChain mipChain(int width, int height) {
    MipChain c;
    c.width[0] = width;
    c.height[0] = height;
    c.levels = 1;
    if (width <= 0 || height < 0) return c;  // GL takes or refuses level 0; nothing follows
    while (c.levels < maxMipLevels && c.width[c.levels - 1] > 1) {
        int n = c.levels++;
        c.width[n] = c.width[n - 1] / 2;
        c.height[n] = c.height[n - 1] / 2;
        c.offset[n] = c.pixels;
        c.pixels += (size_t)c.width[n] * c.height[n];
    }
    return c;
}

// Rows [first, last) of level n, each from rows 2j and 2j+1 of level n-1.
void filterRows(const MipChain &c, const unsigned int *src, unsigned int *scratch, int n, int first,
                int last) {
    const unsigned int *from = n == 1 ? src : scratch + c.offset[n - 1];
    unsigned int *to = scratch + c.offset[n];
    int sourceWidth = c.width[n - 1], w = c.width[n];
    for (int j = first; j < last; j++)
        oglBuildFastRow(w, from + (size_t)2 * j * sourceWidth, from + (size_t)(2 * j + 1) * sourceWidth,
                        to + (size_t)j * w);
}

}  // namespace ogl_detail
