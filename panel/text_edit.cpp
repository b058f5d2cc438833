// Line editing in a spinner's text field.
#include "panel/text_edit.h"

#include "panel/keys.h"

void PanelTextEdit::start(const std::string &text) {
    text_ = text.substr(0, max_length);
    cursor_ = text_.size();
    all_selected_ = true;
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
    erase_selection();
    if (text_.size() >= max_length) return IGNORED;
    text_.insert(cursor_++, 1, (char)k);
    return EDITED;
}
