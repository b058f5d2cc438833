// panel_sample: one control of each kind on a panel along the window's top, showing
// how the panel library is used. Every change of a live variable prints one line:
//   spinner 3.5 | listbox 2 | rotation m0 m1 ... m15
// The scene below the panel is a wire cube sized by the spinner, turned by the ball,
// on a background the list box picks. Keys in the scene: r resets every value (and
// shows the panel re-reading its live variables), q quits.
//
// Options: --empty-list starts with a list box that has no items;
//          --layout prints each control's place ("control <label> x y w h") at start.
#include <GL/glut.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "panel/panel.h"

static float size = 5.0f;
static int colour = 0;
static float turn[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
static GLUI *glui = nullptr;
static int scene_w = 1, scene_h = 1;  // the viewport below the panel, from reshape

enum { SIZE_ID = 1, COLOUR_ID = 2, TURN_ID = 3 };

static const char *colour_names[] = {"Slate", "Forest", "Wine", "Sand", nullptr};
static const float colours[][3] = {{0.2f, 0.3f, 0.4f}, {0.1f, 0.4f, 0.2f}, {0.45f, 0.1f, 0.2f}, {0.6f, 0.55f, 0.4f}};

// The one callback: the panel calls it with the control's id after the change.
static void changed(int id) {
    if (id == SIZE_ID) printf("spinner %g\n", size);
    if (id == COLOUR_ID) printf("listbox %d\n", colour);
    if (id == TURN_ID) {
        printf("rotation");
        for (float f : turn) printf(" %.6f", f);
        printf("\n");
    }
    fflush(stdout);
}

static void display() {
    const float *c = colours[colour >= 0 && colour < 4 ? colour : 0];
    glClearColor(c[0], c[1], c[2], 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // 24 units from bottom to top, and as many per pixel across, so the cube stays square.
    double aspect = (double)scene_w / scene_h;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-12 * aspect, 12 * aspect, -12, 12, -20, 20);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glMultMatrixf(turn);
    glColor3f(1, 1, 0.8f);
    glutWireCube(size * 2);
    glutSwapBuffers();
}

static void reshape(int w, int h) {
    // The panel takes the top content_height() rows (50 here); the scene is the rest.
    int below = h - (glui ? glui->content_height() : 0);
    scene_w = w > 0 ? w : 1;
    scene_h = below > 1 ? below : 1;
    glViewport(0, 0, w, below > 0 ? below : 0);
}

static void keyboard(unsigned char key, int, int) {
    if (key == 'q') exit(0);
    if (key == 'r') {
        size = 5.0f;
        colour = 0;
        for (int i = 0; i < 16; i++) turn[i] = i % 5 == 0 ? 1.0f : 0.0f;
        glui->sync_live();
        printf("reset\n");
        fflush(stdout);
        glutPostRedisplay();
    }
}

int main(int argc, char **argv) {
    glutInitWindowPosition(0, 0);
    glutInitWindowSize(640, 360);
    glutInit(&argc, argv);
    bool empty_list = false, layout = false;
    for (int i = 1; i < argc; i++) {
        if (strcmp(argv[i], "--empty-list") == 0) empty_list = true;
        if (strcmp(argv[i], "--layout") == 0) layout = true;
    }
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    int win = glutCreateWindow("panel sample");
    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutKeyboardFunc(keyboard);

    glui = GLUI_Master.create_glui_subwindow(win, GLUI_SUBWINDOW_TOP);
    (new GLUI_Spinner(glui, "Size:", &size, SIZE_ID, changed))->set_float_limits(0, 10, GLUI_LIMIT_CLAMP);
    new GLUI_Column(glui, 1);
    GLUI_Listbox *list = new GLUI_Listbox(glui, "Colour:", &colour, COLOUR_ID, changed);
    for (int i = 0; !empty_list && colour_names[i]; i++) list->add_item(i, colour_names[i]);
    list->do_selection(colour);
    new GLUI_Column(glui, 1);
    new GLUI_Rotation(glui, "Turn:", turn, TURN_ID, changed);

    if (layout) {
        for (GLUI_Control *c : glui->controls()) {
            const PanelRect &r = c->rect();
            printf("control %s %d %d %d %d\n", c->is_column() ? "|" : c->get_name(), r.x, r.y, r.w, r.h);
        }
        printf("panel %d %d\n", glui->content_width(), glui->content_height());
    }
    printf("ready\n");
    fflush(stdout);
    glutMainLoop();
    return 0;
}
