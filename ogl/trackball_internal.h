// Not API: the trackball's maths without the window glue, for trackball.cpp and its
// tests. Pure functions of their arguments; no GL, no GLUT, no framework state.
#ifndef OGL_TRACKBALL_INTERNAL_H
#define OGL_TRACKBALL_INTERNAL_H

#include "ruv/matrix.h"

namespace ogl_detail {

// What a drag does (oglTrackballController::dragMode).
enum { dragNone = 0, dragRotate = 1, dragZoom = 2, dragTwist = 3 };

// What a zoom drag step scales the distance by when the plain factor 1 + ry is zero or
// less: a downward jump of 500 px or more (5000 px with the slow toggle) between two
// motion events, which would put the eye on or behind the centre.
constexpr double minZoomFactor = 0.01;

// ortho(), then X, Y and Z each divided by its own length, in that order.
void reorthonormalize(ruv::Axes3d &axes);

// The drag a press chooses in a W x H window: twist when (x, y) lies farther than 0.7 of
// the half-diagonal from the centre (W/2, H/2), else rotate; zoom for any button but the
// left one. A press exactly on the boundary rotates.
int chooseDrag(int button, int x, int y, int W, int H);

// Tumble: X += rx Z, then Y += ry Z with the same Z; re-orthonormalised.
void rotateAxes(ruv::Axes3d &axes, double rx, double ry);

// Turn about the line of sight by t radians: X += t Y, then Y -= t X with the new X;
// re-orthonormalised.
void twistAxes(ruv::Axes3d &axes, double t);

// Twist angle of a pointer step from (lastX, lastY) to (x, y) about the centre of a
// W x H window: minus the angle swept about the centre, in radians. False, and t left
// alone, when (x, y) is exactly the centre, where the angle is undefined.
bool twistAngle(int x, int y, int lastX, int lastY, int W, int H, double &t);

// Distance factor of a zoom drag step of ry (pixels times the pixel factor, up
// positive): 1 + ry, or minZoomFactor where that is zero or less, so the distance stays
// positive.
double zoomFactor(double ry);

}  // namespace ogl_detail

#endif
