// The opt-in mode for live editing (GLSL_DEMO_KEEP_GOING=1): a shader that does not
// build is reported once and shown on the scene, and the demo goes on drawing with the
// last program that built, instead of ending.
#include <GL/glew.h>
#include <GL/glut.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "demo/demo.h"
#include "ogl/program.h"

// Keep-going state, GLUT thread only.
static oglProgramObject *kept = nullptr;  // the last program that built; owned here
static bool failing = false;              // the files do not build at the moment
static oglProgramFailure reported;        // the failure last printed
static std::string shown;                 // the line drawn on the scene while failing

bool keep_going_mode() {
    static const bool on = [] {
        const char *v = getenv("GLSL_DEMO_KEEP_GOING");
        return v && strcmp(v, "1") == 0;
    }();
    return on;
}

static bool sameFailure(const oglProgramFailure &a, const oglProgramFailure &b) {
    return a.file == b.file && a.name == b.name && a.where == b.where && a.what == b.what;
}

// The messages of the fatal report, without the end.
static void report(const oglProgramFailure &why) {
    if (!why.name.empty()) printf("Compile error on program: %s\n", why.name.c_str());
    fflush(stdout);
    fprintf(stderr, "OpenGL Error in %s: %s\n", why.where.c_str(), why.what.c_str());
    fflush(stderr);
}

oglProgramObject *keep_going_program() {
    oglProgramFailure why;
    if (oglProgramObject *p = oglTryProgramFromFiles("vertex.txt", "fragment.txt", &why)) {
        delete kept;
        kept = p;
        if (failing) {
            printf("vertex.txt and fragment.txt build again\n");
            fflush(stdout);
        }
        failing = false;
        return kept;
    }
    if (!failing || !sameFailure(why, reported)) report(why);
    failing = true;
    reported = why;
    // A reading failure names its file already; a log's first line is its first error.
    std::string first = why.what.substr(0, why.what.find('\n'));
    shown = why.name.empty() ? first : (why.file.empty() ? "link" : why.file) + ": " + first;
    return kept;
}

void keep_going_overlay() {
    if (!failing) return;
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT);
    glDisable(GL_DEPTH_TEST);
    glColor3f(1.0f, 0.0f, 0.0f);
    glWindowPos2i(8, 8);
    for (const char *c = shown.c_str(); *c; c++) glutBitmapCharacter(GLUT_BITMAP_HELVETICA_12, (unsigned char)*c);
    glPopAttrib();
}
