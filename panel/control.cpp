// What all controls share: label, id, callback and their place on the panel.
#include <stdio.h>
#include <stdlib.h>

#include "panel/draw_internal.h"
#include "panel/panel.h"
#include "panel/panel_internal.h"

using namespace panel_detail;

// Gives controls their common state and their way back to the panel: the constructor stops the
// program when there is no panel, so later steps can reach it through PanelInternals without
// testing the pointer again.
GLUI_Control::GLUI_Control(GLUI *panel, const char *label, int id, GLUI_CB cb)
    : panel_(panel), label_(label ? label : ""), id_(id), cb_(cb) {
    if (!panel) {
        fprintf(stderr, "panel: control \"%s\" made without a panel\n", label_.c_str());
        abort();
    }
}

int GLUI_Control::label_width() const {
    return label_.empty() ? 0 : panelTextWidth(label_.c_str()) + PANEL_LABEL_PAD;
}

void GLUI_Control::place(int x, int y, int label_w, int w, int h) {
    rect_.x = x;
    rect_.y = y;
    rect_.w = w;
    rect_.h = h;
    label_w_ = label_w;
}

// The callback runs first, so the panel must still exist when it returns.
void GLUI_Control::changed() {
    cb_(id_);
    panel_detail::PanelInternals::control_changed(*panel_);
}

void GLUI_Control::redraw() { panel_detail::PanelInternals::redraw(*panel_); }
