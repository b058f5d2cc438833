// One framework frame: the set-up every frame shares with the snapshots, and the display
// callback that times the frame, shows the frame rate and the buffer views, and swaps.
#include <GL/glew.h>
#include <GL/glut.h>
#include <stdio.h>

#include "ogl/check.h"
#include "ogl/draw.h"
#include "ogl/event.h"
#include "ogl/framework_internal.h"
#include "ogl/state.h"

using namespace ogl_detail;

typedef ruv::Vector3dT<double> vec3;

namespace ogl_detail {

unsigned int clearMask(const oglOptions &options) {
    unsigned int mask = 0;
    if (options.clearScreen) mask |= GL_COLOR_BUFFER_BIT;
    if (options.depth) mask |= GL_DEPTH_BUFFER_BIT;
    if (options.stencil) mask |= GL_STENCIL_BUFFER_BIT;
    return mask;
}

double smoothFrameTime(double average, double dt) {
    double m = average > dt ? average : dt;
    double w = 0.99;
    if (m > 0) {
        w = (0.01 / m) * 0.5;
        if (w < 0) w = 0;
        if (w > 0.99) w = 0.99;
    }
    return w * average + (1 - w) * dt;
}

void formatFrameRate(char *buf, size_t size, double average) {
    snprintf(buf, size, "%.2f ms/frame; %.2f fps", 1000 * average, 1 / average);
}

// At the window's lower-left corner.
static void printFrameRate(double average) {
    char line[64];
    formatFrameRate(line, sizeof line, average);
    oglPrint(vec3(-0.98, -0.98, 0), line);
}

void (*frameRateText)(double) = printFrameRate;

}  // namespace ogl_detail

void oglSetViewpoint(const ruv::Viewpoint &camera) {
    glViewport(0, 0, camera.wid, camera.ht);
    glMatrixMode(GL_PROJECTION);
    double zNear = 0.001, zFar = 100000.0;
    if (myCtl) myCtl->getZRange(zNear, zFar);
    double m[16];
    camera.makeOpenGL(m, zNear, zFar);
    glLoadMatrixd(m);
    glMatrixMode(GL_MODELVIEW);
}

void oglSetFrameState() {
    // Set under the identity model-view, so both lights stay fixed in the world.
    oglDirectionLight(GL_LIGHT0, vec3(0, 0, 1), vec3(1, 1, 0.7), 0.1, 0.8, 0);
    oglDirectionLight(GL_LIGHT1, vec3(0, 0, -1), vec3(0.05, 0.1, 0.2), 0.4, 0.3, 0);
    const float white[4] = {1, 1, 1, 0};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, white);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 50);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    if (myCfg.lighting) {
        glEnable(GL_LIGHTING);
        glEnable(GL_NORMALIZE);
    } else {
        glDisable(GL_LIGHTING);
    }
    glDepthFunc(GL_LEQUAL);
    if (myCfg.depth)
        glEnable(GL_DEPTH_TEST);
    else
        glDisable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Without blend the scene keeps whatever blending and alpha test it set itself.
    if (myCfg.blend) {
        glEnable(GL_BLEND);
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, 0.01f);
    }
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

void oglStartFrame(const ruv::Viewpoint &camera) {
    unsigned int mask = clearMask(myCfg);
    const vec3 &bg = myCfg.background;
    glClearColor((float)bg.x, (float)bg.y, (float)bg.z, 0);
    if (mask) glClear(mask);
    oglSetViewpoint(camera);
    glLoadIdentity();
    oglSetFrameState();
    glEnable(GL_MULTISAMPLE);
    oglCheck("after frame setup");
}

void oglEndFrame() { glutSwapBuffers(); }

// Pops the projection pushed for the frame-rate line on every way out, exceptions too.
namespace {
struct ProjectionPop {
    ~ProjectionPop() {
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
    }
};
}  // namespace

static void showFrameRate() {
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    ProjectionPop pop;
    glLoadIdentity();
    glColor3f(1, 1, 1);
    frameRateText(avgTime);
}

static double elapsedSeconds() { return glutGet(GLUT_ELAPSED_TIME) * 0.001; }

void ogl_main_display() {
    // Both glFinish calls make the measured time include the GPU's work on the frame.
    glFinish();
    double t0 = elapsedSeconds();
    ruv::Viewpoint &camera = myCtl->getViewpoint(myCfg.width, myCfg.height);
    oglStartFrame(camera);
    myScene->draw(camera);
    oglCheck("after scene display");
    glFinish();
    double dt = elapsedSeconds() - t0;
    avgTime = smoothFrameTime(avgTime, dt);
    oglLastFrameTime = cappedFrameTime(dt);

    if (myCfg.showFrameRate) showFrameRate();
    if (myCfg.depth && oglKey('D', "Show Z-buffer onscreen.  Dark is close; white is far")) {
        rb.read(0, 0, camera.wid, camera.ht, oglReadback::depthBuffer);
        rb.show();
    }
    // Last, so that with both views on the stencil covers the depth.
    if (myCfg.stencil && oglKey('S', "Show stencil buffer onscreen.  Black is zero")) {
        rb.read(0, 0, camera.wid, camera.ht, oglReadback::stencilBuffer);
        rb.show();
    }
    oglEndFrame();
}
