/// \file
/// Key toggles and joystick input. Every query names its control and says, in one line,
/// what that control does at the call site; the description is not consulted.
///
/// Keys the library itself queries (toggled by the framework's keyboard callback):
/// \code{.unparsed}
///   + =  zoom in,  - _  zoom out,  `  10x slower mouse rotation,
///   D  depth buffer view,  S  stencil buffer view,
///   n  no depth normalisation,  m  mouse-driven scaling,  z  zebra-striped scaling.
/// \endcode
/// Joystick ("/dev/input/js0", opened on the first button or axis query): button slots
/// 5 zoom in, 7 zoom out, 6 slow down; axis slots 1 and 2 rotate the camera.
#ifndef OGL_EVENT_H
#define OGL_EVENT_H

/// One toggle per key code (the key's character as unsigned); the framework's keyboard
/// callback flips an entry on every key press. 0 means off. Main thread only.
extern int oglToggles[256];

/// Repaint request: 0 none, -1 repaint continuously, 1 once more. The joystick reader sets
/// it while a control moves; an application without a joystick may set -1 to animate and
/// 0 to stop (the reader overwrites it when the stick moves). The reader thread writes it,
/// so access it whole with __atomic builtins (relaxed); the idle callback serves a 1 with
/// __atomic_compare_exchange_n from 1 to 0, so that a -1 stored by the reader meanwhile
/// is not lost.
extern int oglAsyncRepaintRequest;

/// True while the toggle of key is on. Needs no GL; main thread.
bool oglKey(char key, const char *description);

/// True while joystick button slot `button` (1..31) is down; false outside 0..31. The
/// first oglButton or oglAxis call opens the device and starts the reader thread, which
/// runs until exit; a device that does not open, or is not a character device, is not
/// tried again and every query then gives false or 0. Never blocks. A device that sends
/// no joystick records (4096 other records in a row) is left, all controls at rest, as
/// at its end. Main thread only (the first call is not safe to race).
bool oglButton(int button, const char *description);

/// Position of joystick axis slot `axis` (1..31), about -1..1; 0 outside 0..31. Opens
/// the device on first use, as oglButton says. Main thread only.
float oglAxis(int axis, const char *description);

#endif
