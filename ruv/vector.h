/// \file
/// Small vector value types: Vector3dT for geometry on the CPU (used as doubles),
/// Vector4dT for data handed to OpenGL (used as floats). Plain values, no heap.
#ifndef RUV_VECTOR_H
#define RUV_VECTOR_H

#include <cmath>

namespace ruv {

/// A three-component vector or point; component-wise arithmetic, no checks.
template <class T>
class Vector3dT {
public:
    ///@{
    /// The components.
    T x, y, z;
    ///@}

    /// Components left unset on purpose: every user assigns them first.
    Vector3dT() {}
    /// All three components v.
    explicit Vector3dT(T v) : x(v), y(v), z(v) {}
    /// The components in order.
    Vector3dT(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}

    ///@{
    /// Component-wise sum or difference.
    Vector3dT operator+(const Vector3dT &b) const { return Vector3dT(x + b.x, y + b.y, z + b.z); }
    Vector3dT operator-(const Vector3dT &b) const { return Vector3dT(x - b.x, y - b.y, z - b.z); }
    Vector3dT &operator+=(const Vector3dT &b) { x += b.x; y += b.y; z += b.z; return *this; }
    Vector3dT &operator-=(const Vector3dT &b) { x -= b.x; y -= b.y; z -= b.z; return *this; }
    ///@}
    /// Every component times s.
    Vector3dT operator*(const T &s) const { return Vector3dT(x * s, y * s, z * s); }

    /// One reciprocal, three multiplies: callers rely on this exact rounding. s == 0 gives
    /// non-finite components.
    Vector3dT operator/(const T &s) const {
        T r = T(1) / s;
        return Vector3dT(x * r, y * r, z * r);
    }

    /// Length: the square root of the sum of the squares (no guard against overflow).
    T mag() const { return std::sqrt(x * x + y * y + z * z); }
    /// Unit vector the same way, scaled by the reciprocal of mag(); the zero vector gives
    /// non-finite components (nothing is checked).
    Vector3dT dir() const { return *this / mag(); }

    ///@{
    /// Exact comparison of every component (NaN is unequal to everything).
    bool operator==(const Vector3dT &b) const { return x == b.x && y == b.y && z == b.z; }
    bool operator!=(const Vector3dT &b) const { return !(*this == b); }
    ///@}

    /// s * a is a * s.
    friend Vector3dT operator*(const T &s, const Vector3dT &a) { return a * s; }
};

/// Dot product, summed x, y, z in that order.
template <class T>
inline T dot(const Vector3dT<T> &a, const Vector3dT<T> &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

/// Cross product a x b (right-handed); zero or parallel vectors give zero (up to rounding).
template <class T>
inline Vector3dT<T> cross(const Vector3dT<T> &a, const Vector3dT<T> &b) {
    return Vector3dT<T>(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

/// A four-component vector laid out as four consecutive T, for GL calls that take arrays.
template <class T>
class Vector4dT {
public:
    ///@{
    /// The components, in this order in memory.
    T x, y, z, w;
    ///@}

    /// Components left unset, as for Vector3dT.
    Vector4dT() {}
    /// The components in order.
    Vector4dT(T x_, T y_, T z_, T w_) : x(x_), y(y_), z(z_), w(w_) {}
    /// v's components converted to T, then w_.
    template <class U>
    Vector4dT(const Vector3dT<U> &v, T w_) : x(T(v.x)), y(T(v.y)), z(T(v.z)), w(w_) {}

    /// The object is usable as an array of four components (glVertex4fv, glUniform4fvARB...).
    ///@{
    operator T *() { return &x; }
    operator const T *() const { return &x; }
    ///@}

    ///@{
    /// Exact comparison of every component.
    bool operator==(const Vector4dT &b) const { return x == b.x && y == b.y && z == b.z && w == b.w; }
    bool operator!=(const Vector4dT &b) const { return !(*this == b); }
    ///@}
};

typedef Vector3dT<double> vec3;  ///< the geometry vector
typedef Vector4dT<float> vec4;   ///< the vector handed to GL

}  // namespace ruv

#endif
