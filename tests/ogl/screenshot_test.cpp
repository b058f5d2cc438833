// Snapshots: the window-free steps with numbers (tile side, refusals, box filter, file
// layout), then whole snapshots of a small scene in real windows: progress lines, the
// file an outside reader sees, tiles that join without seams, and the failure paths.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ogl/alloc_internal.h"
#include "ogl/framework_internal.h"
#include "ogl/ogl.h"
#include "ogl/screenshot_internal.h"
#include "tests/support/gl_context.h"
#include "tests/support/process.h"
#include "tests/support/recording_controller.h"
#include "tests/support/temp_files.h"

using namespace ogl_detail;
typedef ruv::Vector3dT<double> V;

namespace {

TEST(SnapshotSteps, TileSideIsTheLargestPowerOfTwoUpTo1024InTheWindow) {
    struct {
        int window, tile;
    } cases[] = {{1000, 512}, {700, 512}, {1024, 1024}, {1025, 1024}, {4000, 1024}, {512, 512}, {511, 256},
                 {3, 2},      {2, 2},     {1, 1},       {0, 0},       {-7, 0}};
    for (auto c : cases) EXPECT_EQ(tileSide(c.window), c.tile) << c.window;
}

TEST(SnapshotSteps, RefusesWhatWouldLoopForeverOverflowOrTakeHours) {
    struct {
        int w, h, aa, tw, th;
        const char *says;  // null: accepted
    } cases[] = {
        {4096, 4096, 2, 512, 512, nullptr},
        {4096, 4096, 2, 32, 32, nullptr},  // exactly 65536 tiles
        {4096, 1024, 2, 1024, 16, nullptr},
        {300, 200, 1, 16, 16, nullptr},
        {0, 0, 1, 0, 0, nullptr},  // no pixels, so no tiles to fit the window
        {0, 200, 2, 1, 1, nullptr},
        {300, 0, 1, 512, 512, nullptr},
        {4096, 4096, 2, 16, 16,
         "it would take 262144 tiles of 16 x 16, more than 65536; the window must be at least 32 x 32 pixels"},
        {4096, 4096, 2, 32, 16,
         "it would take 131072 tiles of 32 x 16, more than 65536; the window must be at least 32 x 32 pixels"},
        {4096, 4096, 2, 8, 8, "its tiles would be 8 x 8 pixels, under 16; the window must be at least 32 x 32 pixels"},
        {4096, 4096, 2, 2, 2, "its tiles would be 2 x 2 pixels, under 16; the window must be at least 32 x 32 pixels"},
        {300, 200, 1, 8, 512, "its tiles would be 8 x 512 pixels, under 16; the window must be at least 16 x 16 pixels"},
        {300, 200, 32, 16, 512,
         "the antialiasing factor is larger than a tile side (16 x 512); the window must be at least 32 x 32 pixels"},
        {1 << 20, 1 << 20, 1, 1024, 1024, "it would take 1048576 tiles even of 1024 x 1024, more than 65536"},
        {300, 200, 2000, 1024, 1024, "the antialiasing factor is larger than the largest tile (1024)"},
        {-1, 200, 1, 512, 512, "the size must not be negative"},
        {300, -1, 1, 512, 512, "the size must not be negative"},
        {300, 200, 0, 512, 512, "the antialiasing factor must be positive"},
        {300, 200, -2, 512, 512, "the antialiasing factor must be positive"},
        {1 << 30, 8, 4, 512, 512, "the enlarged image is too large"},
    };
    for (auto c : cases) {
        char buf[200];
        const char *why = snapshotRefusal(c.w, c.h, c.aa, c.tw, c.th, buf, sizeof buf);
        EXPECT_STREQ(why, c.says) << c.w << " x " << c.h << " aa " << c.aa << " tiles " << c.tw << " x " << c.th;
    }
}

// An RGBA tile whose every sample tells where it is: red = column, green = row, blue
// = 200, alpha = 77 (which must never show).
std::vector<unsigned char> labelledTile(int tw, int th) {
    std::vector<unsigned char> t(tw * th * 4);
    for (int r = 0; r < th; r++)
        for (int c = 0; c < tw; c++) {
            unsigned char *p = &t[(c + tw * r) * 4];
            p[0] = c, p[1] = r, p[2] = 200, p[3] = 77;
        }
    return t;
}

TEST(SnapshotSteps, BoxFilterWithOneSampleCopies) {
    std::vector<unsigned char> tile = labelledTile(8, 8), out(10 * 6 * 3, 9);
    boxFilterTile(tile.data(), 8, 1, 4, 2, 10, 6, out.data(), 10);  // output pixels 4..9 x 2..5
    for (int y = 0; y < 6; y++)
        for (int x = 0; x < 10; x++) {
            const unsigned char *p = &out[(y * 10 + x) * 3];
            if (x >= 4 && y >= 2) {
                EXPECT_EQ(p[0], x - 4) << x << "," << y;
                EXPECT_EQ(p[1], y - 2) << x << "," << y;
                EXPECT_EQ(p[2], 200);
            } else {
                EXPECT_EQ(p[0], 9) << "outside the section, untouched: " << x << "," << y;
            }
        }
}

TEST(SnapshotSteps, BoxFilterTruncatesTheMean) {
    // One 2 x 2 block with samples 1, 2, 2, 2 in every byte: mean 1.75 gives 1.
    unsigned char tile[4 * 4] = {1, 1, 1, 9, 2, 2, 2, 9, 2, 2, 2, 9, 2, 2, 2, 9};
    unsigned char out[3] = {};
    boxFilterTile(tile, 2, 2, 0, 0, 1, 1, out, 1);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 1);
    EXPECT_EQ(out[2], 1);

    // Blocks of the labelled tile, also for a section away from the output's corner:
    // the truncated mean column and row of each block. Only the section is written.
    struct {
        int aa, tx, ty;
    } blocks[] = {{2, 0, 0}, {2, 5, 3}, {3, 0, 0}, {3, 2, 1}};
    for (auto b : blocks) {
        const int tw = 12, th = 12, w = 11, h = 9;
        std::vector<unsigned char> big = labelledTile(tw, th), pic(w * h * 3, 99);
        int xEnd = std::min(b.tx + tw / b.aa, w), yEnd = std::min(b.ty + th / b.aa, h);
        boxFilterTile(big.data(), tw, b.aa, b.tx, b.ty, xEnd, yEnd, pic.data(), w);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                const unsigned char *p = &pic[(y * w + x) * 3];
                bool inside = x >= b.tx && x < xEnd && y >= b.ty && y < yEnd;
                EXPECT_EQ(p[0], inside ? b.aa * (x - b.tx) + (b.aa - 1) / 2 : 99) << "aa " << b.aa << " at " << x << "," << y;
                EXPECT_EQ(p[1], inside ? b.aa * (y - b.ty) + (b.aa - 1) / 2 : 99) << "aa " << b.aa << " at " << x << "," << y;
                EXPECT_EQ(p[2], inside ? 200 : 99);
            }
    }
    // All 255: sums of 16 samples do not overflow a byte on the way.
    std::vector<unsigned char> white(4 * 4 * 4, 255);
    unsigned char w3[3] = {};
    boxFilterTile(white.data(), 4, 4, 0, 0, 1, 1, w3, 1);
    EXPECT_EQ(w3[0], 255);
}

TEST(SnapshotSteps, PPMHasTheHeaderThenTheTopRowFirst) {
    const int w = 300, h = 200;
    std::vector<unsigned char> rgb(w * h * 3);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            rgb[(y * w + x) * 3 + 0] = x & 255;
            rgb[(y * w + x) * 3 + 1] = y;
            rgb[(y * w + x) * 3 + 2] = 7;
        }
    std::string path = makeTempDir() + "/p.ppm";
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_TRUE(writePPM(f, rgb.data(), w, h));
    fclose(f);
    std::string file = readFile(path);
    ASSERT_EQ(file.size(), 15u + 180000u);
    EXPECT_EQ(file.substr(0, 15), "P6\n300 200\n255\n");
    EXPECT_EQ((unsigned char)file[15 + 1], 199) << "the first pixel is the top-left one: the buffer's last row";
    EXPECT_EQ((unsigned char)file[15 + 0], 0);
    EXPECT_EQ((unsigned char)file[file.size() - 2], 0) << "the file ends with the bottom row";
    EXPECT_EQ((unsigned char)file[file.size() - 3], (299 & 255));
    // An outside reader agrees.
    EXPECT_EQ(runProcess({"/bin/sh", "-c", "pnmfile " + path}).out, path + ":\tPPM raw, 300 by 200  maxval 255\n");
}

TEST(SnapshotSteps, PPMWriteErrorIsReported) {
    std::vector<unsigned char> rgb(64 * 64 * 3, 1);
    FILE *f = fopen("/dev/full", "wb");
    ASSERT_TRUE(f);
    EXPECT_FALSE(writePPM(f, rgb.data(), 64, 64));
    fclose(f);
}

// A camera 2 units in front of a gradient plane: red grows to the right, green to the
// top; a lit sphere and a torus give edges and shading that cross the tiles.
class Scene : public oglDrawable {
public:
    void draw(const ruv::Viewpoint &) override {
        glDisable(GL_LIGHTING);
        glBegin(GL_QUADS);
        glColor3f(0, 0, 0.5f);
        glVertex3f(-2, -2, 0);
        glColor3f(1, 0, 0.5f);
        glVertex3f(3, -2, 0);
        glColor3f(1, 1, 0.5f);
        glVertex3f(3, 3, 0);
        glColor3f(0, 1, 0.5f);
        glVertex3f(-2, 3, 0);
        glEnd();
        glEnable(GL_LIGHTING);
        glColor3f(0.9f, 0.9f, 0.9f);
        glPushMatrix();
        glTranslated(0.3, 0.6, 0.3);
        glutSolidSphere(0.3, 24, 16);
        glTranslated(0.5, -0.3, 0);
        glutSolidTorus(0.07, 0.25, 12, 24);
        glPopMatrix();
    }
};

// What a call printed on standard output.
std::string printed(const std::function<void()> &call) {
    std::string path = makeTempDir() + "/stdout";
    fflush(stdout);
    int saved = dup(1), fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 1);
    close(fd);
    call();
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    return readFile(path);
}

// One GLUT window per size, reused; the framework state points at it and the scene.
class Snapshot : public ::testing::Test {
protected:
    static Scene scene;
    oglTrackballController camera{2, 60, V(0.5, 0.5, 0)};
    std::string dir = makeTempDir();

    void SetUp() override {
        glTestContext();
        myCfg = oglOptions();
        myCtl = &camera;
        myScene = &scene;
    }
    void TearDown() override {
        myCtl = nullptr;
        myScene = nullptr;
        glTestContext();  // the shared test window current again
    }

    void useWindow(int w, int h) {
        static std::vector<std::pair<int, int>> sizes;
        static std::vector<int> ids;
        int id = 0;
        for (size_t i = 0; i < sizes.size(); i++)
            if (sizes[i] == std::make_pair(w, h)) id = ids[i];
        if (!id) {
            glutInitWindowSize(w, h);
            glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
            id = glutCreateWindow("snapshot test");
            glutDisplayFunc([] {});
            sizes.push_back({w, h});
            ids.push_back(id);
            glTestPump();
        }
        glutSetWindow(id);
        ASSERT_EQ(glutGet(GLUT_WINDOW_WIDTH), w);
        ASSERT_EQ(glutGet(GLUT_WINDOW_HEIGHT), h);
        myCfg.width = w;
        myCfg.height = h;
    }

    std::string shoot(int w, int h, int aa, const std::string &name, std::string *out = nullptr) {
        std::string path = dir + "/" + name;
        std::string text = printed([&] { oglScreenshot(w, h, aa, path.c_str()); });
        if (out) *out = text;
        return path;
    }
};
Scene Snapshot::scene;

TEST_F(Snapshot, OneTileInTheDefaultWindow) {
    useWindow(1000, 700);
    std::string out, path = shoot(300, 200, 1, "one.ppm", &out);
    EXPECT_EQ(out,
              "Rendering 300 x 200 (pre-AA) snapshot in pieces of size 512 x 512 \n"
              "Rendering output section starting at (0,0) \n"
              "Wrote 300 x 200 pixel 1-way antialiased image to '" + path + "'\n");
    std::string file = readFile(path);
    ASSERT_EQ(file.size(), 15u + 180000u);
    EXPECT_EQ(file.substr(0, 15), "P6\n300 200\n255\n");
    // Top-left is the plane's low-red, high-green corner; bottom-right the opposite.
    const unsigned char *first = (const unsigned char *)&file[15], *last = (const unsigned char *)&file[file.size() - 3];
    EXPECT_LT(first[0], 90);
    EXPECT_GT(first[1], 150);
    EXPECT_GT(last[0], 150);
    EXPECT_LT(last[1], 90);
    // The same picture as a normal frame of that size would show.
    ruv::Viewpoint &v = camera.getViewpoint(300, 200);
    oglStartFrame(v);
    scene.draw(v);
    std::vector<unsigned char> frame(300 * 200 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, 300, 200, GL_RGB, GL_UNSIGNED_BYTE, frame.data());
    int differ = 0;
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 300 * 3; x++)
            differ += abs(frame[(199 - y) * 900 + x] - (unsigned char)file[15 + y * 900 + x]) > 2;
    EXPECT_LE(differ, 30) << "bytes that differ from the frame";
}

TEST_F(Snapshot, TilesJoinWithoutSeams) {
    // 150 x 100 with 2 x 2 samples: one 512 x 512 tile in a large window; in a 100 x 70
    // one, 64 x 64 tiles, 32 output pixels each, the last column and row only partly used.
    useWindow(1000, 700);
    std::string large = readFile(shoot(150, 100, 2, "large.ppm"));
    useWindow(100, 70);
    std::string out, small = readFile(shoot(150, 100, 2, "small.ppm", &out));
    std::string expected = "Rendering 300 x 200 (pre-AA) snapshot in pieces of size 64 x 64 \n";
    for (int ty = 0; ty < 100; ty += 32)
        for (int tx = 0; tx < 150; tx += 32)
            expected += "Rendering output section starting at (" + std::to_string(tx) + "," + std::to_string(ty) + ") \n";
    expected += "Wrote 150 x 100 pixel 2-way antialiased image to '" + dir + "/small.ppm'\n";
    EXPECT_EQ(out, expected);
    ASSERT_EQ(large.size(), 15u + 150 * 100 * 3);
    ASSERT_EQ(small.size(), large.size());
    int differ = 0, worst = 0;
    for (size_t i = 15; i < large.size(); i++) {
        int d = abs((unsigned char)large[i] - (unsigned char)small[i]);
        differ += d > 2;
        worst = d > worst ? d : worst;
    }
    EXPECT_LE(differ, 20) << "bytes that differ; largest difference " << worst;
}

TEST_F(Snapshot, OneCameraForAllTilesAndNoFrameTiming) {
    // 150 x 100 with 2 x 2 samples in a 100 x 70 window: 5 x 4 tiles of 64 x 64.
    useWindow(100, 70);
    RecordingController controller;
    RecordingDrawable tiles;
    myCtl = &controller;
    myScene = &tiles;
    avgTime = 0.25;
    oglLastFrameTime = 0.05;
    shoot(150, 100, 2, "calls.ppm");
    std::vector<std::string> calls = {"view 300 200"};
    calls.insert(calls.end(), 20, "zrange 0.01 100");
    EXPECT_EQ(controller.calls, calls);
    EXPECT_EQ(tiles.calls, std::vector<std::string>(20, "draw 64 64"));
    EXPECT_EQ(avgTime, 0.25);
    EXPECT_EQ(oglLastFrameTime, 0.05);
}

// The progress lines of a snapshot whose output sections start every ow x oh pixels.
std::string progress(int w, int h, int aa, int tw, int th, const std::string &path) {
    std::string lines = "Rendering " + std::to_string(w * aa) + " x " + std::to_string(h * aa) +
                        " (pre-AA) snapshot in pieces of size " + std::to_string(tw) + " x " + std::to_string(th) + " \n";
    for (int ty = 0; ty < h; ty += th / aa)
        for (int tx = 0; tx < w; tx += tw / aa)
            lines += "Rendering output section starting at (" + std::to_string(tx) + "," + std::to_string(ty) + ") \n";
    return lines + "Wrote " + std::to_string(w) + " x " + std::to_string(h) + " pixel " + std::to_string(aa) +
           "-way antialiased image to '" + path + "'\n";
}

TEST_F(Snapshot, TilesThatAreNotSquare) {
    // A 300 x 100 window gives 256 x 64 tiles: 128 x 32 output pixels each, a 4 x 4 plan
    // for 512 x 128 with 2 x 2 samples. A width taken for a height, or a plan one tile
    // too wide or too high, shows in the lines, the draws and the picture.
    useWindow(300, 100);
    RecordingController controller;
    RecordingDrawable tiles;
    myCtl = &controller;
    myScene = &tiles;
    std::string out, path = shoot(512, 128, 2, "calls.ppm", &out);
    EXPECT_EQ(out, progress(512, 128, 2, 256, 64, path));
    EXPECT_EQ(tiles.calls, std::vector<std::string>(16, "draw 256 64"));

    myCtl = &camera;
    myScene = &scene;
    std::string small = readFile(shoot(512, 128, 2, "small.ppm", &out));
    EXPECT_EQ(out, progress(512, 128, 2, 256, 64, dir + "/small.ppm"));
    useWindow(1000, 700);
    std::string large = readFile(shoot(512, 128, 2, "large.ppm", &out));
    EXPECT_EQ(out, progress(512, 128, 2, 512, 512, dir + "/large.ppm"));
    ASSERT_EQ(small.size(), 15u + 512 * 128 * 3);
    ASSERT_EQ(large.size(), small.size());
    int differ = 0;
    for (size_t i = 15; i < large.size(); i++) differ += abs((unsigned char)large[i] - (unsigned char)small[i]) > 2;
    EXPECT_LE(differ, 20) << "bytes that differ between the tile plans";
}

TEST_F(Snapshot, NoPixelsGiveTheHeaderOnly) {
    useWindow(100, 70);
    struct {
        int w, h;
        const char *header;
    } cases[] = {{0, 0, "P6\n0 0\n255\n"}, {0, 10, "P6\n0 10\n255\n"}, {10, 0, "P6\n10 0\n255\n"}};
    for (auto c : cases) {
        std::string out, path = shoot(c.w, c.h, 2, "empty.ppm", &out);
        EXPECT_EQ(readFile(path), c.header);
        std::string wrote = "Wrote " + std::to_string(c.w) + " x " + std::to_string(c.h) +
                            " pixel 2-way antialiased image to '" + path + "'\n";
        EXPECT_EQ(out.rfind("Rendering " + std::to_string(2 * c.w) + " x " + std::to_string(2 * c.h) + " (pre-AA)", 0), 0u)
            << out;
        EXPECT_EQ(out.find("output section"), std::string::npos) << out;
        EXPECT_EQ(out.substr(out.size() - std::min(out.size(), wrote.size())), wrote) << out;
    }
}

TEST_F(Snapshot, RefusedCallsSayWhyAndWriteNothing) {
    struct {
        int windowW, windowH, w, h, aa;
        const char *why;
    } cases[] = {
        {100, 70, 10, -3, 1, "the size must not be negative"},
        {100, 70, 10, 10, 0, "the antialiasing factor must be positive"},
        {100, 70, 10, 10, -1, "the antialiasing factor must be positive"},
        {100, 70, 10, 10, 65, "the antialiasing factor is larger than a tile side (64 x 64)"},
        // The standard key's snapshot in windows that would have taken hours.
        {8, 8, 4096, 4096, 2, "its tiles would be 8 x 8 pixels, under 16; the window must be at least 32 x 32 pixels"},
        {20, 40, 4096, 4096, 2, "it would take 131072 tiles of 16 x 32, more than 65536; the window must be at least 32 x 32"},
    };
    for (auto c : cases) {
        useWindow(c.windowW, c.windowH);
        std::string out, path = shoot(c.w, c.h, c.aa, "refused.ppm", &out);
        char start[160];
        snprintf(start, sizeof start, "Can't make a %d x %d pixel %d-way antialiased snapshot in a %d x %d window: ", c.w,
                 c.h, c.aa, c.windowW, c.windowH);
        EXPECT_EQ(out.rfind(start + std::string(c.why), 0), 0u) << out;
        EXPECT_EQ(out.find("Rendering"), std::string::npos) << out;
        EXPECT_NE(access(path.c_str(), F_OK), 0);
    }
}

TEST_F(Snapshot, UnwritablePathIsReportedWithItsReasonAndTheProgramGoesOn) {
    useWindow(100, 70);
    std::string out, path = shoot(20, 10, 1, "no/such/dir/x.ppm", &out);
    EXPECT_NE(out.find("Can't create file '" + path + "'!\nReason: No such file or directory\n"), std::string::npos)
        << out;
    EXPECT_EQ(out.find("Wrote"), std::string::npos) << out;
    // A later snapshot works.
    shoot(20, 10, 1, "after.ppm", &out);
    EXPECT_NE(out.find("Wrote 20 x 10"), std::string::npos) << out;
}

TEST_F(Snapshot, TargetsThatAreNotRegularFilesAreRefusedWithoutBlocking) {
    useWindow(100, 70);
    std::string fifo = dir + "/fifo.ppm", folder = dir + "/folder.ppm";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    for (const std::string &target : {fifo, folder, std::string("/dev/full")}) {
        alarm(30);  // a snapshot that blocks on the FIFO ends the test instead of hanging it
        std::string out = printed([&] { oglScreenshot(32, 32, 1, target.c_str()); });
        alarm(0);
        EXPECT_NE(out.find("Can't create file '" + target + "'!\nReason: it exists and is not a regular file\n"),
                  std::string::npos)
            << out;
        EXPECT_EQ(out.find("Wrote"), std::string::npos) << out;
    }
    struct stat st;
    EXPECT_TRUE(stat(fifo.c_str(), &st) == 0 && S_ISFIFO(st.st_mode));
    EXPECT_TRUE(stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode));
    EXPECT_NE(access((dir + "/.fifo.ppm.partial").c_str(), F_OK), 0);
}

// A picture of w x h whose every byte is seed.
std::vector<unsigned char> filled(int w, int h, unsigned char seed) { return std::vector<unsigned char>(w * h * 3, seed); }

TEST(SnapshotFile, FailedOrKilledWritesLeaveTheOldSnapshotAsItWas) {
    // A file-size limit below the new picture's size: with SIGXFSZ ignored the write
    // fails and is reported; with its default action the kernel kills the writer
    // halfway through, as any kill during the write would.
    struct {
        bool ignoreSignal;
        bool partialLeft;
    } cases[] = {{true, false}, {false, true}};
    for (auto c : cases) {
        std::string dir = makeTempDir(), path = dir + "/snapshot.ppm", partial = dir + "/.snapshot.ppm.partial";
        std::vector<unsigned char> before = filled(100, 100, 11), after = filled(200, 200, 22);
        ASSERT_TRUE(saveSnapshot(path.c_str(), before.data(), 100, 100));
        ASSERT_EQ(chmod(path.c_str(), 0640), 0);
        std::string old = readFile(path), log = dir + "/log";
        fflush(stdout);
        pid_t pid = fork();
        if (pid == 0) {
            int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(fd, 1);
            signal(SIGXFSZ, c.ignoreSignal ? SIG_IGN : SIG_DFL);
            struct rlimit limit = {64 * 1024, 64 * 1024};  // as ulimit -f 64
            setrlimit(RLIMIT_FSIZE, &limit);
            bool saved = saveSnapshot(path.c_str(), after.data(), 200, 200);
            fflush(stdout);
            _exit(saved ? 1 : 0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (c.ignoreSignal) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            EXPECT_EQ(readFile(log), "Can't write file '" + path + "': File too large!\n");
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
        }
        EXPECT_TRUE(readFile(path) == old) << "the old snapshot changed";
        EXPECT_EQ(access(partial.c_str(), F_OK) == 0, c.partialLeft);

        // The next snapshot clears what the killed one left, and keeps the permissions.
        ASSERT_TRUE(saveSnapshot(path.c_str(), after.data(), 200, 200));
        EXPECT_EQ(readFile(path).size(), 15u + 200 * 200 * 3);
        EXPECT_NE(access(partial.c_str(), F_OK), 0);
        struct stat st;
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u);
    }
}

TEST_F(Snapshot, FailedAllocationIsReportedAndNothingIsWritten) {
    useWindow(100, 70);
    std::string path = dir + "/big.ppm", log = dir + "/log";
    fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        alarm(20);  // should the buffer come after all, rendering in a forked GL context may hang
        // The largest plan the window allows, 768 MiB of output, cannot be had (the failure
        // comes from the allocation seam, so neither the machine's overcommit policy nor a
        // sanitizer's allocator matters).
        ogl_detail::failAllocationsFrom((size_t)1 << 28);
        int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        oglScreenshot(16384, 16384, 1, path.c_str());
        fflush(stdout);
        _exit(0);  // no exit handlers: they belong to the parent's GL context
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::string out = readFile(log);
    EXPECT_NE(out.find("Can't allocate 805306368 bytes for the 16384 x 16384 snapshot; nothing written to '" + path + "'!\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("Rendering output section"), std::string::npos) << out;
    EXPECT_NE(access(path.c_str(), F_OK), 0);
}

}  // namespace
