// Texture upload, the BGRA reorderings and the fast box-filter mipmap chain.
#include <GL/glew.h>
#include <GL/glu.h>
#include <pthread.h>
#include <sched.h>
#include <stdint.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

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

}  // namespace ogl_detail

using namespace ogl_detail;

namespace {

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

// One chain shared out in bands of level-0 rows. A band's edges are multiples of 2^deep,
// so down to level deep every output row needs only source rows of its own band: each
// worker carries its band through those levels with no wait on the others.
struct ChainJob {
    const MipChain *chain = nullptr;
    const unsigned int *src = nullptr;  // level 0 as filtered and uploaded
    const unsigned char *raw = nullptr;  // with a reorder: level 0 as given, made into src
    PixelReorder reorder = nullptr;
    int chunks = 0;                // with a reorder: level 0 goes first, in chunks of chunkRows rows
    std::atomic<int> nextChunk{0};
    unsigned int *scratch = nullptr;
    int bands = 0, bandRows = 0;
    int deep = 0;    // levels 1..deep go by bands, the rest on the calling thread
    int wanted = 0;  // pool threads 0..wanted-1 join
    std::atomic<int> nextBand{0};
    std::atomic<int> done[maxMipLevels];  // bands finished with each level (chunks with level 0)
    std::atomic<bool> cancel{false};
    int active = 0;  // workers inside the job; the pool's mutex
};

// The filter workers, shared by every build. Started on first need, never freed (an exit
// handler that runs later still finds it), and joined by an exit handler.
struct FilterPool {
    std::mutex m;
    std::condition_variable wake;      // a job was posted, or quit
    std::condition_variable progress;  // a level is complete, or a worker left its job
    std::vector<pthread_t> threads;    // m; index i serves jobs that want more than i
    ChainJob *job = nullptr;           // m; the posted job, until its caller is done with it
    unsigned generation = 0;           // m; counts posted jobs
    bool quit = false;                 // m; set once, at exit
    bool atExitSet = false;            // m
    pid_t owner = getpid();            // a forked child has none of these threads
};

FilterPool &pool() {
    static FilterPool *p = new FilterPool;
    return *p;
}

void notifyProgress(FilterPool &p) {
    { std::lock_guard<std::mutex> hold(p.m); }  // a waiter is either before its check or asleep
    p.progress.notify_all();
}

const int chunkRows = 64;

// Level-0 rows [first, last) of a reordering job, from raw into src.
void reorderRows(const ChainJob &j, int first, int last) {
    size_t at = (size_t)first * j.chain->width[0];
    for (int row = first; row < last; row++, at += j.chain->width[0])
        j.reorder((unsigned char *)(j.src + at), j.raw + at * 4, j.chain->width[0]);
}

bool levelReady(const ChainJob &j, int n) {
    return j.done[n].load(std::memory_order_acquire) == (n == 0 ? j.chunks : j.bands);
}

void markDone(ChainJob &j, int n) {
    if (j.done[n].fetch_add(1, std::memory_order_release) + 1 == (n == 0 ? j.chunks : j.bands))
        notifyProgress(pool());
}

// Level 0 of a reordering job, shared out in chunks among all who arrive; until it is
// complete no level 1 row can be filtered, nor level 0 uploaded.
void reorderChunks(ChainJob &j) {
    for (int k; (k = j.nextChunk.fetch_add(1)) < j.chunks;) {
        reorderRows(j, k * chunkRows, std::min((k + 1) * chunkRows, j.chain->height[0]));
        markDone(j, 0);
    }
}

void filterBand(ChainJob &j, int band) {
    const MipChain &c = *j.chain;
    for (int n = 1; n <= j.deep; n++) {
        int first = (int)(((long long)band * j.bandRows) >> n);
        int last = (int)std::min(((long long)(band + 1) * j.bandRows) >> n, (long long)c.height[n]);
        // Bounded steps, so that a cancelled huge level stops soon.
        for (int row = first; row < last; row += 64) {
            if (j.cancel.load(std::memory_order_relaxed)) return;
            filterRows(c, j.src, j.scratch, n, row, std::min(row + 64, last));
        }
        markDone(j, n);
    }
}

void waitLevel(FilterPool &p, ChainJob &j, int n);

void *workerMain(void *arg) {
    FilterPool &p = pool();
    const int index = (int)(intptr_t)arg;
    unsigned seen = 0;
    std::unique_lock<std::mutex> lock(p.m);
    for (;;) {
        p.wake.wait(lock, [&] { return p.quit || (p.job && p.generation != seen); });
        if (p.quit) return nullptr;
        seen = p.generation;
        ChainJob *j = p.job;
        if (index >= j->wanted) continue;
        j->active++;
        lock.unlock();
        if (j->reorder) waitLevel(p, *j, 0);
        for (int band; (band = j->nextBand.fetch_add(1)) < j->bands;) filterBand(*j, band);
        lock.lock();
        // The last touch of the job: its caller may free it once active is 0.
        if (--j->active == 0) p.progress.notify_all();
    }
}

void stopPool() {
    FilterPool &p = pool();
    // A forked child has none of the threads, and its copy of the lock and the condition
    // may still show the parent's holders and waiters: touch neither.
    if (getpid() != p.owner) return;
    std::vector<pthread_t> threads;
    {
        std::lock_guard<std::mutex> hold(p.m);
        p.quit = true;
        threads.swap(p.threads);
    }
    p.wake.notify_all();
    for (pthread_t t : threads) pthread_join(t, nullptr);
}

// Posts j for j.wanted workers, starting threads as needed; false if none can take it
// (the caller then filters alone).
bool postJob(FilterPool &p, ChainJob &j) {
    if (getpid() != p.owner) return false;
    {
        std::lock_guard<std::mutex> hold(p.m);
        if (p.quit || p.job) return false;  // at exit, or another thread's chain has the pool
        if (!p.atExitSet) {
            p.atExitSet = true;
            atexit(stopPool);
        }
        while ((int)p.threads.size() < j.wanted) {
            pthread_t t;
            if (pthread_create(&t, nullptr, workerMain, (void *)(intptr_t)p.threads.size()) != 0) break;
            p.threads.push_back(t);
        }
        j.wanted = std::min(j.wanted, (int)p.threads.size());
        if (j.wanted == 0) return false;
        p.job = &j;
        p.generation++;
    }
    p.wake.notify_all();
    return true;
}

// Waits for level n of j, doing first whatever part of it no one has taken yet (all the
// workers may be busy elsewhere on a loaded machine). Any thread in the job.
void waitLevel(FilterPool &p, ChainJob &j, int n) {
    auto ready = [&] { return levelReady(j, n); };
    if (n == 0)
        reorderChunks(j);
    else
        for (int band; !ready() && (band = j.nextBand.fetch_add(1)) < j.bands;) filterBand(j, band);
    // Levels follow each other within microseconds: a short spin saves a sleep and a wake.
    for (int spin = 0; spin < 2000 && !ready(); spin++) {
#ifdef __SSE2__
        _mm_pause();
#endif
    }
    if (ready()) return;
    std::unique_lock<std::mutex> lock(p.m);
    p.progress.wait(lock, ready);
}

// Returns once no worker can touch j again.
void retireJob(FilterPool &p, ChainJob &j) {
    std::unique_lock<std::mutex> lock(p.m);
    p.progress.wait(lock, [&] { return j.active == 0; });
    p.job = nullptr;
}

// Filters chain c from src into scratch and hands each level to take(n, pixels) on the
// calling thread, in order, as soon as it is complete: level 0 at once, while workers
// start on level 1. take returns false to stop the chain there.
// With a reorder, src is level 0 as given and level0 receives it reordered, by the
// workers and the calling thread together, before any level is filtered or taken.
template <class Take>
void runChain(const MipChain &c, const void *src, unsigned int *scratch, int workers, Take take,
              PixelReorder reorder = nullptr, unsigned int *level0 = nullptr) {
    int rows = c.height[0];
    ChainJob j;
    j.chain = &c;
    j.src = reorder ? level0 : (const unsigned int *)src;
    j.raw = (const unsigned char *)src;
    j.reorder = reorder;
    j.scratch = scratch;
    if (workers > 0 && c.levels > 1 && rows > 0) {
        int ideal = (rows + workers - 1) / workers;
        int align = 0;  // aligned to an eighth of a band or less, so bands stay even
        while ((ideal >> (align + 1)) >= 8) align++;
        j.deep = std::min(align, c.levels - 1);
        j.bandRows = (ideal + (1 << align) - 1) >> align << align;
        j.bands = (rows + j.bandRows - 1) / j.bandRows;
        j.wanted = std::min(workers, j.bands);
        if (reorder) j.chunks = (rows + chunkRows - 1) / chunkRows;
    }
    for (auto &d : j.done) d.store(0, std::memory_order_relaxed);
    FilterPool &p = pool();
    bool threaded = j.deep >= 1 && postJob(p, j);

    if (reorder && threaded)
        waitLevel(p, j, 0);
    else if (reorder)
        reorderRows(j, 0, rows);
    bool go = take(0, j.src);
    for (int n = 1; go && n < c.levels; n++) {
        if (threaded && n <= j.deep)
            waitLevel(p, j, n);
        else
            filterRows(c, j.src, scratch, n, 0, c.height[n]);
        go = take(n, scratch + c.offset[n]);
    }
    if (threaded) {
        j.cancel.store(true, std::memory_order_relaxed);  // harmless once every band is done
        retireJob(p, j);
    }
}

int usableCpus() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? (int)online : 1;
}

// Whether GL took level 0: a rejected image leaves another size (or none) there.
bool levelZeroTaken(int target, int width, int height) {
    GLint w = -1, h = -1;
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(target, 0, GL_TEXTURE_HEIGHT, &h);
    return w == width && h == height;
}

}  // namespace

namespace ogl_detail {

int mipmapWorkers(int width, int height) {
    const int maxWorkers = 4;              // enough to hide the filter behind the uploads
    const long long pixelsPerWorker = 1 << 18;  // below this a wake-up costs more than it saves
    const int rowsPerWorker = 64;
    if (width <= 0 || height <= 0) return 0;
    long long bySize = (long long)width * height / pixelsPerWorker;
    int n = (int)std::min<long long>({bySize, height / rowsPerWorker, maxWorkers});
    if (n <= 0) return 0;
    return std::max(0, std::min(n, usableCpus() - 1));
}

void filterMipChain(const MipChain &c, const void *src, unsigned int *scratch, int workers,
                    PixelReorder reorder, unsigned int *level0) {
    runChain(c, src, scratch, workers, [](int, const unsigned int *) { return true; }, reorder, level0);
}

int mipmapPoolThreads() {
    FilterPool &p = pool();
    std::lock_guard<std::mutex> hold(p.m);
    return (int)p.threads.size();
}

void buildFastMipmaps(int target, int internalFormat, int width, int height, int format, int type,
                      const void *data, int workers, PixelReorder reorder, unsigned int *level0) {
    const MipChain c = mipChain(width, height);
    auto upload = [&](int n, const void *pixels) {
        glTexImage2D(target, n, internalFormat, c.width[n], c.height[n], 0, format, type, pixels);
        // After a refused level 0 (too large, say) the rest is wasted work.
        return n > 0 || levelZeroTaken(target, c.width[0], c.height[0]);
    };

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
        runChain(c, data, scratch, workers, upload, reorder, level0);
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
