/// \file
/// GLSL programs from two shader texts (files or strings), through the ARB shader-object
/// interface. Every compile, link and GL failure is fatal, so a program that comes back
/// has compiled and linked. The caller deletes it, which frees all three GL objects.
/// All of it needs a current GL context with GLEW loaded, on the thread that owns it.
///
/// Shader files are read whole and consistently (the same size and times before and after
/// the read). A failure built from a file (compile, link, or a file that cannot be opened)
/// is believed only once the writer is done with the file: it was closed after its last
/// write or renamed into place (the folder is watched with inotify), or, where that cannot
/// be told (no inotify, a writer that keeps the file open), it has not changed for 2 s; and
/// the file still holds what was compiled. A file that is empty, or missing after it was
/// there at an earlier build, is waited for up to 2 s; one missing at its first build is
/// believed at once. oglProgramFromFiles, oglTryProgramFromFiles and read wait for that
/// (as long as a writer goes on saving); oglProgramFromSavedFiles never waits.
#ifndef OGL_PROGRAM_H
#define OGL_PROGRAM_H

#include <GL/glew.h>

#include <string>

namespace ogl_detail {
struct ProgramBuild;
}

/// One shader object; its GL object is created with it and deleted by the owning program.
class oglShaderObject {
public:
    GLenum type;         ///< GL_VERTEX_SHADER_ARB or GL_FRAGMENT_SHADER_ARB
    GLhandleARB handle;  ///< from glCreateShaderObjectARB(type)

    /// Creates the GL object only; read or set compiles it.
    explicit oglShaderObject(GLenum type);

    /// Reads the file (at most 65535 bytes; a longer one is cut, which is said once on
    /// standard output) and compiles it. A file that cannot be opened or read, or is not a
    /// regular file, ends the process with its name and the reason.
    void read(const char *path);
    /// Gives a zero-terminated text to GL and compiles it; GL keeps its own copy. A failed
    /// compile prints the text and ends the process with GL's log.
    void set(const char *text);
};

/// A linked program that owns its vertex and fragment shader objects.
class oglProgramObject {
public:
    oglShaderObject *vs;  ///< the vertex shader, owned
    oglShaderObject *fs;  ///< the fragment shader, owned
    GLhandleARB handle;  ///< from glCreateProgramObjectARB; make it current with glUseProgramObjectARB

    /// Takes ownership of two compiled shaders (heap objects, deleted with the program),
    /// then creates, attaches and links; a failed link ends the process with GL's log.
    oglProgramObject(oglShaderObject *vs, oglShaderObject *fs);
    /// Deletes the program's GL object first, then each shader's. Make program 0 current
    /// before, so that GL frees them at once.
    ~oglProgramObject();

    oglProgramObject(const oglProgramObject &) = delete;
    oglProgramObject &operator=(const oglProgramObject &) = delete;

private:
    friend struct ogl_detail::ProgramBuild;
    /// Links without checking the result, for builds that report a failure themselves.
    struct Unchecked {};
    oglProgramObject(oglShaderObject *vs, oglShaderObject *fs, Unchecked);
};

/// A linked program from two shader files, never null: any failure ends the process. The
/// caller owns it (delete). Both shader objects are created first; the vertex file is read
/// and compiled before the fragment file is opened.
oglProgramObject *oglProgramFromFiles(const char *vertexPath, const char *fragmentPath);
/// The same from two zero-terminated texts, which the caller keeps.
oglProgramObject *oglProgramFromStrings(const char *vertexText, const char *fragmentText);

/// Why oglTryProgramFromFiles gave no program: what the fatal report would have said.
struct oglProgramFailure {
    std::string file;   ///< the file at fault; empty when the pair did not link
    std::string name;   ///< the source that did not compile, or "link"; empty when the file could not be read
    std::string where;  ///< "compilation of GLSL code:" or "reading a GLSL shader file"
    std::string what;   ///< the info log (at most 999 characters), or why the file could not be read
};

/// oglProgramFromFiles that returns null and fills *why, instead of ending the process,
/// when a file cannot be read, a shader does not compile or the pair does not link. GL
/// errors stay fatal.
oglProgramObject *oglTryProgramFromFiles(const char *vertexPath, const char *fragmentPath, oglProgramFailure *why);

/// The build for a caller that must not wait, such as a frame. While a file is being saved,
/// so that no failure can be believed yet, it returns null at once with *saving true and
/// *why untouched: call again later. Otherwise *saving is false and the result is that of
/// oglTryProgramFromFiles, or, with why null, of oglProgramFromFiles (failures are fatal).
/// Returns within about 0.1 s plus the compiles under way.
oglProgramObject *oglProgramFromSavedFiles(const char *vertexPath, const char *fragmentPath, bool *saving,
                                           oglProgramFailure *why);

/// True once after any file built from (by the calls above) was written, created, deleted
/// or renamed: for a program that draws only when something changed. Never waits. Any
/// thread.
bool oglShaderFilesChanged();

/// Waits until there is news about a file built from (the same events), until `fd` (when
/// not -1) can be read, or for `seconds`, whichever comes first; it reads neither. Without
/// inotify only fd and the time can end it. Any thread.
void oglWaitForShaderFileNews(int fd, double seconds);

#endif
