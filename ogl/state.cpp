// The framework's shared state.
#include "ogl/state.h"

int oglMouseX = 0;
int oglMouseY = 0;
int oglMouseButtons = 0;
double oglLastFrameTime = 0;
