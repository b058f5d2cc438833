// The clock a shader can animate with: uniform float time, in seconds since GLUT started
// (the demo's start).
#include <GL/glew.h>
#include <GL/glut.h>

#include "demo/demo.h"

static bool declared = false;  // the last frame's program reads time; GLUT thread

void set_time_uniform(GLhandleARB program) {
    GLint at = glGetUniformLocationARB(program, "time");
    declared = at != -1;
    if (declared) glUniform1fARB(at, glutGet(GLUT_ELAPSED_TIME) / 1000.0f);
}

bool scene_uses_time() { return declared; }
