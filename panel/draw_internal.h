// Not API: the panel's look, the sizes, colours and few drawing primitives that all
// controls share. Coordinates are panel pixels, origin at the top-left corner, y
// downwards. GLUT thread, with the panel's window current.
#ifndef PANEL_DRAW_INTERNAL_H
#define PANEL_DRAW_INTERNAL_H

#include "panel/rect.h"

namespace panel_detail {

// Metrics, chosen so that three rows of controls fit in a 50-pixel panel.
enum {
    PANEL_MARGIN = 2,       // around the controls' area
    PANEL_ROW_H = 14,       // a spinner's or list box's height
    PANEL_GAP = 2,          // between controls in a column
    PANEL_COLUMN_GAP = 8,   // between columns; a column's bar sits in its middle
    PANEL_LABEL_PAD = 4,    // between a label and its control's body
    PANEL_TEXT_PAD = 3,     // text inset inside a box
    PANEL_BALL = 46,        // a rotation ball's diameter
};

// Starts a frame in a window of this size whose controls' area begins at (ox, oy).
void panelDrawBegin(int win_w, int win_h, int ox, int oy);

int panelTextWidth(const char *text);
// Text with its baseline placed to centre it vertically in a box from y of height h.
void panelDrawText(int x, int y, int h, const char *text);
void panelFillRect(const PanelRect &r, float grey);
// A box edge: raised (light top-left, dark bottom-right) or sunken (the other way).
void panelDrawBevel(const PanelRect &r, bool raised);
void panelDrawFocus(const PanelRect &r);
void panelDrawArrow(const PanelRect &r, bool up);
// A vertical etched line.
void panelDrawBar(int x, int y0, int y1);
// Limits drawing to r until panelClipOff.
void panelClip(const PanelRect &r);
void panelClipOff();
// A lit, two-coloured ball in r turned by the column-major matrix m.
void panelDrawBall(const PanelRect &r, const float m[16]);
// Radius in pixels of the ball panelDrawBall draws in a square of this side.
double panelBallRadius(int side);

// Panel background grey.
extern const float panel_background;

}  // namespace panel_detail

#endif
