// The panel's GLUT subwindow: creating it, its callbacks, keeping it at the parent's
// edge as the parent is resized, and the timers. The panel never touches the parent's
// GL state or callbacks; whenever it has to switch windows it switches back.
#include <GL/freeglut.h>

#include <algorithm>

#include "panel/keys.h"
#include "panel/panel.h"

// How often the panel looks at its parent's size and the live variables.
static const int check_ms = 50;

static GLUI *current_panel() { return GLUI_Master.find_glui(glutGetWindow()); }

static void on_display() {
    if (GLUI *g = current_panel()) g->display();
}
static void on_reshape(int w, int h) {
    if (GLUI *g = current_panel()) g->reshape(w, h);
}
static void on_mouse(int button, int state, int x, int y) {
    if (GLUI *g = current_panel()) g->mouse(button, state, x, y);
}
static void on_motion(int x, int y) {
    if (GLUI *g = current_panel()) g->motion(x, y);
}
static void on_passive(int x, int y) {
    if (GLUI *g = current_panel()) g->passive_motion(x, y);
}
static void on_keyboard(unsigned char key, int, int) {
    if (GLUI *g = current_panel()) g->keyboard(key);
}
static void on_special(int key, int, int) {
    if (GLUI *g = current_panel()) g->keyboard(PANEL_KEY_SPECIAL + key);
}
static void on_entry(int state) {
    if (state == GLUT_LEFT) {
        if (GLUI *g = current_panel()) g->pointer_left();
    }
}

static void on_status(int state) {
    if (state != GLUT_HIDDEN && state != GLUT_FULLY_COVERED) {
        if (GLUI *g = current_panel()) g->redraw();
    }
}

static void on_check(int) {
    // A copy: a check never adds or removes panels, but stay safe if one closes.
    std::vector<GLUI *> panels = GLUI_Master.panels();
    for (GLUI *g : panels) g->check();
    glutTimerFunc(check_ms, on_check, 0);
}

static void on_repeat(int value) {
    if (GLUI *g = GLUI_Master.find_glui(value >> 16)) g->repeat_fired(value & 0xffff);
}

void GLUI::open_window() {
    int previous = glutGetWindow();
    int mode = glutGet(GLUT_INIT_DISPLAY_MODE);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    window_ = glutCreateSubWindow(parent_, 0, 0, 1, 1);
    glutInitDisplayMode(mode);
    glutDisplayFunc(on_display);
    glutReshapeFunc(on_reshape);
    glutMouseFunc(on_mouse);
    glutMotionFunc(on_motion);
    glutPassiveMotionFunc(on_passive);
    glutKeyboardFunc(on_keyboard);
    glutSpecialFunc(on_special);
    glutEntryFunc(on_entry);
    glutWindowStatusFunc(on_status);
    if (previous) glutSetWindow(previous);

    static bool checking = false;
    if (!checking) {
        checking = true;
        glutTimerFunc(check_ms, on_check, 0);
    }
    check();
    place_window();
}

void GLUI::close_window() {
    if (!window_) return;
    int previous = glutGetWindow(), mine = window_;
    window_ = 0;
    glutDestroyWindow(mine);
    if (previous && previous != mine) glutSetWindow(previous);
}

void GLUI::check() {
    if (!window_) return;
    int previous = glutGetWindow();
    glutSetWindow(parent_);
    int w = glutGet(GLUT_WINDOW_WIDTH), h = glutGet(GLUT_WINDOW_HEIGHT);
    if (previous) glutSetWindow(previous);
    if (w != parent_w_ || h != parent_h_) {
        parent_w_ = w;
        parent_h_ = h;
        place_window();
        redraw();
    }
    for (GLUI_Control *c : controls_) {
        if (c->live_differs()) {
            sync_live();
            break;
        }
    }
}

// The window: the controls' area at the chosen edge, widened to the parent's size
// along that edge, plus an open drop-down list, all kept inside the parent.
void GLUI::place_window() {
    int pw = parent_w_ > 0 ? parent_w_ : content_w_;
    int ph = parent_h_ > 0 ? parent_h_ : content_h_;
    PanelRect base = {0, 0, pw, content_h_};
    if (flags_ == GLUI_SUBWINDOW_BOTTOM) base.y = ph - content_h_;
    if (flags_ == GLUI_SUBWINDOW_LEFT || flags_ == GLUI_SUBWINDOW_RIGHT) base = {0, 0, content_w_, ph};
    if (flags_ == GLUI_SUBWINDOW_RIGHT) base.x = pw - content_w_;

    PanelRect w = base;
    if (GLUI_Control *p = popup_owner()) {
        PanelRect r = p->popup_rect();
        r.x += base.x;
        r.y += base.y;
        int x0 = std::max(0, std::min(w.x, r.x)), y0 = std::max(0, std::min(w.y, r.y));
        int x1 = std::min(pw, std::max(w.x + w.w, r.x + r.w));
        int y1 = std::min(ph, std::max(w.y + w.h, r.y + r.h));
        w = {x0, y0, std::max(x1 - x0, base.w), std::max(y1 - y0, base.h)};
    }
    w.w = std::max(w.w, 1);
    w.h = std::max(w.h, 1);
    offset_x_ = base.x - w.x;
    offset_y_ = base.y - w.y;
    bool moved = w.x != win_.x || w.y != win_.y || w.w != win_.w || w.h != win_.h;
    win_ = w;
    if (!window_ || !moved) return;
    int previous = glutGetWindow();
    glutSetWindow(window_);
    glutPositionWindow(w.x, w.y);
    glutReshapeWindow(w.w, w.h);
    if (previous) glutSetWindow(previous);
}

void GLUI::popup_changed() {
    place_window();
    redraw();
}

void GLUI::redraw() {
    if (window_) glutPostWindowRedisplay(window_);
}

void GLUI::control_changed() {
    redraw();
    if (window_) glutPostWindowRedisplay(parent_);
}

void GLUI::start_repeat(GLUI_Control *c, int delay_ms) {
    repeating_ = c;
    repeat_generation_++;
    if (window_) glutTimerFunc(delay_ms, on_repeat, (window_ << 16) | (repeat_generation_ & 0xffff));
}

// Fires the repeat only if it is still the latest one and its button is still held.
void GLUI::repeat_fired(unsigned generation) {
    if (generation != (repeat_generation_ & 0xffff)) return;
    if (repeating_ && repeating_ == capture_) repeating_->repeat_tick();
}
