// The framework's shared state that other parts of the library and applications read.
// Written only by the framework's callbacks; read them on the GLUT thread.
#ifndef OGL_STATE_H
#define OGL_STATE_H

// Pointer position at the last mouse event, in window pixels from the bottom-left corner
// (y = window height - GLUT's y); 0, 0 before the first event. Set by the mouse callbacks.
extern int oglMouseX;
extern int oglMouseY;
// Bit b set while GLUT mouse button b is held. Set by the mouse callback.
extern int oglMouseButtons;
// Last frame's duration in seconds, at most 0.1; 0 before the first frame. Set by the
// display callback.
extern double oglLastFrameTime;

#endif
