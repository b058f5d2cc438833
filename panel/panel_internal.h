// Not API: the panel's plumbing, which GLUI keeps private. The window glue (window.cpp)
// feeds GLUT's callbacks in here, the controls ask their panel for layout, redraws and
// timers, and tests drive a panel's events without a window. GLUT thread only.
#ifndef PANEL_PANEL_INTERNAL_H
#define PANEL_PANEL_INTERNAL_H

#include <vector>

#include "panel/panel.h"

namespace panel_detail {

struct PanelInternals {
    // Events in panel pixels (origin top-left), as the panel's window delivers them.
    static void mouse(GLUI &g, int button, int state, int x, int y) { g.mouse(button, state, x, y); }
    static void motion(GLUI &g, int x, int y) { g.motion(x, y); }
    static void passive_motion(GLUI &g, int x, int y) { g.passive_motion(x, y); }
    static void keyboard(GLUI &g, int key) { g.keyboard(key); }  // panel/keys.h codes
    static void pointer_left(GLUI &g) { g.pointer_left(); }
    static void display(GLUI &g) { g.display(); }

    // Window glue: which of a panel's two windows an event came from and its pixel in
    // panel coordinates, the pointer crossing either window, the drop-down's window,
    // being shown again, the timers.
    static bool owns_window(const GLUI &g, int window) { return g.owns_window(window); }
    static void to_panel(const GLUI &g, int window, int *x, int *y) { g.to_panel(window, x, y); }
    static void pointer_crossed(GLUI &g, int window, bool entered) { g.pointer_crossed(window, entered); }
    static void reshape(GLUI &g, int w, int h) { g.reshape(w, h); }
    static void display_popup(GLUI &g) { g.display_popup(); }
    static void reshape_popup(GLUI &g) { g.reshape_popup(); }
    static void exposed(GLUI &g) { g.exposed(); }
    static void check(GLUI &g) { g.check(); }  // the parent's size and the live variables
    static void repeat_fired(GLUI &g, unsigned generation) { g.repeat_fired(generation); }
    // Every panel GLUI_Master made and has not deleted yet.
    static const std::vector<GLUI *> &panels() { return GLUI_Master.panels_; }

    // The controls' calls.
    static void add_control(GLUI &g, GLUI_Control *c) { g.add_control(c); }
    static void control_changed(GLUI &g) { g.control_changed(); }  // redraw the panel and the parent
    static void layout_changed(GLUI &g) { g.layout_changed(); }    // a control was added or resized
    static void redraw(GLUI &g) { g.redraw(); }
    static void popup_changed(GLUI &g) { g.popup_changed(); }      // a drop-down opened or closed
    // c's repeat_tick after delay_ms, if its button is still held then.
    static void start_repeat(GLUI &g, GLUI_Control *c, int delay_ms) { g.start_repeat(c, delay_ms); }
    static void focus_next(GLUI &g) { g.focus_next(); }
};

}  // namespace panel_detail

#endif
