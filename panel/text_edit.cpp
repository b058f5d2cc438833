// Line editing in a spinner's text field.
#include "panel/text_edit.h"

#include "panel/keys.h"

// Keeps one line of text with a caret, an all-or-nothing selection and a scroll offset, and turns
// key codes into edits. After start, key and place_cursor change the text or the caret but leave
// first_ alone, so scroll_into_view has to run before first_shown and position_at match the new
// state. The caret stays within 0..text_.size(), which insert and erase rely on.
void PanelTextEdit::start(const std::string &text) {
    text_ = original_ = text.substr(0, max_length);
    cursor_ = text_.size();
    first_ = 0;
    all_selected_ = true;
}

void PanelTextEdit::place_cursor(size_t pos) {
    cursor_ = pos < text_.size() ? pos : text_.size();
    all_selected_ = false;
}

void PanelTextEdit::scroll_into_view(int room, Measure width) {
    // Must come first: an erase can leave first_ beyond the end of the text, where substr throws,
    // while cursor_ never is.
    if (first_ > cursor_) first_ = cursor_;
    while (first_ < cursor_ && width(text_.substr(first_, cursor_ - first_).c_str()) > room) first_++;
    // Deleting near the end leaves room on the right: bring earlier text back into it.
    while (first_ > 0 && width(text_.substr(first_ - 1).c_str()) <= room) first_--;
}

size_t PanelTextEdit::position_at(int dx, Measure width) const {
    size_t best = first_;
    int best_gap = dx < 0 ? -dx : dx;
    // Compares dx with the width up to each caret position; a tie keeps the earlier one. With
    // 10-pixel characters, first_ 0 and dx 14, the gaps are 14, 4, 6, so position 1 wins.
    for (size_t i = first_ + 1; i <= text_.size(); i++) {
        int gap = width(text_.substr(first_, i - first_).c_str()) - dx;
        if (gap < 0) gap = -gap;
        if (gap < best_gap) {
            best = i;
            best_gap = gap;
        }
    }
    return best;
}

void PanelTextEdit::erase_selection() {
    if (!all_selected_) return;
    text_.clear();
    cursor_ = 0;
    all_selected_ = false;
}

PanelTextEdit::Result PanelTextEdit::key(int k) {
    switch (k) {
    case PANEL_KEY_ENTER:
    case '\n':
        return COMMIT;
    case PANEL_KEY_TAB:
        return COMMIT_NEXT;
    case PANEL_KEY_ESCAPE:
        return CANCEL;
    case PANEL_KEY_BACKSPACE:
        if (all_selected_) {
            erase_selection();
        } else if (cursor_ > 0) {
            text_.erase(--cursor_, 1);
        }
        return EDITED;
    case PANEL_KEY_DELETE:
        if (all_selected_) {
            erase_selection();
        } else if (cursor_ < text_.size()) {
            text_.erase(cursor_, 1);
        }
        return EDITED;
    case PANEL_KEY_LEFT:
        all_selected_ = false;
        if (cursor_ > 0) cursor_--;
        return EDITED;
    case PANEL_KEY_RIGHT:
        all_selected_ = false;
        if (cursor_ < text_.size()) cursor_++;
        return EDITED;
    case PANEL_KEY_HOME:
        all_selected_ = false;
        cursor_ = 0;
        return EDITED;
    case PANEL_KEY_END:
        all_selected_ = false;
        cursor_ = text_.size();
        return EDITED;
    }
    if (k < 32 || k > 126) return IGNORED;
    // Before the length check, so that typing over a fully selected text of max_length characters
    // replaces it instead of being ignored.
    erase_selection();
    if (text_.size() >= max_length) return IGNORED;
    text_.insert(cursor_++, 1, (char)k);
    return EDITED;
}
