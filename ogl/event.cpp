// Key toggles and the joystick reader.
#include "event.h"

int oglToggles[256];
int oglAsyncRepaintRequest = 0;

bool oglKey(char key, const char *) { return oglToggles[(unsigned char)key] != 0; }
