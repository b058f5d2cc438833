// The scene_viewer example's scene, apart from its main so the snapshot benchmark draws
// the very same picture: a checkered ground, a lit torus and sphere that mark the
// stencil buffer, coordinate axes and text labels. While the t key is toggled on, the
// torus spins.
#ifndef EXAMPLES_VIEWER_SCENE_H
#define EXAMPLES_VIEWER_SCENE_H

#include <vector>

#include "ogl/ogl.h"

// side x side RGBA pixels, cells x cells squares of two colours, bottom row first.
std::vector<unsigned char> checkerImage(int side, int cells);

// The trackball the viewer starts with: 4 units from the origin, 45 degrees wide,
// looking down on the scene from the front right.
oglTrackballController viewerCamera();

class ViewerScene : public oglDrawable {
public:
    // Stencil values the solids leave where they are seen; 0 elsewhere.
    enum { torusMark = 1, sphereMark = 2 };

    ~ViewerScene() override;
    // Needs the GL context; makes the ground texture on the first call. While the t
    // toggle is on, asks for the next frame, so the spin goes on without input.
    void draw(const ruv::Viewpoint &camera) override;
    // Turns the torus on by `seconds` of spin when the t toggle is on. Called once a
    // frame (from the camera), not from draw, which a snapshot calls once per tile.
    void step(double seconds);

    double torusTurn = 0;  // degrees about the vertical axis

private:
    oglTexture *ground = nullptr;
};

#endif
