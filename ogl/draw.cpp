// Immediate-mode drawing helpers.
#include <GL/glew.h>
#include <GL/glut.h>
#include <stdarg.h>
#include <stdio.h>

#include "ogl/draw.h"

static void vertex(const ruv::Vector3dT<double> &p) { glVertex3d(p.x, p.y, p.z); }

void oglTextureQuad(const ruv::Vector3dT<double> &a, const ruv::Vector3dT<double> &b,
                    const ruv::Vector3dT<double> &c, const ruv::Vector3dT<double> &d) {
    // Strip order c, d, a, b makes the one quad c, d, b, a.
    glBegin(GL_QUAD_STRIP);
    // A vertex takes the texture coordinate current when it is issued, so each coordinate must
    // precede its corner.
    glTexCoord2f(0, 0);
    vertex(c);
    glTexCoord2f(1, 0);
    vertex(d);
    glTexCoord2f(0, 1);
    vertex(a);
    glTexCoord2f(1, 1);
    vertex(b);
    glEnd();
}

void oglTextureQuad(const oglTexture &tex, const ruv::Vector3dT<double> &a, const ruv::Vector3dT<double> &b,
                    const ruv::Vector3dT<double> &c, const ruv::Vector3dT<double> &d) {
    glBindTexture(GL_TEXTURE_2D, tex.handle);
    glEnable(GL_TEXTURE_2D);
    oglTextureQuad(a, b, c, d);
}

void oglLine(const ruv::Vector3dT<double> &s, const ruv::Vector3dT<double> &e) {
    // Texturing left on by the textured quad would otherwise tint the line with the last texture
    // coordinate's texel.
    glDisable(GL_TEXTURE_2D);
    glBegin(GL_LINES);
    vertex(s);
    vertex(e);
    glEnd();
}

void oglPrint(const ruv::Vector3dT<double> &pos, const char *text) {
    glPushAttrib(GL_ENABLE_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    // The raster position captures the current colour here, lit if lighting is on, so lighting
    // must already be off. If pos is clipped, the position becomes invalid and no text appears.
    glRasterPos3f((float)pos.x, (float)pos.y, (float)pos.z);
    // Bytes above 127 arrive as negative codes, which GLUT does not draw.
    for (const char *p = text ? text : ""; *p; p++) glutBitmapCharacter(GLUT_BITMAP_HELVETICA_12, (signed char)*p);
    glPopAttrib();
}

void oglPrintf(const ruv::Vector3dT<double> &pos, const char *fmt, ...) {
    char text[1024];
    va_list args;
    va_start(args, fmt);
    vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    oglPrint(pos, text);
}

void oglDirectionLight(unsigned int light, const ruv::Vector3dT<double> &dir, const ruv::Vector3dT<double> &color,
                       double ambient, double diffuse, double specular) {
    glEnable(light);
    // The zero w makes this a direction, so the light has no distance falloff. GL transforms it
    // now; later modelview changes do not move the light.
    glLightfv(light, GL_POSITION, ruv::Vector4dT<float>(dir.dir(), 0));
    // Scaling is per channel: color (1, 0.5, 0) with ambient 0.2 gives (0.2, 0.1, 0).
    glLightfv(light, GL_AMBIENT, ruv::Vector4dT<float>(color * ambient, 0));
    glLightfv(light, GL_DIFFUSE, ruv::Vector4dT<float>(color * diffuse, 0));
    glLightfv(light, GL_SPECULAR, ruv::Vector4dT<float>(ruv::Vector3dT<double>(specular), 1));
}
