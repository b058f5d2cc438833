// The one fatal GL error report of the toolkit.
#include <GL/glew.h>
#include <GL/glu.h>
#include <stdio.h>
#include <stdlib.h>

#include "ogl/check.h"

void oglCheck(const char *where) {
    GLenum err = glGetError();
    if (err == GL_NO_ERROR) return;
    oglExit(where, (const char *)gluErrorString(err));
}

void oglExit(const char *where, const char *what) {
    // Standard output first, so a redirected compile-failure line is never lost.
    fflush(stdout);
    fprintf(stderr, "FATAL OpenGL Error in %s: %s\n", where, what);
    fflush(stderr);
    abort();
}

void checkOp(unsigned int handle, int statusKind, const char *name) {
    GLint status = 0;
    glGetObjectParameterivARB(handle, statusKind, &status);
    if (status) return;
    printf("Compile error on program: %s\n", name);
    GLsizei len = 0;
    char log[1000];
    log[0] = 0;
    glGetInfoLogARB(handle, 1000, &len, log);
    oglExit("compilation of GLSL code:", log);
}
