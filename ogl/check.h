// Fatal GL checks: every GL failure found is reported in one line and ends the process.
#ifndef OGL_CHECK_H
#define OGL_CHECK_H

// Returns only if GL has no error pending; otherwise reports the first one and aborts.
void oglCheck(const char *where);

// Writes "FATAL OpenGL Error in <where>: <what>" to standard error and aborts.
[[noreturn]] void oglExit(const char *where, const char *what);

// Returns only if the compile or link status of a GLSL object is true; otherwise prints
// the name and the object's info log and aborts.
void checkOp(unsigned int handle, int statusKind, const char *name);

#endif
