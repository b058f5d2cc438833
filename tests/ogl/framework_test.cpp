// The framework's numbers without a window (display mode, game mode string, repaint
// requests, frame-time smoothing, frame-rate text), and on the test window its frame
// set-up, display callback and event callbacks, read back from GL and from a recording
// controller.
#include <GL/glew.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "ogl/framework_internal.h"
#include "tests/support/gl_context.h"
#include "tests/support/recording_controller.h"

using namespace ogl_detail;

namespace {

void expectDefaults(const oglOptions &o) {
    EXPECT_STREQ(o.title, "OpenGL Demo");
    EXPECT_FALSE(o.fullscreen);
    EXPECT_TRUE(o.depth);
    EXPECT_EQ(o.zRatio, 100.0);
    EXPECT_TRUE(o.lighting);
    EXPECT_TRUE(o.blend);
    EXPECT_TRUE(o.clearScreen);
    EXPECT_EQ(o.background.x, 0.0);
    EXPECT_EQ(o.background.y, 0.0);
    EXPECT_EQ(o.background.z, 0.0);
    EXPECT_EQ(o.width, 1000);
    EXPECT_EQ(o.height, 700);
    EXPECT_TRUE(o.showFrameRate);
    EXPECT_FALSE(o.stencil);
}

TEST(FrameworkState, DefaultsBeforeSetup) {
    expectDefaults(oglOptions());
    expectDefaults(myCfg);
    EXPECT_EQ(main_window, 0);
    EXPECT_EQ(myCtl, nullptr);
    EXPECT_EQ(myScene, nullptr);
    EXPECT_EQ(avgTime, 0.0);
    EXPECT_EQ(oglLastFrameTime, 0.0);
    EXPECT_EQ(rb.tex, nullptr);
    EXPECT_EQ(rb.data, nullptr);
}

TEST(FrameworkSetup, DisplayMode) {
    struct Case {
        bool depth, stencil;
        unsigned int mode;
    } cases[] = {{true, false, 146}, {false, true, 162}, {true, true, 178}, {false, false, 130}};
    for (const Case &c : cases) {
        oglOptions o;
        o.depth = c.depth;
        o.stencil = c.stencil;
        EXPECT_EQ(displayMode(o), c.mode) << "depth " << c.depth << " stencil " << c.stencil;
    }
}

TEST(FrameworkSetup, GameModeString) {
    struct Case {
        int width, height;
        const char *environment, *expected;
    } cases[] = {{1000, 700, nullptr, "1000x700:32"},
                 {640, 480, nullptr, "640x480:32"},
                 {1000, 700, "", ""},  // set but empty still wins
                 {1000, 700, "800x600:16@60", "800x600:16@60"}};
    for (const Case &c : cases) {
        oglOptions o;
        o.width = c.width;
        o.height = c.height;
        char buf[64] = "";
        EXPECT_STREQ(gameModeString(o, c.environment, buf, sizeof buf), c.expected);
    }
}

TEST(FrameworkIdle, RepaintRequest) {
    struct Case {
        int before;
        bool redisplay;
        int after;
    } cases[] = {{0, false, 0}, {1, true, 0}, {-1, true, -1}, {2, true, 2}};
    for (const Case &c : cases) {
        int request = c.before;
        EXPECT_EQ(takeRepaintRequest(&request), c.redisplay) << c.before;
        EXPECT_EQ(request, c.after) << c.before;
    }
    // A 1 is served once: the second idle call has nothing to do.
    int request = 1;
    EXPECT_TRUE(takeRepaintRequest(&request));
    EXPECT_FALSE(takeRepaintRequest(&request));
}

double secondsNow() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

TEST(FrameworkIdle, SleepsAMillisecondWhenNothingIsPending) {
    // The median of many idle calls: at least the millisecond asked for, and well under
    // the 10 ms that would make a joystick or repaint request wait noticeably, with room
    // for a loaded machine's scheduling.
    __atomic_store_n(&oglAsyncRepaintRequest, 0, __ATOMIC_RELAXED);
    std::vector<double> calls;
    for (int i = 0; i < 41; i++) {
        double t0 = secondsNow();
        ogl_main_idleFn();
        calls.push_back(secondsNow() - t0);
    }
    std::sort(calls.begin(), calls.end());
    double median = calls[calls.size() / 2];
    EXPECT_GE(median, 0.0009);
    EXPECT_LT(median, 0.005);
}

TEST(FrameworkFrameTime, SmoothingStep) {
    struct Case {
        double average, dt, expected;
    } cases[] = {
        {0, 0.02, 0.015},        // first frame: weight 0.25
        {0.02, 0.02, 0.02},      // steady
        {0, 0, 0},               // nothing measured yet stays nothing
        {0, 0.001, 0.00001},     // short frames: weight capped at 0.99, 1 % of the way
        {0.01, 0.001, 0.0055},   // the larger of the two sets the weight: 0.5
        {0.02, 0.5, 0.4952},     // a long frame: weight 0.01
    };
    for (const Case &c : cases)
        EXPECT_NEAR(smoothFrameTime(c.average, c.dt), c.expected, 1e-15) << c.average << " " << c.dt;
}

TEST(FrameworkFrameTime, SteadyFramesConvergeAndRead) {
    double average = 0;
    for (int i = 0; i < 40; i++) average = smoothFrameTime(average, 0.02);
    EXPECT_NEAR(average, 0.02, 1e-15);
    char line[64];
    formatFrameRate(line, sizeof line, average);
    EXPECT_STREQ(line, "20.00 ms/frame; 50.00 fps");
    formatFrameRate(line, sizeof line, 0);
    EXPECT_STREQ(line, "0.00 ms/frame; inf fps");
}

TEST(FrameworkFrameTime, CapForMotion) {
    EXPECT_EQ(cappedFrameTime(0.5), 0.1);
    EXPECT_EQ(cappedFrameTime(0.1), 0.1);
    EXPECT_EQ(cappedFrameTime(0.02), 0.02);
}

// ---- On the test window ----

std::vector<float> getFloats(GLenum what, int n) {
    std::vector<float> v(16);
    glGetFloatv(what, v.data());
    v.resize(n);
    return v;
}

std::vector<float> lightParam(GLenum light, GLenum what) {
    std::vector<float> v(4);
    glGetLightfv(light, what, v.data());
    return v;
}

int getInt(GLenum what) {
    GLint v = 0;
    glGetIntegerv(what, &v);
    return v;
}

void expectNear(const std::vector<float> &got, const std::vector<float> &want, const char *what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < got.size(); i++) EXPECT_NEAR(got[i], want[i], 1e-6) << what << " [" << i << "]";
}

// The matrix GL holds against the camera's projection for a depth range, in float.
void expectProjection(const ruv::Viewpoint &camera, double zNear, double zFar) {
    double m[16];
    camera.makeOpenGL(m, zNear, zFar);
    std::vector<float> got = getFloats(GL_PROJECTION_MATRIX, 16);
    for (int i = 0; i < 16; i++) EXPECT_NEAR(got[i], m[i], 1e-6 * (1 + fabs(m[i]))) << "projection [" << i << "]";
}

class FrameworkGL : public GLTest {
protected:
    ruv::Viewpoint camera = testCamera(256, 256);
    void (*savedText)(double) = frameRateText;

    void SetUp() override {
        GLTest::SetUp();
        myCfg = oglOptions();
        myCfg.width = myCfg.height = 256;
        myCtl = nullptr;
        myScene = nullptr;
        avgTime = 0;
        oglLastFrameTime = 0;
        memset(oglToggles, 0, sizeof oglToggles);
        oglMouseButtons = 0;
    }
    void TearDown() override {
        frameRateText = savedText;
        myCtl = nullptr;
        myScene = nullptr;
        glMatrixMode(GL_MODELVIEW);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    }
};

TEST_F(FrameworkGL, StartFrameSetsTheFrameState) {
    // A scene that left a turned model-view behind: the lights are still set under the
    // identity, so they stay fixed in the world.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotated(90, 1, 0, 0);
    glMatrixMode(GL_PROJECTION);
    oglStartFrame(camera);

    EXPECT_EQ(getInt(GL_MATRIX_MODE), GL_MODELVIEW);
    expectNear(getFloats(GL_MODELVIEW_MATRIX, 16), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, "model-view");
    std::vector<float> viewport = getFloats(GL_VIEWPORT, 4);
    expectNear(viewport, {0, 0, 256, 256}, "viewport");
    expectProjection(camera, 0.001, 100000.0);

    struct LightCase {
        GLenum light;
        std::vector<float> position, ambient, diffuse;
    } lights[] = {{GL_LIGHT0, {0, 0, 1, 0}, {0.1f, 0.1f, 0.07f, 0}, {0.8f, 0.8f, 0.56f, 0}},
                  {GL_LIGHT1, {0, 0, -1, 0}, {0.02f, 0.04f, 0.08f, 0}, {0.015f, 0.03f, 0.06f, 0}}};
    for (const LightCase &l : lights) {
        EXPECT_TRUE(glIsEnabled(l.light));
        expectNear(lightParam(l.light, GL_POSITION), l.position, "position");
        expectNear(lightParam(l.light, GL_AMBIENT), l.ambient, "ambient");
        expectNear(lightParam(l.light, GL_DIFFUSE), l.diffuse, "diffuse");
        expectNear(lightParam(l.light, GL_SPECULAR), {0, 0, 0, 1}, "specular");
    }
    std::vector<float> specular(4), shininess(1);
    glGetMaterialfv(GL_BACK, GL_SPECULAR, specular.data());
    glGetMaterialfv(GL_FRONT, GL_SHININESS, shininess.data());
    expectNear(specular, {1, 1, 1, 0}, "material specular");
    EXPECT_EQ(shininess[0], 50.0f);
    EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_EQ(getInt(GL_COLOR_MATERIAL_FACE), GL_FRONT_AND_BACK);
    EXPECT_EQ(getInt(GL_COLOR_MATERIAL_PARAMETER), GL_AMBIENT_AND_DIFFUSE);

    for (GLenum cap : {GL_LIGHTING, GL_NORMALIZE, GL_DEPTH_TEST, GL_BLEND, GL_ALPHA_TEST, GL_MULTISAMPLE})
        EXPECT_TRUE(glIsEnabled(cap)) << std::hex << cap;
    EXPECT_EQ(getInt(GL_DEPTH_FUNC), GL_LEQUAL);
    EXPECT_EQ(getInt(GL_SHADE_MODEL), GL_SMOOTH);
    EXPECT_EQ(getInt(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(getInt(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(getInt(GL_ALPHA_TEST_FUNC), GL_GREATER);
    EXPECT_NEAR(getFloats(GL_ALPHA_TEST_REF, 1)[0], 0.01f, 1e-6);
    GLint envMode = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &envMode);
    EXPECT_EQ(envMode, GL_MODULATE);
}

TEST_F(FrameworkGL, OptionsOffLeaveWhatTheyDoNotOwn) {
    // Without lighting, normalisation stays as it was; without blending, blending and the
    // alpha test stay as the scene left them.
    for (bool before : {false, true}) {
        myCfg.lighting = myCfg.blend = myCfg.depth = false;
        for (GLenum cap : {GL_NORMALIZE, GL_BLEND, GL_ALPHA_TEST}) before ? glEnable(cap) : glDisable(cap);
        glEnable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glAlphaFunc(GL_LESS, 0.5f);
        oglStartFrame(camera);
        EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
        for (GLenum cap : {GL_NORMALIZE, GL_BLEND, GL_ALPHA_TEST})
            EXPECT_EQ(glIsEnabled(cap), before) << std::hex << cap << " was " << before;
        EXPECT_EQ(getInt(GL_ALPHA_TEST_FUNC), GL_LESS);
        EXPECT_EQ(getFloats(GL_ALPHA_TEST_REF, 1)[0], 0.5f);
    }
}

TEST_F(FrameworkGL, ClearsWhatTheOptionsSay) {
    struct Case {
        bool clearScreen, depth, stencil;
    } cases[] = {{true, true, false}, {false, false, false}, {false, true, true}, {true, false, true}};
    for (const Case &c : cases) {
        // Start from a red picture, depth 0.25 and stencil 7 everywhere.
        glDisable(GL_SCISSOR_TEST);
        glClearColor(1, 0, 0, 1);
        glClearDepth(0.25);
        glClearStencil(7);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        glClearDepth(1);
        glClearStencil(0);
        myCfg.clearScreen = c.clearScreen;
        myCfg.depth = c.depth;
        myCfg.stencil = c.stencil;
        myCfg.background = ruv::Vector3dT<double>(0.0, 0.5, 1.0);
        oglStartFrame(camera);
        std::string what = "clear " + std::to_string(c.clearScreen) + " depth " + std::to_string(c.depth) +
                           " stencil " + std::to_string(c.stencil);
        // The clear colour is set even when nothing is cleared.
        expectNear(getFloats(GL_COLOR_CLEAR_VALUE, 4), {0, 0.5f, 1, 0}, what.c_str());
        unsigned char rgb[3];
        float depth = 0;
        unsigned char stencil = 0;
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(128, 128, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        glReadPixels(128, 128, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
        glReadPixels(128, 128, 1, 1, GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, &stencil);
        EXPECT_EQ(rgb[0], c.clearScreen ? 0 : 255) << what;
        EXPECT_EQ(rgb[2], c.clearScreen ? 255 : 0) << what;
        EXPECT_NEAR(depth, c.depth ? 1.0f : 0.25f, 1e-4) << what;
        EXPECT_EQ(stencil, c.stencil ? 0 : 7) << what;
    }
}

TEST_F(FrameworkGL, DepthRangeFromTheController) {
    MinimalController controller;
    struct Case {
        oglController *controller;
        double zRatio, zNear, zFar;
    } cases[] = {{nullptr, 100, 0.001, 100000.0}, {&controller, 100, 0.01, 100}, {&controller, 10, 0.1, 10}};
    for (const Case &c : cases) {
        myCtl = c.controller;
        myCfg.zRatio = c.zRatio;
        glMatrixMode(GL_PROJECTION);
        oglSetViewpoint(camera);
        EXPECT_EQ(getInt(GL_MATRIX_MODE), GL_MODELVIEW);
        expectProjection(camera, c.zNear, c.zFar);
    }
}

// A drawable that takes its time.
class SlowScene : public RecordingDrawable {
public:
    int ms = 0;
    void draw(const ruv::Viewpoint &camera) override {
        RecordingDrawable::draw(camera);
        usleep(ms * 1000);
    }
};

TEST_F(FrameworkGL, DisplayAsksControllerThenDrawsAndTimes) {
    RecordingController controller;
    SlowScene scene;
    myCtl = &controller;
    myScene = &scene;
    myCfg.width = 200;
    myCfg.height = 100;
    scene.ms = 20;
    double before = avgTime;
    ogl_main_display();
    EXPECT_EQ(controller.calls, (std::vector<std::string>{"view 200 100", "zrange 0.01 100"}));
    EXPECT_EQ(scene.calls, (std::vector<std::string>{"draw 200 100"}));
    EXPECT_GE(oglLastFrameTime, 0.0185);  // whole milliseconds: 19 at least
    // The smoothed time moves by the measured time, unless the machine was so busy that
    // the frame went past the cap.
    if (oglLastFrameTime < 0.1) {
        EXPECT_EQ(avgTime, smoothFrameTime(before, oglLastFrameTime));
    }

    // A frame of more than 0.1 s: motion sees 0.1, the average follows the real time.
    scene.ms = 150;
    ogl_main_display();
    EXPECT_EQ(oglLastFrameTime, 0.1);
    EXPECT_GT(avgTime, 0.14);
}

// A controller that takes its time choosing the camera.
class SlowController : public RecordingController {
public:
    int ms = 0;
    ruv::Viewpoint &getViewpoint(int w, int h) override {
        usleep(ms * 1000);
        return RecordingController::getViewpoint(w, h);
    }
};

TEST_F(FrameworkGL, FrameTimeCoversTheCameraUpdate) {
    SlowController controller;
    RecordingDrawable scene;
    myCtl = &controller;
    myScene = &scene;
    controller.ms = 20;
    ogl_main_display();
    EXPECT_GE(oglLastFrameTime, 0.0185);
}

// Frame-rate line drawers standing in for the text.
int textCalls = 0;
double textAverage = -1;
void countText(double average) {
    textCalls++;
    textAverage = average;
}
void failingText(double) { throw std::runtime_error("text drawing failed"); }

TEST_F(FrameworkGL, FrameRateLineRestoresTheProjection) {
    RecordingController controller;
    RecordingDrawable scene;
    myCtl = &controller;
    myScene = &scene;
    int depth = getInt(GL_PROJECTION_STACK_DEPTH);

    for (bool show : {false, true}) {
        myCfg.showFrameRate = show;
        textCalls = 0;
        frameRateText = countText;
        ogl_main_display();
        EXPECT_EQ(textCalls, show ? 1 : 0);
        if (show) {
            EXPECT_EQ(textAverage, avgTime);  // the average after this frame
        }
        EXPECT_EQ(getInt(GL_PROJECTION_STACK_DEPTH), depth);
    }
    // After the line: the projection is current and popped, depth test and texturing off.
    EXPECT_EQ(getInt(GL_MATRIX_MODE), GL_PROJECTION);
    expectProjection(controller.camera, 0.01, 100);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));

    // The real text draws without leaving an error behind.
    frameRateText = savedText;
    ogl_main_display();
    EXPECT_EQ(getInt(GL_PROJECTION_STACK_DEPTH), depth);

    // A drawer that throws: the projection is popped on the way out all the same.
    frameRateText = failingText;
    EXPECT_THROW(ogl_main_display(), std::runtime_error);
    EXPECT_EQ(getInt(GL_PROJECTION_STACK_DEPTH), depth);
    EXPECT_EQ(getInt(GL_MATRIX_MODE), GL_PROJECTION);
    expectProjection(controller.camera, 0.01, 100);
}

// A scene that leaves a turned and scaled model-view behind.
class TurningScene : public RecordingDrawable {
public:
    void draw(const ruv::Viewpoint &camera) override {
        RecordingDrawable::draw(camera);
        glMatrixMode(GL_MODELVIEW);
        glRotated(30, 0, 0, 1);
        glScaled(2, 3, 4);
    }
};

std::vector<float> modelviewUnderText, projectionUnderText;
void matrixText(double) {
    modelviewUnderText = getFloats(GL_MODELVIEW_MATRIX, 16);
    projectionUnderText = getFloats(GL_PROJECTION_MATRIX, 16);
}

TEST_F(FrameworkGL, FrameRateLineIsDrawnUnderIdentityMatrices) {
    // Whatever the scene left, the line lands in the window's corner.
    RecordingController controller;
    TurningScene scene;
    myCtl = &controller;
    myScene = &scene;
    myCfg.showFrameRate = true;
    frameRateText = matrixText;
    ogl_main_display();
    const std::vector<float> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    expectNear(modelviewUnderText, identity, "model-view");
    expectNear(projectionUnderText, identity, "projection");
}

// GPU work that takes at least `seconds` once it runs: full-window blended quads,
// queued and flushed but not waited for. Returns how many quads that took.
int queueGpuWork(double seconds) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    static int quads = 64;
    for (;;) {
        double t0 = secondsNow();
        glBegin(GL_QUADS);
        for (int i = 0; i < quads; i++) {
            glColor4f(i % 2, 0.5f, 0.25f, 0.5f);
            glVertex2f(-1, -1), glVertex2f(1, -1), glVertex2f(1, 1), glVertex2f(-1, 1);
        }
        glEnd();
        glFinish();
        if (secondsNow() - t0 >= seconds || quads > (1 << 22)) break;
        quads *= 2;
    }
    glBegin(GL_QUADS);
    for (int i = 0; i < quads; i++) {
        glColor4f(i % 2, 0.5f, 0.25f, 0.5f);
        glVertex2f(-1, -1), glVertex2f(1, -1), glVertex2f(1, 1), glVertex2f(-1, 1);
    }
    glEnd();
    glFlush();
    glDisable(GL_BLEND);
    return quads;
}

TEST_F(FrameworkGL, FrameTimeLeavesOutGpuWorkQueuedBeforeTheFrame) {
    // Work queued before the frame is waited for before its clock starts: a frame that
    // itself draws next to nothing measures far less than that work takes.
    RecordingController controller;
    RecordingDrawable scene;
    myCtl = &controller;
    myScene = &scene;
    myCfg.showFrameRate = false;
    ogl_main_display();  // warm: the first frame compiles the driver's shaders
    for (int attempt = 0; attempt < 3; attempt++) {
        queueGpuWork(0.2);
        ogl_main_display();
        if (oglLastFrameTime < 0.05) break;  // a busy machine may stall one frame
    }
    EXPECT_LT(oglLastFrameTime, 0.05) << "the frame time took in the 0.2 s of work queued before it";
}

TEST_F(FrameworkGL, BufferViewsNeedTheirBuffer) {
    RecordingController controller;
    RecordingDrawable scene;
    myCtl = &controller;
    myScene = &scene;
    myCfg.showFrameRate = false;
    struct Case {
        bool depth, stencil, keyD, keyS;
        bool shown;
        oglReadback::buftype last;
    } cases[] = {
        {true, false, true, false, true, oglReadback::depthBuffer},
        {false, false, true, false, false, oglReadback::colorBuffer},  // no depth buffer: D does nothing
        {true, false, false, true, false, oglReadback::colorBuffer},   // no stencil buffer: S does nothing
        {false, true, false, true, true, oglReadback::stencilBuffer},
        {true, true, true, true, true, oglReadback::stencilBuffer},  // both: stencil last, on top
        {true, true, false, false, false, oglReadback::colorBuffer},
    };
    for (const Case &c : cases) {
        myCfg.depth = c.depth;
        myCfg.stencil = c.stencil;
        oglToggles['D'] = c.keyD;
        oglToggles['S'] = c.keyS;
        rb.read(0, 0, 1, 1, oglReadback::colorBuffer);  // marks the read-back as untouched
        ogl_main_display();
        std::string what = "depth " + std::to_string(c.depth) + " stencil " + std::to_string(c.stencil) + " D " +
                           std::to_string(c.keyD) + " S " + std::to_string(c.keyS);
        EXPECT_EQ(rb.type, c.last) << what;
        EXPECT_EQ(rb.w, c.shown ? 256 : 1) << what;
        EXPECT_EQ(rb.h, c.shown ? 256 : 1) << what;
    }
}

TEST_F(FrameworkGL, MouseRoutingFromTheBottomLeft) {
    RecordingController controller;
    myCtl = &controller;
    myCfg.height = 700;
    // Left press and release at GLUT's top row, right press at its bottom row while the
    // left is held, motion with and without buttons.
    ogl_main_mouseFn(GLUT_LEFT_BUTTON, GLUT_DOWN, 0, 0);
    ogl_main_mouseFn(GLUT_RIGHT_BUTTON, GLUT_DOWN, 5, 699);
    ogl_main_motionFn(6, 650);
    ogl_main_mouseFn(GLUT_RIGHT_BUTTON, GLUT_UP, 7, 600);
    ogl_main_mouseFn(GLUT_LEFT_BUTTON, GLUT_UP, 8, 500);
    ogl_main_motionFn(9, 400);
    EXPECT_EQ(controller.calls, (std::vector<std::string>{
                                    "down 0 0 700 mask=1",
                                    "down 2 5 1 mask=5",
                                    "drag 5 6 50 mask=5",
                                    "drag 5 7 100 mask=5",  // the release: button still held
                                    "up 2 7 100 mask=1",    // and cleared before mouseUp
                                    "drag 1 8 200 mask=1",
                                    "up 0 8 200 mask=0",
                                    "hover 9 300",
                                }));
    EXPECT_EQ(oglMouseX, 9);
    EXPECT_EQ(oglMouseY, 300);
    EXPECT_EQ(oglMouseButtons, 0);

    // Wheel "buttons" 3 and 4 go by the same rule; numbers past the mask's bits still
    // reach the controller without touching the mask.
    controller.calls.clear();
    ogl_main_mouseFn(3, GLUT_DOWN, 1, 1);
    ogl_main_mouseFn(3, GLUT_UP, 1, 1);
    ogl_main_mouseFn(40, GLUT_DOWN, 1, 1);
    EXPECT_EQ(controller.calls,
              (std::vector<std::string>{"down 3 1 699 mask=8", "drag 8 1 699 mask=8", "up 3 1 699 mask=0",
                                        "down 40 1 699 mask=0"}));
}

TEST_F(FrameworkGL, ReshapeStoresTheSizeWithoutGL) {
    RecordingController controller;
    myCtl = &controller;
    glViewport(1, 2, 3, 4);
    ogl_main_reshape(640, 480);
    EXPECT_EQ(myCfg.width, 640);
    EXPECT_EQ(myCfg.height, 480);
    EXPECT_EQ(controller.calls, (std::vector<std::string>{"reshape 640 480"}));
    expectNear(getFloats(GL_VIEWPORT, 4), {1, 2, 3, 4}, "viewport");
}

TEST_F(FrameworkGL, KeysFlipTheirToggleFirst) {
    RecordingController controller;
    myCtl = &controller;
    for (int key : {97, 97, 68, 200, 112}) ogl_main_keyboard((unsigned char)key, 17, 23);
    EXPECT_EQ(controller.calls, (std::vector<std::string>{"key 97 toggle=1", "key 97 toggle=0", "key 68 toggle=1",
                                                          "key 200 toggle=1", "key 112 toggle=1"}));
    EXPECT_TRUE(oglKey('D', "depth view"));
    EXPECT_TRUE(oglKey((char)200, "upper half"));
    EXPECT_FALSE(oglKey('a', "typed twice"));
}

}  // namespace
