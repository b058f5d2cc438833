// Reading and writing the numbers in a spinner's text field.
#include "panel/text_value_internal.h"

#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace panel_detail {

bool panelParseNumber(const char *text, double *out) {
    if (!text) return false;
    // Only plain decimal notation: strtod alone would also take "inf", "nan" and hex.
    for (const char *p = text; *p; p++) {
        if (!strchr("0123456789+-.eE \t", *p)) return false;
    }
    errno = 0;
    char *end = nullptr;
    double v = strtod(text, &end);
    if (end == text) return false;
    while (*end == ' ' || *end == '\t') end++;
    if (*end != '\0') return false;
    if (errno == ERANGE && fabs(v) > 1.0) return false;  // overflow; underflow is ~0
    if (!isfinite(v)) return false;
    *out = v;
    return true;
}

std::string panelFormatNumber(double v) {
    char buf[64];
    if (!isfinite(v) || fabs(v) >= 1e15) {
        snprintf(buf, sizeof buf, "%g", v);
        return buf;
    }
    snprintf(buf, sizeof buf, "%.3f", v);
    char *dot = strchr(buf, '.');
    if (dot) {
        char *end = buf + strlen(buf) - 1;
        while (end > dot && *end == '0') *end-- = '\0';
        if (end == dot) *end = '\0';
    }
    if (strcmp(buf, "0") == 0 || strcmp(buf, "-0") == 0) {
        if (v == 0) return "0";
        // Too small for three decimals, but not zero: three significant digits.
        snprintf(buf, sizeof buf, "%.3g", v);
    }
    return buf;
}

}  // namespace panel_detail
