// Drawing primitives of the panel, in fixed-function GL on the panel's own context.
#include "panel/draw.h"

#include <GL/freeglut.h>
#include <math.h>
#include <string.h>

#include "panel/panel.h"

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

static void line(float x0, float y0, float x1, float y1) {
    glVertex2f(x0, y0);
    glVertex2f(x1, y1);
}

void panelDrawBevel(const PanelRect &r, bool raised) {
    float x0 = r.x + 0.5f, y0 = r.y + 0.5f, x1 = r.x + r.w - 0.5f, y1 = r.y + r.h - 0.5f;
    glBegin(GL_LINES);
    glColor3f(raised ? 1.0f : 0.35f, raised ? 1.0f : 0.35f, raised ? 1.0f : 0.35f);
    line(x0, y1, x0, y0);
    line(x0, y0, x1, y0);
    glColor3f(raised ? 0.35f : 1.0f, raised ? 0.35f : 1.0f, raised ? 0.35f : 1.0f);
    line(x1, y0, x1, y1 + 0.5f);
    line(x1, y1, x0, y1);
    glEnd();
}

void panelDrawFocus(const PanelRect &r) {
    glColor3f(0.1f, 0.3f, 0.9f);
    glBegin(GL_LINE_LOOP);
    glVertex2f(r.x - 0.5f, r.y - 0.5f);
    glVertex2f(r.x + r.w + 0.5f, r.y - 0.5f);
    glVertex2f(r.x + r.w + 0.5f, r.y + r.h + 0.5f);
    glVertex2f(r.x - 0.5f, r.y + r.h + 0.5f);
    glEnd();
}

void panelDrawArrow(const PanelRect &r, bool up) {
    float cx = r.x + r.w / 2.0f, half = r.w / 2.0f - 2.5f;
    float top = r.y + r.h / 2.0f - half / 2, bottom = r.y + r.h / 2.0f + half / 2;
    glColor3f(0, 0, 0);
    glBegin(GL_TRIANGLES);
    if (up) {
        glVertex2f(cx, top);
        glVertex2f(cx + half, bottom);
        glVertex2f(cx - half, bottom);
    } else {
        glVertex2f(cx - half, top);
        glVertex2f(cx + half, top);
        glVertex2f(cx, bottom);
    }
    glEnd();
}

void panelDrawBar(int x, int y0, int y1) {
    glBegin(GL_LINES);
    glColor3f(0.45f, 0.45f, 0.45f);
    line(x + 0.5f, (float)y0, x + 0.5f, (float)y1);
    glColor3f(1, 1, 1);
    line(x + 1.5f, (float)y0, x + 1.5f, (float)y1);
    glEnd();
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
    GLfloat spec[4] = {0.6f, 0.6f, 0.6f, 1};
    glLightfv(GL_LIGHT0, GL_POSITION, dir);
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, amb);
    glMaterialfv(GL_FRONT, GL_SPECULAR, spec);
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
