// The spinner's line editor, fed key by key.
#include <gtest/gtest.h>

#include <string>

#include "panel/keys.h"
#include "panel/text_edit.h"

// Feeds the keys of a string; '<' stands for Backspace, '{' for Left, '}' for Right,
// '^' for Home, '$' for End, '~' for Delete.
static PanelTextEdit::Result feed(PanelTextEdit &e, const char *keys) {
    PanelTextEdit::Result r = PanelTextEdit::IGNORED;
    for (const char *k = keys; *k; k++) {
        int code = *k;
        if (*k == '<') code = PANEL_KEY_BACKSPACE;
        if (*k == '{') code = PANEL_KEY_LEFT;
        if (*k == '}') code = PANEL_KEY_RIGHT;
        if (*k == '^') code = PANEL_KEY_HOME;
        if (*k == '$') code = PANEL_KEY_END;
        if (*k == '~') code = PANEL_KEY_DELETE;
        r = e.key(code);
    }
    return r;
}

TEST(TextEdit, KeySequences) {
    const struct {
        const char *start, *keys, *text;
    } cases[] = {
        {"5", "12", "12"},         // typing replaces the selected old text
        {"5", "}12", "512"},       // a move first keeps it
        {"5", "<", ""},            // Backspace clears the selection
        {"123", "}<", "12"},
        {"123", "{<", "13"},
        {"123", "{{<", "23"},
        {"123", "^~", "23"},
        {"123", "^x$y", "x123y"},
        {"1", "}<<<", ""},         // erasing past the start does nothing more
        {"1", "^~~~", ""},
        {"7", "abc", "abc"},       // letters go in; the spinner refuses them on commit
    };
    for (const auto &c : cases) {
        PanelTextEdit e;
        e.start(c.start);
        feed(e, c.keys);
        EXPECT_EQ(e.text(), c.text) << c.start << " + " << c.keys;
    }
}

TEST(TextEdit, EndKeys) {
    const struct {
        int key;
        PanelTextEdit::Result result;
    } cases[] = {
        {PANEL_KEY_ENTER, PanelTextEdit::COMMIT},
        {'\n', PanelTextEdit::COMMIT},
        {PANEL_KEY_TAB, PanelTextEdit::COMMIT_NEXT},
        {PANEL_KEY_ESCAPE, PanelTextEdit::CANCEL},
        {PANEL_KEY_UP, PanelTextEdit::IGNORED},
        {1, PanelTextEdit::IGNORED},
        {200, PanelTextEdit::IGNORED},
    };
    for (const auto &c : cases) {
        PanelTextEdit e;
        e.start("5");
        EXPECT_EQ(e.key(c.key), c.result) << c.key;
        EXPECT_EQ(e.text(), "5") << c.key;
    }
}

TEST(TextEdit, LongTextIsCut) {
    PanelTextEdit e;
    e.start(std::string(100, '1'));
    EXPECT_EQ(e.text().size(), PanelTextEdit::max_length);
    e.key(PANEL_KEY_END);
    EXPECT_EQ(e.key('2'), PanelTextEdit::IGNORED);
    e.start("");
    for (int i = 0; i < 1000; i++) e.key('9');
    EXPECT_EQ(e.text(), std::string(PanelTextEdit::max_length, '9'));
    EXPECT_EQ(e.cursor(), PanelTextEdit::max_length);
}
