// The line editor behind a spinner's text field, apart from any window.
#ifndef PANEL_TEXT_EDIT_H
#define PANEL_TEXT_EDIT_H

#include <stddef.h>
#include <string>

class PanelTextEdit {
public:
    // What a key did.
    enum Result { IGNORED, EDITED, COMMIT, COMMIT_NEXT, CANCEL };
    // Longest text the field takes; further characters are dropped.
    static constexpr size_t max_length = 40;

    // Starts editing text with all of it selected, so typing replaces it.
    void start(const std::string &text);
    // Handles one key (panel/keys.h codes): printable characters insert, Backspace and
    // Delete erase, Left/Right/Home/End move; Enter commits, Tab commits and moves on,
    // Escape cancels.
    Result key(int k);

    const std::string &text() const { return text_; }
    size_t cursor() const { return cursor_; }
    bool all_selected() const { return all_selected_; }

private:
    void erase_selection();

    std::string text_;
    size_t cursor_ = 0;
    bool all_selected_ = false;
};

#endif
