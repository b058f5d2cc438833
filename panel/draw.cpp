// Drawing primitives of the panel, in fixed-function GL on the panel's own context.
#include "panel/draw_internal.h"

#include <GL/freeglut.h>
#include <math.h>
#include <string.h>

#include <algorithm>

namespace panel_detail {

const float panel_background = 0.80f;

static void *const font = GLUT_BITMAP_HELVETICA_12;
static int frame_w = 0, frame_h = 0, frame_ox = 0, frame_oy = 0;

void panelDrawBegin(int win_w, int win_h, int ox, int oy) {
    frame_w = win_w;
    frame_h = win_h;
    frame_ox = ox;
    frame_oy = oy;
    glViewport(0, 0, win_w, win_h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, win_w, win_h, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef((float)ox, (float)oy, 0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(panel_background, panel_background, panel_background, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

int panelTextWidth(const char *text) {
    // Without GLUT (window-free tests) a typical glyph width stands in.
    if (!glutGet(GLUT_INIT_STATE)) return 7 * (int)strlen(text);
    return glutBitmapLength(font, (const unsigned char *)text);
}

void panelDrawText(int x, int y, int h, const char *text) {
    glColor3f(0, 0, 0);
    // Capitals are 9 pixels high in this font; centre them, descenders hang below.
    glRasterPos2i(x, y + (h + 9) / 2);
    glutBitmapString(font, (const unsigned char *)text);
}

void panelFillRect(const PanelRect &r, float grey) {
    glColor3f(grey, grey, grey);
    glRecti(r.x, r.y, r.x + r.w, r.y + r.h);
}

// Edges are drawn as one-pixel rectangles: they cover exactly the pixels meant,
// where GL lines on pixel centres may land on either side.
static void pixelRect(int x, int y, int w, int h, float grey) {
    glColor3f(grey, grey, grey);
    glRecti(x, y, x + w, y + h);
}

void panelDrawBevel(const PanelRect &r, bool raised) {
    float light = raised ? 1.0f : 0.35f, dark = raised ? 0.35f : 1.0f;
    pixelRect(r.x, r.y, r.w, 1, light);
    pixelRect(r.x, r.y, 1, r.h, light);
    pixelRect(r.x, r.y + r.h - 1, r.w, 1, dark);
    pixelRect(r.x + r.w - 1, r.y, 1, r.h, dark);
}

void panelDrawFocus(const PanelRect &r) {
    glColor3f(0.1f, 0.3f, 0.9f);
    glRecti(r.x - 1, r.y - 1, r.x + r.w + 1, r.y);
    glRecti(r.x - 1, r.y + r.h, r.x + r.w + 1, r.y + r.h + 1);
    glRecti(r.x - 1, r.y, r.x, r.y + r.h);
    glRecti(r.x + r.w, r.y, r.x + r.w + 1, r.y + r.h);
}

// A small solid triangle built from pixel rows, so that it stays crisp.
void panelDrawArrow(const PanelRect &r, bool up) {
    int rows = std::min(r.h / 2, (r.w - 2) / 2);
    if (rows < 1) return;
    int cx = r.x + (r.w - 1) / 2, top = r.y + (r.h - rows) / 2;
    for (int i = 0; i < rows; i++) {
        int half = up ? i : rows - 1 - i;
        pixelRect(cx - half, top + i, 2 * half + 1, 1, 0.0f);
    }
}

void panelDrawBar(int x, int y0, int y1) {
    pixelRect(x, y0, 1, y1 - y0, 0.45f);
    pixelRect(x + 1, y0, 1, y1 - y0, 1.0f);
}

void panelClip(const PanelRect &r) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(r.x + frame_ox, frame_h - (r.y + frame_oy + r.h), r.w, r.h);
}

void panelClipOff() { glDisable(GL_SCISSOR_TEST); }

// Unit sphere in latitude and longitude patches, coloured like a beach ball with a
// blue cap at +y, so that its turn shows.
static void ballPatches() {
    const int slices = 12, stacks = 8;
    for (int i = 0; i < stacks; i++) {
        double a0 = M_PI * i / stacks - M_PI / 2, a1 = M_PI * (i + 1) / stacks - M_PI / 2;
        glBegin(GL_QUAD_STRIP);
        for (int j = 0; j <= slices; j++) {
            double b = 2 * M_PI * j / slices;
            if (j > 0) {
                bool odd = ((j - 1) + i) % 2;
                if (i == stacks - 1) glColor3f(0.2f, 0.35f, 0.9f);  // the +y cap
                else if (odd) glColor3f(0.9f, 0.25f, 0.2f);
                else glColor3f(0.95f, 0.95f, 0.9f);
            }
            for (double a : {a1, a0}) {
                float x = (float)(cos(a) * cos(b)), y = (float)sin(a), z = (float)(cos(a) * sin(b));
                glNormal3f(x, y, z);
                glVertex3f(x, y, z);
            }
        }
        glEnd();
    }
}

// Half the side of the ball's view square, in ball radii.
static const double ball_view = 1.05;

double panelBallRadius(int side) { return side / 2.0 / ball_view; }

void panelDrawBall(const PanelRect &r, const float m[16]) {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glViewport(r.x + frame_ox, frame_h - (r.y + frame_oy + r.h), r.w, r.h);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(-ball_view, ball_view, -ball_view, ball_view, -2, 2);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glEnable(GL_DEPTH_TEST);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
    GLfloat dir[4] = {-0.5f, 0.7f, 1.0f, 0.0f};
    GLfloat amb[4] = {0.25f, 0.25f, 0.25f, 1};
    GLfloat specular[4] = {0.6f, 0.6f, 0.6f, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, dir);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, amb);
    glMaterialfv(GL_FRONT, GL_SPECULAR, specular);
    glMaterialf(GL_FRONT, GL_SHININESS, 30);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    glShadeModel(GL_SMOOTH);
    glMultMatrixf(m);
    ballPatches();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
    glViewport(0, 0, frame_w, frame_h);
}

}  // namespace panel_detail
