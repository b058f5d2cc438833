/// \file
/// Immediate-mode drawing helpers: a textured quad, a line, text at a 3D point and a
/// directional light. None checks for GL errors; only the text saves and restores state.
/// All need a current GL context (compatibility profile) on its thread, outside any
/// glBegin block.
#ifndef OGL_DRAW_H
#define OGL_DRAW_H

#include "ogl/texture.h"
#include "ruv/vector.h"

/// One quad with texture coordinates, corners a top left, b top right, c bottom left,
/// d bottom right: (0,0) at c, (1,0) at d, (0,1) at a, (1,1) at b.
void oglTextureQuad(const ruv::Vector3dT<double> &a, const ruv::Vector3dT<double> &b,
                    const ruv::Vector3dT<double> &c, const ruv::Vector3dT<double> &d);
/// The same after binding tex to GL_TEXTURE_2D and enabling texturing (both left so).
void oglTextureQuad(const oglTexture &tex, const ruv::Vector3dT<double> &a, const ruv::Vector3dT<double> &b,
                    const ruv::Vector3dT<double> &c, const ruv::Vector3dT<double> &d);

/// Disables GL_TEXTURE_2D (left so) and draws one segment in the current colour.
void oglLine(const ruv::Vector3dT<double> &s, const ruv::Vector3dT<double> &e);

/// Text in the current colour, 12-point Helvetica, starting at pos; unlit and not depth
/// tested. Only 7-bit characters show; a null text draws nothing. The raster position is
/// left after the text. Needs glutInit to have run (the bitmap font is GLUT's).
void oglPrint(const ruv::Vector3dT<double> &pos, const char *text);
/// printf-style text through oglPrint; text past 1023 bytes is cut.
void oglPrintf(const ruv::Vector3dT<double> &pos, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

/// Enables light (GL_LIGHT0..7) as a directional light shining from dir (transformed by
/// the current modelview), ambient color*ambient, diffuse color*diffuse, and a grey
/// specular part of brightness specular. A zero dir gives a non-finite light position.
void oglDirectionLight(unsigned int light, const ruv::Vector3dT<double> &dir, const ruv::Vector3dT<double> &color,
                       double ambient, double diffuse, double specular);

#endif
