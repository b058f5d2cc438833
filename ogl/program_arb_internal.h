// Not API: the report of a rejected assembly program, apart from GL so tests and fuzz
// targets can call it with any message; applications use ogl.h only.
#ifndef OGL_PROGRAM_ARB_INTERNAL_H
#define OGL_PROGRAM_ARB_INTERNAL_H

#include <stdio.h>

namespace ogl_detail {

// Writes the report for GL's error message about a program text to out: the text from
// the line the message names ("line N..."), or the whole text, then the message.
void reportProgramError(FILE *out, const char *message, const char *text);

}  // namespace ogl_detail

#endif
