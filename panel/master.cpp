// GLUI_Master: makes panels and knows them all by their GLUT window.
#include <GL/freeglut.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>

#include "panel/panel.h"

// Keeps the list of panels: creation adds one, the panel's destructor takes it out through remove,
// and lookups go by GLUT window id.
GLUI_Master_Object GLUI_Master;

GLUI *GLUI_Master_Object::create_glui_subwindow(int parent_window, long flags) {
    if (!glutGet(GLUT_INIT_STATE) || parent_window <= 0) {
        fprintf(stderr, "panel: create_glui_subwindow needs glutInit and a GLUT window (got window %d)\n",
                parent_window);
        abort();
    }
    GLUI *g = new GLUI(parent_window, flags);
    // Registered before the window opens, so find_glui can match the panel as soon as it has a
    // window id.
    panels_.push_back(g);
    g->open_window();
    return g;
}

GLUI *GLUI_Master_Object::find_glui(int window) const {
    if (window <= 0) return nullptr;
    for (GLUI *g : panels_) {
        if (g->get_glut_window_id() == window) return g;
    }
    return nullptr;
}

void GLUI_Master_Object::remove(GLUI *panel) {
    panels_.erase(std::remove(panels_.begin(), panels_.end(), panel), panels_.end());
}

// Each delete shortens panels_ through remove, which is what ends the loop.
void GLUI_Master_Object::close_all() {
    while (!panels_.empty()) delete panels_.back();
}
