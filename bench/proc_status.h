// Benchmark support: this process's memory as the kernel counts it.
#ifndef BENCH_PROC_STATUS_H
#define BENCH_PROC_STATUS_H

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// A field of /proc/self/status in KiB, -1 if absent: "VmRSS:" is the whole resident set,
// "VmHWM:" its peak, "RssAnon:" its anonymous part (heap, driver buffers, JIT code),
// "RssFile:" mapped files (library code paged in when a path first runs).
inline long statusKiB(const char *field) {
    FILE *f = fopen("/proc/self/status", "r");
    char line[256];
    long kib = -1;
    size_t n = strlen(field);
    while (f && fgets(line, sizeof line, f))
        if (strncmp(line, field, n) == 0) kib = atol(line + n);
    if (f) fclose(f);
    return kib;
}

#endif
