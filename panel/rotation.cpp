// Rotation: a shaded ball showing the live matrix's turn. A left drag turns it like a
// virtual trackball and writes the pure rotation into the live matrix as it goes.
#include <string.h>

#include "panel/draw_internal.h"
#include "panel/panel.h"
#include "panel/panel_internal.h"

using namespace panel_detail;

static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

GLUI_Rotation::GLUI_Rotation(GLUI *panel, const char *label, float *live, int id, GLUI_CB cb)
    : GLUI_Control(panel, label, id, cb), live_(live ? live : own_) {
    // With a null live, live_ already points at own_, so the identity must be in place before the
    // next copy reads through live_.
    memcpy(own_, identity, sizeof own_);
    memcpy(shown_, live_, sizeof shown_);
    panel_detail::PanelInternals::add_control(*panel_, this);
}

int GLUI_Rotation::body_width() const { return PANEL_BALL; }

int GLUI_Rotation::height() const { return PANEL_BALL; }

PanelRect GLUI_Rotation::ball_rect() const { return {body_x(), rect_.y, PANEL_BALL, PANEL_BALL}; }

// Compares bytes, not numbers: a NaN element equals its own copy, so it cannot look changed
// forever, while 0 and -0 count as different.
bool GLUI_Rotation::live_differs() const { return memcmp(live_, shown_, sizeof shown_) != 0; }

void GLUI_Rotation::read_live() { memcpy(shown_, live_, sizeof shown_); }

bool GLUI_Rotation::mouse_down(int x, int y) {
    PanelRect b = ball_rect();
    if (!b.contains(x, y)) return false;
    // Set afresh at each press, since a new layout may have moved the control.
    ball_.set_ball(b.x + b.w / 2.0, b.y + b.h / 2.0, panelBallRadius(b.w));
    // The turn starts from the live matrix, not shown_, so a change the program made since the
    // last sync is kept.
    ball_.begin(live_, x, y);
    dragging_ = true;
    return true;
}

void GLUI_Rotation::mouse_drag(int x, int y) {
    if (!dragging_) return;
    float m[16];
    ball_.drag(x, y, m);
    memcpy(shown_, m, sizeof shown_);
    // The callback runs only when the matrix really changed; a motion that gives the same bytes
    // just redraws.
    if (memcmp(m, live_, sizeof m) != 0) {
        memcpy(live_, m, sizeof m);
        changed();
    } else {
        redraw();
    }
}

void GLUI_Rotation::mouse_up(int, int) { dragging_ = false; }

void GLUI_Rotation::draw(bool) {
    panelDrawText(rect_.x, rect_.y, rect_.h, label_.c_str());
    PanelRect b = ball_rect();
    panelDrawBall(b, shown_);
}
