/// \file
/// The camera model: how world space maps onto the pixels of a wid x ht image.
/// A viewpoint is described by its eye E, the world point S at pixel (0, 0), the world
/// steps X and Y of one pixel, and the image-plane normal Z pointing back at the eye.
/// m is the projective world-to-pixel matrix kept in step with those fields by buildM().
/// Plain value, no GL: any thread. Nothing is validated; degenerate input gives
/// non-finite fields, as stated at each call.
#ifndef RUV_VIEWPOINT_H
#define RUV_VIEWPOINT_H

#include "ruv/matrix.h"
#include "ruv/vector.h"

namespace ruv {

/// Sixteen doubles, row-major: element (r, c) is number 4r + c.
class ViewMatrix3d {
public:
    double m[16];  ///< the elements, row-major

    ///@{
    /// Element (r, c): row r, column c, 0..3 (not checked).
    double &operator()(int r, int c) { return m[4 * r + c]; }
    double operator()(int r, int c) const { return m[4 * r + c]; }
    ///@}

    /// Row r becomes v's components followed by w.
    void setRow(int r, const Vector3dT<double> &v, double w) {
        m[4 * r + 0] = v.x;
        m[4 * r + 1] = v.y;
        m[4 * r + 2] = v.z;
        m[4 * r + 3] = w;
    }

    /// Writes sixteen doubles to dest (caller's storage), transposed into the
    /// column-major order glLoadMatrixd reads: dest[4c + r] = element (r, c).
    void makeOpenGL(double *dest) const {
        for (int r = 0; r < 4; r++)
            for (int c = 0; c < 4; c++) dest[4 * c + r] = m[4 * r + c];
    }
};

/// A world point P is inside when dot(n, P) + d >= 0.
class Halfspace3d {
public:
    Vector3dT<double> n;  ///< the plane's normal, pointing inside
    double d;             ///< the plane's offset
};

/// A camera: eye, pixel grid and the world-to-pixel matrix.
class Viewpoint {
public:
    Vector3dT<double> E;  ///< eye
    Vector3dT<double> S;  ///< world point at pixel (0, 0)
    Vector3dT<double> X;  ///< world step of one pixel in x
    Vector3dT<double> Y;  ///< world step of one pixel in y
    Vector3dT<double> Z;  ///< image-plane normal, towards the eye
    ViewMatrix3d m;       ///< world to homogeneous pixel coordinates
    ///@{
    /// Image size in pixels; -1 until set.
    int wid, ht;
    ///@}
    bool perspective;     ///< perspective projection; false: parallel along Z

    /// Unset until assigned.
    Viewpoint() {}
    /// Perspective camera at eye looking at target, wid = ht = -1; S is the target until
    /// discretize. Eye on the target, or up along the view, gives non-finite axes.
    Viewpoint(const Vector3dT<double> &eye, const Vector3dT<double> &target, Vector3dT<double> up);
    /// Perspective camera given by its pixel grid, copied as given; Z = cross(X, Y).dir(),
    /// so a flipped grid gives a Z pointing away from the eye. Parallel X, Y: non-finite.
    Viewpoint(const Vector3dT<double> &E_, const Vector3dT<double> &S_, const Vector3dT<double> &X_,
              const Vector3dT<double> &Y_, int w, int h);
    /// Parallel projection along Z with S = E; the bool only selects this form (true or false).
    Viewpoint(const Vector3dT<double> &E_, const Vector3dT<double> &X_, const Vector3dT<double> &Y_,
              const Vector3dT<double> &Z_, int w, int h, bool parallel);

    /// Recomputes m from E, S, X, Y, Z and perspective; every change below ends with it.
    /// X, Y, Z in one plane make m non-finite (a zero determinant).
    void buildM();
    /// Fits a w x h grid of square pixels covering fov degrees horizontally, the target (S)
    /// at pixel (w/2, h/2) and pixel row 0 at the bottom. Expects S at the centre and unit
    /// X, Y, as the eye/target/up constructor leaves them; E == S gives non-finite fields.
    void discretize(int w, int h, double fov);
    /// discretize, then flip.
    void discretizeFlip(int w, int h, double fov);
    /// Pixel y runs the other way (row 0 becomes the top edge): pixel y becomes ht - y.
    /// Needs ht set (discretize); the -1 of a fresh viewpoint gives a meaningless S.
    void flip();
    /// Restricts the view to the w x h sub-image whose corner is the old pixel (x, y),
    /// which becomes (0, 0); X, Y and the eye are unchanged (a tile of a larger image).
    void window(int w, int h, int x, int y);
    /// Parallel projection along Z from here on, keeping S, X, Y, Z.
    void disablePerspective();
    /// Side plane i of the view: 0 x >= 0, 1 x <= wid, 2 y >= 0, 3 y <= ht in pixels; any
    /// other i is plane 0. No near or far plane; a perspective view's planes pass through E.
    Halfspace3d getClip(int i) const;
    /// Writes the GL projection (world to clip, sixteen doubles, column-major) to dest:
    /// pixels [0, wid] x [0, ht] to -1..1, distance znear..zfar to depth -1..1. Needs wid
    /// and ht set (not -1, not 0); znear == zfar gives non-finite entries. Meant for
    /// perspective views: a parallel one gets a depth that follows x and y, not distance.
    void makeOpenGL(double *dest, double znear, double zfar) const;
};

}  // namespace ruv

#endif
