// The fast mipmap builder on a 2048 x 2048 RGBA image against the uploads alone (the
// floor for any builder that uploads every level), against GLU's general builder and
// against glGenerateMipmap, on a reused and on a fresh texture; BGRA against RGBA through
// oglTexture; the filter chain alone (no GL) and the BGRA reordering against a memcpy of
// the source. All cases run side by side in one process, in rounds of shuffled order;
// each figure is the median over the rounds, and a goal is met only when most rounds
// meet it. The load average and the usable cores are printed beside the figures.
//
// With --cores, the GL cases run in child processes instead, in turn with every usable
// core and pinned to two of them, and each figure is set beside its pinned twin.
//
//   scripts/with-display build/bin/mipmap_bench [rounds [word]]           # default 7
//   scripts/with-display build/bin/mipmap_bench --cores [rounds [word]]   # default 7 pairs
// A word keeps only the cases whose names contain it, or one of its comma-separated parts.
#include <GL/glew.h>
#include <GL/glu.h>
#include <benchmark/benchmark.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ogl/ogl.h"
#include "ogl/texture_internal.h"

namespace {

const int side = 2048;
const size_t imageBytes = (size_t)side * side * 4;

const std::vector<unsigned char> &image() {
    static std::vector<unsigned char> pixels = [] {
        std::vector<unsigned char> p(imageBytes);
        std::mt19937 gen(1);
        for (auto &b : p) b = (unsigned char)gen();
        return p;
    }();
    return pixels;
}

struct Case {
    std::string name;
    std::function<void()> run;            // timed
    std::function<void()> after = [] {};  // untimed, after each run
    bool gl = true;                       // also run by the --cores children
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

long minorFaults() {
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// Page faults of the timed runs, per case: a fresh texture whose storage is new memory
// takes one for every 4 KiB page.
std::map<std::string, std::vector<double>> faultsPerRun;

// One round of a case: a warm-up run, then the median of several timed runs, in ms.
double timeCase(const Case &c) {
    const int runs = 9;
    c.run();
    c.after();
    std::vector<double> t, faults;
    for (int i = 0; i < runs; i++) {
        long before = minorFaults();
        double start = seconds();
        c.run();
        t.push_back((seconds() - start) * 1e3);
        faults.push_back((double)(minorFaults() - before));
        c.after();
    }
    faultsPerRun[c.name].push_back(median(faults));
    return median(t);
}

const void *src() { return image().data(); }

GLuint reused = 0;  // the texture of the reused cases, bound while they run
GLuint fresh = 0;   // made by each fresh run, deleted after it
std::unique_ptr<oglTexture> made;  // made by each oglTexture run, deleted after it

void bindReused() { glBindTexture(GL_TEXTURE_2D, reused); }
void makeFresh() {
    glGenTextures(1, &fresh);
    glBindTexture(GL_TEXTURE_2D, fresh);
}
void dropFresh() { glDeleteTextures(1, &fresh); }
void dropMade() { made.reset(); }

void fastBuild() {
    oglBuildFast2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, side, side, GL_RGBA, GL_UNSIGNED_BYTE, src());
    glFinish();
}
void gluBuild() {
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, side, side, GL_RGBA, GL_UNSIGNED_BYTE, src());
    glFinish();
}
void generateMipmap() {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE, src());
    glGenerateMipmap(GL_TEXTURE_2D);
    glFinish();
}
// Only the glTexImage2D calls of the whole chain, from the source image: every builder
// pays at least this.
void uploadsOnly() {
    for (int level = 0, w = side; w > 0; level++, w /= 2)
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, w, 0, GL_RGBA, GL_UNSIGNED_BYTE, src());
    glFinish();
}
void freshUploadsOnly() {
    makeFresh();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 11);  // as the fast builder does
    uploadsOnly();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1000);
}
void textureOf(int format) {
    made.reset(new oglTexture((const unsigned char *)src(), side, side, oglTexture_mipmap, format,
                              GL_UNSIGNED_BYTE, GL_RGBA8, GL_REPEAT, GL_TEXTURE_2D));
    glFinish();
}

struct Ratio {
    const char *what;
    std::string num, den;
    double goal;  // 0: no goal
    bool atMost;  // the ratio must stay at or below the goal (else at or above)
};

// Prints one ratio over paired samples: its median, range and how often it met its goal.
void printRatio(const Ratio &q, const std::vector<double> &num, const std::vector<double> &den) {
    std::vector<double> v;
    int met = 0;
    for (size_t r = 0; r < num.size() && r < den.size(); r++) {
        double x = num[r] / den[r];
        v.push_back(x);
        met += q.atMost ? x <= q.goal : x >= q.goal;
    }
    if (v.empty()) return;
    printf("%-50s %6.2fx %6.2f to %6.2f", q.what, median(v), *std::min_element(v.begin(), v.end()),
           *std::max_element(v.begin(), v.end()));
    if (q.goal > 0)
        printf("   %s %.1fx: %s (met in %d of %zu rounds)", q.atMost ? "at most" : "at least", q.goal,
               2 * met > (int)v.size() ? "met" : "not met", met, v.size());
    printf("\n");
}

std::vector<int> usableCpuList() {
    std::vector<int> cpus;
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0)
        for (int i = 0; i < CPU_SETSIZE; i++)
            if (CPU_ISSET(i, &set)) cpus.push_back(i);
    return cpus;
}

std::string loadAverage() {
    double l[3] = {0, 0, 0};
    if (getloadavg(l, 3) != 3) return "unknown";
    char text[64];
    snprintf(text, sizeof text, "%.2f %.2f %.2f", l[0], l[1], l[2]);
    return text;
}

void printSetting(int rounds, const char *how) {
    std::vector<int> cpus = usableCpuList();
    printf("%d x %d RGBA, %d of %ld cores usable, %d filter workers, %d rounds %s\n", side, side,
           (int)cpus.size(), sysconf(_SC_NPROCESSORS_ONLN), ogl_detail::mipmapWorkers(side, side), rounds,
           how);
    printf("load average (1, 5, 15 min) at the start: %s\n", loadAverage().c_str());
}

// The first few fresh textures of a process get their storage from new memory, one page
// fault for every 4 KiB, and the driver frees a deleted texture's storage only some
// textures later; after that the allocator hands old storage back. Timed runs come after
// that phase, which is measured here and printed.
void warmDriver(bool quiet) {
    const long storagePages = (long)(imageBytes * 4 / 3 / 4096);
    std::vector<double> faulting, settled;
    for (int i = 0; i < 16; i++) {
        long before = minorFaults();
        double start = seconds();
        freshUploadsOnly();
        double ms = (seconds() - start) * 1e3;
        (minorFaults() - before > storagePages / 2 ? faulting : settled).push_back(ms);
        dropFresh();
    }
    if (quiet) return;
    printf("fresh uploads before the rounds: %zu of 16 faulted in new storage", faulting.size());
    if (!faulting.empty()) printf(" (median %.2f ms)", median(faulting));
    if (!settled.empty()) printf(", %zu did not (median %.2f ms)", settled.size(), median(settled));
    printf("\n");
}

// Whether a case is kept by the word of the command line (null: every case).
bool wanted(const std::string &name, const char *word) {
    if (!word) return true;
    std::string parts = word;
    for (size_t at = 0; at <= parts.size();) {
        size_t end = std::min(parts.find(',', at), parts.size());
        if (end > at && name.find(parts.substr(at, end - at)) != std::string::npos) return true;
        at = end + 1;
    }
    return false;
}

void keepWanted(std::vector<Case> *cases, const char *word) {
    cases->erase(std::remove_if(cases->begin(), cases->end(), [&](const Case &c) { return !wanted(c.name, word); }),
                 cases->end());
}

std::vector<Case> glCases() {
    return {
        {"fast builder", [] { bindReused(); fastBuild(); }},
        {"uploads only", [] { bindReused(); uploadsOnly(); }},
        {"GLU builder", [] { bindReused(); gluBuild(); }},
        {"glGenerateMipmap", [] { bindReused(); generateMipmap(); }},
        {"fast builder, fresh", [] { makeFresh(); fastBuild(); }, dropFresh},
        {"uploads only, fresh", freshUploadsOnly, dropFresh},
        {"GLU builder, fresh", [] { makeFresh(); gluBuild(); }, dropFresh},
        {"glGenerateMipmap, fresh", [] { makeFresh(); generateMipmap(); }, dropFresh},
        {"oglTexture, RGBA", [] { textureOf(GL_RGBA); }, dropMade},
        {"oglTexture, BGRA", [] { textureOf(GL_BGRA); }, dropMade},
    };
}

void openWindow(int *argc, char **argv) {
    glutInit(argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(64, 64);
    glutCreateWindow("mipmap bench");
    glewInit();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    image();
    glGenTextures(1, &reused);
}

// One round of the GL cases, shuffled by seed, printed as "name<TAB>ms" lines.
int childRound(unsigned seed, const char *word) {
    warmDriver(true);
    std::vector<Case> cases = glCases();
    keepWanted(&cases, word);
    std::mt19937 shuffle(seed);
    std::shuffle(cases.begin(), cases.end(), shuffle);
    for (const Case &c : cases) printf("%s\t%.4f\n", c.name.c_str(), timeCase(c));
    oglCheck("mipmap bench");
    return 0;
}

// Runs this program as a child of one round on the given cores; false when it failed.
bool runChild(const std::vector<int> &cpus, unsigned seed, const char *word,
              std::map<std::string, std::vector<double>> *ms) {
    int out[2];
    if (pipe(out) != 0) return false;
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int c : cpus) CPU_SET(c, &set);
        sched_setaffinity(0, sizeof set, &set);
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        std::string seedText = std::to_string(seed);
        execl("/proc/self/exe", "mipmap_bench", "--child", seedText.c_str(), word ? word : "", (char *)nullptr);
        _exit(127);
    }
    close(out[1]);
    FILE *in = fdopen(out[0], "r");
    char line[256];
    int got = 0;
    while (fgets(line, sizeof line, in)) {
        char *tab = strchr(line, '\t');
        if (!tab) continue;
        *tab = 0;
        (*ms)[line].push_back(atof(tab + 1));
        got++;
    }
    fclose(in);
    int status = 0;
    waitpid(pid, &status, 0);
    return got > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

int coresRun(int rounds, const char *word) {
    std::vector<int> all = usableCpuList();
    // Two cores, past the first when there are more, as it often takes the interrupts.
    size_t first = all.size() > 2 ? 1 : 0;
    std::vector<int> two;
    for (size_t i = first; i < all.size() && two.size() < 2; i++) two.push_back(all[i]);
    printSetting(rounds, "of one child process with every core and one pinned to two, in turn");
    printf("pinned to cores");
    for (int c : two) printf(" %d", c);
    printf("\n");
    if (all.size() <= 2) printf("only %zu usable cores: both sides are the same\n", all.size());
    std::map<std::string, std::vector<double>> ms[2];  // 0: every core, 1: two cores
    for (int r = 0; r < rounds; r++) {
        for (int k = 0; k < 2; k++) {
            int which = (r + k) % 2;  // the order alternates from round to round
            if (!runChild(which ? two : all, 100 + r, word, &ms[which])) {
                fprintf(stderr, "mipmap_bench: a child process failed\n");
                return 1;
            }
        }
    }
    printf("load average at the end: %s\n", loadAverage().c_str());

    printf("\n%-28s %12s %12s %18s\n", "case (median ms)", "every core", "two cores", "every / two");
    for (const Case &c : glCases()) {
        if (!wanted(c.name, word)) continue;
        const std::vector<double> &a = ms[0][c.name], &b = ms[1][c.name];
        std::vector<double> v;
        for (size_t r = 0; r < a.size() && r < b.size(); r++) v.push_back(a[r] / b[r]);
        printf("%-28s %12.2f %12.2f %17.2fx\n", c.name.c_str(), median(a), median(b), median(v));
    }
    printf("\n%-50s %7s %16s   %s\n", "ratio (per pair of rounds)", "median", "range", "goal");
    // Each case with every core over the same case pinned to two.
    const Ratio twins[] = {
        {"fast, reused: every core / two cores", "fast builder", "fast builder", 1.1, true},
        {"fast, fresh: every core / two cores", "fast builder, fresh", "fast builder, fresh", 1.1, true},
        {"uploads only, fresh: every core / two cores", "uploads only, fresh", "uploads only, fresh", 0, true},
        {"oglTexture BGRA: every core / two cores", "oglTexture, BGRA", "oglTexture, BGRA", 0, true},
    };
    for (const Ratio &q : twins)
        if (wanted(q.num, word)) printRatio(q, ms[0][q.num], ms[1][q.den]);
    // Our own share: what the builder adds to the uploads it cannot avoid.
    printf("\nthe builder's own share, fast minus uploads only (median ms):\n");
    for (const char *how : {"", ", fresh"}) {
        std::string fast = std::string("fast builder") + how, up = std::string("uploads only") + how;
        if (!wanted(fast, word) || !wanted(up, word)) continue;
        double share[2];
        for (int k = 0; k < 2; k++) {
            std::vector<double> d;
            for (size_t r = 0; r < ms[k][fast].size(); r++) d.push_back(ms[k][fast][r] - ms[k][up][r]);
            share[k] = median(d);
        }
        printf("  %-10s every core %.2f, two cores %.2f: %s\n", *how ? "fresh" : "reused", share[0], share[1],
               share[0] <= share[1] ? "no larger with every core" : "larger with every core");
    }
    return 0;
}

int inProcessRun(int rounds, const char *only) {
    using namespace ogl_detail;
    printSetting(rounds, "of 9 timed runs each");
    warmDriver(false);
    const MipChain chain = mipChain(side, side);
    std::vector<unsigned int> scratch(chain.pixels);
    std::vector<unsigned char> copy(imageBytes, 1);
    const int workers = mipmapWorkers(side, side);
    auto filter = [&](int n) {
        filterMipChain(chain, src(), scratch.data(), n);
        benchmark::ClobberMemory();
    };

    std::vector<Case> cases = glCases();
    std::vector<Case> more = {
        {"fast builder, one thread",
         [] {
             bindReused();
             buildFastMipmaps(GL_TEXTURE_2D, GL_RGBA8, side, side, GL_RGBA, GL_UNSIGNED_BYTE, src(), 0);
             glFinish();
         }},
        {"filter chain", [&] { filter(workers); }, [] {}, false},
        {"filter chain, one thread", [&] { filter(0); }, [] {}, false},
        {"memcpy of the source",
         [&] {
             memcpy(copy.data(), src(), imageBytes);
             benchmark::ClobberMemory();
         },
         [] {}, false},
        {"convertBGRAtoRGBA",
         [&] {
             convertBGRAtoRGBA(copy.data(), image().data(), side * side);
             benchmark::ClobberMemory();
         },
         [] {}, false},
    };
    cases.insert(cases.end(), more.begin(), more.end());
    keepWanted(&cases, only);
    const Ratio ratios[] = {
        {"fast / uploads only, reused texture", "fast builder", "uploads only", 1.2, true},
        {"fast / uploads only, fresh texture", "fast builder, fresh", "uploads only, fresh", 1.3, true},
        {"oglTexture: BGRA / RGBA", "oglTexture, BGRA", "oglTexture, RGBA", 1.3, true},
        {"GLU / fast, reused texture", "GLU builder", "fast builder", 4, false},
        {"GLU / fast, fresh texture", "GLU builder, fresh", "fast builder, fresh", 3, false},
        {"glGenerateMipmap / fast, reused texture", "glGenerateMipmap", "fast builder", 0, false},
        {"glGenerateMipmap / fast, fresh texture", "glGenerateMipmap, fresh", "fast builder, fresh", 0, false},
        {"filter chain (one thread) / memcpy", "filter chain, one thread", "memcpy of the source", 1.5,
         true},
        {"fast, one thread / fast", "fast builder, one thread", "fast builder", 0, false},
        {"cap for any builder: GLU / uploads only, reused", "GLU builder", "uploads only", 0, false},
        {"cap, fresh: GLU fresh / uploads only fresh", "GLU builder, fresh", "uploads only, fresh", 0,
         false},
        {"convertBGRAtoRGBA / memcpy", "convertBGRAtoRGBA", "memcpy of the source", 0, false},
    };

    std::map<std::string, std::vector<double>> ms;
    std::mt19937 shuffle(2);
    for (int r = 0; r < rounds; r++) {
        std::vector<const Case *> order;
        for (const Case &c : cases) order.push_back(&c);
        std::shuffle(order.begin(), order.end(), shuffle);
        for (const Case *c : order) ms[c->name].push_back(timeCase(*c));
    }
    oglCheck("mipmap bench");
    printf("load average at the end: %s\n", loadAverage().c_str());

    printf("\n%-28s %10s %22s %12s\n", "case", "median ms", "rounds' range", "faults/run");
    for (const Case &c : cases) {
        const std::vector<double> &t = ms[c.name];
        printf("%-28s %10.2f %10.2f to %8.2f %12.0f\n", c.name.c_str(), median(t),
               *std::min_element(t.begin(), t.end()), *std::max_element(t.begin(), t.end()),
               median(faultsPerRun[c.name]));
    }
    printf("\n%-50s %7s %16s   %s\n", "ratio (per round)", "median", "range", "goal");
    for (const Ratio &q : ratios) printRatio(q, ms[q.num], ms[q.den]);
    return 0;
}

}  // namespace

int main(int argc, char **argv) {
    bool cores = argc > 1 && strcmp(argv[1], "--cores") == 0;
    bool child = argc > 1 && strcmp(argv[1], "--child") == 0;
    if (cores) {
        // The children open their own windows; this process only counts.
        int rounds = argc > 2 ? atoi(argv[2]) : 7;
        return coresRun(rounds < 1 ? 7 : rounds, argc > 3 ? argv[3] : nullptr);
    }
    openWindow(&argc, argv);
    if (child) return childRound(argc > 2 ? (unsigned)atoi(argv[2]) : 1, argc > 3 && *argv[3] ? argv[3] : nullptr);
    int rounds = argc > 1 ? atoi(argv[1]) : 7;
    int status = inProcessRun(rounds < 1 ? 7 : rounds, argc > 2 ? argv[2] : nullptr);
    glDeleteTextures(1, &reused);
    return status;
}
