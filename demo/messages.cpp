// The texts the demo gives students about their shader files: which log line is the
// error, where in the source it is, and how it fits the window.
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <GL/glew.h>

#include <algorithm>
#include <vector>

#include "demo/messages_internal.h"

namespace demo_detail {

bool keepGoingSetting(const char *value, std::string *warning) {
    // Cleared first, so that a caller's earlier text doesn't survive the returns below; only the
    // last path sets it.
    warning->clear();
    if (!value) return false;
    for (const char *on : {"1", "true", "yes", "on"})
        if (strcasecmp(value, on) == 0) return true;
    // The "" entry makes a variable that is set but empty mean off without a warning.
    for (const char *off : {"", "0", "false", "no", "off"})
        if (strcasecmp(value, off) == 0) return false;
    *warning = "warning: GLSL_DEMO_KEEP_GOING=" + std::string(value) +
               " is neither on (1, true, yes, on) nor off (0, false, no, off); keep-going mode stays off";
    return false;
}

// Splits at newlines. Empty lines inside the text are kept, so that element n - 1 is line n, but a
// final newline adds none: "a\n\nb\n" gives "a", "", "b". A '\r' stays on its line.
static std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

static std::string trimmed(const std::string &s) {
    size_t b = s.find_first_not_of(" \t\r\f\v");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r\f\v");
    return s.substr(b, e - b + 1);
}

// Reads the digits at s[*at], moving past them; -1 if there are none.
static int number(const std::string &s, size_t *at) {
    size_t start = *at;
    while (*at < s.size() && isdigit((unsigned char)s[*at])) ++*at;
    // atoi stops at the same non-digit as the loop above. The -1 lets callers tell "no digits"
    // from a real 0.
    return *at > start ? atoi(s.c_str() + start) : -1;
}

// compare throws when `at` is past the end of s, though at == s.size() is fine. parse keeps to
// this: number stops at the end, and parse steps over a character only after matching it.
static bool startsWith(const std::string &s, size_t at, const char *prefix) { return s.compare(at, strlen(prefix), prefix) == 0; }

// One log line split into its source line (0 if none), its text after the place, and
// whether it is an error. The places compilers write: "0:26(2): error: ..." (Mesa),
// "ERROR: 0:26: ..." and "0(26) : error ...".
struct Parsed {
    int line = 0;
    std::string text;
    bool error = false;
};
static Parsed parse(const std::string &raw) {
    Parsed p;
    std::string s = trimmed(raw);
    p.text = s;
    size_t at = 0;
    if (startsWith(s, 0, "ERROR: ") || startsWith(s, 0, "WARNING: ")) {
        bool error = s[0] == 'E';
        at = s.find(' ') + 1;
        size_t place = at;
        // `line` stays -1 unless digits, a colon and digits again are found, so one test below
        // covers every incomplete place.
        int source = number(s, &at), line = -1;
        if (source >= 0 && startsWith(s, at, ":")) {
            at++;
            line = number(s, &at);
        }
        if (line >= 0 && startsWith(s, at, ": ")) {
            p.line = line;
            p.text = (error ? "error: " : "warning: ") + s.substr(at + 2);
        } else {
            p.text = (error ? "error: " : "warning: ") + s.substr(place);
        }
        p.error = error;
        return p;
    }
    int source = number(s, &at);
    if (source >= 0 && startsWith(s, at, ":")) {  // Mesa: 0:26(2): kind: text
        at++;
        int line = number(s, &at);
        if (line >= 0 && startsWith(s, at, "(")) {
            at++;
            number(s, &at);
            if (startsWith(s, at, "): ")) {
                p.line = line;
                p.text = s.substr(at + 3);
            }
        }
    } else if (source >= 0 && startsWith(s, at, "(")) {  // 0(26) : error ...
        at++;
        int line = number(s, &at);
        if (line >= 0 && startsWith(s, at, ") : ")) {
            p.line = line;
            p.text = s.substr(at + 4);
        }
    }
    // The kind is the text before its first colon: "error", "preprocessor error", "warning".
    std::string kind = p.text.substr(0, p.text.find(':'));
    // Searched in lower case and as a part of the kind, since the kind can hold more than the
    // word: "0(26) : error C1: x" has the kind "error c1". A warning whose message mentions an
    // error isn't one, as that comes after the colon.
    for (char &c : kind) c = (char)tolower((unsigned char)c);
    p.error = kind.find("error") != std::string::npos;
    return p;
}

LogError firstError(const std::string &log) {
    LogError first;
    bool any = false;
    for (const std::string &l : lines(log)) {
        if (trimmed(l).empty()) continue;
        Parsed p = parse(l);
        if (p.error) return {p.line, p.text};
        if (!any) first = {p.line, p.text};
        any = true;
    }
    return first;
}

std::string sourceLine(const std::string &source, int n) {
    std::vector<std::string> all = lines(source);
    if (n < 1 || n > (int)all.size()) return "";
    return trimmed(all[n - 1]);
}

std::string numberedSource(const std::string &source) {
    std::string out;
    int n = 0;
    for (const std::string &l : lines(source)) {
        char number[16];
        // Even a ten-digit line number fits: 10 digits, 3 characters of separator and the final
        // null make 14.
        snprintf(number, sizeof number, "%4d | ", ++n);
        out += number + l + "\n";
    }
    return out;
}

std::string prefixLines(const std::string &who, const std::string &log) {
    std::string out;
    for (const std::string &l : lines(log))
        if (!trimmed(l).empty()) out += who + ": " + l + "\n";
    // Empty for a log with nothing but blanks; describe tests for that and puts in a message of
    // its own.
    return out;
}

bool blank(const std::string &source) { return source.find_first_not_of(" \t\r\n\f\v") == std::string::npos; }

// The source with its comments turned to blanks, line ends kept, so that line numbers hold.
static std::string withoutComments(const std::string &s) {
    std::string out = s;
    for (size_t i = 0; i < out.size(); i++) {
        if (out.compare(i, 2, "//") == 0) {
            while (i < out.size() && out[i] != '\n') out[i++] = ' ';
        } else if (out.compare(i, 2, "/*") == 0) {
            size_t end = out.find("*/", i + 2);
            end = end == std::string::npos ? out.size() : end + 2;
            for (; i < end; i++)
                if (out[i] != '\n') out[i] = ' ';
            // i is already at the first character after the comment; stepping back makes the
            // loop's i++ land on it, so a comment that follows directly is seen too.
            i--;
        }
    }
    return out;
}

static bool identifierChar(char c) { return isalnum((unsigned char)c) || c == '_'; }

// Whether `word` stands at s[at] as a whole identifier.
static bool wordAt(const std::string &s, size_t at, const std::string &word) {
    return s.compare(at, word.size(), word) == 0 && (at == 0 || !identifierChar(s[at - 1])) &&
           (at + word.size() >= s.size() || !identifierChar(s[at + word.size()]));
}

int uniformDeclarationLine(const std::string &source, const std::string &name) {
    std::string s = withoutComments(source);
    for (size_t at = s.find("uniform"); at != std::string::npos; at = s.find("uniform", at + 1)) {
        // Passes over longer identifiers such as "uniforms" or "my_uniform".
        if (!wordAt(s, at, "uniform")) continue;
        size_t end = s.find(';', at);
        if (end == std::string::npos) end = s.size();
        for (size_t i = at + 7; i < end; i++)
            if (wordAt(s, i, name)) return 1 + (int)std::count(s.begin(), s.begin() + (long)i, '\n');
    }
    return 0;
}

std::string glslTypeName(unsigned type) {
    struct Name {
        unsigned type;
        const char *name;
    };
    static const Name names[] = {
        {GL_FLOAT, "float"},           {GL_FLOAT_VEC2, "vec2"},       {GL_FLOAT_VEC3, "vec3"},
        {GL_FLOAT_VEC4, "vec4"},       {GL_INT, "int"},               {GL_INT_VEC2, "ivec2"},
        {GL_INT_VEC3, "ivec3"},        {GL_INT_VEC4, "ivec4"},        {GL_UNSIGNED_INT, "uint"},
        {GL_UNSIGNED_INT_VEC2, "uvec2"}, {GL_UNSIGNED_INT_VEC3, "uvec3"}, {GL_UNSIGNED_INT_VEC4, "uvec4"},
        {GL_BOOL, "bool"},             {GL_BOOL_VEC2, "bvec2"},       {GL_BOOL_VEC3, "bvec3"},
        {GL_BOOL_VEC4, "bvec4"},       {GL_FLOAT_MAT2, "mat2"},       {GL_FLOAT_MAT3, "mat3"},
        {GL_FLOAT_MAT4, "mat4"},       {GL_FLOAT_MAT2x3, "mat2x3"},   {GL_FLOAT_MAT2x4, "mat2x4"},
        {GL_FLOAT_MAT3x2, "mat3x2"},   {GL_FLOAT_MAT3x4, "mat3x4"},   {GL_FLOAT_MAT4x2, "mat4x2"},
        {GL_FLOAT_MAT4x3, "mat4x3"},   {GL_DOUBLE, "double"},         {GL_DOUBLE_VEC2, "dvec2"},
        {GL_DOUBLE_VEC3, "dvec3"},     {GL_DOUBLE_VEC4, "dvec4"},     {GL_SAMPLER_1D, "sampler1D"},
        {GL_SAMPLER_2D, "sampler2D"},  {GL_SAMPLER_3D, "sampler3D"},  {GL_SAMPLER_CUBE, "samplerCube"},
        {GL_SAMPLER_1D_SHADOW, "sampler1DShadow"}, {GL_SAMPLER_2D_SHADOW, "sampler2DShadow"},
        {GL_SAMPLER_2D_RECT, "sampler2DRect"},
    };
    for (const Name &n : names)
        if (n.type == type) return n.name;
    char other[32];
    // At least four hex digits: 0x12 gives "type 0x0012".
    snprintf(other, sizeof other, "type 0x%04X", type);
    return other;
}

std::string windowLine(const std::string &text, int maxWidth, const std::function<int(char)> &widthOf) {
    std::string line;
    for (char c : text) {
        unsigned char u = (unsigned char)c;
        line += u == '\t' || u == '\n' || u == '\r' ? ' ' : (u < 32 || u > 126 ? '?' : c);
    }
    int width = 0;
    for (char c : line) width += widthOf(c);
    if (width <= maxWidth) return line;
    const std::string ellipsis = "...";
    // The dots' width is set aside before any text is measured. With 8 pixels per character and
    // maxWidth 60, ten characters need 80; room is 60 - 24 = 36, so four characters stay and the
    // result is 56 wide.
    int room = maxWidth;
    for (char c : ellipsis) room -= widthOf(c);
    // Also taken when maxWidth is negative, as keep_going_overlay passes for a window narrower
    // than its two margins.
    if (room < 0) return "";
    size_t n = 0;
    for (width = 0; n < line.size() && width + widthOf(line[n]) <= room; n++) width += widthOf(line[n]);
    return line.substr(0, n) + ellipsis;
}

}  // namespace demo_detail
