// Fuzzes the report of a rejected assembly program. The input is GL's message, a zero
// byte, then the program text. The report must show the text from the start of a line
// (or "Unknown line"), never read past the text, and end with the whole message.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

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

// The shown part of the text must be "Unknown line", the text from a line start on, or
// (past the last line) the empty end of the text.
static bool isLineSuffix(const std::string &shown, const char *text) {
    if (shown == "Unknown line" || shown.empty()) return true;
    std::string t = text;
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
    reportProgramError(out, message, text);
    fclose(out);
    std::string report(buffer, length);
    free(buffer);

    std::string tail = std::string("\nError: ") + message + "\n";
    if (report.size() < tail.size() || report.compare(report.size() - tail.size(), tail.size(), tail))
        __builtin_trap();
    std::string head = report.substr(0, report.size() - tail.size());
    if (startsWith(head, "Error while compiling program:\n")) {
        if (head.substr(strlen("Error while compiling program:\n")) != text) __builtin_trap();
    } else if (startsWith(head, "Error at line ")) {
        size_t colon = head.find(": ");
        if (colon == std::string::npos || !isLineSuffix(head.substr(colon + 2), text))
            __builtin_trap();
    } else {
        __builtin_trap();
    }

    free(message);
    free(text);
    return 0;
}
