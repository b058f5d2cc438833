// Every folder of demo/lessons/, one case each: its pair compiles and links on the GL
// driver and under the reference GLSL front end, the real demo draws the sphere with it,
// and the README's gallery has its picture.
#include <dirent.h>
#include <stdlib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/demo/demo_session.h"
#include "tests/support/process.h"
#include "tests/support/temp_files.h"

namespace {

const std::string repo = sourcePath();

std::vector<std::string> lessonFolders() {
    std::vector<std::string> names;
    if (DIR *d = opendir((repo + "/demo/lessons").c_str())) {
        while (dirent *e = readdir(d))
            if (e->d_name[0] != '.' && e->d_type == DT_DIR) names.push_back(e->d_name);
        closedir(d);
    }
    // By the number they start with, so that 10 comes after 9.
    std::sort(names.begin(), names.end(), [](const std::string &a, const std::string &b) {
        return atoi(a.c_str()) != atoi(b.c_str()) ? atoi(a.c_str()) < atoi(b.c_str()) : a < b;
    });
    return names;
}

class Lesson : public ::testing::TestWithParam<std::string> {
protected:
    std::string folder() const { return repo + "/demo/lessons/" + GetParam(); }
};

TEST(Lessons, AtLeastSixInTeachingOrder) {
    std::vector<std::string> names = lessonFolders();
    ASSERT_GE(names.size(), 6u);
    // Folder names start with their place in the course, so a listing shows the order.
    for (size_t i = 0; i < names.size(); i++) EXPECT_EQ(names[i].rfind(std::to_string(i + 1) + "-", 0), 0u) << names[i];
}

// Every byte of the lessons' images and model comes from scripts/lesson-assets: a fresh
// run gives the committed files.
TEST(Lessons, AssetsAreWhatTheScriptMakes) {
    std::string dir = makeTempDir();
    ProcessResult r = runProcess({repo + "/scripts/lesson-assets", dir}, true);
    ASSERT_TRUE(r.exited(0)) << r.out;
    for (const char *f : {"8-texture-map/texture.png", "9-lighting-map/texture.png", "11-own-model/knot.obj"}) {
        SCOPED_TRACE(f);
        std::string made = readFile(dir + "/" + f);
        EXPECT_FALSE(made.empty());
        EXPECT_TRUE(made == readFile(repo + "/demo/lessons/" + f)) << "run scripts/lesson-assets";
    }
}

TEST_P(Lesson, CompilesAndLinks) {
    std::string v = folder() + "/vertex.txt", f = folder() + "/fragment.txt";
    ProcessResult driver = runProcess({binPath("shader_probe"), "files", v, f});
    EXPECT_TRUE(driver.exited(0) && driver.out == "linked\n") << driver.out << driver.err;

    // The front end picks the stage from the file name.
    std::string dir = makeTempDir();
    writeFile(dir + "/lesson.vert", readFile(v));
    writeFile(dir + "/lesson.frag", readFile(f));
    ProcessResult front = runProcess({"/usr/bin/env", "glslangValidator", "-l", dir + "/lesson.vert", dir + "/lesson.frag"}, true);
    EXPECT_TRUE(front.exited(0)) << (front.exited(127) ? "glslangValidator missing: run scripts/setup\n" : "") << front.out;
}

TEST_P(Lesson, DemoDrawsTheSphere) {
    if (!onOwnDisplay()) return;
    DemoSession demo(folder());
    ASSERT_FALSE(demo.window.empty()) << demo.err();
    Picture p = demo.screenshot();
    ASSERT_EQ(p.width, 800);
    ASSERT_EQ(p.height, 600);
    // A 200-pixel square inside the sphere's disc is all model, the corners are not.
    int background = p.count(sphereX - 100, sphereY - 100, sphereX + 100, sphereY + 100, isBackground);
    EXPECT_EQ(background, 0);
    for (int y : {60, 595})
        for (int x : {3, 796}) EXPECT_TRUE(isBackground(p.at(x, y))) << x << "," << y;
    EXPECT_TRUE(demo.running());
    EXPECT_EQ(demo.err(), "");
}

TEST_P(Lesson, HasItsReadmeAndGalleryPicture) {
    EXPECT_FALSE(readFile(folder() + "/README.md").empty());
    std::string picture = "docs/lessons/" + GetParam() + ".png";
    EXPECT_EQ(access((repo + "/" + picture).c_str(), R_OK), 0) << "run scripts/lesson-gallery";
    EXPECT_NE(readFile(repo + "/README.md").find("(" + picture + ")"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Folders, Lesson, ::testing::ValuesIn(lessonFolders()),
                         [](const testing::TestParamInfo<std::string> &info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace
