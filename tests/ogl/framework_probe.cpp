// A framework application for the tests, run as a child process. Its controller and
// drawable print every call they get, so a test can drive it with xdotool and read what
// arrived. Lines on standard input play the joystick reader: "repaint N" stores N in the
// repaint request; "sleep N" makes every later draw take N ms more; "report" makes the
// next draw print the resident size and the number of live texture names.
//
//   framework_probe run [width=W] [height=H] [depth=0|1] [stencil=0|1] [fps=0|1]
//                       [fullscreen=1] [noargs] [minimal] [GLUT options such as -geometry WxH]
//   framework_probe window-before-setup | null-controller | null-drawable | exit-empty
//   framework_probe key N      (the keyboard callback with key code N, no window)
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "ogl/framework_internal.h"
#include "ogl/ogl.h"
#include "tests/support/recording_controller.h"

static std::atomic<int> drawSleepMs{0};
static std::atomic<bool> reportAsked{false};

static long residentKiB() {
    long kib = -1;
    char line[128];
    FILE *f = fopen("/proc/self/status", "r");
    while (f && fgets(line, sizeof line, f))
        if (sscanf(line, "VmRSS: %ld", &kib) == 1) break;
    if (f) fclose(f);
    return kib;
}

// Texture names the context holds: names are handed out from 1 upwards and reused, so
// a forgotten texture shows as a name that stays taken.
static int liveTextureNames() {
    int n = 0;
    for (GLuint name = 1; name <= 4096; name++) n += glIsTexture(name) == GL_TRUE;
    return n;
}

class ProbeScene : public RecordingDrawable {
public:
    int frames = 0;
    void draw(const ruv::Viewpoint &camera) override {
        int ms = drawSleepMs.load();
        if (ms > 0) usleep(ms * 1000);
        glColor3f(0.8f, 0.8f, 0.8f);
        glutSolidSphere(1.0, 24, 12);
        if (reportAsked.exchange(false)) note("report rss=%ld textures=%d", residentKiB(), liveTextureNames());
        note("draw %d %d frame=%d req=%d avg=%.17g last=%.17g", camera.wid, camera.ht, ++frames,
             __atomic_load_n(&oglAsyncRepaintRequest, __ATOMIC_RELAXED), ogl_detail::avgTime, oglLastFrameTime);
    }
};

static void readCommands() {
    char line[128];
    while (fgets(line, sizeof line, stdin)) {
        int n;
        if (sscanf(line, "repaint %d", &n) == 1) {
            __atomic_store_n(&oglAsyncRepaintRequest, n, __ATOMIC_RELAXED);
            printf("stored %d\n", n);
        } else if (sscanf(line, "sleep %d", &n) == 1) {
            drawSleepMs = n;
            printf("sleeping %d\n", n);
        } else if (!strncmp(line, "report", 6)) {
            reportAsked = true;
            printf("report asked\n");
        }
        fflush(stdout);
    }
}

static bool flag(int argc, char **argv, const char *name) {
    for (int i = 2; i < argc; i++)
        if (!strcmp(argv[i], name)) return true;
    return false;
}

static const char *value(int argc, char **argv, const char *name) {
    size_t n = strlen(name);
    for (int i = 2; i < argc; i++)
        if (!strncmp(argv[i], name, n) && argv[i][n] == '=') return argv[i] + n + 1;
    return nullptr;
}

static int run(int argc, char **argv) {
    oglOptions options;
    options.title = "framework probe";
    if (const char *v = value(argc, argv, "width")) options.width = atoi(v);
    if (const char *v = value(argc, argv, "height")) options.height = atoi(v);
    if (const char *v = value(argc, argv, "depth")) options.depth = atoi(v);
    if (const char *v = value(argc, argv, "stencil")) options.stencil = atoi(v);
    if (const char *v = value(argc, argv, "fps")) options.showFrameRate = atoi(v);
    if (const char *v = value(argc, argv, "fullscreen")) options.fullscreen = atoi(v);
    if (flag(argc, argv, "noargs"))
        oglSetup(options, nullptr, nullptr);
    else
        oglSetup(options, &argc, argv);
    printf("setup window=%d mode=%d gamemode=%d game=%dx%d:%d\n", ogl_detail::main_window,
           glutGet(GLUT_INIT_DISPLAY_MODE), glutGameModeGet(GLUT_GAME_MODE_ACTIVE),
           glutGameModeGet(GLUT_GAME_MODE_WIDTH), glutGameModeGet(GLUT_GAME_MODE_HEIGHT),
           glutGameModeGet(GLUT_GAME_MODE_PIXEL_DEPTH));
    fflush(stdout);
    std::thread(readCommands).detach();
    // On the heap and never deleted here: a "controller destroyed" line can only come
    // from the framework.
    oglController *controller;
    if (flag(argc, argv, "minimal")) {
        controller = new MinimalController;
    } else {
        RecordingController *recorder = new RecordingController;
        recorder->echo = true;
        controller = recorder;
    }
    ProbeScene *scene = new ProbeScene;
    scene->echo = true;
    return oglEventloop(controller, scene);
}

int main(int argc, char **argv) {
    setvbuf(stdout, nullptr, _IOLBF, 0);
    const char *mode = argc > 1 ? argv[1] : "";
    if (!strcmp(mode, "run")) return run(argc, argv);
    ProbeScene *scene = new ProbeScene;
    scene->echo = true;
    RecordingController *controller = new RecordingController;
    controller->echo = true;
    if (!strcmp(mode, "window-before-setup")) {
        printf("returned %d\n", oglGetMainWindow());
        controller->echo = scene->echo = false;  // freed quietly, for the leak check
        delete controller;
        delete scene;
        return 0;
    } else if (!strcmp(mode, "null-controller")) {
        oglEventloop(nullptr, scene);
    } else if (!strcmp(mode, "null-drawable")) {
        oglEventloop(controller, nullptr);
    } else if (!strcmp(mode, "exit-empty")) {
        oglExit();
    } else if (!strcmp(mode, "key") && argc > 2) {
        ogl_detail::myCtl = controller;
        ogl_detail::myScene = scene;
        ogl_main_keyboard((unsigned char)atoi(argv[2]), 0, 0);
    }
    // None of the calls above returns.
    printf("returned\n");
    return 3;
}
