// The GLSL lighting demo's entry point: one 800 x 600 window, GLEW, the two window
// callbacks, the control panel along the top, then GLUT's main loop.
#include <GL/glew.h>
#include <GL/glut.h>

#include "demo/demo.h"

int main(int argc, char **argv) {
    glutInitWindowSize(800, 600);
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_DEPTH);
    int window = glutCreateWindow("GLSL Lighting Demo");
    glewInit();
    // Without these the first frame would call through null entry points.
    if (!GLEW_ARB_shader_objects || !GLEW_ARB_vertex_shader || !GLEW_ARB_fragment_shader)
        Exit("start-up", "the GL driver offers no ARB shader objects with vertex and fragment shaders");
    glutDisplayFunc(main_display);
    glutReshapeFunc(main_reshape);
    glutKeyboardFunc(main_keyboard);
    mainObject = new mainObject_t;
    add_model_from_environment();
    make_panel(window);
    say_where_the_default_pair_is();
    start_redraw_mode(window);
    glutMainLoop();
    return 0;
}
