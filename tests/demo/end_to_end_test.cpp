// The real demo as a person uses it, each test on an X display of its own: the window,
// the first picture, the panel's controls, live editing of the shader files, a compile
// error, and a window squeezed to the panel's height.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include "demo_session.h"
#include "process.h"
#include "temp_files.h"

namespace {

// The sphere's centre in window pixels: the scene is the 800 x 550 below the panel's
// 50 rows, and the sphere sits 0.3 right of the origin (0.3 * 550/800 / 1.9 of the half-width).
const int sphereX = 443, sphereY = 325;

bool isBackground(const unsigned char *p) { return abs(p[0] - 51) <= 2 && abs(p[1] - 76) <= 2 && abs(p[2] - 102) <= 2; }
bool isMagenta(const unsigned char *p) { return p[0] > 80 && p[2] > 80 && p[1] + 40 < p[0]; }
bool isGreen(const unsigned char *p) { return p[1] > 80 && p[0] + 40 < p[1] && p[2] + 40 < p[1]; }

// Replaces a shader file at once, as an editor that saves by renaming does, so the demo
// never reads it half-written.
void replaceFile(const std::string &path, const std::string &text) {
    writeFile(path + ".new", text);
    ASSERT_EQ(rename((path + ".new").c_str(), path.c_str()), 0);
}

class DemoEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (access(binPath("lighting_demo").c_str(), X_OK) != 0) GTEST_SKIP() << "lighting_demo not built";
    }
};

TEST_F(DemoEndToEnd, WindowPanelAndFirstPicture) {
    if (!onOwnDisplay()) return;
    DemoSession demo;
    ASSERT_FALSE(demo.window.empty()) << demo.err();
    EXPECT_EQ(shell("xdotool getwindowname " + demo.window), "GLSL Lighting Demo\n");
    std::string info = shell("xwininfo -id " + demo.window);
    EXPECT_NE(info.find("Width: 800\n"), std::string::npos) << info;
    EXPECT_NE(info.find("Height: 600\n"), std::string::npos) << info;

    Picture p = demo.screenshot();
    ASSERT_EQ(p.width, 800);
    ASSERT_EQ(p.height, 600);
    // The panel covers the top strip: none of it is the scene's background.
    EXPECT_LT(p.count(0, 0, 800, 40, isBackground), 800 * 40 / 20);
    // Below it, the scene's corners are the blue-grey background...
    for (int y : {60, 595})
        for (int x : {3, 796}) EXPECT_TRUE(isBackground(p.at(x, y))) << x << "," << y;
    // ...and the middle a lit magenta sphere with a highlight near its centre.
    EXPECT_TRUE(isMagenta(p.at(sphereX, sphereY + 60)));
    EXPECT_TRUE(isMagenta(p.at(sphereX - 60, sphereY)));
    EXPECT_GT(p.count(sphereX - 100, sphereY - 100, sphereX + 100, sphereY + 100, isMagenta), 20000);
    int brightest = 0;
    for (int y = sphereY - 30; y < sphereY + 30; y++)
        for (int x = sphereX - 30; x < sphereX + 30; x++) brightest = std::max(brightest, (int)p.at(x, y)[1]);
    EXPECT_GT(brightest, 150) << "no specular highlight";
    EXPECT_TRUE(demo.running());
    EXPECT_EQ(demo.err(), "");
}

TEST_F(DemoEndToEnd, EditingTheFragmentShaderChangesTheNextFrames) {
    if (!onOwnDisplay()) return;
    DemoSession demo;
    ASSERT_FALSE(demo.window.empty());
    EXPECT_TRUE(isMagenta(demo.screenshot().at(sphereX, sphereY + 60)));
    replaceFile(demo.dir + "/fragment.txt", "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n");
    demo.settle();
    Picture p = demo.screenshot();
    EXPECT_TRUE(isGreen(p.at(sphereX, sphereY + 60)));
    EXPECT_TRUE(isBackground(p.at(3, 595)));
    EXPECT_TRUE(demo.running());
}

TEST_F(DemoEndToEnd, SyntaxErrorEndsTheDemoWithTheCompileMessages) {
    if (!onOwnDisplay()) return;
    DemoSession demo;
    ASSERT_FALSE(demo.window.empty());
    const std::string broken = "void main() { gl_FragColor = vec4(1.0) }\n";
    replaceFile(demo.dir + "/fragment.txt", broken);
    int status = demo.waitForEnd(10);
    ASSERT_NE(status, -1) << "the demo kept running";
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT);
    std::string out = demo.out(), err = demo.err();
    EXPECT_NE(out.find("Compile error on program: " + broken + "\n"), std::string::npos) << out;
    EXPECT_EQ(err.rfind("FATAL OpenGL Error in compilation of GLSL code:: ", 0), 0u) << err;
    EXPECT_NE(err.find("error"), std::string::npos) << err;
}

TEST_F(DemoEndToEnd, WindowOfPanelHeightOrLessKeepsRunning) {
    if (!onOwnDisplay()) return;
    DemoSession demo;
    ASSERT_FALSE(demo.window.empty());
    for (const char *size : {"800 50", "600 20", "800 300"}) {
        shell("xdotool windowsize " + demo.window + " " + size);
        demo.settle(1.0);
        EXPECT_TRUE(demo.running()) << size << ": " << demo.err();
    }
    // Back at 300 rows the scene is 250 high and the sphere is drawn again.
    Picture p = demo.screenshot();
    ASSERT_EQ(p.height, 300);
    EXPECT_GT(p.count(0, 50, p.width, 300, isMagenta), 1000);
    EXPECT_EQ(demo.err(), "");
}

}  // namespace
