/// \file
/// The line editor behind a spinner's text field, apart from any window.
#ifndef PANEL_TEXT_EDIT_H
#define PANEL_TEXT_EDIT_H

#include <stddef.h>
#include <string>

/// One field's text, caret, selection and view; any thread.
class PanelTextEdit {
public:
    /// What a key did.
    enum Result { IGNORED, EDITED, COMMIT, COMMIT_NEXT, CANCEL };
    /// Longest text the field takes; further characters are dropped.
    static constexpr size_t max_length = 40;

    /// Starts editing text with all of it selected, so typing replaces it.
    void start(const std::string &text);
    /// Handles one key (panel/keys.h codes): printable characters insert, Backspace and
    /// Delete erase, Left/Right/Home/End move; Enter commits, Tab commits and moves on,
    /// Escape cancels.
    Result key(int k);

    /// Puts the caret before character pos (at most the end) and ends the selection.
    void place_cursor(size_t pos);

    /// The view of a field `room` pixels wide, with width() measuring a text: scrolls it
    /// so that the caret is in sight and as much text as fits is shown.
    typedef int (*Measure)(const char *text);
    /// Scrolls the view as said above.
    void scroll_into_view(int room, Measure width);
    /// First character in view.
    size_t first_shown() const { return first_; }
    /// The caret position nearest to a point dx pixels right of the view's start.
    size_t position_at(int dx, Measure width) const;

    /// The text being edited; the reference stays valid while the editor lives.
    const std::string &text() const { return text_; }
    /// The caret: the number of characters before it.
    size_t cursor() const { return cursor_; }
    /// True while the whole text is selected (a key then replaces it).
    bool all_selected() const { return all_selected_; }
    /// True once the text differs from the one editing started with.
    bool edited() const { return text_ != original_; }

private:
    void erase_selection();

    std::string text_, original_;
    size_t cursor_ = 0;
    size_t first_ = 0;
    bool all_selected_ = false;
};

#endif
