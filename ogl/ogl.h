// The toolkit's one public header: the GL utility layer and the application framework.
// It brings in GLEW, GLUT and the ruv maths library.
#ifndef OGL_OGL_H
#define OGL_OGL_H

#include <GL/glew.h>
#include <GL/glut.h>

#include "ruv/viewpoint.h"
#include "check.h"
#include "controller.h"
#include "draw.h"
#include "event.h"
#include "framework.h"
#include "program.h"
#include "program_arb.h"
#include "readback.h"
#include "state.h"
#include "texture.h"

#endif
