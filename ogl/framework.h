/// \file
/// The application framework: fill an oglOptions record, call oglSetup, hand a controller
/// and a drawable (controller.h) to oglEventloop, and the framework runs the window, the
/// events and the frames. Everything here runs on the GLUT thread, with its GL context
/// current once oglSetup has returned.
///
/// Two functions are called oglExit: oglExit() below is the normal exit (status 0); the
/// fatal oglExit(where, what) of check.h reports a GL failure and aborts.
#ifndef OGL_FRAMEWORK_H
#define OGL_FRAMEWORK_H

#include "ruv/vector.h"
#include "ruv/viewpoint.h"

class oglController;
class oglDrawable;

/// What the application asks of the framework; a plain record, copied by oglSetup.
class oglOptions {
public:
    const char *title = "OpenGL Demo";  ///< window title, not owned; read only by oglSetup
    bool fullscreen = false;            ///< GLUT game mode instead of a window
    bool depth = true;                  ///< depth buffer: cleared and tested each frame, D view
    double zRatio = 100.0;              ///< depth range is focus / zRatio to focus * zRatio
    /// Fixed-function lighting and GL_NORMALIZE each frame, with two world-fixed lights:
    /// warm white from +z, dim blue from -z.
    bool lighting = true;
    bool blend = true;                  ///< alpha blending and the alpha test (alpha > 0.01) each frame
    bool clearScreen = true;            ///< clear the colour buffer each frame
    ruv::Vector3dT<double> background = ruv::Vector3dT<double>(0.0);  ///< clear colour, 0..1
    int width = 1000;                   ///< window width in pixels; the framework's copy follows every resize
    int height = 700;                   ///< window height in pixels, likewise
    bool showFrameRate = true;          ///< smoothed frame time in the lower-left corner
    bool stencil = false;               ///< stencil buffer: cleared each frame, S view
};

/// Initialises GLUT (with argc/argv, or the single argument "foo" when argc is null),
/// copies the options and opens the window, or enters game mode when options.fullscreen
/// is set or GLUT_GAME_MODE is in the environment (falling back to a window silently).
/// Call once, before oglEventloop. A GL error pending afterwards is fatal ("after init").
/// Loads no GL extensions: call glewInit() after it before using shader programs.
void oglSetup(const oglOptions &options, int *argc, char **argv);

/// Installs the controller and the drawable (kept by plain pointer; neither may be null,
/// a null one is fatal), gives the controller its first reshape, registers the callbacks
/// and runs GLUT's main loop. Does not return in practice; 0 if the loop ever ends.
/// The drawable must come from new: oglExit() deletes it. The controller stays the
/// caller's and must outlive the loop.
int oglEventloop(oglController *controller, oglDrawable *drawable);

/// The normal exit: deletes the installed drawable (not the controller) and exits with
/// status 0.
[[noreturn]] void oglExit();

/// GLUT identifier of the main window; 0, after a warning line on standard output, when
/// there is none yet (before oglSetup, or in game mode).
int oglGetMainWindow();

/// One frame's set-up for camera: clears what the options say, loads the projection
/// (oglSetViewpoint), identity model-view, the frame state, multisampling. A GL error
/// pending afterwards is fatal ("after frame setup").
void oglStartFrame(const ruv::Viewpoint &camera);

/// Viewport to the camera's size and its projection into GL_PROJECTION, with the
/// installed controller's depth range (0.001 to 100000 without one). Leaves GL_MODELVIEW
/// current.
void oglSetViewpoint(const ruv::Viewpoint &camera);

/// The fixed-function state of every frame: two directional lights, a white material
/// driven by glColor, depth test, shading, blending from the options. The lights are
/// fixed in the world when the model-view matrix is the identity, as in oglStartFrame;
/// under another model-view they move with it.
void oglSetFrameState();

/// Shows the frame (glutSwapBuffers).
void oglEndFrame();

/// Renders the scene as a w x h picture, each pixel the mean of aa x aa samples, in
/// window-sized tiles through oglStartFrame and the installed drawable, and writes it as
/// a binary PPM to file. The file is replaced only once the new one is whole; a target
/// that is not a regular file is refused. Progress goes to standard output. A file that
/// cannot be created or written, an output buffer that cannot be allocated, and a call
/// that cannot be tiled (sizes negative, aa not positive, tiles under 16 pixels or
/// smaller than aa, more than 65536 tiles) are reported there and the program goes on;
/// a 0 x 0 picture is a file of the header only. Needs oglEventloop's controller and
/// drawable. Memory: w*h*3 bytes plus one tile.
void oglScreenshot(int w, int h, int aa, const char *file);

#endif
