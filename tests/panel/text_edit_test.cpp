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

// A field 50 pixels wide with 7-pixel characters shows 7 of them; the view follows the
// caret, and deleting near the end brings earlier text back.
static int sevenEach(const char *text) { return 7 * (int)std::string(text).size(); }

TEST(TextEdit, ViewFollowsTheCaret) {
    const std::string twenty = "abcdefghijklmnopqrst";
    const struct {
        const char *what;
        std::string start, keys;
        size_t cursor, first;
    } cases[] = {
        {"short text from its start", "12", "", 2, 0},
        {"long text shows its end", twenty, "", 20, 13},
        {"Home shows the start", twenty, "^", 0, 0},
        {"Left stays in view", twenty, "{{{{{{{{{", 11, 11},
        {"Left within the view does not scroll", twenty, "{{{", 17, 13},
        {"Right from Home scrolls at the right edge", twenty, "^}}}}}}}}}}", 10, 3},
        {"Backspace at the end fills the view again", twenty, "}<", 19, 12},
        {"typing on past the edge", "", std::string(30, '9'), 30, 23},
    };
    for (const auto &c : cases) {
        PanelTextEdit e;
        e.start(c.start);
        e.scroll_into_view(50, sevenEach);
        for (char k : c.keys) {
            feed(e, std::string(1, k).c_str());
            e.scroll_into_view(50, sevenEach);  // as each redraw does
        }
        EXPECT_EQ(e.cursor(), c.cursor) << c.what;
        EXPECT_EQ(e.first_shown(), c.first) << c.what;
        EXPECT_LE(sevenEach(e.text().substr(e.first_shown(), e.cursor() - e.first_shown()).c_str()), 50) << c.what;
    }
}

TEST(TextEdit, ClickPlacesTheCaretNearestThePoint) {
    PanelTextEdit e;
    e.start("12345");
    const struct {
        int dx;
        size_t cursor;
    } cases[] = {{-5, 0}, {0, 0}, {3, 0}, {4, 1}, {10, 1}, {11, 2}, {34, 5}, {200, 5}};
    for (const auto &c : cases) EXPECT_EQ(e.position_at(c.dx, sevenEach), c.cursor) << c.dx;

    // From a scrolled view the point counts from the first character shown.
    e.start("abcdefghijklmnopqrst");
    e.scroll_into_view(50, sevenEach);
    EXPECT_EQ(e.position_at(0, sevenEach), 13u);
    EXPECT_EQ(e.position_at(15, sevenEach), 15u);

    // Placing the caret ends the selection: typing inserts there instead of replacing.
    e.start("15");
    e.place_cursor(1);
    EXPECT_FALSE(e.all_selected());
    feed(e, "0");
    EXPECT_EQ(e.text(), "105");
    EXPECT_TRUE(e.edited());
    e.place_cursor(99);
    EXPECT_EQ(e.cursor(), 3u);
}
