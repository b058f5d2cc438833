// The model list: one table gives the panel's names and the drawing routines; a model
// file becomes the fifth entry and the one the demo starts on (as triangles), and a file that does not
// load leaves the stock four with one message.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>

#include "demo/demo.h"
#include "tests/demo/gl_capture.h"
#include "tests/support/gl_context.h"
#include "tests/support/temp_files.h"

namespace {

void expectNamesFollowTheTable() {
    int n = demo_model_count();
    for (int i = 0; i < n; i++) EXPECT_STREQ(model_mode_names[i], demo_models[i].name) << i;
    EXPECT_EQ(model_mode_names[n], nullptr);
}

TEST(ModelTable, StockModelsInPanelOrder) {
    const char *stock[] = {"Sphere", "Torus", "9 Points", "Triangle Stack"};
    void (*draws[])() = {drawSphere, drawTorus, drawPoints, drawStack};
    ASSERT_EQ(demo_model_count(), 4);
    for (int i = 0; i < 4; i++) {
        EXPECT_STREQ(demo_models[i].name, stock[i]);
        EXPECT_EQ(demo_models[i].draw, draws[i]);
    }
    expectNamesFollowTheTable();
}

TEST(ModelTable, FileThatDoesNotLoadLeavesTheStockModels) {
    std::string dir = makeTempDir();
    writeFile(dir + "/broken.obj", "v 0 0 0\nf 0 1 2\n");
    for (std::string path : {dir + "/missing.obj", dir + "/broken.obj"}) {
        SCOPED_TRACE(path);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(add_model_file(path.c_str()));
        std::string said = testing::internal::GetCapturedStdout();
        EXPECT_EQ(said.find('\n'), said.size() - 1) << said;  // one line
        EXPECT_NE(said.find(path), std::string::npos) << said;
        EXPECT_NE(said.find("going on with the stock models"), std::string::npos) << said;
        EXPECT_EQ(demo_model_count(), 4);
        EXPECT_EQ(model_mode, 0);
        EXPECT_EQ(render_mode, 5);
        expectNamesFollowTheTable();
    }
}

class ModelTableGL : public GLTest {};

TEST_F(ModelTableGL, ModelFileIsTheFifthEntryNamedAfterItAndStartsOnIt) {
    std::string path = makeTempDir() + "/tetra.obj";
    writeFile(path, "v 1 1 1\nv -1 -1 1\nv -1 1 -1\nv 1 -1 -1\nf 1 2 3\nf 1 4 2\nf 1 3 4\nf 2 4 3\n");
    ASSERT_TRUE(add_model_file(path.c_str()));
    ASSERT_EQ(demo_model_count(), 5);
    EXPECT_STREQ(demo_models[4].name, "tetra.obj");
    EXPECT_EQ(model_mode, 4);
    EXPECT_STREQ(render_mode_names[render_mode], "GL_TRIANGLES");  // the file's corners are triangles
    expectNamesFollowTheTable();
    std::vector<CapturedVertex> v = captureVertices(demo_models[4].draw);
    ASSERT_EQ(v.size(), 12u);
    // Already centred, at distance sqrt(3): every corner lands on the unit sphere.
    for (const CapturedVertex &c : v)
        EXPECT_NEAR(c.pos[0] * c.pos[0] + c.pos[1] * c.pos[1] + c.pos[2] * c.pos[2], 1.0, 1e-6);

    // A second file is refused: the entry keeps its name and its model.
    std::string other = makeTempDir() + "/other.obj";
    writeFile(other, "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
    testing::internal::CaptureStdout();
    EXPECT_FALSE(add_model_file(other.c_str()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Cannot load the model " + other + ": a model file is loaded already\n");
    EXPECT_EQ(demo_model_count(), 5);
    EXPECT_STREQ(demo_models[4].name, "tetra.obj");
    EXPECT_EQ(captureVertices(demo_models[4].draw).size(), 12u);
}

}  // namespace
