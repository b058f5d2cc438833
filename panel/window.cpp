// The panel's GLUT windows: creating them, their callbacks, keeping the panel at the
// parent's edge as the parent is resized, the drop-down list's own window, and the
// timers. The panel never touches the parent's GL state or callbacks; whenever it has
// to switch windows it switches back.
#include <GL/glut.h>

#include <algorithm>

#include "panel/keys.h"
#include "panel/panel.h"
#include "panel/panel_internal.h"

// How often the panel looks at its parent's size and the live variables.
static const int check_ms = 50;

using panel_detail::PanelInternals;

static GLUI *current_panel() {
    int w = glutGetWindow();
    for (GLUI *g : PanelInternals::panels()) {
        if (PanelInternals::owns_window(*g, w)) return g;
    }
    return nullptr;
}

static void on_display() {
    GLUI *g = current_panel();
    if (!g) return;
    if (glutGetWindow() == g->get_glut_window_id()) PanelInternals::display(*g);
    else PanelInternals::display_popup(*g);
}
static void on_reshape(int w, int h) {
    GLUI *g = current_panel();
    if (!g) return;
    if (glutGetWindow() == g->get_glut_window_id()) PanelInternals::reshape(*g, w, h);
    else PanelInternals::reshape_popup(*g);
}
static void on_mouse(int button, int state, int x, int y) {
    if (GLUI *g = current_panel()) {
        PanelInternals::to_panel(*g, glutGetWindow(), &x, &y);
        PanelInternals::mouse(*g, button, state, x, y);
    }
}
static void on_motion(int x, int y) {
    if (GLUI *g = current_panel()) {
        PanelInternals::to_panel(*g, glutGetWindow(), &x, &y);
        PanelInternals::motion(*g, x, y);
    }
}
static void on_passive(int x, int y) {
    if (GLUI *g = current_panel()) {
        PanelInternals::to_panel(*g, glutGetWindow(), &x, &y);
        PanelInternals::passive_motion(*g, x, y);
    }
}
static void on_keyboard(unsigned char key, int, int) {
    if (GLUI *g = current_panel()) PanelInternals::keyboard(*g, key);
}
static void on_special(int key, int, int) {
    if (GLUI *g = current_panel()) PanelInternals::keyboard(*g, PANEL_KEY_SPECIAL + key);
}
static void on_entry(int state) {
    if (GLUI *g = current_panel()) PanelInternals::pointer_crossed(*g, glutGetWindow(), state == GLUT_ENTERED);
}
static void on_status(int state) {
    if (state == GLUT_HIDDEN || state == GLUT_FULLY_COVERED) return;
    if (GLUI *g = current_panel()) PanelInternals::exposed(*g);
}

static void on_check(int) {
    // A copy, in case a panel closes meanwhile.
    std::vector<GLUI *> panels = PanelInternals::panels();
    for (GLUI *g : panels) PanelInternals::check(*g);
    glutTimerFunc(check_ms, on_check, 0);
}

static void on_repeat(int value) {
    if (GLUI *g = GLUI_Master.find_glui(value >> 16)) PanelInternals::repeat_fired(*g, value & 0xffff);
}

static int make_window(int parent) {
    int w = glutCreateSubWindow(parent, 0, 0, 1, 1);
    glutDisplayFunc(on_display);
    glutReshapeFunc(on_reshape);
    glutMouseFunc(on_mouse);
    glutMotionFunc(on_motion);
    glutPassiveMotionFunc(on_passive);
    glutKeyboardFunc(on_keyboard);
    glutSpecialFunc(on_special);
    glutEntryFunc(on_entry);
    glutWindowStatusFunc(on_status);
    return w;
}

void GLUI::open_window() {
    int previous = glutGetWindow();
    int mode = glutGet(GLUT_INIT_DISPLAY_MODE);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    window_ = make_window(parent_);
    popup_window_ = make_window(parent_);
    glutHideWindow();
    glutInitDisplayMode(mode);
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
    int previous = glutGetWindow(), mine = window_, popup = popup_window_;
    window_ = popup_window_ = 0;
    glutDestroyWindow(popup);
    glutDestroyWindow(mine);
    if (previous && previous != mine && previous != popup) glutSetWindow(previous);
}

void GLUI::to_panel(int window, int *x, int *y) const {
    if (window != popup_window_) return;
    if (GLUI_Control *p = popup_owner()) {
        *x += p->popup_rect().x;
        *y += p->popup_rect().y;
    }
}

void GLUI::pointer_crossed(int window, bool entered) {
    if (window == popup_window_) pointer_in_popup_ = entered;
    else pointer_in_panel_ = entered;
    if (window == window_ && !entered) pointer_left();
}

void GLUI::check() {
    if (!window_) return;
    // Asking GLUT for the parent's size means making it the current window, and so its
    // GL context current, from this timer. After such a switch the parent's first frame
    // at a new size can be lost (the area it gained stays black until something else
    // redraws), which a program without a panel never sees. So switch only when the
    // parent is not current already, and redraw the parent again after a resize.
    int previous = glutGetWindow();
    if (previous != parent_) glutSetWindow(parent_);
    int w = glutGet(GLUT_WINDOW_WIDTH), h = glutGet(GLUT_WINDOW_HEIGHT);
    if (previous && previous != parent_) glutSetWindow(previous);
    if (parent_refresh_ > 0) {
        parent_refresh_--;
        glutPostWindowRedisplay(parent_);
    }
    if (w != parent_w_ || h != parent_h_) {
        parent_w_ = w;
        parent_h_ = h;
        place_window();
        redraw();
        // Twice: now, and on the next check in case the resize was still under way.
        parent_refresh_ = 1;
        glutPostWindowRedisplay(parent_);
    }
    for (GLUI_Control *c : controls_) {
        if (c->live_differs()) {
            sync_live();
            break;
        }
    }
    // The pointer went off to the parent with a list open: a click there cannot reach
    // us, so the list closes rather than staying in the way.
    if (popup_owner() && !capture_ && !pointer_in_panel_ && !pointer_in_popup_) set_focus(nullptr);
}

// The controls' area at the chosen edge, stretched along that edge to the parent's size.
void GLUI::place_window() {
    int pw = parent_w_ > 0 ? parent_w_ : content_w_;
    int ph = parent_h_ > 0 ? parent_h_ : content_h_;
    PanelRect w = {0, 0, pw, content_h_};
    if (flags_ == GLUI_SUBWINDOW_BOTTOM) w.y = ph - content_h_;
    if (flags_ == GLUI_SUBWINDOW_LEFT || flags_ == GLUI_SUBWINDOW_RIGHT) w = {0, 0, content_w_, ph};
    if (flags_ == GLUI_SUBWINDOW_RIGHT) w.x = pw - content_w_;
    w.w = std::max(w.w, 1);
    w.h = std::max(w.h, 1);
    bool moved = w.x != win_.x || w.y != win_.y || w.w != win_.w || w.h != win_.h;
    win_ = w;
    if (!window_ || !moved) return;
    int previous = glutGetWindow();
    glutSetWindow(window_);
    glutPositionWindow(w.x, w.y);
    glutReshapeWindow(w.w, w.h);
    if (previous) glutSetWindow(previous);
    if (popup_owner()) popup_changed();
}

// Shows, moves or hides the drop-down list's window to match the open list.
void GLUI::popup_changed() {
    redraw();
    if (!window_) return;
    int previous = glutGetWindow();
    glutSetWindow(popup_window_);
    if (GLUI_Control *p = popup_owner()) {
        PanelRect r = p->popup_rect();
        glutPositionWindow(win_.x + r.x, win_.y + r.y);
        glutReshapeWindow(std::max(r.w, 1), std::max(r.h, 1));
        glutShowWindow();
        glutPopWindow();
        popup_refresh_ = 2;
        glutPostRedisplay();
        pointer_in_popup_ = false;
    } else {
        glutHideWindow();
        glutPostWindowRedisplay(parent_);
    }
    if (previous) glutSetWindow(previous);
}

void GLUI::reshape_popup() {
    popup_refresh_ = 2;
    glutPostRedisplay();
}

// Shown again, or its size changed: the first frames can be lost (the GL drawable may
// still have its old size or not be mapped yet), so the next few are drawn twice.
void GLUI::exposed() {
    refresh_ = popup_refresh_ = 2;
    redraw();
}

void GLUI::redraw() {
    if (!window_) return;
    glutPostWindowRedisplay(window_);
    if (popup_owner()) glutPostWindowRedisplay(popup_window_);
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
