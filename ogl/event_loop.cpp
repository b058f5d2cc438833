// Start-up, the event loop and its callbacks, and the framework's normal exit.
#include <GL/glut.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/select.h>

#include "ogl/check.h"
#include "ogl/event.h"
#include "ogl/framework_internal.h"
#include "ogl/state.h"

using namespace ogl_detail;

namespace ogl_detail {

unsigned int displayMode(const oglOptions &options) {
    unsigned int mode = GLUT_RGB | GLUT_DOUBLE | GLUT_MULTISAMPLE;
    if (options.depth) mode |= GLUT_DEPTH;
    if (options.stencil) mode |= GLUT_STENCIL;
    return mode;
}

const char *gameModeString(const oglOptions &options, const char *environment, char *buf, size_t size) {
    if (environment) return environment;
    snprintf(buf, size, "%dx%d:%d", options.width, options.height, 32);
    return buf;
}

bool takeRepaintRequest(int *request) {
    int value = __atomic_load_n(request, __ATOMIC_RELAXED);
    if (value == 0) return false;
    if (value == 1) {
        int expected = 1;
        __atomic_compare_exchange_n(request, &expected, 0, false, __ATOMIC_RELAXED, __ATOMIC_RELAXED);
    }
    return true;
}

}  // namespace ogl_detail

void oglSetup(const oglOptions &options, int *argc, char **argv) {
    glutInitWindowSize(options.width, options.height);
    if (argc && argv) {
        glutInit(argc, argv);
    } else {
        // GLUT insists on a program name; it may keep pointers into the list.
        static char name[] = "foo";
        static char *fooArgv[] = {name, nullptr};
        static int fooArgc = 1;
        glutInit(&fooArgc, fooArgv);
    }
    myCfg = options;
    glutInitDisplayMode(displayMode(options));
    const char *environment = getenv("GLUT_GAME_MODE");
    bool gameMode = false;
    if (options.fullscreen || environment) {
        char mode[64];
        glutGameModeString(gameModeString(options, environment, mode, sizeof mode));
        gameMode = glutEnterGameMode() != 0;  // refused: an ordinary window instead
    }
    if (!gameMode) main_window = glutCreateWindow(options.title);
    oglCheck("after init");
}

int oglEventloop(oglController *controller, oglDrawable *drawable) {
    // Every callback calls them without a test, so refuse here rather than crash later.
    if (!controller) oglExit("oglEventloop", "the controller argument is null");
    if (!drawable) oglExit("oglEventloop", "the drawable argument is null");
    myCtl = controller;
    myScene = drawable;
    myCtl->reshape(myCfg.width, myCfg.height);
    glutMouseFunc(ogl_main_mouseFn);
    glutMotionFunc(ogl_main_motionFn);
    glutReshapeFunc(ogl_main_reshape);
    glutIdleFunc(ogl_main_idleFn);
    glutKeyboardFunc(ogl_main_keyboard);
    glutDisplayFunc(ogl_main_display);
    glutMainLoop();
    return 0;
}

// Bit of a button in the mask; none for numbers the mask cannot hold.
static int buttonBit(int button) { return button >= 0 && button < 31 ? 1 << button : 0; }

void ogl_main_mouseFn(int button, int state, int x, int y) {
    oglMouseX = x;
    oglMouseY = fromBottom(myCfg.height, y);
    if (state == GLUT_DOWN) {
        oglMouseButtons |= buttonBit(button);
        myCtl->mouseDown(button, x, oglMouseY);
    } else if (state == GLUT_UP) {
        // The release position arrives as the drag's last step, the button still held.
        myCtl->mouseDrag(oglMouseButtons, x, oglMouseY);
        oglMouseButtons &= ~buttonBit(button);
        myCtl->mouseUp(button, x, oglMouseY);
    }
}

void ogl_main_motionFn(int x, int y) {
    oglMouseX = x;
    oglMouseY = fromBottom(myCfg.height, y);
    if (oglMouseButtons)
        myCtl->mouseDrag(oglMouseButtons, x, oglMouseY);
    else
        myCtl->mouseHover(x, oglMouseY);
}

void ogl_main_reshape(int width, int height) {
    // No GL here: every frame sets its own viewport.
    myCfg.width = width;
    myCfg.height = height;
    myCtl->reshape(width, height);
}

void ogl_main_keyboard(unsigned char key, int, int) {
    // Flipped first, so the controller already sees the new state.
    oglToggles[key] = !oglToggles[key];
    myCtl->handleEvent(key);
}

void ogl_main_idleFn() {
    if (takeRepaintRequest(&oglAsyncRepaintRequest))
        glutPostRedisplay();
    else
        give_up_timeslice();
}

void give_up_timeslice() {
    struct timeval oneMs = {0, 1000};
    select(0, nullptr, nullptr, nullptr, &oneMs);
}

int oglGetMainWindow() {
    if (main_window == 0) printf("WARNING: Calling oglGetMainWindow before main window created!\n");
    return main_window;
}

void oglExit() {
    oglDrawable *scene = myScene;
    myScene = nullptr;
    myCtl = nullptr;
    delete scene;  // the controller stays the application's
    exit(0);
}
