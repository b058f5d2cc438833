// Column: not a control one touches; it starts a new column of controls to the right,
// with an etched vertical bar between the two when asked for.
#include "panel/draw_internal.h"
#include "panel/panel.h"
#include "panel/panel_internal.h"

using namespace panel_detail;

GLUI_Column::GLUI_Column(GLUI *panel, int draw_bar) : GLUI_Control(panel, "", -1, GLUI_CB()), bar_(draw_bar != 0) {
    panel_detail::PanelInternals::add_control(*panel_, this);
}

void GLUI_Column::draw(bool) {
    if (bar_) panelDrawBar(rect_.x, rect_.y, rect_.y + rect_.h);
}
