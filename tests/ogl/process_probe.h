// Test helpers that look at the test process from outside: its threads, the descriptors
// it holds open on a file, and waiting for a condition that another thread brings about.
#ifndef TESTS_OGL_PROCESS_PROBE_H
#define TESTS_OGL_PROCESS_PROBE_H

#include <dirent.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "tests/support/child_process.h"

// Number of threads of this process.
inline int threadCount() {
    int n = 0;
    DIR *d = opendir("/proc/self/task");
    while (dirent *e = readdir(d))
        if (e->d_name[0] != '.') n++;
    closedir(d);
    return n;
}

// Number of threads of this process with the given name (as pthread_setname_np sets it).
inline int threadsNamed(const std::string &name) {
    int n = 0;
    DIR *d = opendir("/proc/self/task");
    while (dirent *e = readdir(d)) {
        if (e->d_name[0] == '.') continue;
        char comm[64] = "";
        FILE *f = fopen((std::string("/proc/self/task/") + e->d_name + "/comm").c_str(), "r");
        if (f && fgets(comm, sizeof comm, f) && name + "\n" == comm) n++;
        if (f) fclose(f);
    }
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

// Polls cond until it holds or five seconds have passed; returns its last value.
template <class Cond> bool waitFor(Cond cond) {
    double deadline = monotonicSeconds() + 5;
    while (!cond()) {
        if (monotonicSeconds() > deadline) return false;
        usleep(1000);
    }
    return true;
}

#endif
