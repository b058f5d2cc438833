/// \file
/// Read-back of the depth, stencil or colour buffer: the pixels of a rectangle of the
/// current frame into memory (read once per read), into a texture, and onto the whole
/// viewport as a picture with its values stretched to full contrast. The member calls
/// need the GL context current (GLUT thread); GL errors are fatal.
///
/// Display keys (toggles): n shows the raw values, m stretches a window one sixteenth
/// of the range wide around the value under the mouse, z stretches the lowest sixteenth
/// sixteen times over so that small depth steps show as bands.
#ifndef OGL_READBACK_H
#define OGL_READBACK_H

#include <stdio.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "ogl/event.h"
#include "ogl/state.h"
#include "ogl/texture.h"

/// One rectangle of one buffer, its CPU copy and its display texture. The fields are
/// the read-back's bookkeeping, public for tests; read() and the getters set them.
class oglReadback {
public:
    /// Which buffer a read takes.
    enum buftype { depthBuffer = 0, stencilBuffer = 1, colorBuffer = 2 };

    ///@{
    /// The rectangle, window pixels from the bottom left.
    int x = 0, y = 0, w = 0, h = 0;
    ///@}
    buftype type = depthBuffer;      ///< buffer of the current read
    int glType = 0;                  ///< pixel data type
    int glFormat = 0;                ///< pixel format that fills the texture
    int texFormat = 0;               ///< internal format of the display texture
    unsigned char *data = nullptr;   ///< CPU copy, rows bottom-up, tightly packed
    size_t dataSize = 0;             ///< bytes allocated for data; it only grows
    bool uploadFromData = false;     ///< fill the texture from data, not from the framebuffer
    bool dataValid = false;          ///< data holds the pixels of the current read
    oglTexture *tex = nullptr;       ///< display texture, owned
    ///@{
    /// The display texture's size, powers of two.
    int texW = 0, texH = 0;
    ///@}
    buftype texType = depthBuffer;   ///< the kind tex was made for

    oglReadback() {}
    ~oglReadback();
    oglReadback(const oglReadback &) = delete;
    oglReadback &operator=(const oglReadback &) = delete;

    /// Chooses the rectangle and buffer for the following calls; reads nothing yet. A
    /// stencil read fills the texture from the CPU copy, the others copy on the GPU.
    void read(int x, int y, int w, int h, buftype type);
    /// w*h pixels of 2 (depth), 1 (stencil) or 4 (colour, RGBA) bytes, rows bottom-up.
    /// The framebuffer is read at most once per read. Owned by the read-back; valid until
    /// a later call grows it. A buffer that cannot be had is fatal, naming its size.
    unsigned char *getData();
    /// The display texture, bound to GL_TEXTURE_2D, the rectangle at its lower left.
    /// Owned by the read-back; replaced when the rectangle's size or buffer changes.
    oglTexture *getTex();
    /// Stretches depth and stencil values (unless n is on) and draws the rectangle over
    /// the whole viewport. Leaves identity projection and a pixel-unit modelview behind.
    void show();
};

/// The smallest power of two that is at least n; 1 for n of 1 or less. Capped at 2^30.
int roundUp(int n);

/// Smallest and largest of n values; 1e30 and -1e30 when there are none. The 8- and
/// 16-bit forms the read-back uses are vectorised, with the plain loop's results.
template <class T>
void getMinMax(const T *values, ptrdiff_t n, double *lo, double *hi) {
    *lo = 1e30;
    *hi = -1e30;
    for (ptrdiff_t i = 0; i < n; i++) {
        double v = values[i];
        if (*lo > v) *lo = v;
        if (v > *hi) *hi = v;
    }
}
/// getMinMax for 16-bit values, vectorised.
template <>
void getMinMax<unsigned short>(const unsigned short *values, ptrdiff_t n, double *lo, double *hi);
/// getMinMax for 8-bit values, vectorised.
template <>
void getMinMax<unsigned char>(const unsigned char *values, ptrdiff_t n, double *lo, double *hi);

/// One stretched value: v * scale + offset truncated toward zero into a 32-bit integer
/// (16-bit for 8-bit values), 0 when that is not finite or does not fit; the integer's
/// low bits are what is stored, so results past the range wrap around. The product is
/// rounded before the sum (no fused multiply-add), as in the vector kernels.
template <class T>
inline T oglScaleValue(T v, double scale, double offset) {
    typedef std::conditional_t<(sizeof(T) >= 2), int32_t, int16_t> Wide;
    const double below = (double)std::numeric_limits<Wide>::min() - 1;
    const double above = (double)std::numeric_limits<Wide>::max() + 1;
    double r = v * scale + offset;
    Wide k = 0;
    if (r > below && r < above) k = (Wide)r;  // false for NaN too
    return (T)k;
}

/// Maps inLo..inHi linearly onto outLo..outHi in place, as oglScaleValue says. The 8-
/// and 16-bit forms are vectorised, with the same results.
template <class T>
void scaleToMinMax(T *values, ptrdiff_t n, double inLo, double inHi, double outLo, double outHi) {
    double scale = (outHi - outLo) / (inHi - inLo);
    double offset = outLo - inLo * scale;
    for (ptrdiff_t i = 0; i < n; i++) values[i] = oglScaleValue(values[i], scale, offset);
}
/// scaleToMinMax for 16-bit values, vectorised.
template <>
void scaleToMinMax<unsigned short>(unsigned short *values, ptrdiff_t n, double inLo, double inHi,
                                   double outLo, double outHi);
/// scaleToMinMax for 8-bit values, vectorised.
template <>
void scaleToMinMax<unsigned char>(unsigned char *values, ptrdiff_t n, double inLo, double inHi,
                                  double outLo, double outHi);

/// Stretches a w x h image to 0..maxValue, with the mouse window (key m) and the zebra
/// bands (key z) when their toggles are on.
template <class T>
void normalizeColor(T *values, int w, int h, int maxValue) {
    ptrdiff_t n = w > 0 && h > 0 ? (ptrdiff_t)w * h : 0;  // 46341 x 46341 overflows an int
    double lo, hi;
    getMinMax(values, n, &lo, &hi);
    double range = hi - lo;
    if (oglKey('m', "Mouse-driven scaling") && n > 0) {
        // The pointer may be anywhere in the window: use the nearest pixel of the image.
        int mx = oglMouseX < 0 ? 0 : (oglMouseX >= w ? w - 1 : oglMouseX);
        int my = oglMouseY < 0 ? 0 : (oglMouseY >= h ? h - 1 : oglMouseY);
        double v = values[(ptrdiff_t)w * my + mx];
        printf("Value at %d,%d: %lf (scaled) or %lf\n", mx, my, v, v / maxValue);
        range = range * 0.0625;
        lo = v - range * 0.5;
        hi = v + range * 0.5;
    }
    if (oglKey('z', "Zebra-like striped scaling")) hi = lo + range * 0.0625;
    scaleToMinMax(values, n, lo, hi, 0, maxValue);
}

#endif
