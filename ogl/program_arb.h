/// \file
/// ARB assembly programs (GL_ARB_vertex_program / GL_ARB_fragment_program). A text GL
/// rejects is reported on standard output with the offending line and the call returns;
/// every other GL failure is fatal. glewInit must have run before make.
#ifndef OGL_PROGRAM_ARB_H
#define OGL_PROGRAM_ARB_H

/// One ARB program: make() creates it for a target, set() or read() gives it its text.
class oglProgram {
public:
    int target = 0;           ///< GL_VERTEX_PROGRAM_ARB or GL_FRAGMENT_PROGRAM_ARB
    unsigned int handle = 0;  ///< GL program name; never deleted here

    /// Call first, with a current GL context: checks for programmable hardware (exits
    /// with status 1 without it), then creates the program and binds it to target.
    void make(int target);

    /// Loads the program from a file; only its first 65535 bytes are used. A file that
    /// cannot be opened or read, or that is not a regular file (a FIFO, a device, a
    /// directory), is fatal.
    void read(const char *path);

    /// After make: binds the program and loads the zero-terminated text into it. A text GL
    /// rejects is reported on standard output (its line, then GL's message) and the call
    /// returns; a GL error pending before the call is fatal.
    void set(const char *text);
};

#endif
