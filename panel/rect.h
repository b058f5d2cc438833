/// \file
/// PanelRect: a rectangle in panel pixels, origin at the top-left corner, y downwards.
/// Where the layout puts a control (GLUI_Control::rect) and what the drawing takes.
#ifndef PANEL_RECT_H
#define PANEL_RECT_H

/// A rectangle in panel pixels; the default one is empty at the origin.
struct PanelRect {
    ///@{
    /// Top-left corner, width and height.
    int x = 0, y = 0, w = 0, h = 0;
    ///@}
    /// True for the pixels of the rectangle: x <= px < x + w and y <= py < y + h.
    bool contains(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

#endif
