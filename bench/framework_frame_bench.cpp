// What the framework costs per frame: a frame through ogl_main_display (frame-rate line
// off) against a hand-written GLUT display callback that draws the same lit torus with
// the same camera, the same GL state and the same two glFinish calls. Both run in one
// process on one 800 x 600 window, frame by frame in turn; the last line gives the median
// of the runs' framework/hand-written ratios.
//
//   scripts/with-display build/bin/framework_frame_bench [runs [frames per run]]
#include <GL/glew.h>
#include <GL/freeglut.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <vector>

#include "ogl/framework_internal.h"
#include "ogl/ogl.h"

namespace {

const int width = 800, height = 600;

ruv::Viewpoint sceneCamera(int w, int h) {
    ruv::Viewpoint v(ruv::Vector3dT<double>(0, 1, 4), ruv::Vector3dT<double>(0.0), ruv::Vector3dT<double>(0, 1, 0));
    v.discretize(w, h, 60);
    return v;
}

void drawTorus() {
    glColor3f(0.9f, 0.6f, 0.2f);
    glutSolidTorus(0.4, 1.0, 64, 128);
}

class Camera : public oglController {
public:
    ruv::Viewpoint camera;
    ruv::Viewpoint &getViewpoint(int w, int h) override {
        camera = sceneCamera(w, h);
        return camera;
    }
};

class Torus : public oglDrawable {
public:
    void draw(const ruv::Viewpoint &) override { drawTorus(); }
};

// ---- The hand-written frame: GL and GLUT only, the framework's state written out. ----

void light(GLenum id, const float position[4], const float ambient[4], const float diffuse[4]) {
    const float specular[4] = {0, 0, 0, 1};
    glEnable(id);
    glLightfv(id, GL_POSITION, position);
    glLightfv(id, GL_AMBIENT, ambient);
    glLightfv(id, GL_DIFFUSE, diffuse);
    glLightfv(id, GL_SPECULAR, specular);
}

volatile double handTime;  // kept, as the framework keeps its frame time

void handWrittenDisplay() {
    glFinish();
    double t0 = glutGet(GLUT_ELAPSED_TIME) * 0.001;
    ruv::Viewpoint camera = sceneCamera(width, height);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(0, 0, camera.wid, camera.ht);
    glMatrixMode(GL_PROJECTION);
    double m[16];
    camera.makeOpenGL(m, 0.01, 100);
    glLoadMatrixd(m);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const float pos0[4] = {0, 0, 1, 0}, amb0[4] = {0.1f, 0.1f, 0.07f, 0}, dif0[4] = {0.8f, 0.8f, 0.56f, 0};
    const float pos1[4] = {0, 0, -1, 0}, amb1[4] = {0.02f, 0.04f, 0.08f, 0}, dif1[4] = {0.015f, 0.03f, 0.06f, 0};
    light(GL_LIGHT0, pos0, amb0, dif0);
    light(GL_LIGHT1, pos1, amb1, dif1);
    const float white[4] = {1, 1, 1, 0};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, white);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, white);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 50);
    glEnable(GL_COLOR_MATERIAL);
    glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_LIGHTING);
    glEnable(GL_NORMALIZE);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GREATER, 0.01f);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_MULTISAMPLE);
    drawTorus();
    glFinish();
    handTime = glutGet(GLUT_ELAPSED_TIME) * 0.001 - t0;
    glutSwapBuffers();
}

double seconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

}  // namespace

int main(int argc, char **argv) {
    oglOptions options;
    options.title = "framework frame bench";
    options.width = width;
    options.height = height;
    options.showFrameRate = false;
    oglSetup(options, &argc, argv);
    // What oglEventloop installs, without entering GLUT's loop.
    static Camera camera;
    static Torus torus;
    ogl_detail::myCtl = &camera;
    ogl_detail::myScene = &torus;
    glutDisplayFunc(ogl_main_display);
    for (int i = 0; i < 5; i++) glutMainLoopEvent();  // mapped and shown once

    // Frames alternate between the two, so that a change in the machine's load hits both
    // alike; each run's ratio compares frames drawn side by side.
    int runs = argc > 1 ? atoi(argv[1]) : 15, frames = argc > 2 ? atoi(argv[2]) : 100;
    for (int i = 0; i < 20; i++) {  // warm-up
        handWrittenDisplay();
        ogl_main_display();
    }
    std::vector<double> hand, framework, ratio;
    printf("run  hand-written ms  framework ms  ratio\n");
    for (int r = 0; r < runs; r++) {
        double h = 0, f = 0;
        for (int i = 0; i < frames; i++) {
            double t0 = seconds();
            handWrittenDisplay();
            double t1 = seconds();
            ogl_main_display();
            double t2 = seconds();
            h += t1 - t0;
            f += t2 - t1;
        }
        hand.push_back(1000 * h / frames);
        framework.push_back(1000 * f / frames);
        ratio.push_back(f / h);
        printf("%3d  %15.3f  %12.3f  %5.3f\n", r + 1, hand.back(), framework.back(), ratio.back());
    }
    int met = 0;
    for (double q : ratio) met += q <= 1.05;
    printf("median frame: framework %.3f ms, hand-written %.3f ms; median ratio %.3f "
           "(goal: at most 1.05, met in %d of %d runs)\n",
           median(framework), median(hand), median(ratio), met, runs);
    return 0;
}
