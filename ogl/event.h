// Key toggles and joystick input. Every query names its control and says, in one line,
// what that control does at the call site; the description is not consulted.
#ifndef OGL_EVENT_H
#define OGL_EVENT_H

// One toggle per key code (the key's character as unsigned); the framework's keyboard
// callback flips an entry on every key press. 0 means off.
extern int oglToggles[256];

// Repaint request from the joystick reader: 0 none, -1 repaint continuously, 1 once more.
extern int oglAsyncRepaintRequest;

// True while the toggle of key is on.
bool oglKey(char key, const char *description);

// True while joystick button slot `button` (1..31) is down; false outside 0..31.
bool oglButton(int button, const char *description);

// Position of joystick axis slot `axis` (1..31), about -1..1; 0 outside 0..31.
float oglAxis(int axis, const char *description);

#endif
