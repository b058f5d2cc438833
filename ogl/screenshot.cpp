// Stand-in for the tiled snapshot, so that the standard key P links; it writes nothing.
#include "ogl/framework.h"

void oglScreenshot(int, int, int, const char *) {}
