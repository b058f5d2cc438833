// GLSL shader and program objects. Built afresh by the demo every frame, so nothing is
// cached and every step is checked.
//
// The files are edited while they are read, many times a second: a read counts only if
// the file looked the same before and after it, and a failure on a file that has just
// been written waits for the writer to finish before it is believed.
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>

#include "ogl/check.h"
#include "ogl/long_shader_internal.h"
#include "ogl/program.h"

namespace {

// Largest shader text read from a file; the rest of a longer file is ignored.
const size_t maxShaderBytes = 65535;
// A file whose times are this old, or that we saw unchanged this long, is done being saved.
// An empty file is what a save in place leaves between emptying and writing, and a busy
// machine can stall the writer there, so an empty read waits longer.
const double quietSeconds = 0.1;
const double quietEmptySeconds = 1;
// Longest a read waits for a file to stop changing under it before it takes what it got,
// and longest a build goes on retrying a file that keeps being rewritten. A wait for a
// quiet file always has at least its own time, however long the build has taken so far.
const double readSettleSeconds = 1;
const double buildSettleSeconds = 5;
const double waitSettleSeconds = 2 * quietEmptySeconds;

double clockSeconds(clockid_t clock) {
    timespec t;
    clock_gettime(clock, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}
double monotonicNow() { return clockSeconds(CLOCK_MONOTONIC); }

void pause(double seconds) {
    timespec t = {0, (long)(seconds * 1e9)};
    nanosleep(&t, nullptr);
}

// What a file looked like; any write, truncation or replacement changes one of these.
struct FileState {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime = {0, 0}, ctime = {0, 0};

    static FileState of(const struct stat &s) {
        FileState f;
        f.exists = true;
        f.dev = s.st_dev;
        f.ino = s.st_ino;
        f.size = s.st_size;
        f.mtime = s.st_mtim;
        f.ctime = s.st_ctim;
        return f;
    }
    static FileState ofPath(const char *path) {
        struct stat s;
        return stat(path, &s) == 0 ? of(s) : FileState();
    }
    bool operator==(const FileState &o) const {
        return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size &&
               mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec &&
               ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
    }
    bool operator!=(const FileState &o) const { return !(*this == o); }
    // Seconds since the file last changed, by its own times (negative if they lie ahead).
    double age() const {
        if (!exists) return 1e9;
        const timespec &t = mtime.tv_sec > ctime.tv_sec ||
                                    (mtime.tv_sec == ctime.tv_sec && mtime.tv_nsec > ctime.tv_nsec)
                                ? mtime
                                : ctime;
        return clockSeconds(CLOCK_REALTIME) - (t.tv_sec + t.tv_nsec * 1e-9);
    }
};

// Empty shader files we have watched, by path, across builds: while the kernel empties a
// file, its new size shows before its new times, so an emptied file can look long unchanged
// by its own times. Only our own watching says how long it has been empty. Guarded by
// emptyLock, since builds may run on more than one context's thread.
std::mutex emptyLock;
std::map<std::string, std::pair<FileState, double>> emptySince;  // state seen, since when

// Seconds we have seen `path` in the state `s`, or 0 when s is not an empty file: those
// are judged by their own times, which a write updates before it adds any byte.
double watchedEmptyFor(const char *path, const FileState &s) {
    std::lock_guard<std::mutex> hold(emptyLock);
    if (!s.exists || s.size != 0) {
        emptySince.erase(path);
        return 0;
    }
    auto seen = emptySince.find(path);
    double now = monotonicNow();
    if (seen == emptySince.end() || seen->second.first != s) {
        emptySince[path] = {s, now};
        return 0;
    }
    return now - seen->second.second;
}

// Whether the file's own record says it has not changed for `wait` seconds.
bool quietByItsOwnRecord(const char *path, const FileState &s, double wait) {
    double watched = watchedEmptyFor(path, s);  // also forgets a file no longer empty
    return s.exists && s.size == 0 ? watched >= wait : s.age() >= wait;
}

std::string format(const char *fmt, const char *path, int err) {
    char what[4200];
    snprintf(what, sizeof what, fmt, path, strerror(err));
    return what;
}

// Reads at most maxShaderBytes of a regular file into text (zero-terminated), again while
// the file changes under the read. False with the reason in *error when it cannot.
bool readConsistently(const char *path, char *text, FileState *state, std::string *error) {
    double giveUp = monotonicNow() + readSettleSeconds;
    for (;;) {
        // Non-blocking, so that a FIFO or a device cannot hold the open.
        int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            *error = format("cannot open %s: %s", path, errno);
            return false;
        }
        struct stat before, after;
        if (fstat(fd, &before) != 0) {
            *error = format("cannot read %s: %s", path, errno);
            close(fd);
            return false;
        }
        if (!S_ISREG(before.st_mode)) {
            *error = std::string(path) + ": not a regular file";
            close(fd);
            return false;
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
            return false;
        }
        text[n] = 0;
        *state = FileState::of(before);
        size_t expected = (size_t)before.st_size < maxShaderBytes ? (size_t)before.st_size : maxShaderBytes;
        if (statted && FileState::of(after) == *state && n == expected) return true;
        if (monotonicNow() > giveUp) return true;  // it never holds still: take this one
        pause(0.002);
    }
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
// failures end the process (why == null) or are handed back.
struct ogl_detail::ProgramBuild {
    enum Step { done, again, failed };

    const char *paths[2];
    oglProgramFailure *why;
    char *text;
    FileState readState[2];
    double giveUp = monotonicNow() + buildSettleSeconds;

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

    // Waits until the first `files` files have been quiet for a while (their own record
    // says so, or we watched them stay the same); true if any of them is no longer what
    // was read, so that building again may succeed. A file that never holds still counts
    // as unchanged once the build is out of time, so that the build ends.
    bool changedSinceRead(int files) {
        FileState seen[2];
        for (int i = 0; i < files; i++) seen[i] = FileState::ofPath(paths[i]);
        double lastChange = monotonicNow();
        double deadline = std::max(giveUp, lastChange + waitSettleSeconds);
        for (;;) {
            double wait = quietSeconds;
            for (int i = 0; i < files; i++)
                if (seen[i].exists && seen[i].size == 0) wait = quietEmptySeconds;
            bool quiet = monotonicNow() - lastChange >= wait;
            if (!quiet) {
                quiet = true;
                for (int i = 0; i < files; i++) quiet = quietByItsOwnRecord(paths[i], seen[i], wait) && quiet;
            }
            // Look again before believing it: on a busy machine we may have been off
            // the processor for longer than the wait, while the writer went on.
            bool changed = false;
            for (int i = 0; i < files; i++) {
                FileState now = FileState::ofPath(paths[i]);
                if (now != seen[i]) {
                    seen[i] = now;
                    changed = true;
                }
            }
            if (changed)
                lastChange = monotonicNow();
            else if (quiet)
                break;
            if (monotonicNow() >= deadline) return false;
            pause(0.005);
        }
        for (int i = 0; i < files; i++)
            if (seen[i] != readState[i]) return true;
        return false;
    }

    // Reads file i into s and compiles it.
    Step shader(oglShaderObject *s, int i) {
        if (!text) return failed;  // no buffer: already reported
        std::string error;
        if (!readConsistently(paths[i], text, &readState[i], &error)) return fail(paths[i], error);
        ogl_detail::noteShaderFileSize(paths[i], readState[i].size, maxShaderBytes);
        compile(s->handle, text);
        if (!status(s->handle, GL_OBJECT_COMPILE_STATUS_ARB)) {
            if (changedSinceRead(i + 1)) return again;
            if (!why) checkOp(s->handle, GL_OBJECT_COMPILE_STATUS_ARB, text);
            *why = {paths[i], text, "compilation of GLSL code:", infoLog(s->handle)};
            return failed;
        }
        oglCheck(text);
        return done;
    }

    oglProgramObject *program() {
        for (;;) {
            oglShaderObject *vs = new oglShaderObject(GL_VERTEX_SHADER_ARB);
            oglShaderObject *fs = new oglShaderObject(GL_FRAGMENT_SHADER_ARB);
            Step step = shader(vs, 0);
            if (step == done) step = shader(fs, 1);
            if (step != done) {
                discard(vs);
                discard(fs);
                if (step == failed) return nullptr;
                continue;
            }
            oglProgramObject *p = new oglProgramObject(vs, fs, oglProgramObject::Unchecked());
            if (!status(p->handle, GL_OBJECT_LINK_STATUS_ARB)) {
                if (changedSinceRead(2)) {
                    delete p;
                    continue;
                }
                if (!why) checkOp(p->handle, GL_OBJECT_LINK_STATUS_ARB, "link");
                *why = {"", "link", "compilation of GLSL code:", infoLog(p->handle)};
                delete p;
                return nullptr;
            }
            oglCheck("link");
            return p;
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
    while (build.shader(this, 0) == ogl_detail::ProgramBuild::again) {
    }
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
    return ogl_detail::ProgramBuild(vertexPath, fragmentPath, nullptr).program();
}

oglProgramObject *oglTryProgramFromFiles(const char *vertexPath, const char *fragmentPath, oglProgramFailure *why) {
    oglProgramFailure ignored;
    return ogl_detail::ProgramBuild(vertexPath, fragmentPath, why ? why : &ignored).program();
}

oglProgramObject *oglProgramFromStrings(const char *vertexText, const char *fragmentText) {
    oglShaderObject *vs = new oglShaderObject(GL_VERTEX_SHADER_ARB);
    oglShaderObject *fs = new oglShaderObject(GL_FRAGMENT_SHADER_ARB);
    vs->set(vertexText);
    fs->set(fragmentText);
    return new oglProgramObject(vs, fs);
}
