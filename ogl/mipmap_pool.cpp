// The fast mipmap chain's worker pool: a chain shared out in bands among filter threads
// that live for the process, and the calling thread's walk through the levels.
#include <pthread.h>
#include <sched.h>
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "ogl/texture_internal.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

using namespace ogl_detail;

namespace {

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
    std::atomic<bool> *chunkDone = nullptr;  // [chunks]: that chunk is reordered
    unsigned int *scratch = nullptr;
    int bands = 0, bandRows = 0;
    int deep = 0;    // levels 1..deep go by bands, the rest on the calling thread
    int wanted = 0;  // pool threads 0..wanted-1 join
    std::atomic<int> nextBand{0};
    std::atomic<int> done[maxMipLevels];  // bands finished with each level (chunks with level 0)
    std::atomic<bool> cancel{false};
    bool shared = false;  // posted to the pool, whose threads may wait on its progress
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
    int keptOff = -1;                  // m; the CPU the threads are kept off, -1: none yet
    cpu_set_t keptOffFrom{};           // m; the caller's CPUs then
    size_t keptOffThreads = 0;         // m; how many threads were kept off it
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

// Reorders the next chunk no one has taken; false when none is left or the job is
// cancelled.
bool reorderChunk(ChainJob &j) {
    if (j.cancel.load(std::memory_order_relaxed)) return false;
    int k = j.nextChunk.fetch_add(1);
    if (k >= j.chunks) return false;
    reorderRows(j, k * chunkRows, std::min((k + 1) * chunkRows, j.chain->height[0]));
    j.chunkDone[k].store(true, std::memory_order_release);
    j.done[0].fetch_add(1, std::memory_order_release);
    if (j.shared) notifyProgress(pool());  // the calling thread may wait for this very chunk
    return true;
}

// Level 0 of a reordering job, shared out in chunks among all who arrive; until it is
// complete no level 1 row can be filtered.
void reorderChunks(ChainJob &j) {
    while (reorderChunk(j)) {}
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

// Waits until ready() holds: a short spin first, as levels and chunks follow each other
// within microseconds, which saves a sleep and a wake.
template <class Ready>
void waitUntil(FilterPool &p, Ready ready) {
    for (int spin = 0; spin < 2000 && !ready(); spin++) {
#ifdef __SSE2__
        _mm_pause();
#endif
    }
    if (ready()) return;
    std::unique_lock<std::mutex> lock(p.m);
    p.progress.wait(lock, ready);
}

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

// Keeps the pool's threads off the calling thread's CPU. When no core is idle, a woken
// worker is queued on the CPU of the thread that woke it and runs there first, holding
// the GL thread back by a band's filtering time (a third of a millisecond on a 2048 x
// 2048 chain) before its level-0 upload; kept off, a worker takes its time from other
// work instead.
// On an idle machine the workers go to idle cores either way. Set again only when the
// caller has moved, its CPUs have changed or the pool has grown; a caller with one CPU
// shares it. p.m held.
void keepOffCaller(FilterPool &p) {
    int cpu = sched_getcpu();
    cpu_set_t set;
    if (cpu < 0 || cpu >= CPU_SETSIZE || sched_getaffinity(0, sizeof set, &set) != 0) return;
    if (cpu == p.keptOff && CPU_EQUAL(&set, &p.keptOffFrom) && p.keptOffThreads == p.threads.size()) return;
    p.keptOff = cpu;
    p.keptOffFrom = set;
    p.keptOffThreads = p.threads.size();
    if (CPU_ISSET(cpu, &set) && CPU_COUNT(&set) > 1) CPU_CLR(cpu, &set);
    for (pthread_t t : p.threads) pthread_setaffinity_np(t, sizeof set, &set);  // a refusal costs only speed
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
        keepOffCaller(p);
        p.job = &j;
        p.generation++;
    }
    p.wake.notify_all();
    return true;
}

// Waits for level n of j, doing first whatever part of it no one has taken yet (all the
// workers may be busy elsewhere on a loaded machine). Any thread in the job.
// A cancelled job ends the wait too: its level may never be complete.
void waitLevel(FilterPool &p, ChainJob &j, int n) {
    auto ready = [&] { return levelReady(j, n) || j.cancel.load(std::memory_order_relaxed); };
    if (n == 0)
        reorderChunks(j);
    else
        for (int band; !ready() && (band = j.nextBand.fetch_add(1)) < j.bands;) filterBand(j, band);
    waitUntil(p, ready);
}

// Level 0 of a reordering job, on the calling thread: its storage first, then its rows in
// bands as soon as they are reordered, so that the taker copies one band while the others
// are being reordered. With nothing to take, this thread reorders a chunk itself; false
// if the storage was refused.
bool takeReorderedLevel0(FilterPool &p, ChainJob &j, LevelTake take, RowsTake takeRows, void *context) {
    if (!take(context, 0, nullptr)) return false;
    const int rows = j.chain->height[0];
    for (int sent = 0; sent < j.chunks;) {
        int ready = sent;
        while (ready < j.chunks && j.chunkDone[ready].load(std::memory_order_acquire)) ready++;
        if (ready > sent) {
            takeRows(context, sent * chunkRows, std::min(ready * chunkRows, rows), j.src);
            sent = ready;
        } else if (!reorderChunk(j)) {
            waitUntil(p, [&] { return j.chunkDone[sent].load(std::memory_order_acquire); });
        }
    }
    return true;
}

// Returns once no worker can touch j again.
void retireJob(FilterPool &p, ChainJob &j) {
    std::unique_lock<std::mutex> lock(p.m);
    p.progress.wait(lock, [&] { return j.active == 0; });
    p.job = nullptr;
}

int usableCpus() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
    long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? (int)online : 1;
}

}  // namespace

namespace ogl_detail {

void runChain(const MipChain &c, const void *src, unsigned int *scratch, int workers, LevelTake take,
              void *context, PixelReorder reorder, unsigned int *level0, RowsTake takeRows) {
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
    }
    std::unique_ptr<std::atomic<bool>[]> chunkDone;
    if (reorder) {
        j.chunks = rows > 0 ? (rows + chunkRows - 1) / chunkRows : 0;
        chunkDone.reset(new std::atomic<bool>[j.chunks]());
        j.chunkDone = chunkDone.get();
    }
    for (auto &d : j.done) d.store(0, std::memory_order_relaxed);
    FilterPool &p = pool();
    j.shared = j.deep >= 1;
    bool threaded = j.shared && postJob(p, j);
    if (!threaded) j.shared = false;  // no worker has seen it

    bool go = reorder ? takeReorderedLevel0(p, j, take, takeRows, context) : take(context, 0, j.src);
    for (int n = 1; go && n < c.levels; n++) {
        if (threaded && n <= j.deep)
            waitLevel(p, j, n);
        else
            filterRows(c, j.src, scratch, n, 0, c.height[n]);
        go = take(context, n, scratch + c.offset[n]);
    }
    if (threaded) {
        j.cancel.store(true, std::memory_order_relaxed);  // harmless once every band is done
        if (!go) notifyProgress(p);  // workers may wait for a level 0 that will not come
        retireJob(p, j);
    }
}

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
    runChain(c, src, scratch, workers, [](void *, int, const unsigned int *) { return true; },
             nullptr, reorder, level0, [](void *, int, int, const unsigned int *) {});
}

int mipmapPoolThreads() {
    FilterPool &p = pool();
    std::lock_guard<std::mutex> hold(p.m);
    return (int)p.threads.size();
}

std::vector<cpu_set_t> mipmapPoolCpuSets() {
    FilterPool &p = pool();
    std::lock_guard<std::mutex> hold(p.m);
    std::vector<cpu_set_t> sets;
    for (pthread_t t : p.threads) {
        cpu_set_t set;
        if (pthread_getaffinity_np(t, sizeof set, &set) == 0) sets.push_back(set);
    }
    return sets;
}

}  // namespace ogl_detail
