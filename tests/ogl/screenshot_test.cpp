// Snapshots: the window-free steps with numbers (tile side, refusals, box filter, file
// layout), then whole snapshots of a small scene in real windows: progress lines, the
// file an outside reader sees, tiles that join without seams, and the failure paths.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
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

TEST(SnapshotSteps, RefusesWhatWouldLoopForeverOrOverflow) {
    struct {
        int w, h, aa, tw, th;
        bool refused;
    } cases[] = {
        {4096, 4096, 2, 512, 512, false}, {1, 1, 1, 1, 1, false},       {300, 200, 2, 2, 2, false},
        {0, 200, 1, 512, 512, true},      {300, -1, 1, 512, 512, true}, {300, 200, 0, 512, 512, true},
        {300, 200, -2, 512, 512, true},   {300, 200, 4, 2, 512, true},  {300, 200, 4, 512, 2, true},
        {300, 200, 1, 0, 0, true},        {1 << 30, 8, 4, 512, 512, true},
    };
    for (auto c : cases) {
        const char *why = snapshotRefusal(c.w, c.h, c.aa, c.tw, c.th);
        EXPECT_EQ(why != nullptr, c.refused) << c.w << " x " << c.h << " aa " << c.aa << " tiles " << c.tw << " x "
                                             << c.th << ": " << (why ? why : "accepted");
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

TEST_F(Snapshot, RefusedCallsSayWhyAndWriteNothing) {
    useWindow(100, 70);
    struct {
        int w, h, aa;
    } cases[] = {{0, 10, 1}, {10, -3, 1}, {10, 10, 0}, {10, 10, -1}, {10, 10, 65}};
    for (auto c : cases) {
        std::string out, path = shoot(c.w, c.h, c.aa, "refused.ppm", &out);
        EXPECT_EQ(out.rfind("Can't make a ", 0), 0u) << out;
        EXPECT_EQ(out.find("Rendering"), std::string::npos) << out;
        EXPECT_NE(access(path.c_str(), F_OK), 0);
    }
}

TEST_F(Snapshot, UnwritablePathIsReportedAndTheProgramGoesOn) {
    useWindow(100, 70);
    std::string out, path = shoot(20, 10, 1, "no/such/dir/x.ppm", &out);
    EXPECT_NE(out.find("Can't create file '" + path + "'!\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Wrote"), std::string::npos) << out;
    // A later snapshot works.
    shoot(20, 10, 1, "after.ppm", &out);
    EXPECT_NE(out.find("Wrote 20 x 10"), std::string::npos) << out;
}

TEST_F(Snapshot, WriteErrorIsReportedInsteadOfWrote) {
    useWindow(100, 70);
    std::string out = printed([] { oglScreenshot(64, 64, 1, "/dev/full"); });
    EXPECT_NE(out.find("Can't write file '/dev/full': No space left on device!\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("Wrote"), std::string::npos) << out;
}

TEST_F(Snapshot, FailedAllocationIsReportedAndNothingIsWritten) {
    useWindow(100, 70);
    std::string path = dir + "/big.ppm", log = dir + "/log";
    fflush(stdout);
    pid_t pid = fork();
    if (pid == 0) {
        alarm(20);  // should the buffer come after all, rendering in a forked GL context may hang
        // 1 TB of output cannot be had (the failure comes from the allocation seam, so
        // neither the machine's overcommit policy nor a sanitizer's allocator matters).
        ogl_detail::failAllocationsFrom((size_t)1 << 36);
        int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 1);
        oglScreenshot(600000, 600000, 1, path.c_str());
        fflush(stdout);
        _exit(0);  // no exit handlers: they belong to the parent's GL context
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::string out = readFile(log);
    EXPECT_NE(out.find("Can't allocate 1080000000000 bytes for the 600000 x 600000 snapshot; nothing written to '" + path + "'!\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("Rendering output section"), std::string::npos) << out;
    EXPECT_NE(access(path.c_str(), F_OK), 0);
}

}  // namespace
