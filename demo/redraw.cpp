// When the demo draws its next frame. By default at once, without pause. In the opt-in
// mode GLSL_DEMO_REDRAW=on-change it draws when a shader file has been saved, when GLUT
// or the panel asks (input, resize, expose), and while the program declares a uniform
// that changes by itself; otherwise it sleeps in GLUT's loop.
#include <GL/glew.h>
#include <GL/glut.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "demo/demo.h"
#include "ogl/program.h"

bool shader_files_saving = false;
bool frame_kept = false;

// Uniforms whose value changes from frame to frame by itself, so that a program that
// declares one is redrawn without pause in either mode. None of the seven does.
static const char *const selfChangingUniforms[] = {nullptr};

// How often the on-change mode looks at the shader files: a saved file shows this much
// later at most, on top of the build.
static const int lookMs = 5;

static int mainWindow = 0;

bool redraw_on_change() {
    static const bool on = [] {
        const char *v = getenv("GLSL_DEMO_REDRAW");
        if (!v || !*v || strcmp(v, "always") == 0) return false;
        if (strcmp(v, "on-change") == 0) return true;
        printf("warning: GLSL_DEMO_REDRAW=%s is not a choice; the demo redraws without pause "
               "(GLSL_DEMO_REDRAW=on-change draws only when something changes)\n",
               v);
        fflush(stdout);
        return false;
    }();
    return on;
}

bool changes_by_itself(const oglProgramObject &program) {
    for (const char *const *name = selfChangingUniforms; *name; name++)
        if (glGetUniformLocationARB(program.handle, *name) >= 0) return true;
    return false;
}

// A saved file, or a save still under way (its frames are kept, so look again soon).
static void lookAtTheFiles(int) {
    if (oglShaderFilesChanged() || shader_files_saving) glutPostWindowRedisplay(mainWindow);
    glutTimerFunc(lookMs, lookAtTheFiles, 0);
}

void start_redraw_mode(int window) {
    if (!redraw_on_change()) return;
    mainWindow = window;
    glutTimerFunc(lookMs, lookAtTheFiles, 0);
}
