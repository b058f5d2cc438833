/// \file
/// Fatal GL checks: every GL failure found is reported in one line and ends the process.
/// The checks query GL: call them on the thread whose GL context is current.
#ifndef OGL_CHECK_H
#define OGL_CHECK_H

/// Returns only if GL has no error pending; otherwise reports the first one (its GLU
/// text) through oglExit. where names the checkpoint in the report.
void oglCheck(const char *where);

/// Flushes standard output, writes "FATAL OpenGL Error in <where>: <what>" to standard
/// error and aborts. Needs no GL; any thread. Not the normal exit oglExit() (framework.h).
[[noreturn]] void oglExit(const char *where, const char *what);

/// Returns only if the compile or link status (statusKind) of a GLSL object is true;
/// otherwise prints "Compile error on program: <name>" on standard output and aborts
/// through oglExit with the object's info log (its first 999 bytes).
void checkOp(unsigned int handle, int statusKind, const char *name);

#endif
