// Not API: the framework's shared state and its GLUT callbacks, for the framework's own
// files and for tests. Applications include ogl/ogl.h only.
#ifndef OGL_FRAMEWORK_INTERNAL_H
#define OGL_FRAMEWORK_INTERNAL_H

#include <stddef.h>

#include "ogl/controller.h"
#include "ogl/framework.h"
#include "ogl/readback.h"

namespace ogl_detail {

// Framework state. GLUT thread only.
extern oglOptions myCfg;        // the options; width/height follow every resize (reshape callback)
extern oglController *myCtl;    // installed by oglEventloop, not owned; cleared by oglExit()
extern oglDrawable *myScene;    // installed by oglEventloop, deleted by oglExit()
extern double avgTime;          // smoothed frame time, seconds; written by the display callback
extern oglReadback rb;          // the one read-back, for the D/S views and the snapshots
extern int main_window;         // GLUT window id from oglSetup; 0 for none or game mode

// Draws the frame-rate line for a smoothed frame time in seconds, with the identity
// projection and model-view loaded and the colour set. The display callback calls it
// through this pointer so that tests can put a failing drawer in its place.
extern void (*frameRateText)(double averageSeconds);

// The pure steps of start-up and of the frame, apart from GLUT so they can be checked
// with numbers.

// GLUT display mode: RGB, double-buffered, multisampled, plus depth and stencil as asked.
unsigned int displayMode(const oglOptions &options);

// The game mode string: the value of GLUT_GAME_MODE when it is set (environment, even
// when empty), else "<width>x<height>:32" formatted into buf.
const char *gameModeString(const oglOptions &options, const char *environment, char *buf, size_t size);

// A window system y (rows down from the top) as the framework reports it: from the
// bottom, so the top row is height and the bottom row 1.
inline int fromBottom(int height, int y) { return height - y; }

// Serves a repaint request: true when a redisplay is due. A 1 asks for one and is turned
// into 0 by a compare-and-exchange, so a -1 stored meanwhile by another thread stays;
// any other non-zero value keeps asking.
bool takeRepaintRequest(int *request);

// The buffers a frame clears: colour if clearScreen, depth and stencil if requested.
unsigned int clearMask(const oglOptions &options);

// The smoothed frame time after a frame of dt seconds. Frames under 5 ms move the
// average 1 % of the way; longer ones weigh the newest time more and more.
double smoothFrameTime(double average, double dt);

// The frame time handed to time-based motion: dt, at most 0.1 s.
inline double cappedFrameTime(double dt) { return dt > 0.1 ? 0.1 : dt; }

// The frame-rate line for a smoothed frame time in seconds, "20.00 ms/frame; 50.00 fps";
// an average of 0 reads "0.00 ms/frame; inf fps".
void formatFrameRate(char *buf, size_t size, double averageSeconds);

}  // namespace ogl_detail

// The callbacks oglEventloop registers, in its order. GLUT thread; they call the
// installed controller without a null test.
void ogl_main_mouseFn(int button, int state, int x, int y);
void ogl_main_motionFn(int x, int y);
void ogl_main_reshape(int width, int height);
void ogl_main_idleFn();
void ogl_main_keyboard(unsigned char key, int x, int y);
void ogl_main_display();

// Waits 1 ms (select with no descriptors): what the idle callback does when no repaint
// is pending.
void give_up_timeslice();

#endif
