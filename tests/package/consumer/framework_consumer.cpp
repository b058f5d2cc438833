// A framework program from outside the toolkit's tree, built against an installed
// toolkit (or one added with add_subdirectory): the trackball and oglEventloop drawing
// a lit sphere. After a few frames it reads the window's centre, prints "consumer: ok"
// when the sphere is there (lit, so brighter than the background) and ends through
// oglExit() with status 0.
#include <ogl/ogl.h>
#include <stdio.h>
#include <stdlib.h>

static const int framesToDraw = 3;

class Sphere : public oglDrawable {
    int frames = 0;

public:
    void draw(const ruv::Viewpoint &camera) override {
        glColor3f(0.2f, 0.8f, 0.3f);
        glutSolidSphere(1, 32, 16);
        if (++frames < framesToDraw) {
            glutPostRedisplay();
            return;
        }
        unsigned char centre[4] = {0, 0, 0, 0};
        glReadPixels(camera.wid / 2, camera.ht / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, centre);
        oglCheck("after the consumer's frames");
        printf("consumer: centre %d %d %d after %d frames\n", centre[0], centre[1], centre[2], frames);
        if (centre[1] < 100 || centre[1] <= centre[0] || centre[1] <= centre[2]) {
            printf("consumer: wrong result\n");
            fflush(stdout);
            exit(1);
        }
        printf("consumer: ok\n");
        fflush(stdout);
        oglExit();
    }
};

int main(int argc, char **argv) {
    oglOptions options;
    options.title = "framework consumer";
    options.width = 200;
    options.height = 200;
    options.showFrameRate = false;
    oglSetup(options, &argc, argv);
    static oglTrackballController camera(4, 45, ruv::Vector3dT<double>(0.0));
    return oglEventloop(&camera, new Sphere);
}
