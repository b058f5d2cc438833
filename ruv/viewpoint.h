// The camera model: how world space maps onto the pixels of a wid x ht image.
// A viewpoint is described by its eye E, the world point S at pixel (0, 0), the world
// steps X and Y of one pixel, and the image-plane normal Z pointing back at the eye.
// m is the projective world-to-pixel matrix kept in step with those fields by buildM().
#ifndef RUV_VIEWPOINT_H
#define RUV_VIEWPOINT_H

#include "ruv/matrix.h"
#include "ruv/vector.h"

namespace ruv {

// Sixteen doubles, row-major: element (r, c) is number 4r + c.
class ViewMatrix3d {
public:
    double m[16];

    double &operator()(int r, int c) { return m[4 * r + c]; }
    double operator()(int r, int c) const { return m[4 * r + c]; }

    void setRow(int r, const Vector3dT<double> &v, double w) {
        m[4 * r + 0] = v.x;
        m[4 * r + 1] = v.y;
        m[4 * r + 2] = v.z;
        m[4 * r + 3] = w;
    }

    // Transposed into column-major order for glLoadMatrixd.
    void makeOpenGL(double *dest) const {
        for (int r = 0; r < 4; r++)
            for (int c = 0; c < 4; c++) dest[4 * c + r] = m[4 * r + c];
    }
};

// A world point P is inside when dot(n, P) + d >= 0.
class Halfspace3d {
public:
    Vector3dT<double> n;
    double d;
};

class Viewpoint {
public:
    Vector3dT<double> E;  // eye
    Vector3dT<double> S;  // world point at pixel (0, 0)
    Vector3dT<double> X;  // world step of one pixel in x
    Vector3dT<double> Y;  // world step of one pixel in y
    Vector3dT<double> Z;  // image-plane normal, towards the eye
    ViewMatrix3d m;       // world to homogeneous pixel coordinates
    int wid, ht;          // image size; -1 until set
    bool perspective;

    Viewpoint() {}  // unset until assigned
    // Perspective camera at eye looking at target; S is the target until discretize.
    Viewpoint(const Vector3dT<double> &eye, const Vector3dT<double> &target, Vector3dT<double> up);
    // Perspective camera given by its pixel grid; Z = cross(X, Y).dir().
    Viewpoint(const Vector3dT<double> &E_, const Vector3dT<double> &S_, const Vector3dT<double> &X_,
              const Vector3dT<double> &Y_, int w, int h);
    // Parallel projection along Z; the bool only selects this form.
    Viewpoint(const Vector3dT<double> &E_, const Vector3dT<double> &X_, const Vector3dT<double> &Y_,
              const Vector3dT<double> &Z_, int w, int h, bool parallel);

    void buildM();
    void discretize(int w, int h, double fov);
    void discretizeFlip(int w, int h, double fov);
    void flip();
    void window(int w, int h, int x, int y);
    void disablePerspective();
    Halfspace3d getClip(int i) const;
    void makeOpenGL(double *dest, double znear, double zfar) const;
};

}  // namespace ruv

#endif
