// Not API: the read-back's vectorised value kernels (readback_kernels.cpp), for the library
// and its tests.
// Applications use getMinMax and scaleToMinMax (ogl/readback.h).
#ifndef OGL_READBACK_INTERNAL_H
#define OGL_READBACK_INTERNAL_H

#include <cstddef>

namespace ogl_detail {

// Smallest and largest of n values, exactly as the plain loop finds them; 0xFFFF (0xFF)
// and 0 when n is 0 or less. Any thread.
void valueRange(const unsigned short *values, ptrdiff_t n, unsigned short *lo, unsigned short *hi);
void valueRange(const unsigned char *values, ptrdiff_t n, unsigned char *lo, unsigned char *hi);

// values[i] = oglScaleValue(values[i], scale, offset) for i < n, in place, with exactly
// its results. Any thread.
void scaleValues(unsigned short *values, ptrdiff_t n, double scale, double offset);
void scaleValues(unsigned char *values, ptrdiff_t n, double scale, double offset);

}  // namespace ogl_detail

#endif
