// Test helpers that look at the test process from outside: its threads, the descriptors
// it holds open on a file, a scratch folder, and waiting for a condition that another
// thread brings about.
#ifndef TESTS_OGL_PROCESS_PROBE_H
#define TESTS_OGL_PROCESS_PROBE_H

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

// Number of threads of this process.
inline int threadCount() {
    int n = 0;
    DIR *d = opendir("/proc/self/task");
    while (dirent *e = readdir(d))
        if (e->d_name[0] != '.') n++;
    closedir(d);
    return n;
}

// Threads a sanitizer runtime may start beside the program's own: ThreadSanitizer
// starts one with the program's first thread.
#if defined(__SANITIZE_THREAD__)
const int sanitizerThreads = 1;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
const int sanitizerThreads = 1;
#else
const int sanitizerThreads = 0;
#endif
#else
const int sanitizerThreads = 0;
#endif

// The file a descriptor of this process refers to, or "" when it is not open.
inline std::string descriptorTarget(int fd) {
    char link[64], target[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, target, sizeof target - 1);
    return n < 0 ? std::string() : std::string(target, (size_t)n);
}

// Number of descriptors of this process open on path.
inline int descriptorsOn(const std::string &path) {
    int n = 0;
    DIR *d = opendir("/proc/self/fd");
    while (dirent *e = readdir(d))
        if (e->d_name[0] != '.' && descriptorTarget(atoi(e->d_name)) == path) n++;
    closedir(d);
    return n;
}

// A fresh empty folder under /tmp.
inline std::string makeScratchDir() {
    char name[] = "/tmp/ogl-test-XXXXXX";
    return mkdtemp(name) ? name : "";
}

// Polls cond until it holds or five seconds have passed; returns its last value.
template <class Cond> bool waitFor(Cond cond) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

#endif
