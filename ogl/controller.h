/// \file
/// The framework's application interfaces and its stock controller. The framework calls
/// them on the GLUT thread. Positions are window pixels from the bottom-left corner: the
/// top row is y = height, the bottom row y = 1. Buttons are GLUT's numbers (0 left,
/// 1 middle, 2 right, ...); a button mask has bit b set while button b is held.
#ifndef OGL_CONTROLLER_H
#define OGL_CONTROLLER_H

#include "ruv/matrix.h"
#include "ruv/vector.h"
#include "ruv/viewpoint.h"

/// Receives the window's events. Every operation does nothing by default, except
/// handleEvent, which offers the standard keys.
class oglEventConsumer {
public:
    virtual ~oglEventConsumer() {}
    /// Client size in pixels: once before the main loop, then on every resize.
    virtual void reshape(int width, int height) { (void)width, (void)height; }
    /// Pointer motion with no button held.
    virtual void mouseHover(int x, int y) { (void)x, (void)y; }
    /// A button was pressed at (x, y).
    virtual void mouseDown(int button, int x, int y) { (void)button, (void)x, (void)y; }
    /// Motion with buttons held, and once more at every release, the released button
    /// still in the mask, so the last position of a drag always arrives as a drag.
    virtual void mouseDrag(int buttons, int x, int y) { (void)buttons, (void)x, (void)y; }
    /// A button was released at (x, y), after its last mouseDrag.
    virtual void mouseUp(int button, int x, int y) { (void)button, (void)x, (void)y; }
    /// A typed character (0..255), after its toggle has been flipped. The standard keys:
    /// P writes a 4096 x 4096, 2 x 2 antialiased "snapshot.ppm"; q, Q and Escape end the
    /// program (oglExit()). Every key that returns posts one redisplay. An override that
    /// wants these keys calls oglEventConsumer::handleEvent.
    virtual void handleEvent(int key);
};

/// An event consumer that also supplies each frame's camera and depth range.
class oglController : public oglEventConsumer {
public:
    /// The camera for a width x height image. It belongs to the controller; the
    /// reference stays valid at least until the next getViewpoint call.
    virtual ruv::Viewpoint &getViewpoint(int width, int height) = 0;
    /// Depth range of the projection: 1 / zRatio to zRatio of the framework's options.
    virtual void getZRange(double &zNear, double &zFar);
};

/// The scene. draw is called with the camera's projection loaded and the model-view
/// matrix at identity, so it draws in world coordinates.
class oglDrawable {
public:
    virtual ~oglDrawable() {}
    /// Draws one frame seen by camera (the controller's); GL context current.
    virtual void draw(const ruv::Viewpoint &camera) = 0;
};

/// The stock controller: a camera looking at center from distance, with horizontal field
/// of view fov degrees. Left drag near the middle tumbles, near the edge twists about the
/// line of sight; any other button drags the eye nearer (down) or farther (up). Keys + or
/// = zoom in and - or _ zoom out while toggled on (out wins), ` makes mouse tumbling and
/// zooming 10x slower; joystick buttons 5 and 7 zoom, 6 slows, axes 1 and 2 tumble.
/// One zoom drag step never brings the eye closer than 1/100 of its distance, so the
/// distance stays positive; a twist step with the pointer exactly on the window centre
/// has no angle and is skipped. mouseDrag posts a redisplay, and so does getViewpoint
/// while a zoom input is on or a joystick axis turns the camera, so that the motion goes
/// on by itself and stops when they are off; both need a GLUT window.
class oglTrackballController : public oglController {
public:
    ruv::Vector3dT<double> center;  ///< the point looked at and orbited
    ruv::Axes3d axes;               ///< X screen right, Y screen up, Z centre to eye; orthonormal
    double distance;                ///< centre to eye, world units
    double fov;                     ///< horizontal field of view, degrees
    int dragMode;                   ///< 0 none, 1 rotate, 2 zoom, 3 twist
    ///@{
    /// Pointer at the last press or drag.
    int lastX, lastY;
    ///@}
    ruv::Viewpoint viewpoint;       ///< the last camera; wid and ht -1 before the first frame

    /// Eye on the +Z side of center (axes X right, Y up); no window needed until events come.
    oglTrackballController(double distance, double fov, ruv::Vector3dT<double> center);

    /// Applies the zoom keys and the joystick for oglLastFrameTime, then builds the camera;
    /// posts the next redisplay while any of them moves it.
    ruv::Viewpoint &getViewpoint(int width, int height) override;
    void mouseDown(int button, int x, int y) override;
    void mouseDrag(int buttons, int x, int y) override;
    /// The standard keys only.
    void handleEvent(int key) override;
    /// distance / zRatio to distance * zRatio: the range follows the zoom.
    void getZRange(double &zNear, double &zFar) override;
};

#endif
