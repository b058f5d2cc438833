// ARB assembly programs: creation, loading from a file or memory, and the error report
// that shows the author where GL stopped reading.
#include "ogl/program_arb.h"
#include "ogl/program_arb_internal.h"

#include <GL/glew.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ogl/check.h"

// The start of line `line` (1 for the first) of text. Past the last line it stops at
// the text's terminating zero and returns that empty end.
static const char *findLine(const char *text, int line) {
    if (line <= 0) return "Unknown line";
    const char *p = text;
    for (int i = 1; i < line; i++) {
        const char *newline = strchr(p, '\n');
        if (!newline) return p + strlen(p);
        p = newline + 1;
    }
    return p;
}

void ogl_detail::reportProgramError(FILE *out, const char *message, const char *text) {
    int line = -1;
    sscanf(message, "line %d", &line);
    if (line == -1)
        fprintf(out, "Error while compiling program:\n%s\n", text);
    else
        fprintf(out, "Error at line %d: %s\n", line, findLine(text, line));
    fprintf(out, "Error: %s\n", message);
}

void oglProgram::make(int programTarget) {
    if (!GLEW_ARB_fragment_program) {
        printf("oglProgram> You need programmable graphics hardware (ARBfp1.0) to run "
               "this program!\n");
        exit(1);
    }
    target = programTarget;
    glGenProgramsARB(1, &handle);
    glBindProgramARB(target, handle);
}

void oglProgram::read(const char *path) {
    // Without O_NONBLOCK a FIFO with no writer would block the open for ever.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) oglExit(path, strerror(errno));
    struct stat st;
    if (fstat(fd, &st) != 0) oglExit(path, strerror(errno));
    // A FIFO, a device or a directory is no program text (and /dev/zero never ends).
    if (!S_ISREG(st.st_mode)) oglExit(path, "not a regular file");
    const size_t limit = 65535;  // longer files are cut here
    char *buffer = (char *)malloc(limit + 1);
    if (!buffer) oglExit(path, "out of memory");
    size_t n = 0;
    while (n < limit) {
        ssize_t got = ::read(fd, buffer + n, limit - n);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) oglExit(path, strerror(errno));
        if (got == 0) break;
        n += (size_t)got;
    }
    buffer[n] = 0;
    close(fd);
    set(buffer);
    free(buffer);
}

void oglProgram::set(const char *text) {
    oglCheck("Before uploading oglProgram");
    glBindProgramARB(target, handle);
    glProgramStringARB(target, GL_PROGRAM_FORMAT_ASCII_ARB, (GLsizei)strlen(text), text);
    if (glGetError() == GL_NO_ERROR) return;

    const char *message = (const char *)glGetString(GL_PROGRAM_ERROR_STRING_ARB);
    ogl_detail::reportProgramError(stdout, message ? message : "", text);
    // The rejection itself has been taken from GL; only a further error is fatal.
    oglCheck(text);
}
