// Not API: the texts the demo gives students about their shader files, as plain functions
// of text, so that tests check them without a window. Any thread; no GL.
#ifndef DEMO_MESSAGES_INTERNAL_H
#define DEMO_MESSAGES_INTERNAL_H

#include <functional>
#include <string>

namespace demo_detail {

// GLSL_DEMO_KEEP_GOING's value (null when unset): 1, true, yes and on in any case turn
// keep-going mode on; unset, empty, 0, false, no and off leave it off. Any other value
// leaves it off too and sets *warning to a line that names the value (else it is cleared).
bool keepGoingSetting(const char *value, std::string *warning);

// The first error of a compiler or linker log, passing over warnings and notes: its
// source line (0 when the log gives none) and its text after the place, such as
// "error: syntax error, unexpected '}'". A log without an error gives its first line.
struct LogError {
    int line = 0;
    std::string text;
};
LogError firstError(const std::string &log);

// Line n (from 1) of a source text, without its leading and trailing blanks; empty when
// the text has no such line.
std::string sourceLine(const std::string &source, int n);

// The source with a line number in front of every line ("   7 | text"), each line ended
// by a newline, for the dump on standard output.
std::string numberedSource(const std::string &source);

// Every non-empty line of a log with "who: " in front, each ended by a newline.
std::string prefixLines(const std::string &who, const std::string &log);

// Whether a shader text holds nothing but blanks and line ends.
bool blank(const std::string &source);

// The line of the first declaration of uniform `name` in a GLSL source (comments
// ignored; "uniform vec4 a, name;" counts), or 0 when the source declares none.
int uniformDeclarationLine(const std::string &source, const std::string &name);

// GLSL's name for a uniform type enum (GL_FLOAT_VEC3 gives "vec3"); "type 0x...." for
// one it does not know.
std::string glslTypeName(unsigned type);

// The text as one line a bitmap font can draw: blanks for tabs and line ends, '?' for
// bytes outside printable ASCII, and cut with "..." so that its width by widthOf (pixels
// per character) is at most maxWidth. Empty when not even "..." fits.
std::string windowLine(const std::string &text, int maxWidth, const std::function<int(char)> &widthOf);

}  // namespace demo_detail

#endif
