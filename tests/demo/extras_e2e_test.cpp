// The opt-in extras in the real demo, each test on an X display of its own: a model
// file drawn as the fifth entry, a texture on the sphere, a time-driven shader, and the
// picture key in both modes.
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "demo/image_file.h"
#include "tests/demo/demo_session.h"
#include "tests/support/process.h"
#include "tests/support/temp_files.h"

namespace {

bool isMagenta(const unsigned char *p) { return p[2] > 80 && abs(p[0] - p[2]) < 40 && p[1] + 60 < p[2]; }
bool isRed(const unsigned char *p) { return p[0] > 150 && p[1] < 60 && p[2] < 60; }
bool isBlue(const unsigned char *p) { return p[2] > 150 && p[0] < 60 && p[1] < 60; }
bool notBackground(const unsigned char *p) { return !isBackground(p); }

// A shader pair that shows the texture as it is, at the coordinates the model sends.
const char *texturedVertex =
    "#version 120\n"
    "uniform mat4 clipMat;\n"
    "void main() { gl_Position = clipMat * gl_Vertex; gl_TexCoord[0] = gl_MultiTexCoord0; }\n";
const char *texturedFragment =
    "#version 120\n"
    "uniform sampler2D tex;\n"
    "void main() { gl_FragColor = texture2D(tex, gl_TexCoord[0].xy); }\n";

std::string shaderFolder(const std::string &vertex, const std::string &fragment) {
    std::string dir = makeTempDir();
    writeFile(dir + "/vertex.txt", vertex);
    writeFile(dir + "/fragment.txt", fragment);
    return dir;
}

class DemoExtras : public ::testing::Test {
protected:
    void SetUp() override {
        if (access(binPath("lighting_demo").c_str(), X_OK) != 0) GTEST_SKIP() << "lighting_demo not built";
    }
};

TEST_F(DemoExtras, ModelFileIsDrawnFirstAndABrokenOneLeavesTheSphere) {
    if (!onOwnDisplay()) return;
    // A square facing the eye, scaled to the unit sphere: about 0.7 each way of its centre.
    std::string dir = makeTempDir();
    writeFile(dir + "/square.obj", "v 0 0 0\nv 4 0 0\nv 4 4 0\nv 0 4 0\nf 1 2 3 4\n");
    writeFile(dir + "/broken.obj", "v 0 0 0\nf 0 1 2\n");
    setenv("GLSL_DEMO_MODEL", (dir + "/square.obj").c_str(), 1);
    {
        DemoSession demo;
        ASSERT_FALSE(demo.window.empty()) << demo.err();
        EXPECT_TRUE(demo.waitForPicture([](const Picture &p) {
            return p.count(sphereX - 40, sphereY - 40, sphereX + 40, sphereY + 40, notBackground) > 3000;
        })) << demo.out();
        Picture p = demo.screenshot();
        EXPECT_EQ(p.count(0, 50, 800, 600, isMagenta), 0);
        EXPECT_EQ(demo.out(), "");
        EXPECT_TRUE(demo.running());
    }
    setenv("GLSL_DEMO_MODEL", (dir + "/broken.obj").c_str(), 1);
    DemoSession demo;
    ASSERT_FALSE(demo.window.empty()) << demo.err();
    EXPECT_TRUE(demo.waitForPicture([](const Picture &p) { return p.count(0, 50, 800, 600, isMagenta) > 10000; }));
    std::string said = demo.out();
    EXPECT_NE(said.find("Cannot load the model " + dir + "/broken.obj: "), std::string::npos) << said;
    EXPECT_NE(said.find("line 2"), std::string::npos) << said;
    EXPECT_TRUE(demo.running());
    unsetenv("GLSL_DEMO_MODEL");
}

// The image's left half red and right half blue: u < 0.5 is the sphere's half with y > 0,
// on the screen the upper half; the seam at u = 0 is on the right.
TEST_F(DemoExtras, SphereShowsTheTextureWhereItsCoordinatesSay) {
    if (!onOwnDisplay()) return;
    std::string dir = makeTempDir();
    std::string ppm = "P3 64 64 255\n";
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) ppm += x < 32 ? "255 0 0\n" : "0 0 255\n";
    writeFile(dir + "/two.ppm", ppm);
    for (const char *type : {"png", "jpg"}) {
        SCOPED_TRACE(type);
        std::string image = dir + "/two." + type;
        shellOutput("convert " + dir + "/two.ppm " + image);
        ASSERT_EQ(access(image.c_str(), R_OK), 0);
        setenv("GLSL_DEMO_TEXTURE", image.c_str(), 1);
        DemoSession demo(shaderFolder(texturedVertex, texturedFragment));
        ASSERT_FALSE(demo.window.empty()) << demo.err();
        EXPECT_TRUE(demo.waitForPixel(sphereX, sphereY - 100, isRed)) << demo.out();
        Picture p = demo.screenshot();
        for (int d : {60, 100, 140}) {
            EXPECT_TRUE(isRed(p.at(sphereX, sphereY - d))) << "above the centre by " << d;
            EXPECT_TRUE(isBlue(p.at(sphereX, sphereY + d))) << "below the centre by " << d;
        }
        EXPECT_EQ(demo.out(), "");
    }
    // A missing image, and one wider than the driver takes: one message naming it, and
    // the demo draws on without it.
    std::vector<unsigned char> row(3 * 20000, 200);
    FILE *f = fopen((dir + "/wide.png").c_str(), "wb");
    std::string why;
    ASSERT_TRUE(f && writePNG(f, row.data(), 20000, 1, &why)) << why;
    fclose(f);
    const std::pair<std::string, std::string> bad[] = {
        {dir + "/none.png", "Cannot read the image " + dir + "/none.png: No such file or directory"},
        {dir + "/wide.png", "Cannot use the image " + dir + "/wide.png: it is 20000 x 1 pixels, and the GL driver takes at most "}};
    for (const auto &b : bad) {
        SCOPED_TRACE(b.first);
        setenv("GLSL_DEMO_TEXTURE", b.first.c_str(), 1);
        DemoSession demo;
        ASSERT_FALSE(demo.window.empty()) << demo.err();
        EXPECT_TRUE(demo.waitForPicture([](const Picture &p) { return p.count(0, 50, 800, 600, isMagenta) > 10000; }));
        std::string said = demo.out();
        EXPECT_EQ(said.rfind(b.second, 0), 0u) << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
        EXPECT_NE(said.find("; going on without a texture\n"), std::string::npos) << said;
        EXPECT_TRUE(demo.running());
    }
    unsetenv("GLSL_DEMO_TEXTURE");
}

// In the on-change mode too: a program that declares time is drawn without pause.
TEST_F(DemoExtras, TimeDrivenShaderChangesByItself) {
    if (!onOwnDisplay()) return;
    for (bool onChange : {false, true}) {
        SCOPED_TRACE(onChange ? "on-change mode" : "default mode");
        if (onChange) setenv("GLSL_DEMO_REDRAW", "on-change", 1);
        DemoSession demo(sourcePath("demo"),
                         "#version 120\n"
                         "uniform float time;\n"
                         "void main() { gl_FragColor = vec4(fract(time), 0.0, 0.0, 1.0); }\n");
        ASSERT_FALSE(demo.window.empty()) << demo.err();
        // From the first frame that draws the sphere (a busy machine may show the cleared
        // scene first), the picture must go on changing with no input at all.
        Picture a;
        EXPECT_TRUE(demo.waitForPicture([&](const Picture &p) {
            a = p;
            return !isBackground(p.at(400, 300));
        })) << demo.err();
        DemoSession::settle(0.5);
        EXPECT_TRUE(demo.waitForPicture([&](const Picture &p) { return changedShare(a, p) > 0.05; }, 5))
            << demo.err();
        EXPECT_TRUE(demo.running()) << demo.err();
        unsetenv("GLSL_DEMO_REDRAW");
    }
}

// With a texture loaded, a tex that is not a sampler is named as the seven are: keep-going
// mode refuses the pair and says why.
TEST_F(DemoExtras, TexOfAnotherTypeIsNamedWhileATextureIsLoaded) {
    if (!onOwnDisplay()) return;
    std::string dir = makeTempDir();
    shellOutput("convert -size 8x8 xc:red " + dir + "/red.png");
    setenv("GLSL_DEMO_TEXTURE", (dir + "/red.png").c_str(), 1);
    setenv("GLSL_DEMO_KEEP_GOING", "1", 1);
    DemoSession demo(sourcePath("demo"),
                     "#version 120\n"
                     "uniform float tex;\n"
                     "void main() { gl_FragColor = vec4(tex); }\n");
    ASSERT_FALSE(demo.window.empty()) << demo.err();
    const std::string said = "fragment.txt: uniform tex is declared float; the demo sends sampler2D";
    for (int i = 0; i < 100 && demo.err().find(said) == std::string::npos; i++) DemoSession::settle(0.1);
    EXPECT_NE(demo.err().find(said), std::string::npos) << demo.err();
    EXPECT_TRUE(demo.running());
    unsetenv("GLSL_DEMO_TEXTURE");
    unsetenv("GLSL_DEMO_KEEP_GOING");
}

// `p` with the pointer over the scene, in the default mode and in keep-going mode.
TEST_F(DemoExtras, PictureKeySavesTheSceneAreaAndNeverOverwrites) {
    if (!onOwnDisplay()) return;
    for (bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "keep-going mode" : "default mode");
        if (keep) setenv("GLSL_DEMO_KEEP_GOING", "1", 1);
        DemoSession demo;
        ASSERT_FALSE(demo.window.empty()) << demo.err();
        ASSERT_TRUE(demo.waitForPixel(sphereX, sphereY, isMagenta));
        shellOutput("xdotool mousemove --window " + demo.window + " 400 300");
        demo.key("p");
        std::string first = demo.dir + "/picture-001.png";
        for (int i = 0; i < 100 && demo.out().find('\n') == std::string::npos; i++) DemoSession::settle(0.1);
        EXPECT_EQ(demo.out(), "Saved picture-001.png (800 x 550)\n");

        Picture saved = loadPicture(first);  // ImageMagick reads it
        ASSERT_EQ(saved.width, 800);
        ASSERT_EQ(saved.height, 550);
        Picture window = demo.screenshot();
        ASSERT_EQ(window.height, 600);
        int differ = 0;
        for (int y = 0; y < 550; y++)
            for (int x = 0; x < 800; x++) {
                const unsigned char *p = saved.at(x, y), *q = window.at(x, y + 50);
                differ += abs(p[0] - q[0]) + abs(p[1] - q[1]) + abs(p[2] - q[2]) > 12;
            }
        EXPECT_LT(differ, 800 * 550 / 200) << "the saved picture is not the window's scene area";

        // A picture-002.png already there is kept; the next goes to 003.
        writeFile(demo.dir + "/picture-002.png", "not ours");
        demo.key("p");
        for (int i = 0; i < 100 && demo.out().find("003") == std::string::npos; i++) DemoSession::settle(0.1);
        EXPECT_EQ(demo.out(), "Saved picture-001.png (800 x 550)\nSaved picture-003.png (800 x 550)\n");
        EXPECT_EQ(readFile(demo.dir + "/picture-002.png"), "not ours");
        EXPECT_EQ(loadPicture(demo.dir + "/picture-003.png").width, 800);
        EXPECT_TRUE(demo.running());
        unsetenv("GLSL_DEMO_KEEP_GOING");
    }
}

// scripts/demo --model and --texture take paths from where the script starts, though
// the demo runs in the shader folder; a missing file is refused before anything runs.
TEST(DemoScriptExtras, ModelAndTextureOptionsTakePathsFromWhereItStarts) {
    std::string repo = sourcePath();
    char scriptBin[PATH_MAX], testBin[PATH_MAX];
    if (!realpath((repo + "/build/bin/lighting_demo").c_str(), scriptBin) ||
        !realpath(binPath("lighting_demo").c_str(), testBin) || std::string(scriptBin) != testBin)
        GTEST_SKIP() << "scripts/demo runs build/bin/lighting_demo, which is not the binary under test";
    std::string here = makeTempDir(), shaders = shaderFolder(texturedVertex, texturedFragment);
    // A square facing the eye, its texture coordinates across the image: left red, right blue.
    writeFile(here + "/square.obj", "v 0 0 0\nv 4 0 0\nv 4 4 0\nv 0 4 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nf 1/1 2/2 3/3 4/4\n");
    std::string ppm = "P3 8 8 255\n";
    for (int i = 0; i < 64; i++) ppm += i % 8 < 4 ? "255 0 0\n" : "0 0 255\n";
    writeFile(here + "/two.ppm", ppm);
    shellOutput("convert " + here + "/two.ppm " + here + "/two.png");

    const char *display = getenv("DISPLAY");
    std::string saved = display ? display : "";
    unsetenv("DISPLAY");
    setenv("DEMO_BUILT", "1", 1);
    setenv("DEMO_SECONDS", "2", 1);
    std::string shot = here + "/shot.png";
    setenv("DEMO_SCREENSHOT", shot.c_str(), 1);
    ProcessResult r = runProcess({"/bin/bash", repo + "/scripts/demo", "--model", "square.obj", "--texture", "two.png", shaders},
                                 false, here);
    EXPECT_TRUE(r.exited(0)) << r.out << r.err;
    Picture p = loadPicture(shot);
    ASSERT_EQ(p.width, 800) << r.err;
    // The square spans about 0.7 either way of the model's centre, which is at the sphere's.
    EXPECT_TRUE(isRed(p.at(sphereX - 60, sphereY))) << r.err;
    EXPECT_TRUE(isBlue(p.at(sphereX + 60, sphereY))) << r.err;

    struct Refusal {
        std::vector<std::string> args;
        std::string said;
    };
    const Refusal refusals[] = {
        {{"--model", "none.obj", shaders}, "demo: no file none.obj\n"},
        {{"--texture"}, "demo: --texture needs a file\n"},
    };
    for (const Refusal &c : refusals) {
        std::vector<std::string> argv = {"/bin/bash", repo + "/scripts/demo"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        ProcessResult q = runProcess(argv, false, here);
        EXPECT_TRUE(q.exited(2)) << q.err;
        EXPECT_EQ(q.err, c.said);
    }
    unsetenv("DEMO_BUILT");
    unsetenv("DEMO_SECONDS");
    unsetenv("DEMO_SCREENSHOT");
    if (display) setenv("DISPLAY", saved.c_str(), 1);
}

}  // namespace
