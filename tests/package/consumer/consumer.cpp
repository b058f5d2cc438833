// A program from outside the toolkit's tree, built against an installed toolkit (or one
// added with add_subdirectory). It uses each library once: a ruv camera as the
// projection, an ogl GLSL program drawing a quad, and a panel spinner clamping a value.
// Prints "consumer: ok" and exits 0 when the quad's colour and the clamped value are
// right.
#include <ogl/ogl.h>
// After ogl.h, which brings GLEW first; this adds glutMainLoopEvent.
#include <GL/freeglut.h>
#include <panel/panel.h>
#include <stdio.h>

static const char *vertexText =
    "void main() { gl_Position = gl_ModelViewProjectionMatrix * gl_Vertex; }\n";
static const char *fragmentText = "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n";

static void noDisplay() {}

int main(int argc, char **argv) {
    const int w = 200, h = 200;
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(w, h);
    int window = glutCreateWindow("consumer");
    glutDisplayFunc(noDisplay);
    if (glewInit() != GLEW_OK) {
        fprintf(stderr, "consumer: glewInit failed\n");
        return 1;
    }

    float x = 0.5f;
    GLUI *glui = GLUI_Master.create_glui_subwindow(window, GLUI_SUBWINDOW_TOP);
    GLUI_Spinner *spinner = new GLUI_Spinner(glui, "X:", &x);
    spinner->set_float_limits(0, 1, GLUI_LIMIT_CLAMP);
    spinner->set_float_val(5);
    for (int i = 0; i < 3; i++) glutMainLoopEvent();

    glutSetWindow(window);
    ruv::Viewpoint camera(ruv::Vector3dT<double>(0, 0, 5), ruv::Vector3dT<double>(0.0),
                          ruv::Vector3dT<double>(0, 1, 0));
    camera.discretize(w, h, 60);
    double projection[16];
    camera.makeOpenGL(projection, 0.1, 100);
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    oglProgramObject *program = oglProgramFromStrings(vertexText, fragmentText);
    glUseProgramObjectARB(program->handle);
    glBegin(GL_QUADS);
    glVertex3d(-1, -1, 0);
    glVertex3d(1, -1, 0);
    glVertex3d(1, 1, 0);
    glVertex3d(-1, 1, 0);
    glEnd();
    glUseProgramObjectARB(0);
    delete program;

    unsigned char centre[4] = {0, 0, 0, 0};
    glReadPixels(w / 2, h / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre);
    oglCheck("after the consumer's frame");

    printf("consumer: centre %d %d %d, spinner %g\n", centre[0], centre[1], centre[2], x);
    if (centre[0] != 0 || centre[1] != 255 || centre[2] != 0 || x != 1.0f) {
        printf("consumer: wrong result\n");
        return 1;
    }
    printf("consumer: ok\n");
    return 0;
}
