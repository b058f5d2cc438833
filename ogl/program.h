// GLSL programs from two shader texts (files or strings), through the ARB shader-object
// interface. Every compile, link and GL failure is fatal, so a program that comes back
// has compiled and linked. The caller deletes it, which frees all three GL objects.
#ifndef OGL_PROGRAM_H
#define OGL_PROGRAM_H

#include <GL/glew.h>

// One shader object; its GL object is created with it and deleted by the owning program.
class oglShaderObject {
public:
    GLenum type;         // GL_VERTEX_SHADER_ARB or GL_FRAGMENT_SHADER_ARB
    GLhandleARB handle;  // from glCreateShaderObjectARB(type)

    // Creates the GL object only; read or set compiles it.
    explicit oglShaderObject(GLenum type);

    // Reads the file (at most 65535 bytes) and compiles it; a file that cannot be read
    // ends the process with its name and the reason.
    void read(const char *path);
    // Gives a zero-terminated text to GL and compiles it; GL keeps its own copy. A failed
    // compile prints the text and ends the process with GL's log.
    void set(const char *text);
};

// A linked program that owns its vertex and fragment shader objects.
class oglProgramObject {
public:
    oglShaderObject *vs;
    oglShaderObject *fs;
    GLhandleARB handle;  // from glCreateProgramObjectARB; make it current with glUseProgramObjectARB

    // Takes ownership of two compiled shaders (heap objects, deleted with the program),
    // then creates, attaches and links; a failed link ends the process with GL's log.
    oglProgramObject(oglShaderObject *vs, oglShaderObject *fs);
    // Deletes the program's GL object first, then each shader's. Make program 0 current
    // before, so that GL frees them at once.
    ~oglProgramObject();

    oglProgramObject(const oglProgramObject &) = delete;
    oglProgramObject &operator=(const oglProgramObject &) = delete;
};

// A linked program from two shader files, never null: any failure ends the process. The
// caller owns it (delete). Both shader objects are created first; the vertex file is read
// and compiled before the fragment file is opened.
oglProgramObject *oglProgramFromFiles(const char *vertexPath, const char *fragmentPath);
// The same from two zero-terminated texts, which the caller keeps.
oglProgramObject *oglProgramFromStrings(const char *vertexText, const char *fragmentText);

#endif
