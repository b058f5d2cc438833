// No growth over a long run of demo frames: resident memory after 10,000 frames stays
// within 2 MiB of that after 200, and no program or shader object is left behind.
// Exits 1 when either goal is missed.
//
//   scripts/with-display build/bin/memory_bench [frames]
#include <string.h>

#include "demo_window.h"

// Resident set size in KiB, from /proc/self/status.
static long residentKiB() {
    FILE *f = fopen("/proc/self/status", "r");
    char line[256];
    long kib = -1;
    while (f && fgets(line, sizeof line, f))
        if (strncmp(line, "VmRSS:", 6) == 0) kib = atol(line + 6);
    if (f) fclose(f);
    return kib;
}

static void frames(int n) {
    for (int i = 0; i < n; i++) main_display();
}

int main(int argc, char **argv) {
    openDemoWindow(&argc, argv);
    int total = argc > 1 ? atoi(argv[1]) : 10000;
    const int warm = 200;

    frames(warm);
    long early = residentKiB();
    printf("VmRSS after %d frames: %ld KiB\n", warm, early);

    // The curve on the way, to tell a plateau from a steady climb.
    int done = warm;
    for (int mark : {1000, 2500, 5000}) {
        if (mark >= total - 10) break;
        frames(mark - done);
        done = mark;
        printf("VmRSS after %d frames: %ld KiB\n", mark, residentKiB());
    }
    frames(total - done - 10);
    // Every GL name handed out between the two probes belongs to one of the last ten
    // frames' programs; after them none may still be a program or a shader.
    GLhandleARB before = glCreateProgramObjectARB();
    frames(10);
    GLhandleARB after = glCreateProgramObjectARB();
    long late = residentKiB();
    int leftover = 0;
    for (GLhandleARB h = before + 1; h < after; h++) leftover += glIsProgram(h) || glIsShader(h);

    long growth = late - early;
    printf("VmRSS after %d frames: %ld KiB\n", total, late);
    printf("growth from frame %d to %d: %ld KiB (goal: at most 2048)\n", warm, total, growth);
    printf("GL objects left by the last 10 frames: %d of %u names handed out (goal: 0)\n", leftover,
           after - before - 1);
    glDeleteObjectARB(before);
    glDeleteObjectARB(after);
    return growth <= 2048 && leftover == 0 && after - before - 1 >= 30 ? 0 : 1;
}
