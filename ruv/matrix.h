/// \file
/// mat4: a 4x4 float matrix in OpenGL's column-major order (float 4c + r is row r of
/// column c), as glUniformMatrix4fvARB and the panel's rotation control read it.
/// Axes3d: three axis vectors that a camera keeps perpendicular.
#ifndef RUV_MATRIX_H
#define RUV_MATRIX_H

#include "ruv/vector.h"

namespace ruv {

/// Sixteen floats in four columns; plain value, any thread.
class mat4 {
public:
    Vector4dT<float> col[4];  ///< the columns, in order

    /// The all-zero matrix.
    mat4() {
        for (int c = 0; c < 4; c++) col[c] = Vector4dT<float>(0, 0, 0, 0);
    }

    /// The identity matrix.
    static mat4 identity() {
        mat4 m;
        for (int i = 0; i < 4; i++) m.rowCol(i, i) = 1.0f;
        return m;
    }

    ///@{
    /// Column c (0..3, not checked).
    Vector4dT<float> &operator[](int c) { return col[c]; }
    const Vector4dT<float> &operator[](int c) const { return col[c]; }
    ///@}

    ///@{
    /// One element, named for the order of its indices (float 4c + r either way). rowCol
    /// reads as the maths does, M(r, c), like ViewMatrix3d; colRow walks the storage,
    /// m[c][r]. Indices outside 0..3 are not checked.
    float &rowCol(int r, int c) { return ((float *)col[c])[r]; }
    float rowCol(int r, int c) const { return ((const float *)col[c])[r]; }
    float &colRow(int c, int r) { return ((float *)col[c])[r]; }
    float colRow(int c, int r) const { return ((const float *)col[c])[r]; }
    ///@}

    ///@{
    /// All sixteen floats, column-major.
    operator float *() { return col[0]; }
    operator const float *() const { return col[0]; }
    ///@}
};

/// Column-vector product: the sum of m's columns weighted by v's components, in order.
inline Vector4dT<float> operator*(const mat4 &m, const Vector4dT<float> &v) {
    const float *f = m;
    Vector4dT<float> r;
    float *o = r;
    for (int i = 0; i < 4; i++) o[i] = v.x * f[i] + v.y * f[4 + i] + v.z * f[8 + i] + v.w * f[12 + i];
    return r;
}

/// Column c of a*b is a times column c of b.
inline mat4 operator*(const mat4 &a, const mat4 &b) {
    mat4 r;
    for (int c = 0; c < 4; c++) r.col[c] = a * b.col[c];
    return r;
}

/// Three axis vectors; plain value, any thread.
class Axes3d {
public:
    ///@{
    /// The axes.
    Vector3dT<double> X, Y, Z;
    ///@}

    ///@{
    /// Axis i: 0 is X, 1 is Y, anything else Z.
    Vector3dT<double> &operator[](int i) { return i == 0 ? X : (i == 1 ? Y : Z); }
    const Vector3dT<double> &operator[](int i) const { return i == 0 ? X : (i == 1 ? Y : Z); }
    ///@}

    /// Makes the axes perpendicular: Z = cross(X, Y), then Y = cross(Z, X); X is kept and
    /// lengths are not normalised. Parallel X and Y give zero Z and Y.
    void ortho() {
        Z = cross(X, Y);
        Y = cross(Z, X);
    }
};

}  // namespace ruv

#endif
