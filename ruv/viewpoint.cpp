// The camera model's constructors and operations. Degenerate input (eye on the target,
// parallel axes) is not checked: it gives non-finite fields, as callers expect.
#include "ruv/viewpoint.h"

#include <cmath>

namespace ruv {

// Derives from an eye, a pixel grid and its axes the matrix that takes world points to homogeneous
// pixels. Operations that change the camera edit its fields and then call buildM, while getClip
// and makeOpenGL only read the result. A camera made from eye and target needs discretize before
// the others, since until then S is the target and the size is -1.
Viewpoint::Viewpoint(const Vector3dT<double> &eye, const Vector3dT<double> &target, Vector3dT<double> up) {
    E = eye;
    S = target;
    Y = up;
    wid = ht = -1;
    perspective = true;
    Z = (E - S).dir();
    // Y still holds the up hint here; the next line replaces it with a true perpendicular.
    X = cross(Y, Z).dir();
    Y = cross(Z, X).dir();
    buildM();
}

Viewpoint::Viewpoint(const Vector3dT<double> &E_, const Vector3dT<double> &S_, const Vector3dT<double> &X_,
                     const Vector3dT<double> &Y_, int w, int h)
    : E(E_), S(S_), X(X_), Y(Y_), wid(w), ht(h), perspective(true) {
    Z = cross(X, Y).dir();
    buildM();
}

Viewpoint::Viewpoint(const Vector3dT<double> &E_, const Vector3dT<double> &X_, const Vector3dT<double> &Y_,
                     const Vector3dT<double> &Z_, int w, int h, bool)
    : E(E_), S(E_), X(X_), Y(Y_), Z(Z_), wid(w), ht(h), perspective(false) {
    buildM();
}

// Xr, Yr and Zr are the reciprocal axes: dot(Xr, X) is 1 and dot(Xr, Y) is 0, so dot(Xr, P - S)
// counts pixels even if the axes are skewed. In perspective, row 3 gives the distance in front of
// the eye along Z, by which rows 0 and 1 are divided.
void Viewpoint::buildM() {
    Vector3dT<double> yz = cross(Y, Z), xz = cross(X, Z), xy = cross(X, Y);
    Vector3dT<double> Xr = yz / dot(X, yz);
    Vector3dT<double> Yr = xz / dot(Y, xz);
    Vector3dT<double> Zr = xy / dot(Z, xy);
    if (perspective) {
        Vector3dT<double> D = S - E;
        Vector3dT<double> u0 = dot(Xr, D) * Z - dot(Z, D) * Xr;
        m.setRow(0, u0, -dot(u0, E));
        Vector3dT<double> u1 = dot(Yr, D) * Z - dot(Z, D) * Yr;
        m.setRow(1, u1, -dot(u1, E));
        m.setRow(2, Vector3dT<double>(0.0), -dot(Z, D));
        m.setRow(3, Z * -1.0, dot(Z, E));
    } else {
        m.setRow(0, Xr, -dot(Xr, S));
        m.setRow(1, Yr, -dot(Yr, S));
        m.setRow(2, Zr, -dot(Zr, S));
        m.setRow(3, Vector3dT<double>(0.0), 1.0);
    }
}

void Viewpoint::discretize(int w, int h, double fov) {
    wid = w;
    ht = h;
    double dist = (E - S).mag();
    double p = 2 * dist * std::tan(fov * 0.008726646259971648) / w;
    X = X * p;
    Y = Y * p;
    // Uses the scaled axes: at distance 10, fov 90 and w 100, p is 0.2 and S moves 50 steps, 10
    // units, left. A second call would start from this corner and scale the axes again.
    S = S - (0.5 * w) * X - (0.5 * h) * Y;
    buildM();
}

void Viewpoint::discretizeFlip(int w, int h, double fov) {
    discretize(w, h, fov);
    flip();
}

void Viewpoint::flip() {
    // S moves to the opposite edge while Y still points the old way.
    S = S + double(ht) * Y;
    Y = Y * -1.0;
    buildM();
}

void Viewpoint::window(int w, int h, int x, int y) {
    S = S + double(x) * X + double(y) * Y;
    wid = w;
    ht = h;
    buildM();
}

void Viewpoint::disablePerspective() {
    perspective = false;
    buildM();
}

Halfspace3d Viewpoint::getClip(int i) const {
    int r = 0;
    double s = 1, k = 0;
    switch (i) {
        case 1: r = 0; s = -1; k = -wid; break;
        case 2: r = 1; s = 1; k = 0; break;
        case 3: r = 1; s = -1; k = -ht; break;
        default: break;  // 0 and anything out of range: pixel x >= 0
    }
    double c[4];
    // The test s * (row r / row 3) >= k, multiplied by row 3, which is positive in front of the
    // eye. The normal is not unit length, so d is not a distance.
    for (int j = 0; j < 4; j++) c[j] = s * m(r, j) - k * m(3, j);
    Halfspace3d h;
    h.n = Vector3dT<double>(c[0], c[1], c[2]);
    h.d = c[3];
    return h;
}

void Viewpoint::makeOpenGL(double *dest, double znear, double zfar) const {
    ViewMatrix3d M = m;
    for (int j = 0; j < 4; j++) {
        M(0, j) = (2.0 / wid) * m(0, j) - m(3, j);
        M(1, j) = (2.0 / ht) * m(1, j) - m(3, j);
    }
    // Depth is a + b / distance: for znear 1 and zfar 3, a is 2 and b is -3, giving -1 at 1 and 1
    // at 3.
    double a = (znear + zfar) / (zfar - znear);
    double b = -2 * znear * zfar / (zfar - znear);
    // Row 2: elements (2,0) and (2,1) keep m's values (zero for a perspective view).
    M(2, 2) = 0;
    M(2, 3) = b;
    for (int j = 0; j < 4; j++) M(2, j) += a * m(3, j);
    M.makeOpenGL(dest);
}

}  // namespace ruv
