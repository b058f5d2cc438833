// The framework's shared state that other parts of the library and applications read.
#ifndef OGL_STATE_H
#define OGL_STATE_H

// Pointer position at the last mouse event, in window pixels from the bottom-left corner.
extern int oglMouseX;
extern int oglMouseY;
// Bit b set while mouse button b is held.
extern int oglMouseButtons;
// Last frame's duration in seconds, at most 0.1.
extern double oglLastFrameTime;

#endif
