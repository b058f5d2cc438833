// The main window's display and reshape callbacks and the demo's own fatal GL check.
#include <GL/glew.h>
#include <GL/glu.h>
#include <GL/glut.h>
#include <stdio.h>
#include <stdlib.h>

#include "demo/demo.h"

// The top rows of the window belong to the panel.
static const int panelRows = 50;

// The window changed size since the last swap: the previous picture is gone, so a frame
// that draws nothing new still shows its cleared scene.
static bool resized = false;

void Check(const char *where) {
    GLenum err = glGetError();
    if (err == GL_NO_ERROR) return;
    Exit(where, (const char *)gluErrorString(err));
}

void Exit(const char *where, const char *what) {
    fflush(stdout);
    fprintf(stderr, "FATALITY: OpenGL Error in %s: %s\n", where, what);
    fflush(stderr);
    abort();
}

void main_reshape(int w, int h) {
    Check("Before glViewport");
    win_w = w;
    win_h = h - panelRows;
    if (win_w < 0) win_w = 0;
    if (win_h < 0) win_h = 0;
    glViewport(0, 0, win_w, win_h);
    resized = true;
    Check("After glViewport");
}

void main_display() {
    Check("Entering display routine");
    glClearColor(0.2, 0.3, 0.4, 1.0);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glDisable(GL_POLYGON_SMOOTH);
    glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glPointSize(10.0);
    glLineWidth(10.0);
    Check("About to draw");

    mainObject->draw();
    Check("Done drawing");
    if (frame_kept && !resized) return;
    save_picture_if_asked();
    glutSwapBuffers();
    resized = false;
}
