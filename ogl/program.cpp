// GLSL shader and program objects. Built afresh by the demo every frame, so nothing is
// cached and every step is checked.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ogl/check.h"
#include "ogl/program.h"

// Largest shader text read from a file; the rest of a longer file is ignored.
static const size_t maxShaderBytes = 65535;

oglShaderObject::oglShaderObject(GLenum type_) : type(type_), handle(glCreateShaderObjectARB(type_)) {}

// Ends the process naming the file and the C library's reason.
[[noreturn]] static void shaderFileFailure(const char *verb, const char *path, int err) {
    char what[4200];
    snprintf(what, sizeof what, "%s %s: %s", verb, path, strerror(err));
    oglExit("reading a GLSL shader file", what);
}

void oglShaderObject::read(const char *path) {
    char *text = (char *)malloc(maxShaderBytes + 1);
    if (!text) shaderFileFailure("no memory to read", path, ENOMEM);
    FILE *f = fopen(path, "r");
    if (!f) shaderFileFailure("cannot open", path, errno);
    size_t n = fread(text, 1, maxShaderBytes, f);
    // A directory opens but does not read; say so rather than compile an empty text.
    if (ferror(f)) shaderFileFailure("cannot read", path, errno);
    text[n] = 0;
    fclose(f);
    set(text);
    free(text);
}

void oglShaderObject::set(const char *text) {
    glShaderSourceARB(handle, 1, &text, nullptr);
    glCompileShaderARB(handle);
    checkOp(handle, GL_OBJECT_COMPILE_STATUS_ARB, text);
    oglCheck(text);
}

oglProgramObject::oglProgramObject(oglShaderObject *vs_, oglShaderObject *fs_) : vs(vs_), fs(fs_) {
    handle = glCreateProgramObjectARB();
    oglCheck("before attach");
    glAttachObjectARB(handle, vs->handle);
    glAttachObjectARB(handle, fs->handle);
    glLinkProgramARB(handle);
    checkOp(handle, GL_OBJECT_LINK_STATUS_ARB, "link");
    oglCheck("link");
}

oglProgramObject::~oglProgramObject() {
    glDeleteObjectARB(handle);
    if (vs) {
        glDeleteObjectARB(vs->handle);
        delete vs;
    }
    if (fs) {
        glDeleteObjectARB(fs->handle);
        delete fs;
    }
}

oglProgramObject *oglProgramFromFiles(const char *vertexPath, const char *fragmentPath) {
    oglShaderObject *vs = new oglShaderObject(GL_VERTEX_SHADER_ARB);
    oglShaderObject *fs = new oglShaderObject(GL_FRAGMENT_SHADER_ARB);
    vs->read(vertexPath);
    fs->read(fragmentPath);
    return new oglProgramObject(vs, fs);
}

oglProgramObject *oglProgramFromStrings(const char *vertexText, const char *fragmentText) {
    oglShaderObject *vs = new oglShaderObject(GL_VERTEX_SHADER_ARB);
    oglShaderObject *fs = new oglShaderObject(GL_FRAGMENT_SHADER_ARB);
    vs->set(vertexText);
    fs->set(fragmentText);
    return new oglProgramObject(vs, fs);
}
