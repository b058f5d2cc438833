// When the demo draws its next frame. By default at once, without pause. In the opt-in
// mode GLSL_DEMO_REDRAW=on-change it draws when a shader file has been saved, when GLUT
// or the panel asks (input, resize, expose), and while the program declares a uniform
// that changes by itself; otherwise it sleeps in GLUT's loop.
#include <GL/glew.h>
#include <GL/glut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "demo/demo.h"
#include "ogl/program.h"

bool shader_files_saving = false;
bool frame_kept = false;

// Uniforms whose value changes from frame to frame by itself, so that a program that
// declares one is redrawn without pause in either mode. None of the seven does; time does.
static const char *const selfChangingUniforms[] = {"time", nullptr};

// The on-change mode sleeps until the window system or a shader file has news, but at
// most this long, so that GLUT's timers (the panel's) run late by no more; while a save
// is under way it looks again this often.
static const double sleepSeconds = 0.01;
static const double savingSeconds = 0.005;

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

// GLUT's idle callback in the on-change mode: returns when there is something to do, after
// asking for a frame if a shader file was saved (or a save is still under way, whose
// frames draw nothing new, so that its end is seen).
static void sleepUntilSomethingChanges() {
    Display *display = glXGetCurrentDisplay();
    if (display && XPending(display)) return;  // events already read from the connection
    bool news = oglShaderFilesChanged();
    if (!news) {
        oglWaitForShaderFileNews(display ? ConnectionNumber(display) : -1,
                                 shader_files_saving ? savingSeconds : sleepSeconds);
        news = oglShaderFilesChanged();
    }
    if (news || shader_files_saving) glutPostWindowRedisplay(mainWindow);
}

void start_redraw_mode(int window) {
    if (!redraw_on_change()) return;
    mainWindow = window;
    glutIdleFunc(sleepUntilSomethingChanges);
}
