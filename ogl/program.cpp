// GLSL shader and program objects. Built afresh by the demo every frame, so nothing is
// cached and every step is checked.
//
// The files are edited while they are read, many times a second: a read counts only if
// the file looked the same before and after it, and a failure is believed only once the
// writer is done with the file and the file still holds what was compiled.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "ogl/check.h"
#include "ogl/long_shader_internal.h"
#include "ogl/program.h"
#include "ogl/shader_watch_internal.h"

using ogl_detail::FileState;
using ogl_detail::FileWatch;

namespace {

// Largest shader text read from a file; the rest of a longer file is ignored.
const size_t maxShaderBytes = 65535;
// A build that must not wait goes on building again for this long while the files change
// under it; then it gives up until the next call.
const double retrySeconds = 0.1;
// A build that waits looks at the files again at least this often.
const double waitStepSeconds = 0.02;

std::string format(const char *fmt, const char *path, int err) {
    char what[4200];
    snprintf(what, sizeof what, fmt, path, strerror(err));
    return what;
}

enum class Read { whole, changing, failed };

// Reads at most maxShaderBytes of a regular file into text (zero-terminated) and what the
// file looked like into *state. `changing` when the file changed under the read; `failed`
// with the reason in *error when it cannot be read (*state then as the path looks now).
Read readFile(const char *path, char *text, FileState *state, std::string *error) {
    // Non-blocking, so that a FIFO or a device cannot hold the open.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = format("cannot open %s: %s", path, errno);
        *state = FileState::ofPath(path);
        return Read::failed;
    }
    struct stat before, after;
    if (fstat(fd, &before) != 0) {
        *error = format("cannot read %s: %s", path, errno);
        close(fd);
        *state = FileState::ofPath(path);
        return Read::failed;
    }
    *state = FileState::of(before);
    if (!S_ISREG(before.st_mode)) {
        *error = std::string(path) + ": not a regular file";
        close(fd);
        return Read::failed;
    }
    size_t n = 0;
    int readError = 0;
    while (n < maxShaderBytes) {
        ssize_t got = read(fd, text + n, maxShaderBytes - n);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) readError = errno;
        if (got <= 0) break;
        n += (size_t)got;
    }
    bool statted = fstat(fd, &after) == 0;
    close(fd);
    if (readError) {
        *error = format("cannot read %s: %s", path, readError);
        return Read::failed;
    }
    text[n] = 0;
    size_t expected = (size_t)before.st_size < maxShaderBytes ? (size_t)before.st_size : maxShaderBytes;
    return statted && FileState::of(after) == *state && n == expected ? Read::whole : Read::changing;
}

bool status(GLhandleARB h, GLenum kind) {
    GLint s = 0;
    glGetObjectParameterivARB(h, kind, &s);
    return s != 0;
}

std::string infoLog(GLhandleARB h) {
    char log[1000];
    log[0] = 0;
    GLsizei len = 0;
    glGetInfoLogARB(h, sizeof log, &len, log);
    return log;
}

void compile(GLhandleARB h, const char *text) {
    glShaderSourceARB(h, 1, &text, nullptr);
    glCompileShaderARB(h);
}

}  // namespace

// One build from files: the buffer, what each file looked like when read, and whether
// failures end the process (why == null) or are handed back. A failure is believed only
// when no file read so far is being saved, has changed since it was read, or looks other
// than it did; otherwise the step comes back `again`.
struct ogl_detail::ProgramBuild {
    enum Step { done, again, failed };

    const char *paths[2];
    oglProgramFailure *why;
    char *text;
    FileState readState[2];
    FileWatch before[2];

    ProgramBuild(const char *vertexPath, const char *fragmentPath, oglProgramFailure *why_)
        : paths{vertexPath, fragmentPath}, why(why_) {
        text = (char *)malloc(maxShaderBytes + 1);
        if (!text) fail(vertexPath, format("no memory to read %s: %s", vertexPath, ENOMEM));
    }
    ~ProgramBuild() { free(text); }

    Step fail(const char *path, const std::string &what) {
        if (!why) oglExit("reading a GLSL shader file", what.c_str());
        *why = {path, "", "reading a GLSL shader file", what};
        return failed;
    }

    // Whether a failure of the first `files` files can be believed.
    bool settled(int files) {
        for (int i = 0; i < files; i++) {
            FileWatch now = ogl_detail::watchFile(paths[i]);
            if (now.saving || now.changes != before[i].changes) return false;
            if (FileState::ofPath(paths[i]) != readState[i]) return false;
        }
        return true;
    }

    // Whether a file is being saved, so that building again at once is no use.
    bool saving() {
        for (const char *path : paths)
            if (ogl_detail::watchFile(path).saving) return true;
        return false;
    }

    // Reads file i into s and compiles it. A file its writer is still writing is not read.
    Step shader(oglShaderObject *s, int i) {
        if (!text) return failed;  // no buffer: already reported
        before[i] = ogl_detail::watchFile(paths[i]);
        if (before[i].writing) return again;
        std::string error;
        Read r = readFile(paths[i], text, &readState[i], &error);
        if (r == Read::changing) return again;
        if (r == Read::failed) return settled(i + 1) ? fail(paths[i], error) : again;
        ogl_detail::noteShaderFileSize(paths[i], readState[i].size, maxShaderBytes);
        compile(s->handle, text);
        if (!status(s->handle, GL_OBJECT_COMPILE_STATUS_ARB)) {
            if (!settled(i + 1)) return again;
            if (!why) checkOp(s->handle, GL_OBJECT_COMPILE_STATUS_ARB, text);
            *why = {paths[i], text, "compilation of GLSL code:", infoLog(s->handle)};
            return failed;
        }
        oglCheck(text);
        return done;
    }

    // One attempt at the program: null with *step `again` or `failed` when it gives none.
    oglProgramObject *attempt(Step *step) {
        oglShaderObject *vs = new oglShaderObject(GL_VERTEX_SHADER_ARB);
        oglShaderObject *fs = new oglShaderObject(GL_FRAGMENT_SHADER_ARB);
        *step = shader(vs, 0);
        if (*step == done) *step = shader(fs, 1);
        if (*step != done) {
            discard(vs);
            discard(fs);
            return nullptr;
        }
        oglProgramObject *p = new oglProgramObject(vs, fs, oglProgramObject::Unchecked());
        if (!status(p->handle, GL_OBJECT_LINK_STATUS_ARB)) {
            if (!settled(2)) {
                *step = again;
                delete p;
                return nullptr;
            }
            if (!why) checkOp(p->handle, GL_OBJECT_LINK_STATUS_ARB, "link");
            *why = {"", "link", "compilation of GLSL code:", infoLog(p->handle)};
            *step = failed;
            delete p;
            return nullptr;
        }
        oglCheck("link");
        return p;
    }

    // The program, or null on a failure believed. A build that may not wait gives up
    // (null, *gaveUp true) while a file is being saved or after retrySeconds of changes;
    // one that may waits for the writers.
    oglProgramObject *program(bool *gaveUp) {
        double start = ogl_detail::monotonicNow();
        for (;;) {
            Step step;
            oglProgramObject *p = attempt(&step);
            if (step != again) return p;
            bool busy = saving();
            if (gaveUp && (busy || ogl_detail::monotonicNow() - start > retrySeconds)) {
                *gaveUp = true;
                return nullptr;
            }
            if (busy) ogl_detail::waitForFileNews(waitStepSeconds);
        }
    }

    static void discard(oglShaderObject *s) {
        glDeleteObjectARB(s->handle);
        delete s;
    }
};

oglShaderObject::oglShaderObject(GLenum type_) : type(type_), handle(glCreateShaderObjectARB(type_)) {}

void oglShaderObject::read(const char *path) {
    ogl_detail::ProgramBuild build(path, path, nullptr);
    while (build.shader(this, 0) == ogl_detail::ProgramBuild::again)
        if (build.saving()) ogl_detail::waitForFileNews(waitStepSeconds);
}

void oglShaderObject::set(const char *text) {
    compile(handle, text);
    checkOp(handle, GL_OBJECT_COMPILE_STATUS_ARB, text);
    oglCheck(text);
}

oglProgramObject::oglProgramObject(oglShaderObject *vs_, oglShaderObject *fs_) : oglProgramObject(vs_, fs_, Unchecked()) {
    checkOp(handle, GL_OBJECT_LINK_STATUS_ARB, "link");
    oglCheck("link");
}

oglProgramObject::oglProgramObject(oglShaderObject *vs_, oglShaderObject *fs_, Unchecked) : vs(vs_), fs(fs_) {
    handle = glCreateProgramObjectARB();
    oglCheck("before attach");
    glAttachObjectARB(handle, vs->handle);
    glAttachObjectARB(handle, fs->handle);
    glLinkProgramARB(handle);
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
    return ogl_detail::ProgramBuild(vertexPath, fragmentPath, nullptr).program(nullptr);
}

oglProgramObject *oglTryProgramFromFiles(const char *vertexPath, const char *fragmentPath, oglProgramFailure *why) {
    oglProgramFailure ignored;
    return ogl_detail::ProgramBuild(vertexPath, fragmentPath, why ? why : &ignored).program(nullptr);
}

oglProgramObject *oglProgramFromSavedFiles(const char *vertexPath, const char *fragmentPath, bool *saving,
                                           oglProgramFailure *why) {
    bool gaveUp = false;
    oglProgramObject *p = ogl_detail::ProgramBuild(vertexPath, fragmentPath, why).program(&gaveUp);
    if (saving) *saving = gaveUp;
    return p;
}

bool oglShaderFilesChanged() { return ogl_detail::watchedFilesChanged(); }

void oglWaitForShaderFileNews(int fd, double seconds) { ogl_detail::waitForFileNews(seconds, fd); }

oglProgramObject *oglProgramFromStrings(const char *vertexText, const char *fragmentText) {
    oglShaderObject *vs = new oglShaderObject(GL_VERTEX_SHADER_ARB);
    oglShaderObject *fs = new oglShaderObject(GL_FRAGMENT_SHADER_ARB);
    vs->set(vertexText);
    fs->set(fragmentText);
    return new oglProgramObject(vs, fs);
}
