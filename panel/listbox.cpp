// List box: a box showing the selected item's text. A click opens a drop-down list of
// all items drawn over the panel (the panel's window grows to hold it); a click on an
// item, or a release on one after dragging there from the box, selects it.
#include <stdlib.h>

#include "panel/draw_internal.h"
#include "panel/keys.h"
#include "panel/panel.h"
#include "panel/panel_internal.h"

using namespace panel_detail;

// Runs a selection box that is either closed or open. Pointer and arrow keys move the highlight
// hot_, an index, while the list is open; choose turns an index into an id, stores it in shown_
// and *live_ and reports a change. Coordinates are panel pixels even for the drop-down, so item_at
// serves presses, drags, hovers and releases alike.
static const int arrow_w = 14;
static const int min_text_w = 40;
static const int item_h = 14;

GLUI_Listbox::GLUI_Listbox(GLUI *panel, const char *label, int *live, int id, GLUI_CB cb)
    : GLUI_Control(panel, label, id, cb), live_(live ? live : &own_) {
    shown_ = *live_;
    panel_detail::PanelInternals::add_control(*panel_, this);
}

// A new text may be the widest so far, and body_width feeds the panel's column layout, so each
// call lays the panel out again.
void GLUI_Listbox::add_item(int item_id, const char *text) {
    items_.add(item_id, text);
    panel_detail::PanelInternals::layout_changed(*panel_);
}

// Selects from code: unlike choose it runs no callback, and an id not in the list changes nothing.
void GLUI_Listbox::do_selection(int item_id) {
    if (items_.index_of(item_id) < 0) return;
    *live_ = item_id;
    shown_ = item_id;
    redraw();
}

int GLUI_Listbox::body_width() const {
    int w = min_text_w;
    for (int i = 0; i < items_.count(); i++) {
        int t = panelTextWidth(items_.text_at(i).c_str());
        if (t > w) w = t;
    }
    return w + 2 * PANEL_TEXT_PAD + arrow_w;
}

int GLUI_Listbox::height() const { return PANEL_ROW_H; }

PanelRect GLUI_Listbox::box_rect() const {
    PanelRect r = rect_;
    r.x = body_x();
    r.w = rect_.x + rect_.w - r.x;
    return r;
}

PanelRect GLUI_Listbox::popup_rect() const {
    PanelRect b = box_rect();
    return {b.x, b.y + b.h, b.w, items_.count() * item_h + 2};
}

int GLUI_Listbox::item_at(int x, int y) const {
    PanelRect p = popup_rect();
    if (!p.contains(x, y)) return -1;
    // The 1 skips the top border. With three items the list is 44 high: offset 15 gives item 1,
    // while offset 43 gives 3, past the end, hence -1.
    int i = (y - p.y - 1) / item_h;
    return i >= 0 && i < items_.count() ? i : -1;
}

void GLUI_Listbox::choose(int index) {
    if (index < 0 || index >= items_.count()) return;
    int item_id = items_.id_at(index);
    shown_ = item_id;
    // The test is against *live_, not shown_, so picking the value the variable already holds runs
    // no callback.
    if (item_id != *live_) {
        *live_ = item_id;
        changed();
    } else {
        redraw();
    }
}

void GLUI_Listbox::open() {
    if (open_ || items_.count() == 0) return;
    open_ = true;
    hot_ = items_.index_of(shown_);
    panel_detail::PanelInternals::popup_changed(*panel_);
}

void GLUI_Listbox::close() {
    if (!open_) return;
    open_ = false;
    hot_ = -1;
    panel_detail::PanelInternals::popup_changed(*panel_);
}

bool GLUI_Listbox::mouse_down(int x, int y) {
    if (open_) {
        // The panel hands every press to an open list: an item selects, anything
        // else (the box included) just closes it.
        choose(item_at(x, y));
        close();
        return false;
    }
    if (!box_rect().contains(x, y) || items_.count() == 0) return false;
    press_x_ = x;
    press_y_ = y;
    moved_since_press_ = false;
    open();
    return true;
}

void GLUI_Listbox::mouse_drag(int x, int y) {
    if (!open_) return;
    // Up to 3 pixels of travel, both directions added, still counts as a click; the flag stays set
    // even if the pointer comes back.
    if (abs(x - press_x_) + abs(y - press_y_) > 3) moved_since_press_ = true;
    mouse_hover(x, y);
}

void GLUI_Listbox::mouse_up(int x, int y) {
    // A plain click leaves the list open; press, drag and release picks at once.
    if (!open_ || !moved_since_press_) return;
    choose(item_at(x, y));
    close();
}

void GLUI_Listbox::mouse_hover(int x, int y) {
    int i = item_at(x, y);
    if (open_ && i >= 0 && i != hot_) {
        hot_ = i;
        redraw();
    }
}

bool GLUI_Listbox::key(int k) {
    if (open_) {
        if (k == PANEL_KEY_UP && hot_ > 0) hot_--;
        if (k == PANEL_KEY_DOWN && hot_ < items_.count() - 1) hot_++;
        if (k == PANEL_KEY_ENTER || k == ' ') {
            // hot_ is -1 when the list opened on an id that matches no item; choose then ignores
            // it and the list just closes.
            choose(hot_);
            close();
        }
        if (k == PANEL_KEY_ESCAPE) close();
        redraw();
        // Claiming every key keeps Tab from moving the focus while the list is open.
        return true;
    }
    if (k == PANEL_KEY_UP || k == PANEL_KEY_DOWN) {
        // At either end neighbour returns the same id; for an unknown shown_ index_of gives -1 and
        // choose does nothing.
        choose(items_.index_of(items_.neighbour(shown_, k == PANEL_KEY_UP ? -1 : 1)));
        return true;
    }
    if (k == PANEL_KEY_ENTER || k == ' ') {
        open();
        return true;
    }
    return false;
}

void GLUI_Listbox::focus_lost() { close(); }

void GLUI_Listbox::draw(bool focused) {
    panelDrawText(rect_.x, rect_.y, rect_.h, label_.c_str());
    PanelRect b = box_rect();
    panelFillRect(b, 0.90f);
    panelDrawBevel(b, !open_);
    panelClip({b.x + 1, b.y + 1, b.w - arrow_w - 1, b.h - 2});
    panelDrawText(b.x + PANEL_TEXT_PAD, b.y, b.h, items_.text_of(shown_));
    panelClipOff();
    PanelRect a = {b.x + b.w - arrow_w, b.y, arrow_w, b.h};
    panelDrawArrow(a, false);
    if (focused) panelDrawFocus(b);
}

// Rows are placed in panel pixels; GLUI::display_popup shifts the origin by the popup's corner so
// that they land in its window.
void GLUI_Listbox::draw_popup() {
    PanelRect p = popup_rect();
    panelFillRect(p, 1.0f);
    for (int i = 0; i < items_.count(); i++) {
        PanelRect r = {p.x + 1, p.y + 1 + i * item_h, p.w - 2, item_h};
        if (i == hot_) panelFillRect(r, 0.72f);
        panelDrawText(r.x + PANEL_TEXT_PAD, r.y, r.h, items_.text_at(i).c_str());
    }
    panelDrawBevel(p, false);
}
