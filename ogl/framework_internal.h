// Not API: the framework's shared state and its GLUT callbacks, for the framework's own
// files and for tests. Applications include ogl/ogl.h only.
#ifndef OGL_FRAMEWORK_INTERNAL_H
#define OGL_FRAMEWORK_INTERNAL_H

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

}  // namespace ogl_detail

// The callbacks oglEventloop registers, in its order.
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
