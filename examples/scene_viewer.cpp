// scene_viewer: a framework application that uses the whole toolkit. A trackball camera
// over a checkered ground (a texture with a fast-built mipmap chain), a lit torus and
// sphere that mark the stencil buffer, coordinate axes and labels, and the frame-rate
// line. Every standard key works:
//   left drag near the middle: tumble      left drag near the edge: twist
//   right (or middle) drag up/down: zoom   + or = / - or _: zoom in / out (toggles)
//   `: 10x slower mouse                    D: depth buffer view   S: stencil view
//   n, m, z: how those views stretch       P: 4096 x 4096 snapshot.ppm   q, Q, Esc: quit
//   t: spin the torus (toggle): the scene animates by itself while it is on
#include <stdio.h>

#include "examples/viewer_scene.h"
#include "ogl/ogl.h"

// The trackball, which also moves the scene's clock: the framework asks for the camera
// once a frame, and once for a whole snapshot, so every tile shows the same spin.
class ViewerCamera : public oglTrackballController {
public:
    ViewerCamera(const oglTrackballController &start, ViewerScene *scene) : oglTrackballController(start), scene(scene) {}
    ruv::Viewpoint &getViewpoint(int width, int height) override {
        scene->step(oglLastFrameTime);
        return oglTrackballController::getViewpoint(width, height);
    }

private:
    ViewerScene *scene;
};

int main(int argc, char **argv) {
    oglOptions options;
    options.title = "Scene Viewer";
    options.stencil = true;
    options.background = ruv::Vector3dT<double>(0.08, 0.1, 0.16);
    oglSetup(options, &argc, argv);

    printf("Scene Viewer: drag to tumble (near the edge: twist), right-drag to zoom, + and - to zoom,\n"
           "t spins the torus, D depth view, S stencil view, P snapshot.ppm, q quits.\n");
    fflush(stdout);

    ViewerScene *scene = new ViewerScene;  // deleted by oglExit()
    static ViewerCamera camera(viewerCamera(), scene);
    return oglEventloop(&camera, scene);
}
