/// \file
/// The framework's shared state that other parts of the library and applications read.
/// Written by the framework's callbacks only; GLUT thread.
#ifndef OGL_STATE_H
#define OGL_STATE_H

/// Pointer position at the last mouse event, in window pixels from the bottom-left corner
/// (the top row is y = height). Written by the mouse and motion callbacks.
///@{
extern int oglMouseX;
extern int oglMouseY;
///@}
/// Bit b set while mouse button b is held. Written by the mouse callback.
extern int oglMouseButtons;
/// Last frame's duration in seconds, at most 0.1; 0 before the first frame. Written by
/// the display callback, read by time-based motion such as the trackball's zoom keys.
extern double oglLastFrameTime;

#endif
