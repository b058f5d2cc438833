#include "examples/viewer_scene.h"

#include <math.h>

using ruv::Vector3dT;
typedef Vector3dT<double> V;

std::vector<unsigned char> checkerImage(int side, int cells) {
    std::vector<unsigned char> rgba((size_t)side * side * 4);
    const unsigned char light[4] = {225, 220, 205, 255}, dark[4] = {70, 90, 110, 255};
    for (int y = 0; y < side; y++)
        for (int x = 0; x < side; x++) {
            const unsigned char *c = ((x * cells / side + y * cells / side) & 1) ? dark : light;
            for (int i = 0; i < 4; i++) rgba[((size_t)y * side + x) * 4 + i] = c[i];
        }
    return rgba;
}

oglTrackballController viewerCamera() {
    oglTrackballController t(4, 45, V(0, 0, 0));
    // 25 degrees above the ground, 30 degrees round to the right.
    double up = 25 * M_PI / 180, round = 30 * M_PI / 180;
    t.axes.Z = V(sin(round) * cos(up), sin(up), cos(round) * cos(up));
    t.axes.X = V(cos(round), 0, -sin(round));
    t.axes.Y = cross(t.axes.Z, t.axes.X);
    return t;
}

ViewerScene::~ViewerScene() { delete ground; }

static bool spinning() { return oglKey('t', "Spin the torus"); }

void ViewerScene::step(double seconds) {
    if (spinning()) torusTurn = fmod(torusTurn + 90 * seconds, 360);  // a quarter turn a second
}

static void solidMark(int mark) {
    glStencilFunc(GL_ALWAYS, mark, 0xff);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
}

void ViewerScene::draw(const ruv::Viewpoint &) {
    // 512 x 512 RGBA is square and 8-bit: the fast mipmap builder makes its chain.
    if (!ground) {
        std::vector<unsigned char> img = checkerImage(512, 16);
        ground = new oglTexture(img.data(), 512, 512, oglTexture_mipmap, GL_RGBA, GL_UNSIGNED_BYTE, GL_RGBA8,
                                GL_REPEAT, GL_TEXTURE_2D);
    }

    // Ground, unlit: the frame's lights shine along z and would leave it dark.
    const double g = -0.45, e = 2.4;
    glDisable(GL_LIGHTING);
    glColor3f(1, 1, 1);
    oglTextureQuad(*ground, V(-e, g, -e), V(e, g, -e), V(-e, g, e), V(e, g, e));
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);

    // The solids in the frame's two lights, each marking the stencil where it shows.
    glEnable(GL_STENCIL_TEST);
    glPushMatrix();
    solidMark(torusMark);
    glColor3f(0.95f, 0.55f, 0.15f);
    glRotated(torusTurn, 0, 1, 0);
    glRotated(-70, 1, 0, 0);
    glutSolidTorus(0.14, 0.42, 32, 64);
    glPopMatrix();
    glPushMatrix();
    solidMark(sphereMark);
    glColor3f(0.3f, 0.75f, 0.45f);
    glTranslated(-0.95, -0.12, -0.55);
    glutSolidSphere(0.33, 48, 32);
    glPopMatrix();
    glDisable(GL_STENCIL_TEST);

    // Axes and labels, unlit.
    glDisable(GL_LIGHTING);
    const double a = 0.9;
    const struct {
        V end;
        float r, g, b;
        const char *name;
    } axes[] = {{V(a, 0, 0), 1, 0.3f, 0.3f, "x"}, {V(0, a, 0), 0.3f, 1, 0.3f, "y"}, {V(0, 0, a), 0.4f, 0.6f, 1, "z"}};
    glLineWidth(2);
    for (const auto &ax : axes) {
        glColor3f(ax.r, ax.g, ax.b);
        oglLine(V(0, 0, 0), ax.end);
        oglPrintf(ax.end * 1.05, "%s", ax.name);
    }
    glLineWidth(1);
    glColor3f(1, 1, 1);
    oglPrintf(V(0.6, 0.1, 0.1), "torus");
    oglPrintf(V(-0.95, 0.3, -0.55), "sphere r=%.2f", 0.33);
    glEnable(GL_LIGHTING);

    // Frames come only on input: while the torus spins, ask for the next one.
    if (spinning()) glutPostRedisplay();
}
