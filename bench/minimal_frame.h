// The demo's frame with none of our code, for the benchmarks to compare the demo with:
// plain GL, libc and GLUT only. Read both shader files, compile, link, set the seven
// uniforms to their start values (800 x 550 scene), send the model, delete, swap.
#ifndef BENCH_MINIMAL_FRAME_H
#define BENCH_MINIMAL_FRAME_H

#include <GL/glew.h>
#include <GL/glut.h>
#include <stdio.h>
#include <stdlib.h>

inline char *readWhole(const char *path) {
    char *text = (char *)malloc(65536);
    FILE *f = fopen(path, "r");
    if (!f) abort();
    size_t n = fread(text, 1, 65535, f);
    text[n] = 0;
    fclose(f);
    return text;
}

inline GLhandleARB compiled(GLenum type, const char *path) {
    GLhandleARB s = glCreateShaderObjectARB(type);
    char *text = readWhole(path);
    const char *src = text;
    glShaderSourceARB(s, 1, &src, nullptr);
    glCompileShaderARB(s);
    GLint ok = 0;
    glGetObjectParameterivARB(s, GL_OBJECT_COMPILE_STATUS_ARB, &ok);
    if (!ok || glGetError() != GL_NO_ERROR) abort();
    free(text);
    return s;
}

// The seven uniforms at the demo's start values: identity rotations, zoom 1, a 800 x 550
// scene. Program p current.
inline void setStartUniforms(GLhandleARB p) {
    float model[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.3f, 0, 0, 1};
    float clip[16] = {550.0f / 800.0f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -0.1f, -1, 0.3f * 550.0f / 800.0f, 0, 0, 1.9f};
    float light[4] = {0, 0, 1, 1}, camera[4] = {0, 0, 1.9f, 1};
    glUniform1fARB(glGetUniformLocationARB(p, "spin_x"), 0.0f);
    glUniform1fARB(glGetUniformLocationARB(p, "spin_y"), 0.0f);
    glUniform1fARB(glGetUniformLocationARB(p, "specExp"), 100.0f);
    glUniformMatrix4fvARB(glGetUniformLocationARB(p, "modelMat"), 1, GL_FALSE, model);
    glUniform4fvARB(glGetUniformLocationARB(p, "lightDir"), 1, light);
    glUniform4fvARB(glGetUniformLocationARB(p, "cameraLoc"), 1, camera);
    glUniformMatrix4fvARB(glGetUniformLocationARB(p, "clipMat"), 1, GL_FALSE, clip);
}

// One frame of the demo with none of our code, the model sent by `block` (which opens
// and closes its own glBegin block) with the program current and its uniforms set.
inline void minimalFrame(void (*block)()) {
    if (glGetError() != GL_NO_ERROR) abort();
    glClearColor(0.2, 0.3, 0.4, 1.0);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_POLYGON_SMOOTH);
    glDisable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_DEPTH_TEST);
    glPointSize(10.0);
    glLineWidth(10.0);

    GLhandleARB vs = compiled(GL_VERTEX_SHADER_ARB, "vertex.txt");
    GLhandleARB fs = compiled(GL_FRAGMENT_SHADER_ARB, "fragment.txt");
    GLhandleARB p = glCreateProgramObjectARB();
    glAttachObjectARB(p, vs);
    glAttachObjectARB(p, fs);
    glLinkProgramARB(p);
    GLint ok = 0;
    glGetObjectParameterivARB(p, GL_OBJECT_LINK_STATUS_ARB, &ok);
    if (!ok) abort();
    glUseProgramObjectARB(p);

    setStartUniforms(p);
    block();

    glUseProgramObjectARB(0);
    glDeleteObjectARB(p);
    glDeleteObjectARB(vs);
    glDeleteObjectARB(fs);
    glutPostRedisplay();
    if (glGetError() != GL_NO_ERROR) abort();
    glutSwapBuffers();
}

#endif
