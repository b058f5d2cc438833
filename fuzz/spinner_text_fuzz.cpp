// Fuzzes a spinner's text: a number typed into the field is parsed, shown as the panel
// formats it, and that text must parse again to (nearly) the same value and format to
// itself. Then the line editor starts on the typed text and takes the rest of the input
// as keys: the cursor must stay inside the text and the text within the field's limit.
//
// Input: the typed text, a zero byte, then keys as byte pairs (a byte, and a flag byte
// whose low bit moves it into the special-key range).
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <string>

#include "panel/keys.h"
#include "panel/text_edit.h"
#include "panel/text_value_internal.h"

using namespace panel_detail;

static void roundTrip(const char *typed) {
    double v;
    if (!panelParseNumber(typed, &v)) return;
    if (!isfinite(v)) __builtin_trap();
    std::string shown = panelFormatNumber(v);
    double again;
    if (!panelParseNumber(shown.c_str(), &again)) __builtin_trap();
    // Three decimals, or six significant digits in exponent form.
    if (!(fabs(again - v) <= 0.0005 + fabs(v) * 5e-6)) __builtin_trap();
    if (panelFormatNumber(again) != shown) __builtin_trap();
    if (shown == "-0") __builtin_trap();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const uint8_t *zero = (const uint8_t *)memchr(data, 0, size);
    size_t typedSize = zero ? (size_t)(zero - data) : size;
    std::string typed((const char *)data, typedSize);
    roundTrip(typed.c_str());

    PanelTextEdit edit;
    edit.start(typed);
    if (edit.text().size() > PanelTextEdit::max_length || edit.cursor() > edit.text().size())
        __builtin_trap();
    for (size_t at = typedSize + 1; at + 2 <= size; at += 2) {
        int key = data[at] | ((data[at + 1] & 1) ? PANEL_KEY_SPECIAL : 0);
        std::string before = edit.text();
        size_t cursorBefore = edit.cursor();
        PanelTextEdit::Result r = edit.key(key);
        if (edit.cursor() > edit.text().size()) __builtin_trap();
        if (edit.text().size() > PanelTextEdit::max_length) __builtin_trap();
        // Only an edit changes the field; an ignored key, a commit or a cancel leave it.
        if (r != PanelTextEdit::EDITED && (edit.text() != before || edit.cursor() != cursorBefore))
            __builtin_trap();
    }
    return 0;
}
