// The main window's callbacks: the reshape rule that leaves the top 50 rows to the
// panel, the display callback's GL state and first picture with the default shaders,
// and the demo's own fatal check.
#include <GL/glew.h>
#include <GL/glut.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "demo/demo.h"
#include "tests/support/gl_context.h"
#include "tests/support/process.h"
#include "tests/support/scripted_gl_errors.h"
#include "tests/support/temp_files.h"

namespace {

TEST(Reshape, SceneGetsAllButTheTop50Rows) {
    glTestContext();
    glTestClearErrors();
    struct Case {
        int w, h, winW, winH;
    };
    const Case cases[] = {
        {800, 600, 800, 550}, {300, 300, 300, 250}, {640, 51, 640, 1},
        {640, 50, 640, 0},    {640, 20, 640, 0},    {-5, 100, 0, 50},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        main_reshape(c.w, c.h);
        EXPECT_EQ(win_w, c.winW);
        EXPECT_EQ(win_h, c.winH);
        GLint vp[4];
        glGetIntegerv(GL_VIEWPORT, vp);
        EXPECT_EQ(vp[0], 0);
        EXPECT_EQ(vp[1], 0);
        EXPECT_EQ(vp[2], c.winW);
        EXPECT_EQ(vp[3], c.winH);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    }
}

// Runs the display callback in a working directory that holds the default shaders.
class DisplayTest : public GLTest {
protected:
    std::string oldDir;
    void SetUp() override {
        GLTest::SetUp();
        char buf[4096];
        oldDir = getcwd(buf, sizeof buf);
        std::string dir = makeTempDir(), src = sourcePath("demo/");
        writeFile(dir + "/vertex.txt", readFile(src + "vertex.txt"));
        writeFile(dir + "/fragment.txt", readFile(src + "fragment.txt"));
        ASSERT_EQ(chdir(dir.c_str()), 0);
        static mainObject_t scene;
        mainObject = &scene;
        spin_x = 0, spin_y = 0, zoom = 1, specExp = 100;
        model_mode = 0, render_mode = 5;
        modelMat = viewMat = light1Mat = ruv::mat4::identity();
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE);
        glPointSize(1);
        glLineWidth(1);
    }
    void TearDown() override {
        EXPECT_EQ(chdir(oldDir.c_str()), 0);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    }
    // Pixel (x, y) from the bottom-left of the last frame. Mesa's software swap copies
    // the back buffer to the window, so the back buffer still holds the frame.
    static void pixel(int x, int y, unsigned char rgb[3]) {
        glReadBuffer(GL_BACK);
        glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
    }
};

TEST_F(DisplayTest, SetsTheFrameState) {
    main_reshape(256, 256);
    main_display();
    float clear[4], point = 0, line = 0;
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_FLOAT_EQ(clear[0], 0.2f);
    EXPECT_FLOAT_EQ(clear[1], 0.3f);
    EXPECT_FLOAT_EQ(clear[2], 0.4f);
    EXPECT_FLOAT_EQ(clear[3], 1.0f);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_POLYGON_SMOOTH));
    GLint src = 0, dst = 0, depthFunc = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &src);
    glGetIntegerv(GL_BLEND_DST_RGB, &dst);
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(depthFunc, GL_LESS);
    glGetFloatv(GL_POINT_SIZE, &point);
    glGetFloatv(GL_LINE_WIDTH, &line);
    EXPECT_EQ(point, 10.0f);
    EXPECT_EQ(line, 10.0f);
}

TEST_F(DisplayTest, FirstFrameIsALitMagentaSphereOnBlueGrey) {
    main_reshape(256, 256);  // a 256 x 206 scene below the panel's rows
    main_display();
    unsigned char rgb[3];
    pixel(2, 2, rgb);
    EXPECT_NEAR(rgb[0], 51, 1);
    EXPECT_NEAR(rgb[1], 76, 1);
    EXPECT_NEAR(rgb[2], 102, 1);
    // The sphere's centre sits 0.3 right of the origin: 0.3 / 1.9 of the half-width.
    int cx = 128 + (int)(128 * (206.0 / 256) * 0.3 / 1.9), cy = 103;
    int brightest = 0;
    for (int dx = -30; dx <= 30; dx += 3) {
        for (int dy = -30; dy <= 30; dy += 3) {
            pixel(cx + dx, cy + dy, rgb);
            EXPECT_GT(rgb[0], 60);  // magenta: red and blue, green only in the highlight
            EXPECT_GT(rgb[2], 60);
            EXPECT_LE(rgb[1], rgb[0]);
            brightest = std::max(brightest, (int)rgb[1]);
        }
    }
    EXPECT_GT(brightest, 150) << "no specular highlight";
}

// An empty viewport draws nothing, but the clear is not bound to the viewport: the
// window still turns blue-grey, and no GL error is left (TearDown).
TEST_F(DisplayTest, WindowOfPanelHeightOrLessStillClearsAndSwaps) {
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    main_reshape(256, 40);
    main_display();
    unsigned char rgb[3];
    pixel(100, 20, rgb);
    EXPECT_NEAR(rgb[0], 51, 1);
    EXPECT_NEAR(rgb[1], 76, 1);
    EXPECT_NEAR(rgb[2], 102, 1);
}

// The demo's own check, in a child process: its message, then abort.
class CheckDeathTest : public GLTest {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        GLTest::SetUp();
    }
};

TEST_F(CheckDeathTest, ReturnsQuietlyWithoutError) {
    Check("nothing pending");
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(CheckDeathTest, PendingErrorEndsWithTheDemosMessage) {
    EXPECT_DEATH(
        {
            glEnable(0x1234);
            Check("somewhere");
        },
        "^FATALITY: OpenGL Error in somewhere: invalid enumerant\n$");
    EXPECT_DEATH(Exit("label", "message"), "^FATALITY: OpenGL Error in label: message\n$");
}

// Each of the callbacks' five checks names its own place: an error answered at the
// n-th glGetError of a callback must be reported under that check's label.
class CheckpointTest : public DisplayTest {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        DisplayTest::SetUp();
    }
};

TEST_F(CheckpointTest, CallbacksUseAllFiveLabels) {
    main_reshape(256, 256);
    scriptGlErrors({});
    main_display();
    int last = glErrorCalls();  // the frame's last check is the callback's own
    ASSERT_GT(last, 2);
    const struct {
        bool display;
        int call;
        const char *label;
    } cases[] = {
        {false, 1, "Before glViewport"},
        {false, 2, "After glViewport"},
        {true, 1, "Entering display routine"},
        {true, 2, "About to draw"},
        {true, last, "Done drawing"},
    };
    for (const auto &c : cases) {
        EXPECT_DEATH(
            {
                scriptGlErrors({{c.call, GL_INVALID_VALUE}});
                if (c.display)
                    main_display();
                else
                    main_reshape(100, 100);
            },
            std::string("^FATALITY: OpenGL Error in ") + c.label + ": invalid value\n$");
    }
}

}  // namespace
