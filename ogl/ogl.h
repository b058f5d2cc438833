/// \file
/// The toolkit's one public header: the GL utility layer and the application framework.
/// It brings in GLEW, GLUT and the ruv maths library.
#ifndef OGL_OGL_H
#define OGL_OGL_H

#include <GL/glew.h>
#include <GL/glut.h>

#include "ogl/check.h"
#include "ogl/controller.h"
#include "ogl/draw.h"
#include "ogl/event.h"
#include "ogl/framework.h"
#include "ogl/program.h"
#include "ogl/program_arb.h"
#include "ogl/readback.h"
#include "ogl/state.h"
#include "ogl/texture.h"
#include "ruv/viewpoint.h"

#endif
