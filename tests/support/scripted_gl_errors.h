// Test support: this program's own glGetError, which answers chosen calls with chosen
// errors and passes the others to GL. For checks that Mesa cannot be made to reach (it
// holds one error at a time), and for telling which of several checkpoints fired.
// Include in one file per test program: it defines glGetError for the whole program.
#ifndef TESTS_SCRIPTED_GL_ERRORS_H
#define TESTS_SCRIPTED_GL_ERRORS_H

#include <GL/glew.h>
#include <dlfcn.h>

#include <map>

namespace scripted_gl_errors {
inline int calls = 0;                    // glGetError calls since the last script
inline std::map<int, GLenum> answers;    // call number (from 1) -> the error it returns
}  // namespace scripted_gl_errors

// From now on, call n of glGetError (1 for the next) returns answers[n] without asking
// GL; every other call asks GL. An empty script only counts.
inline void scriptGlErrors(const std::map<int, GLenum> &answers) {
    scripted_gl_errors::calls = 0;
    scripted_gl_errors::answers = answers;
}

// glGetError calls since the last scriptGlErrors.
inline int glErrorCalls() { return scripted_gl_errors::calls; }

extern "C" GLenum GLAPIENTRY glGetError(void) {
    using namespace scripted_gl_errors;
    auto it = answers.find(++calls);
    if (it != answers.end()) return it->second;
    static auto real = (GLenum(GLAPIENTRY *)(void))dlsym(RTLD_NEXT, "glGetError");
    return real();
}

#endif
