// The fast mipmap builder on a 2048 x 2048 RGBA image against the uploads alone (the
// floor for any builder that uploads every level) and against GLU's general builder, on
// a reused and on a fresh texture; the filter chain alone (no GL) and the BGRA
// reordering against a memcpy of the source. All cases run side by side in one process,
// in rounds of shuffled order; each figure is the median over the rounds, and a goal is
// met only when most rounds meet it.
//
//   scripts/with-display build/bin/mipmap_bench [rounds]     # default 7
//   scripts/with-display taskset -c 0,1 build/bin/mipmap_bench  # as on a two-core machine
#include <GL/glew.h>
#include <GL/glu.h>
#include <benchmark/benchmark.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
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
    std::function<void()> run;          // timed
    std::function<void()> after = [] {};  // untimed, after each run
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

double seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// One round of a case: a warm-up run, then the median of several timed runs, in ms.
double timeCase(const Case &c) {
    const int runs = 9;
    c.run();
    c.after();
    std::vector<double> t;
    for (int i = 0; i < runs; i++) {
        double start = seconds();
        c.run();
        t.push_back((seconds() - start) * 1e3);
        c.after();
    }
    return median(t);
}

const void *src() { return image().data(); }

GLuint reused = 0;  // the texture of the reused cases, bound while they run
GLuint fresh = 0;   // made by each fresh run, deleted after it

void bindReused() { glBindTexture(GL_TEXTURE_2D, reused); }
void makeFresh() {
    glGenTextures(1, &fresh);
    glBindTexture(GL_TEXTURE_2D, fresh);
}
void dropFresh() { glDeleteTextures(1, &fresh); }

void fastBuild() {
    oglBuildFast2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, side, side, GL_RGBA, GL_UNSIGNED_BYTE, src());
    glFinish();
}
void gluBuild() {
    gluBuild2DMipmaps(GL_TEXTURE_2D, GL_RGBA8, side, side, GL_RGBA, GL_UNSIGNED_BYTE, src());
    glFinish();
}
// Only the glTexImage2D calls of the whole chain, from the source image: every builder
// pays at least this.
void uploadsOnly() {
    for (int level = 0, w = side; w > 0; level++, w /= 2)
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, w, 0, GL_RGBA, GL_UNSIGNED_BYTE, src());
    glFinish();
}

struct Ratio {
    const char *what;
    std::string num, den;
    double goal;  // 0: no goal
    bool atMost;  // the ratio must stay at or below the goal (else at or above)
};

}  // namespace

int main(int argc, char **argv) {
    glutInit(&argc, argv);
    int rounds = argc > 1 ? atoi(argv[1]) : 7;
    if (rounds < 1) rounds = 7;
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(64, 64);
    glutCreateWindow("mipmap bench");
    glewInit();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    image();
    glGenTextures(1, &reused);

    using namespace ogl_detail;
    const MipChain chain = mipChain(side, side);
    std::vector<unsigned int> scratch(chain.pixels);
    std::vector<unsigned char> copy(imageBytes, 1);
    const int workers = mipmapWorkers(side, side);
    auto filter = [&](int n) {
        filterMipChain(chain, (const unsigned int *)src(), scratch.data(), n);
        benchmark::ClobberMemory();
    };

    std::vector<Case> cases = {
        {"fast builder", [] { bindReused(); fastBuild(); }},
        {"fast builder, one thread",
         [] {
             bindReused();
             buildFastMipmaps(GL_TEXTURE_2D, GL_RGBA8, side, side, GL_RGBA, GL_UNSIGNED_BYTE, src(), 0);
             glFinish();
         }},
        {"GLU builder", [] { bindReused(); gluBuild(); }},
        {"uploads only", [] { bindReused(); uploadsOnly(); }},
        {"fast builder, fresh", [] { makeFresh(); fastBuild(); }, dropFresh},
        {"GLU builder, fresh", [] { makeFresh(); gluBuild(); }, dropFresh},
        {"uploads only, fresh",
         [] {
             makeFresh();
             glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 11);  // as the fast builder does
             uploadsOnly();
         },
         dropFresh},
        {"filter chain", [&] { filter(workers); }},
        {"filter chain, one thread", [&] { filter(0); }},
        {"memcpy of the source",
         [&] {
             memcpy(copy.data(), src(), imageBytes);
             benchmark::ClobberMemory();
         }},
        {"convertBGRAtoRGBA",
         [&] {
             convertBGRAtoRGBA(copy.data(), image().data(), side * side);
             benchmark::ClobberMemory();
         }},
    };
    const Ratio ratios[] = {
        {"fast / uploads only, reused texture", "fast builder", "uploads only", 1.2, true},
        {"GLU / fast, reused texture", "GLU builder", "fast builder", 4, false},
        {"GLU / fast, fresh texture", "GLU builder, fresh", "fast builder, fresh", 3, false},
        {"filter chain (one thread) / memcpy", "filter chain, one thread", "memcpy of the source", 1.5,
         true},
        {"fast, one thread / fast", "fast builder, one thread", "fast builder", 0, false},
        {"fast, fresh / uploads only, fresh", "fast builder, fresh", "uploads only, fresh", 0, false},
        {"cap for any builder: GLU / uploads only, reused", "GLU builder", "uploads only", 0, false},
        {"cap, fresh: GLU fresh / uploads only fresh", "GLU builder, fresh", "uploads only, fresh", 0,
         false},
        {"convertBGRAtoRGBA / memcpy", "convertBGRAtoRGBA", "memcpy of the source", 0, false},
    };

    printf("%d x %d RGBA, %d filter workers, %d rounds of 9 timed runs each\n", side, side, workers,
           rounds);
    std::map<std::string, std::vector<double>> ms;
    std::mt19937 shuffle(2);
    for (int r = 0; r < rounds; r++) {
        std::vector<const Case *> order;
        for (const Case &c : cases) order.push_back(&c);
        std::shuffle(order.begin(), order.end(), shuffle);
        for (const Case *c : order) ms[c->name].push_back(timeCase(*c));
    }
    oglCheck("mipmap bench");

    printf("\n%-28s %10s %22s\n", "case", "median ms", "rounds' range");
    for (const Case &c : cases) {
        const std::vector<double> &t = ms[c.name];
        printf("%-28s %10.2f %10.2f to %8.2f\n", c.name.c_str(), median(t),
               *std::min_element(t.begin(), t.end()), *std::max_element(t.begin(), t.end()));
    }
    printf("\n%-48s %7s %16s   %s\n", "ratio (per round)", "median", "range", "goal");
    for (const Ratio &q : ratios) {
        std::vector<double> v;
        int met = 0;
        for (int r = 0; r < rounds; r++) {
            double x = ms[q.num][r] / ms[q.den][r];
            v.push_back(x);
            met += q.atMost ? x <= q.goal : x >= q.goal;
        }
        printf("%-48s %6.2fx %6.2f to %6.2f", q.what, median(v), *std::min_element(v.begin(), v.end()),
               *std::max_element(v.begin(), v.end()));
        if (q.goal > 0)
            printf("   %s %.1fx: %s in %d of %d rounds", q.atMost ? "at most" : "at least", q.goal,
                   2 * met > rounds ? "met" : "not met", met, rounds);
        printf("\n");
    }
    glDeleteTextures(1, &reused);
    return 0;
}
