// The demo's global state: the panel writes these directly and every frame reads them.
#include <GL/gl.h>

#include "demo/demo.h"

float spin_x = 0.0f;
float spin_y = 0.0f;
float zoom = 1.0f;
float specExp = 100.0f;
int model_mode = 0;   // "Sphere"
int render_mode = 5;  // "GL_TRIANGLE_STRIP"
int win_w = 0;
int win_h = 0;

// Identity before main, so the rotation controls start from rest.
ruv::mat4 modelMat = ruv::mat4::identity();
ruv::mat4 viewMat = ruv::mat4::identity();
ruv::mat4 light1Mat = ruv::mat4::identity();

mainObject_t *mainObject = nullptr;

// Line strip is listed before line loop, so the index is not the GL value.
const char *render_mode_names[] = {
    "GL_POINTS",         "GL_LINES",       "GL_LINE_STRIP", "GL_LINE_LOOP",  "GL_TRIANGLES",
    "GL_TRIANGLE_STRIP", "GL_TRIANGLE_FAN", "GL_QUADS",     "GL_QUAD_STRIP", nullptr};
const int render_mode_enums[] = {
    GL_POINTS,         GL_LINES,        GL_LINE_STRIP, GL_LINE_LOOP,  GL_TRIANGLES,
    GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN, GL_QUADS,      GL_QUAD_STRIP};
