// Fuzzes the report of a rejected assembly program. The input is GL's message, a zero
// byte, then the program text. The report must show the text from the start of the
// line the message names, found here independently (or "Unknown line", or the whole
// text when no line is named), never read past the text, and end with the whole message.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "ogl/program_arb_internal.h"

// Exactly sized heap copy, so that the address sanitizer sees any read past the end.
static char *copyOf(const uint8_t *data, size_t size) {
    char *s = (char *)malloc(size + 1);
    memcpy(s, data, size);
    s[size] = 0;
    return s;
}

static bool startsWith(const std::string &s, const std::string &prefix) {
    return s.compare(0, prefix.size(), prefix) == 0;
}

// The line a message names, read here without sscanf: the word "line", any white
// space, an optional sign and digits. -1 when there is none; "line -1" reads as none too.
// Numbers of more than nine digits are left unchecked (*known false).
static long namedLine(const char *message, bool *known) {
    *known = true;
    if (strncmp(message, "line", 4) != 0) return -1;
    const char *p = message + 4;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) p++;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') p++;
    long n = 0;
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; p++, digits++)
        if (digits < 9) n = n * 10 + (*p - '0');
    if (digits == 0) return -1;
    if (digits > 9) *known = false;
    return negative ? -n : n;
}

// What the report must show of the text for line n: "Unknown line" for n <= 0, else the
// text from the start of line n (lines end at newlines), or the empty end past the last.
static std::string expectedShown(const std::string &text, long n) {
    if (n <= 0) return "Unknown line";
    std::vector<size_t> starts = {0};
    for (size_t i = 0; i < text.size(); i++)
        if (text[i] == '\n') starts.push_back(i + 1);
    if ((size_t)n > starts.size()) return "";
    return text.substr(starts[(size_t)n - 1]);
}

// Past the last line the report may show the empty end; it must never run past the text.
static bool isLineSuffix(const std::string &shown, const std::string &t) {
    if (shown == "Unknown line" || shown.empty()) return true;
    if (shown.size() > t.size()) return false;
    size_t at = t.size() - shown.size();
    return t.compare(at, std::string::npos, shown) == 0 && (at == 0 || t[at - 1] == '\n');
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const uint8_t *zero = (const uint8_t *)memchr(data, 0, size);
    size_t messageSize = zero ? (size_t)(zero - data) : size;
    char *message = copyOf(data, messageSize);
    char *text = zero ? copyOf(zero + 1, size - messageSize - 1) : copyOf(data, 0);

    char *buffer = nullptr;
    size_t length = 0;
    FILE *out = open_memstream(&buffer, &length);
    ogl_detail::reportProgramError(out, message, text);
    fclose(out);
    std::string report(buffer, length);
    free(buffer);

    std::string tail = std::string("\nError: ") + message + "\n";
    if (report.size() < tail.size() || report.compare(report.size() - tail.size(), tail.size(), tail))
        __builtin_trap();
    std::string head = report.substr(0, report.size() - tail.size());
    bool known;
    long line = namedLine(message, &known);
    const std::string whole = std::string("Error while compiling program:\n") + text;
    if (!known) {  // a number sscanf cannot hold: either form, within the text
        size_t colon = head.find(": ");
        if (head != whole && (!startsWith(head, "Error at line ") || colon == std::string::npos ||
                              !isLineSuffix(head.substr(colon + 2), text)))
            __builtin_trap();
    } else if (line == -1) {
        if (head != whole) __builtin_trap();
    } else if (head != "Error at line " + std::to_string(line) + ": " + expectedShown(text, line)) {
        __builtin_trap();
    }

    free(message);
    free(text);
    return 0;
}
