// The four models. Each is sent inside the glBegin block that draw opened, so the
// primitive kind chosen on the panel decides how the vertices join; only the torus,
// which GLUT draws as a finished solid, steps out of the block and reopens it.
#include <GL/glew.h>
#include <GL/glut.h>
#include <math.h>

#include "demo/demo.h"

using ruv::vec4;

bool send_texcoords = false;

// Unit sphere, poles on z: 20 latitude bands from the south pole up, 30 samples each,
// every sample a (lower, upper) pair with the point itself as its normal. With texture
// coordinates, u runs along the longitude (0 at phi = 0) and v along the latitude (0 at
// the south pole, 1 at the north).
void drawSphere() {
    const bool uv = send_texcoords;
    glColor4f(1, 0, 1, 0.3);
    const double dTheta = M_PI / 20, dPhi = 2 * M_PI / 30;
    for (double theta = -M_PI / 2; theta + dTheta <= M_PI / 2; theta += dTheta) {
        double z0 = sin(theta), z1 = sin(theta + dTheta);
        double r0 = sqrt(1 - z0 * z0), r1 = sqrt(1 - z1 * z1);
        // The running sum passes 2*pi just after the 30th step, so phi = 0 is not repeated.
        for (double phi = 0; phi <= 2 * M_PI; phi += dPhi) {
            vec4 a(cos(phi) * r0, sin(phi) * r0, z0, 1);
            vec4 b(cos(phi) * r1, sin(phi) * r1, z1, 1);
            const double u = phi / (2 * M_PI);
            if (uv) glTexCoord2f(u, (theta + M_PI / 2) / M_PI);
            glNormal3fv(a);
            glVertex4fv(a);
            if (uv) glTexCoord2f(u, (theta + dTheta + M_PI / 2) / M_PI);
            glNormal3fv(b);
            glVertex4fv(b);
        }
    }
}

// GLUT draws the torus with primitives of its own, so close the caller's block first
// and leave an empty one for the caller's glEnd.
void drawTorus() {
    glEnd();
    glColor4f(1, 1, 0, 0.3);
    glutSolidTorus(0.2, 0.5, 40, 60);
    glBegin(GL_LINES);
}

// Nine points zig-zagging between y = 0 and y = 1, x advancing 0.3 every second point.
void drawPoints() {
    static vec4 verts[9];
    static bool filled = false;
    if (!filled) {
        const float x[9] = {0.0f, 0.0f, 0.3f, 0.3f, 0.6f, 0.6f, 0.9f, 0.9f, 1.2f};
        for (int i = 0; i < 9; i++) verts[i] = vec4(x[i], (float)(i % 2), 0, 1);
        filled = true;
    }
    glColor4f(1, 0, 0, 0.5);
    for (int i = 0; i < 9; i++) glVertex4fv(verts[i]);
}

// Three layers: the lower-left half of the unit square at depth z (red, red, yellow) and
// the upper-right half raised to z + 0.1 (green). With texture coordinates every layer
// maps the whole image onto the unit square: (u, v) = (x, y).
void drawStack() {
    const bool uv = send_texcoords;
    auto vertex = [uv](float x, float y, float z) {
        if (uv) glTexCoord2f(x, y);
        glVertex4f(x, y, z, 1);
    };
    for (float z = -0.25f; z <= 0.25f; z += 0.25f) {
        float z2 = z + 0.1;  // rounded once to the nearest float
        glColor4f(1, 0, 0, 1);
        vertex(0, 0, z);
        vertex(1, 0, z);
        glColor4f(1, 1, 0, 1);
        vertex(0, 1, z);
        glColor4f(0, 1, 0, 1);
        vertex(1, 1, z2);
        vertex(1, 0, z2);
        vertex(0, 1, z2);
    }
}
