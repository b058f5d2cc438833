// Spinner: a float with a text field and up/down arrows. A click on an arrow steps,
// holding it repeats, dragging up or down on it changes the value with the motion; a
// click in the field edits the text, which commits on Enter, Tab or leaving the field.
#include <math.h>
#include <stdlib.h>

#include "panel/draw_internal.h"
#include "panel/keys.h"
#include "panel/panel.h"
#include "panel/panel_internal.h"
#include "panel/spin_value_internal.h"
#include "panel/text_value_internal.h"

using namespace panel_detail;

static const int arrow_w = 12;
static const int field_w = 64;
static const int drag_threshold = 3;  // pixels before a press on an arrow becomes a drag
static const int repeat_first_ms = 400, repeat_next_ms = 60;

GLUI_Spinner::GLUI_Spinner(GLUI *panel, const char *label, float *live, int id, GLUI_CB cb)
    : GLUI_Control(panel, label, id, cb), live_(live ? live : &own_) {
    shown_ = *live_;
    panel_detail::PanelInternals::add_control(*panel_, this);
}

void GLUI_Spinner::set_float_limits(float low, float high, int limit_type) {
    if (low > high) {
        float t = low;
        low = high;
        high = t;
    }
    low_ = low;
    high_ = high;
    limit_type_ = limit_type;
    set_float_val(*live_);
}

void GLUI_Spinner::set_float_val(float v) {
    float f = (float)panelApplyLimits(v, low_, high_, limit_type_);
    *live_ = f;
    shown_ = f;
    redraw();
}

void GLUI_Spinner::read_live() { shown_ = *live_; }

int GLUI_Spinner::body_width() const { return field_w + arrow_w; }

int GLUI_Spinner::height() const { return PANEL_ROW_H; }

PanelRect GLUI_Spinner::field_rect() const {
    PanelRect r = rect_;
    r.x = body_x();
    r.w = rect_.x + rect_.w - arrow_w - r.x;
    return r;
}

int GLUI_Spinner::text_x() const { return field_rect().x + PANEL_TEXT_PAD; }

// Pixels between the text's start and the field's inner right edge, less the caret's.
int GLUI_Spinner::text_room() const { return field_rect().w - 1 - 2 * PANEL_TEXT_PAD - 1; }

PanelRect GLUI_Spinner::arrow_rect(int dir) const {
    PanelRect r = rect_;
    r.x = rect_.x + rect_.w - arrow_w;
    r.w = arrow_w;
    r.h = rect_.h / 2;
    if (dir < 0) {
        r.y += r.h;
        r.h = rect_.h - r.h;
    }
    return r;
}

// Every change goes through here: limits, then the live variable and the callback.
void GLUI_Spinner::commit(double v) {
    float f = (float)panelApplyLimits(v, low_, high_, limit_type_);
    if (!isfinite(f)) {  // beyond float range with no limit to bring it back
        redraw();
        return;
    }
    shown_ = f;
    if (f != *live_) {
        *live_ = f;
        changed();
    } else {
        redraw();
    }
}

void GLUI_Spinner::step(int dir) { commit(panelSpin(shown_, dir, low_, high_, limit_type_)); }

void GLUI_Spinner::start_edit() {
    editing_ = true;
    edit_.start(panelFormatNumber(shown_));
    redraw();
}

void GLUI_Spinner::end_edit(bool keep) {
    if (!editing_) return;
    editing_ = false;
    double v;
    // An untouched text is the value rounded for showing: keep the exact value instead.
    if (keep && edit_.edited() && panelParseNumber(edit_.text().c_str(), &v)) {
        commit(v);
    } else {
        redraw();  // refused or cancelled: the old value shows again
    }
}

bool GLUI_Spinner::mouse_down(int x, int y) {
    for (int dir : {1, -1}) {
        if (!arrow_rect(dir).contains(x, y)) continue;
        end_edit(true);
        pressed_arrow_ = dir;
        dragging_ = false;
        press_y_ = y;
        step(dir);
        drag_base_ = shown_;
        panel_detail::PanelInternals::start_repeat(*panel_, this, repeat_first_ms);
        return true;
    }
    // The first click selects the whole text, so that typing replaces it; a click in a
    // field being edited puts the caret there.
    if (field_rect().contains(x, y)) {
        if (!editing_) {
            start_edit();
        } else {
            edit_.place_cursor(edit_.position_at(x - text_x(), panelTextWidth));
            redraw();
        }
    }
    return false;
}

void GLUI_Spinner::mouse_drag(int, int y) {
    if (!pressed_arrow_) return;
    if (!dragging_ && abs(y - press_y_) < drag_threshold) return;
    dragging_ = true;
    commit(drag_base_ + (press_y_ - y) * panelSpinStep(low_, high_, limit_type_));
}

void GLUI_Spinner::mouse_up(int, int) {
    pressed_arrow_ = 0;
    dragging_ = false;
    redraw();
}

void GLUI_Spinner::repeat_tick() {
    if (!pressed_arrow_ || dragging_) return;
    step(pressed_arrow_);
    panel_detail::PanelInternals::start_repeat(*panel_, this, repeat_next_ms);
}

bool GLUI_Spinner::key(int k) {
    if (editing_) {
        switch (edit_.key(k)) {
        case PanelTextEdit::IGNORED:
            return false;
        case PanelTextEdit::EDITED:
            redraw();
            break;
        case PanelTextEdit::COMMIT:
            end_edit(true);
            break;
        case PanelTextEdit::COMMIT_NEXT:
            end_edit(true);
            panel_detail::PanelInternals::focus_next(*panel_);
            break;
        case PanelTextEdit::CANCEL:
            end_edit(false);
            break;
        }
        return true;
    }
    switch (k) {
    case PANEL_KEY_UP: step(1); return true;
    case PANEL_KEY_DOWN: step(-1); return true;
    case PANEL_KEY_PAGE_UP: step(10); return true;
    case PANEL_KEY_PAGE_DOWN: step(-10); return true;
    case PANEL_KEY_ENTER: start_edit(); return true;
    }
    if (k < PANEL_KEY_SPECIAL && k > 32 && k < 127) {
        // Typing on a focused spinner starts a fresh text.
        start_edit();
        edit_.key(k);
        return true;
    }
    return false;
}

void GLUI_Spinner::focus_lost() { end_edit(true); }

void GLUI_Spinner::draw(bool focused) {
    panelDrawText(rect_.x, rect_.y, rect_.h, label_.c_str());

    PanelRect f = field_rect();
    panelFillRect(f, 1.0f);
    panelDrawBevel(f, false);
    PanelRect inner = {f.x + 1, f.y + 1, f.w - 2, f.h - 2};
    panelClip(inner);
    // The text is drawn from its first character in view, never from left of the field,
    // where the raster position would be off the window and nothing would show.
    std::string text = panelFormatNumber(shown_);
    if (editing_) {
        edit_.scroll_into_view(text_room(), panelTextWidth);
        text = edit_.text().substr(edit_.first_shown());
    }
    int tx = text_x();
    if (editing_ && edit_.all_selected() && !text.empty()) {
        panelFillRect({tx - 1, f.y + 2, panelTextWidth(text.c_str()) + 2, f.h - 4}, 0.70f);
    }
    panelDrawText(tx, f.y, f.h, text.c_str());
    if (editing_ && !edit_.all_selected()) {
        size_t before = edit_.cursor() - edit_.first_shown();
        int cx = tx + panelTextWidth(text.substr(0, before).c_str());
        panelFillRect({cx, f.y + 2, 1, f.h - 4}, 0.0f);
    }
    panelClipOff();
    if (focused) panelDrawFocus(f);

    for (int dir : {1, -1}) {
        PanelRect a = arrow_rect(dir);
        panelFillRect(a, 0.88f);
        panelDrawBevel(a, pressed_arrow_ != dir);
        panelDrawArrow(a, dir > 0);
    }
}
