// Image files: PNG and JPEG read into bottom-up RGBA for GL, the failures that name the
// file, and the PNG writer, read back by the same reader and by ImageMagick.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "demo/image_file.h"
#include "tests/demo/demo_session.h"
#include "tests/support/process.h"
#include "tests/support/temp_files.h"

namespace {

// A 3 x 2 picture, top row first as files hold it: red, green, blue over white, grey, black.
const unsigned char top[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
const unsigned char bottom[3][3] = {{255, 255, 255}, {128, 128, 128}, {0, 0, 0}};

// Plain-text PPM with three columns, two rows and a top value of 255. It stores the bytes exactly,
// so any difference seen later comes from the converted format or the reader. Returns the path for
// use in a convert command.
std::string writePPM(const std::string &dir) {
    std::string ppm = "P3 3 2 255\n";
    // Each row decays to a pointer to its first pixel, so row[x][k] is channel k of column x; top
    // must come first because PPM stores rows downwards.
    for (auto row : {top, bottom})
        for (int x = 0; x < 3; x++)
            ppm += std::to_string(row[x][0]) + " " + std::to_string(row[x][1]) + " " + std::to_string(row[x][2]) + "\n";
    writeFile(dir + "/six.ppm", ppm);
    return dir + "/six.ppm";
}

TEST(ImageFile, ReadsPngAndJpegBottomRowFirst) {
    std::string dir = makeTempDir(), ppm = writePPM(dir);
    struct Case {
        const char *file, *convert;
        int tolerance;  // JPEG is lossy
        int alpha;
    };
    // Half of 255 is 127.5, so the alpha check allows 1 either side of 128. JPEG has no alpha and
    // must come back opaque. 1x1 sampling keeps colour at full resolution; otherwise neighbouring
    // pixels this different would blend beyond the tolerance.
    const Case cases[] = {{"six.png", "", 0, 255},
                          {"six-alpha.png", "-alpha set -channel A -evaluate set 50% +channel", 0, 128},
                          {"six.jpg", "-quality 100 -sampling-factor 1x1", 24, 255}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        std::string path = dir + "/" + c.file;
        shellOutput(std::string("convert ") + ppm + " " + c.convert + " " + path);
        imageRGBA img;
        std::string why;
        ASSERT_TRUE(readImageFile(path, &img, &why)) << why;
        ASSERT_EQ(img.width, 3);
        ASSERT_EQ(img.height, 2);
        // 3 * 2 pixels of 4 bytes, with no row padding. Asserted before the loop, which indexes up
        // to byte 23.
        ASSERT_EQ(img.pixels.size(), 24u);
        for (int y = 0; y < 2; y++)
            for (int x = 0; x < 3; x++) {
                // Row 0 in memory is the picture's bottom row. Pixel (2, 1), the blue one, starts
                // at byte 4 * (3 * 1 + 2) = 20.
                const unsigned char *want = y == 0 ? bottom[x] : top[x], *got = &img.pixels[4 * (3 * y + x)];
                for (int k = 0; k < 3; k++) EXPECT_NEAR(got[k], want[k], c.tolerance) << x << "," << y << " channel " << k;
                EXPECT_NEAR(got[3], c.alpha, 1);
            }
    }
}

TEST(ImageFile, FailuresNameTheFile) {
    std::string dir = makeTempDir(), ppm = writePPM(dir);
    shellOutput("convert " + ppm + " " + dir + "/whole.png");
    // Big enough that a cut falls in the picture data, past the headers.
    shellOutput("convert -size 64x64 gradient:red-blue -quality 100 " + dir + "/whole.jpg");
    std::string png = readFile(dir + "/whole.png"), jpg = readFile(dir + "/whole.jpg");
    writeFile(dir + "/cut.png", png.substr(0, png.size() / 2));
    writeFile(dir + "/cut.jpg", jpg.substr(0, jpg.size() * 3 / 4));
    writeFile(dir + "/text.png", "hello, not a picture\n");
    writeFile(dir + "/empty.png", "");
    struct Case {
        const char *file, *said;
    };
    const Case cases[] = {{"missing.png", "No such file or directory"},
                          {"text.png", "not a PNG or JPEG file"},
                          {"empty.png", "not a PNG or JPEG file"},
                          {"cut.png", ""},
                          {"cut.jpg", "ends early"},
                          {"", "Is a directory"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        std::string path = dir + "/" + c.file;
        imageRGBA img;
        // A non-zero start value, so that the width check below proves a failed read resets the
        // image.
        img.width = 9;
        std::string why;
        EXPECT_FALSE(readImageFile(path, &img, &why));
        // rfind from position 0 can only match at the start, so this is a prefix test.
        EXPECT_EQ(why.rfind("Cannot read the image " + path + ": ", 0), 0u) << why;
        EXPECT_NE(why.find(c.said), std::string::npos) << why;
        EXPECT_EQ(why.find('\n'), std::string::npos) << why;
        EXPECT_EQ(img.width, 0);
        EXPECT_TRUE(img.pixels.empty());
    }
}

// Rows go in bottom first, as glReadPixels gives them; the file has them top first.
TEST(ImageFile, WrittenPngReadsBackTheSame) {
    const int w = 5, h = 3;
    std::vector<unsigned char> rgb(w * h * 3);
    // 37 is odd, so the 45 bytes are all different and a swapped row, pixel or channel shows up.
    for (size_t i = 0; i < rgb.size(); i++) rgb[i] = (unsigned char)(i * 37 % 256);
    std::string path = makeTempDir() + "/out.png";
    FILE *f = fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::string why;
    ASSERT_TRUE(writePNG(f, rgb.data(), w, h, &why)) << why;
    // Closing flushes the buffered bytes; the file is reopened by path below.
    fclose(f);

    imageRGBA back;
    ASSERT_TRUE(readImageFile(path, &back, &why)) << why;
    ASSERT_EQ(back.width, w);
    ASSERT_EQ(back.height, h);
    // Both buffers run bottom row first, so pixel i matches without a flip; only the stride
    // differs, 4 bytes against 3.
    for (int i = 0; i < w * h; i++)
        for (int k = 0; k < 3; k++) EXPECT_EQ(back.pixels[4 * i + k], rgb[3 * i + k]) << i;
    Picture p = loadPicture(path);  // top row first
    ASSERT_EQ(p.width, w);
    ASSERT_EQ(p.height, h);
    // Catches a writer and reader that both flip wrongly, which the round trip would miss. The top
    // left pixel starts at byte 3 * (5 * 2) = 30, where the pattern gives 86, 123, 160.
    for (int k = 0; k < 3; k++) EXPECT_EQ(p.at(0, 0)[k], rgb[3 * (w * (h - 1)) + k]);
}

}  // namespace
