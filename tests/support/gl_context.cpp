/*
 * Keeps one GLUT window for the whole process, made on the first call and reused by later ones,
 * whose width and height are then ignored.
 */
#include "tests/support/gl_context.h"

#include <GL/glew.h>
#include <GL/freeglut.h>
#include <stdio.h>
#include <stdlib.h>

static int window = 0;

// freeglut refuses to run its event loop for a window that has no display callback.
static void noDisplay() {}

int glTestContext(int width, int height) {
    if (window) {
        glutSetWindow(window);
        return window;
    }
    if (!getenv("DISPLAY")) {
        fprintf(stderr, "GL tests need an X display: run them through scripts/test\n");
        abort();
    }
    int argc = 1;
    char arg0[] = "gltest";
    char *argv[] = {arg0, nullptr};
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_ALPHA | GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL);
    glutInitWindowSize(width, height);
    // Without this, closing the window would end the whole test program.
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    window = glutCreateWindow("gl test");
    glutDisplayFunc(noDisplay);
    glewInit();
    glTestPump();
    return window;
}

void glTestPump() {
    for (int i = 0; i < 3; i++) glutMainLoopEvent();
}

void glTestClearErrors() {
    while (glGetError() != GL_NO_ERROR) {
    }
}
