// The fast builder's filter pool without GL: threaded chains against single-threaded
// ones, and processes that end (or fork) with the pool's threads running. No GL context
// here, so a forked child is as safe as the pool makes it, and ThreadSanitizer sees only
// our threads.
#include <gtest/gtest.h>
#include <sched.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ogl/texture.h"
#include "ogl/texture_internal.h"
#include "tests/support/random_bytes.h"

// Set in the children of the exit test. The leak sanitizer's check at exit locks its
// allocator, whose lock a thread of the parent may have held at the fork: in a forked
// child that check can wait for ever, whatever the pool does. The children leak nothing
// worth checking, so they skip it.
static volatile bool exitTestChild = false;
extern "C" int __lsan_is_turned_off() { return exitTestChild; }

namespace {

// Sizes where bands split unevenly, odd rows and columns drop out, and levels beyond the
// bands' reach are filtered on the calling thread.
const std::pair<int, int> threadedSizes[] = {{256, 256}, {255, 255}, {301, 301}, {512, 130}, {97, 1000},
                                             {1024, 1024}};

TEST(FastChain, ThreadedFilterIsBitIdenticalToSingleThreaded) {
    using namespace ogl_detail;
    for (auto [w, h] : threadedSizes) {
        SCOPED_TRACE(testing::Message() << w << "x" << h);
        MipChain c = mipChain(w, h);
        Bytes src = randomBytes((size_t)w * h * 4, w + h);
        std::vector<unsigned int> single(c.pixels), threaded(c.pixels);
        filterMipChain(c, (const unsigned int *)src.data(), single.data(), 0);
        for (int workers : {1, 2, 3, 4}) {
            SCOPED_TRACE(workers);
            std::fill(threaded.begin(), threaded.end(), 0xDEADBEEFu);
            filterMipChain(c, (const unsigned int *)src.data(), threaded.data(), workers);
            ASSERT_EQ(threaded, single);
        }
    }
    EXPECT_GT(mipmapPoolThreads(), 0);
}

// A chain that reorders its source as it filters: level 0 must be the reordered image,
// rows that no level-1 row reads included, and the chain the one of that image.
TEST(FastChain, ReorderingBandsMatchReorderingFirst) {
    using namespace ogl_detail;
    const PixelReorder reorders[] = {convertBGRAtoRGBA, convertARGBtoRGBA};
    for (auto [w, h] : threadedSizes) {
        MipChain c = mipChain(w, h);
        Bytes src = randomBytes((size_t)w * h * 4, w * 7 + h);
        for (PixelReorder reorder : reorders) {
            SCOPED_TRACE(testing::Message() << w << "x" << h << (reorder == convertBGRAtoRGBA ? " BGRA" : " ARGB"));
            std::vector<unsigned int> level0(h * w), expectedLevel0(h * w), expected(c.pixels), out(c.pixels);
            reorder((unsigned char *)expectedLevel0.data(), src.data(), w * h);
            filterMipChain(c, expectedLevel0.data(), expected.data(), 0);
            for (int workers : {0, 1, 2, 3, 4}) {
                SCOPED_TRACE(workers);
                std::fill(level0.begin(), level0.end(), 0xDEADBEEFu);
                std::fill(out.begin(), out.end(), 0xDEADBEEFu);
                filterMipChain(c, src.data(), out.data(), workers, reorder, level0.data());
                ASSERT_EQ(level0, expectedLevel0);
                ASSERT_EQ(out, expected);
            }
        }
    }
}

// A reordering chain hands level 0 over in parts: its storage first, then bands of rows
// from the top down to its height, each reordered before it is handed over, then the
// other levels in order. A refused storage ends the chain with the workers stopped.
TEST(FastChain, ReorderedLevelZeroComesInCompleteBands) {
    using namespace ogl_detail;
    struct Case {
        int w, h;
        bool refuse;
    };
    // Heights that no band divides, a single row, and a refusal with workers waiting.
    const Case cases[] = {{255, 255, false}, {97, 1000, false}, {512, 130, false}, {300, 1, false},
                          {1024, 1024, false}, {1024, 1024, true}, {97, 1000, true}};
    for (const Case &k : cases) {
        MipChain c = mipChain(k.w, k.h);
        Bytes src = randomBytes((size_t)k.w * k.h * 4, k.w + 3 * k.h);
        std::vector<unsigned int> expected((size_t)k.w * k.h);
        convertBGRAtoRGBA((unsigned char *)expected.data(), src.data(), k.w * k.h);
        for (int workers : {0, 1, 4}) {
            SCOPED_TRACE(testing::Message() << k.w << "x" << k.h << (k.refuse ? " refused" : "") << ", "
                                            << workers << " workers");
            std::vector<unsigned int> level0((size_t)k.w * k.h, 0xDEADBEEFu), scratch(c.pixels);
            std::vector<std::string> calls;  // what was handed over, in order
            int covered = 0;                 // rows handed over so far
            bool complete = true;            // each band was reordered when handed over
            auto take = [&](int n, const unsigned int *pixels) {
                calls.push_back("level " + std::to_string(n) + (n == 0 && !pixels ? " storage" : ""));
                return !(k.refuse && n == 0);
            };
            auto takeRows = [&](int first, int last, const unsigned int *pixels) {
                if (first != covered || last <= first) calls.push_back("rows out of order");
                covered = last;
                size_t from = (size_t)first * k.w, to = (size_t)last * k.w;
                complete = complete && std::equal(pixels + from, pixels + to, expected.begin() + from);
            };
            struct Both {
                decltype(take) &level;
                decltype(takeRows) &rows;
                bool operator()(int n, const unsigned int *p) { return level(n, p); }
                void operator()(int first, int last, const unsigned int *p) { rows(first, last, p); }
            } both{take, takeRows};
            runChain(c, src.data(), scratch.data(), workers, callLevelTake<Both>, &both, convertBGRAtoRGBA,
                     level0.data(), callRowsTake<Both>);
            std::vector<std::string> want = {"level 0 storage"};
            for (int n = 1; !k.refuse && n < c.levels; n++) want.push_back("level " + std::to_string(n));
            EXPECT_EQ(calls, want);
            EXPECT_EQ(covered, k.refuse ? 0 : k.h);
            EXPECT_TRUE(complete);
        }
    }
}

// The CPUs of a set, in order.
std::vector<int> cpusOf(const cpu_set_t &set) {
    std::vector<int> cpus;
    for (int i = 0; i < CPU_SETSIZE; i++)
        if (CPU_ISSET(i, &set)) cpus.push_back(i);
    return cpus;
}

// After a threaded chain every worker may run on each of the caller's CPUs but the one
// the caller ran on: a worker woken onto that CPU would delay the caller. In turn with
// every usable CPU, held to two (the one it is on and another, so that it likely stays
// put while its CPUs change), to one, and with every CPU again.
TEST(FastChain, WorkersAreKeptOffTheCallersCpu) {
    using namespace ogl_detail;
    cpu_set_t usable;
    ASSERT_EQ(sched_getaffinity(0, sizeof usable, &usable), 0);
    const std::vector<int> all = cpusOf(usable);
    if (all.size() < 2) GTEST_SKIP() << "one usable CPU: no worker to keep off it";
    MipChain c = mipChain(512, 512);
    Bytes src = randomBytes((size_t)512 * 512 * 4, 3);
    std::vector<unsigned int> scratch(c.pixels);
    auto pair = [&] {
        int here = sched_getcpu();
        return std::vector<int>{here, here == all[0] ? all[1] : all[0]};
    };
    auto single = [&] { return std::vector<int>{sched_getcpu()}; };
    auto every = [&] { return all; };
    const std::function<std::vector<int>()> callerCpus[] = {every, pair, single, every};
    for (const auto &chooseCpus : callerCpus) {
        std::vector<int> cpus = chooseCpus();
        std::sort(cpus.begin(), cpus.end());
        SCOPED_TRACE(testing::Message() << cpus.size() << " CPUs for the caller");
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int cpu : cpus) CPU_SET(cpu, &set);
        ASSERT_EQ(sched_setaffinity(0, sizeof set, &set), 0);  // this thread only
        bool checked = false;
        for (int attempt = 0; attempt < 100 && !checked; attempt++) {
            int before = sched_getcpu();
            filterMipChain(c, (const unsigned int *)src.data(), scratch.data(), 3);
            if (sched_getcpu() != before) continue;  // moved: which CPU the pool saw is unknown
            checked = true;
            std::vector<int> expected = cpus;
            if (cpus.size() > 1) expected.erase(std::find(expected.begin(), expected.end(), before));
            std::vector<cpu_set_t> sets = mipmapPoolCpuSets();
            ASSERT_FALSE(sets.empty());
            for (const cpu_set_t &worker : sets) EXPECT_EQ(cpusOf(worker), expected);
        }
        EXPECT_TRUE(checked) << "the caller moved during every chain";
    }
    ASSERT_EQ(sched_setaffinity(0, sizeof usable, &usable), 0);
}

// Two threads building chains at once: one has the pool, the other filters alone, and
// both get the same levels.
TEST(FastChain, OverlappingCallsGiveTheSameChains) {
    using namespace ogl_detail;
    MipChain c = mipChain(301, 301);
    Bytes src = randomBytes((size_t)301 * 301 * 4, 9);
    std::vector<unsigned int> expected(c.pixels);
    filterMipChain(c, (const unsigned int *)src.data(), expected.data(), 0);
    bool same[2] = {true, true};
    auto build = [&](int t) {
        std::vector<unsigned int> out(c.pixels);
        for (int i = 0; i < 20; i++) {
            filterMipChain(c, (const unsigned int *)src.data(), out.data(), 3);
            same[t] = same[t] && out == expected;
        }
    };
    std::thread first(build, 0), second(build, 1);
    first.join();
    second.join();
    EXPECT_TRUE(same[0]);
    EXPECT_TRUE(same[1]);
}

// The pool's threads must not stop a process from ending, and a child forked without
// them must not wait for them.
TEST(FastChain, ProcessesEndWithThePoolStarted) {
    using namespace ogl_detail;
    MipChain c = mipChain(512, 512);
    Bytes src = randomBytes((size_t)512 * 512 * 4, 5);
    std::vector<unsigned int> scratch(c.pixels);
    auto filterAndExit = [&] {
        alarm(20);  // a hang ends as a signal, not as a stuck test
        exitTestChild = true;
        filterMipChain(c, (const unsigned int *)src.data(), scratch.data(), 3);
        exit(scratch[0] == 0xDEADBEEFu ? 1 : 0);
    };
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(filterAndExit(), testing::ExitedWithCode(0), "");
    filterMipChain(c, (const unsigned int *)src.data(), scratch.data(), 3);  // the pool runs here
    ASSERT_GT(mipmapPoolThreads(), 0);
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(filterAndExit(), testing::ExitedWithCode(0), "");
}

}  // namespace
