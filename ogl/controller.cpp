// The base behaviour of the event consumer and the controller: the standard keys and the
// default depth range.
#include <GL/glut.h>

#include "ogl/controller.h"
#include "ogl/framework_internal.h"

void oglEventConsumer::handleEvent(int key) {
    switch (key) {
    case 'P':
        oglScreenshot(4096, 4096, 2, "snapshot.ppm");
        break;
    case 'q':
    case 'Q':
    case 27:  // Escape
        oglExit();
    default:
        break;
    }
    // Also shows the key's new toggle state, and puts the ordinary view back after a
    // snapshot left its last tile on the screen.
    glutPostRedisplay();
}

void oglController::getZRange(double &zNear, double &zFar) {
    zNear = 1.0 / ogl_detail::myCfg.zRatio;
    zFar = ogl_detail::myCfg.zRatio;
}
