// The stock controller: a camera orbiting a centre point, moved by mouse drags, the
// zoom toggles and the joystick. Its maths lives in the ogl_detail functions at the top,
// so tests can check numbers without a window.
#include <GL/glut.h>

#include <cmath>

#include "ogl/controller.h"
#include "ogl/event.h"
#include "ogl/framework_internal.h"
#include "ogl/state.h"
#include "ogl/trackball_internal.h"

using ruv::Vector3dT;

namespace ogl_detail {

void reorthonormalize(ruv::Axes3d &axes) {
    axes.ortho();
    axes.X = axes.X.dir();
    axes.Y = axes.Y.dir();
    axes.Z = axes.Z.dir();
}

int chooseDrag(int button, int x, int y, int W, int H) {
    if (button != GLUT_LEFT_BUTTON) return dragZoom;
    double halfDiagonal = 0.5 * std::sqrt((double)W * W + (double)H * H);
    double dx = x - 0.5 * W, dy = y - 0.5 * H;
    return std::sqrt(dx * dx + dy * dy) > 0.7 * halfDiagonal ? dragTwist : dragRotate;
}

void rotateAxes(ruv::Axes3d &axes, double rx, double ry) {
    Vector3dT<double> Z = axes.Z;
    axes.X += rx * Z;
    axes.Y += ry * Z;
    reorthonormalize(axes);
}

void twistAxes(ruv::Axes3d &axes, double t) {
    axes.X += t * axes.Y;
    axes.Y -= t * axes.X;
    reorthonormalize(axes);
}

bool twistAngle(int x, int y, int lastX, int lastY, int W, int H, double &t) {
    Vector3dT<double> R(x - 0.5 * W, y - 0.5 * H, 0.0);
    Vector3dT<double> T(-R.y, R.x, 0.0);
    double len = T.mag();
    if (len == 0) return false;
    Vector3dT<double> M(x - lastX, y - lastY, 0.0);
    t = -dot(M, T / len) / len;
    return true;
}

double zoomFactor(double ry) {
    double f = 1 + ry;
    return f < minZoomFactor ? minZoomFactor : f;
}

}  // namespace ogl_detail

using namespace ogl_detail;

oglTrackballController::oglTrackballController(double distance_, double fov_, Vector3dT<double> center_)
    : center(center_), distance(distance_), fov(fov_), dragMode(dragNone), lastX(0), lastY(0) {
    axes.X = Vector3dT<double>(1, 0, 0);
    axes.Y = Vector3dT<double>(0, 1, 0);
    axes.Z = Vector3dT<double>(0, 0, 1);
    // A real camera from the start, with no size yet (wid = ht = -1).
    viewpoint = ruv::Viewpoint(center + distance * axes.Z, center, axes.Y);
}

ruv::Viewpoint &oglTrackballController::getViewpoint(int width, int height) {
    double q = 0;
    if (oglKey('+', "Zoom in") || oglKey('=', "Zoom in") || oglButton(5, "Zoom in")) q = -2;
    if (oglKey('-', "Zoom out") || oglKey('_', "Zoom out") || oglButton(7, "Zoom out")) q = +2;
    double s = oglButton(6, "Slow down rotation and zoom by 10x") ? 0.05 : 0.5;
    double r = 2 * s * oglLastFrameTime;
    q *= s;

    double a = oglAxis(1, "X camera rotation") * r;
    double b = oglAxis(2, "Y camera rotation") * (-r);
    rotateAxes(axes, a, b);

    distance *= std::pow(2.0, q * oglLastFrameTime);
    // Frames come only on input: while a zoom input is on or an axis turns the camera,
    // ask for the next one ourselves, so the motion goes on without the mouse.
    if (q != 0 || a != 0 || b != 0) glutPostRedisplay();
    Vector3dT<double> eye = center + distance * axes.Z;
    viewpoint = ruv::Viewpoint(eye, center, axes.Y);
    viewpoint.discretize(width, height, fov);
    return viewpoint;
}

void oglTrackballController::mouseDown(int button, int x, int y) {
    lastX = x;
    lastY = y;
    dragMode = chooseDrag(button, x, y, viewpoint.wid, viewpoint.ht);
}

void oglTrackballController::mouseDrag(int, int x, int y) {
    double p = oglKey(96, "10x slower mouse rotation.") ? 0.0002 : 0.002;
    double rx = (x - lastX) * p, ry = (y - lastY) * p;
    double t;
    switch (dragMode) {
    case dragRotate:
        rotateAxes(axes, rx, ry);
        break;
    case dragZoom:
        distance *= zoomFactor(ry);
        break;
    case dragTwist:
        if (twistAngle(x, y, lastX, lastY, viewpoint.wid, viewpoint.ht, t)) twistAxes(axes, t);
        break;
    default:
        break;
    }
    glutPostRedisplay();
    lastX = x;
    lastY = y;
}

void oglTrackballController::handleEvent(int key) { oglEventConsumer::handleEvent(key); }

void oglTrackballController::getZRange(double &zNear, double &zFar) {
    zNear = distance / myCfg.zRatio;
    zFar = distance * myCfg.zRatio;
}
