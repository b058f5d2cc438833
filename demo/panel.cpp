// The demo's control panel along the top of the main window. Every control writes a
// live variable directly; nothing keeps pointers to the controls.
#include "panel/panel.h"

#include "demo/demo.h"

void make_list(GLUI *glui, const char *label, int *live, const char *names[]) {
    GLUI_Listbox *list = new GLUI_Listbox(glui, label, live, -1, GLUI_CB());
    for (int i = 0; names[i]; i++) list->add_item(i, names[i]);
    list->do_selection(*live);
}

void make_panel(int window) {
    add_panel_controls(GLUI_Master.create_glui_subwindow(window, GLUI_SUBWINDOW_TOP));
}

// Five columns: the spinners, the list boxes, then one rotation ball in each of the last
// three, with a bar after the first and the second column only.
void add_panel_controls(GLUI *glui) {
    (new GLUI_Spinner(glui, "X:", &spin_x, -1, GLUI_CB()))->set_float_limits(0.0, 1.0, GLUI_LIMIT_CLAMP);
    (new GLUI_Spinner(glui, "Zoom:", &zoom, -1, GLUI_CB()))->set_float_limits(0.0, 10.0, GLUI_LIMIT_CLAMP);
    (new GLUI_Spinner(glui, "SpecExp:", &specExp, -1, GLUI_CB()))->set_float_limits(0.0, 1000.0, GLUI_LIMIT_CLAMP);
    new GLUI_Column(glui, 1);

    make_list(glui, "Model:", &model_mode, model_mode_names);
    make_list(glui, "glBegin:", &render_mode, render_mode_names);
    new GLUI_Column(glui, 1);

    new GLUI_Rotation(glui, "Model:", (float *)modelMat, -1, GLUI_CB());
    new GLUI_Column(glui, 0);
    new GLUI_Rotation(glui, "View:", (float *)viewMat, -1, GLUI_CB());
    new GLUI_Column(glui, 0);
    new GLUI_Rotation(glui, "Light:", (float *)light1Mat, -1, GLUI_CB());
}
