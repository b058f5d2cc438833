/// \file
/// Small vector value types: Vector3dT for geometry on the CPU (used as doubles),
/// Vector4dT for data handed to OpenGL (used as floats). Plain values, no heap.
#ifndef RUV_VECTOR_H
#define RUV_VECTOR_H

#include <cmath>

namespace ruv {

template <class T>
class Vector3dT {
public:
    T x, y, z;

    Vector3dT() {}  // components left unset on purpose: every user assigns them first
    explicit Vector3dT(T v) : x(v), y(v), z(v) {}
    Vector3dT(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}

    Vector3dT operator+(const Vector3dT &b) const { return Vector3dT(x + b.x, y + b.y, z + b.z); }
    Vector3dT operator-(const Vector3dT &b) const { return Vector3dT(x - b.x, y - b.y, z - b.z); }
    Vector3dT &operator+=(const Vector3dT &b) { x += b.x; y += b.y; z += b.z; return *this; }
    Vector3dT &operator-=(const Vector3dT &b) { x -= b.x; y -= b.y; z -= b.z; return *this; }
    Vector3dT operator*(const T &s) const { return Vector3dT(x * s, y * s, z * s); }

    /// One reciprocal, three multiplies: callers rely on this exact rounding. s == 0 gives
    /// non-finite components.
    Vector3dT operator/(const T &s) const {
        T r = T(1) / s;
        return Vector3dT(x * r, y * r, z * r);
    }

    T mag() const { return std::sqrt(x * x + y * y + z * z); }
    /// Unit vector the same way, scaled by the reciprocal of mag(); the zero vector gives
    /// non-finite components (nothing is checked).
    Vector3dT dir() const { return *this / mag(); }

    bool operator==(const Vector3dT &b) const { return x == b.x && y == b.y && z == b.z; }
    bool operator!=(const Vector3dT &b) const { return !(*this == b); }

    friend Vector3dT operator*(const T &s, const Vector3dT &a) { return a * s; }
};

template <class T>
inline T dot(const Vector3dT<T> &a, const Vector3dT<T> &b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

template <class T>
inline Vector3dT<T> cross(const Vector3dT<T> &a, const Vector3dT<T> &b) {
    return Vector3dT<T>(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

template <class T>
class Vector4dT {
public:
    T x, y, z, w;

    Vector4dT() {}
    Vector4dT(T x_, T y_, T z_, T w_) : x(x_), y(y_), z(z_), w(w_) {}
    template <class U>
    Vector4dT(const Vector3dT<U> &v, T w_) : x(T(v.x)), y(T(v.y)), z(T(v.z)), w(w_) {}

    /// The object is usable as an array of four components (glVertex4fv, glUniform4fvARB...).
    operator T *() { return &x; }
    operator const T *() const { return &x; }

    bool operator==(const Vector4dT &b) const { return x == b.x && y == b.y && z == b.z && w == b.w; }
    bool operator!=(const Vector4dT &b) const { return !(*this == b); }
};

typedef Vector3dT<double> vec3;
typedef Vector4dT<float> vec4;

}  // namespace ruv

#endif
