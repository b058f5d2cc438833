// Not API: internals of the fast mipmap builder (texture.cpp, its filter in mipmap.cpp,
// its worker pool in mipmap_pool.cpp), shared with its tests and benchmarks.
#ifndef OGL_TEXTURE_INTERNAL_H
#define OGL_TEXTURE_INTERNAL_H

#include <sched.h>
#include <stddef.h>

#include <vector>

namespace ogl_detail {

// A chain of at most this many levels: an int width halves to 0 in 32 steps.
const int maxMipLevels = 32;

// The levels of a width x height fast chain: sizes halve, rounding down, until the width
// reaches 0 (the height may reach 0 first). offset[n] is where level n >= 1 starts in the
// chain scratch, in pixels; pixels is that scratch's whole size.
struct MipChain {
    int levels = 0;
    int width[maxMipLevels] = {};
    int height[maxMipLevels] = {};
    size_t offset[maxMipLevels] = {};
    size_t pixels = 0;
};
MipChain mipChain(int width, int height);

// Rows [first, last) of level n of chain c, each from rows 2j and 2j+1 of level n-1: src
// for level 1, scratch for the others. No GL. Any thread; rows of one level apart.
void filterRows(const MipChain &c, const unsigned int *src, unsigned int *scratch, int n, int first,
                int last);

// Filter workers the fast builder uses for a width x height image: limited by the CPUs
// this process may run on (one is left to the GL thread) and by the image's size, so
// that small images and one-CPU machines filter on the calling thread (0).
int mipmapWorkers(int width, int height);

// A reordering of n four-byte pixels, as convertBGRAtoRGBA; dest does not overlap src.
typedef void (*PixelReorder)(unsigned char *dest, const unsigned char *src, int n);

// Filters levels 1.. of chain c from the level-0 pixels src into scratch (c.pixels
// words), with the given number of workers from the shared pool (0: on this thread).
// With a reorder, src is in the source layout: the workers and this thread first reorder
// it into level0 (c.width[0] * c.height[0] words), in chunks of rows, and the chain is
// filtered from there.
// No GL. Any thread; while one call has the pool, another filters on its own thread.
void filterMipChain(const MipChain &c, const void *src, unsigned int *scratch, int workers,
                    PixelReorder reorder = nullptr, unsigned int *level0 = nullptr);

// Takes level n of a chain (its pixels valid until the chain's call returns; null for
// storage alone); false stops the chain there.
typedef bool (*LevelTake)(void *context, int level, const unsigned int *pixels);

// Takes rows [first, last) of level 0, whose storage was taken before; pixels is the
// whole level, valid until the chain's call returns.
typedef void (*RowsTake)(void *context, int first, int last, const unsigned int *pixels);

// A LevelTake and a RowsTake that call the callable (a lambda, say) that context points to.
template <class F>
bool callLevelTake(void *context, int level, const unsigned int *pixels) {
    return (*(F *)context)(level, pixels);
}
template <class F>
void callRowsTake(void *context, int first, int last, const unsigned int *pixels) {
    (*(F *)context)(first, last, pixels);
}

// filterMipChain that also hands each level to take(context, n, pixels) on the calling
// thread, in order, as soon as it is complete: level 0 at once, while workers start on
// level 1. With a reorder, level 0 goes in parts, so that the taker copies some rows
// while others are still being reordered into level0: first take(context, 0, nullptr)
// (its storage), then takeRows(context, first, last, level0) for consecutive bands of
// rows from 0 to its height, each as soon as it is reordered (takeRows is needed then).
void runChain(const MipChain &c, const void *src, unsigned int *scratch, int workers, LevelTake take,
              void *context, PixelReorder reorder = nullptr, unsigned int *level0 = nullptr,
              RowsTake takeRows = nullptr);

// oglBuildFast2DMipmaps with a chosen number of filter workers (0: single-threaded).
// With a reorder, data is in the source layout and level0 (width * height words, the
// caller's) receives its reordered pixels, which are what is uploaded and filtered.
// Level 0 then goes without pixels first and is filled in bands of rows with
// glTexSubImage2D as they are reordered. The output is the same for every count. GL thread.
void buildFastMipmaps(int target, int internalFormat, int width, int height, int format, int type,
                      const void *data, int workers, PixelReorder reorder = nullptr,
                      unsigned int *level0 = nullptr);

// Threads the shared filter pool has started; they are joined at process exit.
int mipmapPoolThreads();

// The CPUs each of the pool's threads may run on: after a threaded chain, those of the
// thread that called it except its own CPU then, or that one CPU if it had only one.
std::vector<cpu_set_t> mipmapPoolCpuSets();

}  // namespace ogl_detail

#endif
