// Not API: inner workings of the joystick reader that tests and fuzz targets reach;
// applications use ogl.h only.
#ifndef OGL_EVENT_INTERNAL_H
#define OGL_EVENT_INTERNAL_H

namespace ogl_detail {

// The device the first joystick query opens, "/dev/input/js0" unless set before that
// query. Tests point it at a FIFO into which they write event records.
void joySetDevicePath(const char *path);

// Applies one 8-byte joystick event record (time, value, type, number in host byte
// order) to the button and axis tables and the repaint request, as the reader does.
void joyHandleEvent(const unsigned char record[8]);

// Puts every button and axis slot back to 0 and the repaint request to 0.
void joyResetState();

}  // namespace ogl_detail

// Two C entry points whose names are fixed, so outside the namespace.
// Closes the joystick at exit (registered with atexit); its reader then stops.
extern "C" void close_joy(void);

// The reader thread's entry point.
extern "C" void *joystick_thread(void *);

#endif
