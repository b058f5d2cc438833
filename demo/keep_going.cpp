// The students' mode for live editing (GLSL_DEMO_KEEP_GOING=1): a shader that does not
// build, or declares a uniform with another type than the demo sends, is reported once,
// each message naming its file, and shown on the scene; the demo goes on drawing with the
// last program that built and fitted, instead of ending.
#include <GL/glew.h>
#include <GL/glut.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "demo/demo.h"
#include "demo/messages_internal.h"
#include "ogl/program.h"

using namespace demo_detail;

namespace {

// What is wrong with the files, as the student is told: once on each stream, and on the
// window while it lasts.
struct Problem {
    std::string out, err;  // for standard output and standard error, lines ended
    std::string shown;     // the window line
};

// Keep-going state, GLUT thread only.
oglProgramObject *kept = nullptr;  // the last program that built and fitted; owned here
bool failing = false;              // the files do not give such a program at the moment
Problem reported;                  // the problem last printed

// The band and its text: light on dark, a contrast of about 11:1.
const float bandColour[3] = {0.3f, 0.0f, 0.0f};
const float textColour[3] = {1.0f, 0.93f, 0.7f};
const int bandRows = 20, textLeft = 6, textBase = 6;
void *const font = GLUT_BITMAP_HELVETICA_12;

bool missing(const std::string &path) {
    struct stat s;
    return stat(path.c_str(), &s) != 0 && errno == ENOENT;
}

Problem describe(const oglProgramFailure &why) {
    Problem p;
    if (why.where == "reading a GLSL shader file") {  // the reason names the file
        std::string what = missing(why.file) ? why.file + " is missing" : why.what;
        p.err = what + "\n";
        p.shown = what;
        return p;
    }
    bool linking = why.file.empty();
    std::string who = linking ? "vertex.txt and fragment.txt" : why.file;
    if (!linking && blank(why.name)) {
        p.err = who + " is empty\n";
        p.shown = who + " is empty";
        return p;
    }
    if (!linking) p.out = "Compile error on program: " + who + "\n" + numberedSource(why.name);
    p.err = prefixLines(who, why.what);
    if (p.err.empty()) p.err = who + ": " + (linking ? "does not link" : "does not compile") + "\n";
    LogError first = firstError(why.what);
    p.shown = who;
    if (first.line > 0 && !linking) p.shown += " line " + std::to_string(first.line);
    p.shown += ": " + first.text;
    std::string source = linking ? "" : sourceLine(why.name, first.line);
    if (!source.empty()) p.shown += "  --  " + source;
    return p;
}

void report(const Problem &p) {
    if (!p.out.empty()) fputs(p.out.c_str(), stdout);
    fflush(stdout);
    fputs(p.err.c_str(), stderr);
    fflush(stderr);
}

// The files give no program to draw with: say so unless it is what was said last.
void fail(const Problem &p) {
    if (!failing || p.out != reported.out || p.err != reported.err) report(p);
    failing = true;
    reported = p;
}

}  // namespace

bool keep_going_mode() {
    static const bool on = [] {
        std::string warning;
        bool set = keepGoingSetting(getenv("GLSL_DEMO_KEEP_GOING"), &warning);
        if (!warning.empty()) {
            printf("%s\n", warning.c_str());
            fflush(stdout);
        }
        return set;
    }();
    return on;
}

oglProgramObject *keep_going_program() {
    oglProgramFailure why;
    oglProgramObject *p = oglProgramFromSavedFiles("vertex.txt", "fragment.txt", &shader_files_saving, &why);
    if (shader_files_saving) return kept;  // nothing to believe yet
    if (!p) {
        fail(describe(why));
        return kept;
    }
    std::vector<UniformMismatch> mismatches = uniform_mismatches(*p);
    if (!mismatches.empty()) {
        delete p;
        Problem m;
        for (const UniformMismatch &u : mismatches) m.err += u.message + "\n";
        m.shown = mismatches[0].shown;
        fail(m);
        return kept;
    }
    delete kept;
    kept = p;
    if (failing) {
        printf("vertex.txt and fragment.txt build again\n");
        fflush(stdout);
    }
    failing = false;
    return kept;
}

void keep_going_overlay() {
    if (!failing || win_w <= 0 || win_h <= 0) return;
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, win_w, bandRows < win_h ? bandRows : win_h);
    glClearColor(bandColour[0], bandColour[1], bandColour[2], 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    std::string line = windowLine(reported.shown, win_w - 2 * textLeft,
                                  [](char c) { return glutBitmapWidth(font, (unsigned char)c); });
    glColor3fv(textColour);
    glWindowPos2i(textLeft, textBase);
    for (char c : line) glutBitmapCharacter(font, (unsigned char)c);
    glPopAttrib();
}
