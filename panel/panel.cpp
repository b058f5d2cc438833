// One panel: lays its controls out in columns, hands them mouse and key events (in
// panel pixels) and draws them.
#include <GL/glut.h>

#include <algorithm>

#include "panel/draw_internal.h"
#include "panel/keys.h"
#include "panel/panel.h"

using namespace panel_detail;

GLUI::GLUI(int parent_window, long flags) : parent_(parent_window), flags_(flags) { layout(); }

GLUI::~GLUI() {
    for (GLUI_Control *c : controls_) delete c;
    close_window();
    GLUI_Master.remove(this);
}

void GLUI::add_control(GLUI_Control *c) {
    controls_.push_back(c);
    layout_changed();
}

void GLUI::layout_changed() {
    layout();
    place_window();
    redraw();
}

// Columns side by side; in each, controls top to bottom with their bodies lined up
// after the widest label. A column control sits in the gap that it opens.
void GLUI::layout() {
    int x = PANEL_MARGIN, tallest = 0;
    size_t first = 0;
    while (first <= controls_.size()) {
        size_t end = first;
        int label_w = 0, body_w = 0;
        while (end < controls_.size() && !controls_[end]->is_column()) {
            label_w = std::max(label_w, controls_[end]->label_width());
            body_w = std::max(body_w, controls_[end]->body_width());
            end++;
        }
        int y = PANEL_MARGIN;
        for (size_t i = first; i < end; i++) {
            GLUI_Control *c = controls_[i];
            c->place(x, y, label_w, label_w + body_w, c->height());
            y += c->height() + PANEL_GAP;
        }
        if (end > first) tallest = std::max(tallest, y - PANEL_GAP - PANEL_MARGIN);
        x += label_w + body_w;
        if (end == controls_.size()) break;
        controls_[end]->place(x + PANEL_COLUMN_GAP / 2 - 1, PANEL_MARGIN, 0, 2, 0);
        x += PANEL_COLUMN_GAP;
        first = end + 1;
    }
    content_w_ = std::max(1, x + PANEL_MARGIN);
    content_h_ = std::max(1, tallest + 2 * PANEL_MARGIN);
    // Bars run the full height of the controls' area.
    for (GLUI_Control *c : controls_) {
        if (c->is_column()) c->place(c->rect().x, PANEL_MARGIN, 0, 2, content_h_ - 2 * PANEL_MARGIN);
    }
}

GLUI_Control *GLUI::control_at(int x, int y) const {
    for (GLUI_Control *c : controls_) {
        if (!c->is_column() && c->rect().contains(x, y)) return c;
    }
    return nullptr;
}

GLUI_Control *GLUI::popup_owner() const {
    for (GLUI_Control *c : controls_) {
        if (c->popup_open()) return c;
    }
    return nullptr;
}

void GLUI::set_focus(GLUI_Control *c) {
    if (c == focus_) return;
    GLUI_Control *old = focus_;
    focus_ = c;
    if (old) old->focus_lost();
    redraw();
}

void GLUI::focus_next() {
    size_t n = controls_.size(), start = 0;
    for (size_t i = 0; i < n; i++) {
        if (controls_[i] == focus_) start = i + 1;
    }
    for (size_t k = 0; k < n; k++) {
        GLUI_Control *c = controls_[(start + k) % n];
        if (c->can_focus()) {
            set_focus(c);
            return;
        }
    }
}

void GLUI::sync_live() {
    for (GLUI_Control *c : controls_) c->read_live();
    redraw();
}

void GLUI::mouse(int button, int state, int x, int y) {
    if (button != GLUT_LEFT_BUTTON) return;
    if (state == GLUT_DOWN) {
        capture_ = nullptr;
        if (GLUI_Control *p = popup_owner()) {
            p->mouse_down(x, y);
            return;
        }
        GLUI_Control *c = control_at(x, y);
        set_focus(c && c->can_focus() ? c : nullptr);
        if (c && c->mouse_down(x, y)) capture_ = c;
    } else if (capture_) {
        GLUI_Control *c = capture_;
        capture_ = nullptr;
        c->mouse_up(x, y);
    }
    redraw();
}

void GLUI::motion(int x, int y) {
    if (capture_) capture_->mouse_drag(x, y);
}

void GLUI::passive_motion(int x, int y) {
    if (GLUI_Control *p = popup_owner()) p->mouse_hover(x, y);
}

void GLUI::keyboard(int key) {
    GLUI_Control *target = popup_owner();
    if (!target) target = focus_;
    bool used = target && target->key(key);
    if (!used && key == PANEL_KEY_TAB) focus_next();
}

// The pointer left the panel: keys no longer reach it, so an edit in progress commits,
// unless a button is held (a drag goes on outside) or a list is open (the pointer may
// be on its way into the list).
void GLUI::pointer_left() {
    if (!capture_ && !popup_owner()) set_focus(nullptr);
}

void GLUI::display() {
    panelDrawBegin(drawn_w_, drawn_h_, 0, 0);
    panelDrawBevel({0, 0, drawn_w_, drawn_h_}, true);
    for (GLUI_Control *c : controls_) c->draw(c == focus_);
    glutSwapBuffers();
    if (refresh_ > 0) {  // see exposed()
        refresh_--;
        redraw();
    }
}

void GLUI::display_popup() {
    GLUI_Control *p = popup_owner();
    PanelRect r = p ? p->popup_rect() : PanelRect();
    panelDrawBegin(r.w, r.h, -r.x, -r.y);
    if (p) p->draw_popup();
    glutSwapBuffers();
    if (popup_refresh_ > 0) {
        popup_refresh_--;
        glutPostRedisplay();
    }
}

void GLUI::reshape(int w, int h) {
    drawn_w_ = w;
    drawn_h_ = h;
    exposed();
}
