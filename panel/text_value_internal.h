// Not API: numbers as the spinner's text field shows and reads them.
#ifndef PANEL_TEXT_VALUE_INTERNAL_H
#define PANEL_TEXT_VALUE_INTERNAL_H

#include <string>

namespace panel_detail {

// True and *out set if text is one finite decimal number (digits, sign, point,
// exponent; spaces around it allowed). Anything else, "inf", "nan", hex, an empty
// text or a number too large for a double is refused and *out left alone.
bool panelParseNumber(const char *text, double *out);

// Shortest plain text for a spinner value: at most three decimals, no trailing zeros,
// "0" rather than "-0"; very large values in exponent form, and values too small for
// three decimals with three significant digits (0.0001, 1.23e-07), never as "0".
std::string panelFormatNumber(double v);

}  // namespace panel_detail

#endif
