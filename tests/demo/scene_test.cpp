// One frame of the scene: the seven uniforms reach the program with their values, the
// list index picks the GL primitive through the table, and the program is released.
// A test shader pair in a scratch working directory writes every uniform element into
// its own pixel of a float render target, which the test reads back.
#include <GL/glew.h>
#include <GL/glut.h>
#include <gtest/gtest.h>
#include <math.h>
#include <unistd.h>

#include <string>

#include "demo/demo.h"
#include "tests/demo/gl_capture.h"
#include "tests/support/gl_context.h"
#include "tests/support/temp_files.h"

namespace {

// The sphere, with xy doubled, covers the whole one-row target.
const char *coverVertex =
    "#version 130\n"
    "void main() { gl_Position = vec4(gl_Vertex.xy * 2.0, 0.0, 1.0); }\n";

// Pixel i holds: 0-15 clipMat, 16-31 modelMat, 32-35 lightDir, 36-39 cameraLoc,
// 40 spin_x, 41 spin_y, 42 specExp (matrices column-major, as GL stores them).
const char *uniformFragment =
    "#version 130\n"
    "uniform mat4 clipMat, modelMat;\n"
    "uniform vec4 lightDir, cameraLoc;\n"
    "uniform float spin_x, spin_y, specExp;\n"
    "void main() {\n"
    "  int i = int(gl_FragCoord.x);\n"
    "  float v = -12345.0;\n"
    "  if (i < 16) v = clipMat[i / 4][i % 4];\n"
    "  else if (i < 32) v = modelMat[(i - 16) / 4][(i - 16) % 4];\n"
    "  else if (i < 36) v = lightDir[i - 32];\n"
    "  else if (i < 40) v = cameraLoc[i - 36];\n"
    "  else if (i == 40) v = spin_x;\n"
    "  else if (i == 41) v = spin_y;\n"
    "  else if (i == 42) v = specExp;\n"
    "  gl_FragColor = vec4(v, 0.0, 0.0, 1.0);\n"
    "}\n";

const int slots = 43;

class SceneTest : public GLTest {
protected:
    std::string oldDir, dir;
    GLuint fbo = 0, colour = 0;

    void SetUp() override {
        GLTest::SetUp();
        char buf[4096];
        oldDir = getcwd(buf, sizeof buf);
        dir = makeTempDir();
        writeFile(dir + "/vertex.txt", coverVertex);
        writeFile(dir + "/fragment.txt", uniformFragment);
        ASSERT_EQ(chdir(dir.c_str()), 0);

        glGenTextures(1, &colour);
        glBindTexture(GL_TEXTURE_2D, colour);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, slots, 1, 0, GL_RGBA, GL_FLOAT, nullptr);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), (GLenum)GL_FRAMEBUFFER_COMPLETE);
        glViewport(0, 0, slots, 1);
        glDisable(GL_DEPTH_TEST);

        spin_x = 0, spin_y = 0, zoom = 1, specExp = 100;
        model_mode = 0, render_mode = 5;
        win_w = 800, win_h = 550;
        modelMat = viewMat = light1Mat = ruv::mat4::identity();
    }
    void TearDown() override {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &fbo);
        glDeleteTextures(1, &colour);
        EXPECT_EQ(chdir(oldDir.c_str()), 0);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    }

    // Draws one frame and returns the uniform slots.
    std::vector<float> frameUniforms() {
        glClearColor(-1, -1, -1, -1);
        glClear(GL_COLOR_BUFFER_BIT);
        mainObject_t scene;
        scene.draw();
        std::vector<float> rgba(slots * 4);
        glReadPixels(0, 0, slots, 1, GL_RGBA, GL_FLOAT, rgba.data());
        std::vector<float> v(slots);
        for (int i = 0; i < slots; i++) v[i] = rgba[4 * i];
        return v;
    }
};

TEST_F(SceneTest, StartValuesFor800By550) {
    std::vector<float> u = frameUniforms();
    const float clip[16] = {0.6875f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -0.1f, -1, 0.20625f, 0, 0, 1.9f};
    for (int i = 0; i < 16; i++) EXPECT_FLOAT_EQ(u[i], clip[i]) << "clipMat " << i;
    for (int i = 0; i < 16; i++) {
        float expected = i == 12 ? 0.3f : (i % 5 == 0 ? 1.0f : 0.0f);
        EXPECT_EQ(u[16 + i], expected) << "modelMat " << i;
    }
    const float light[4] = {0, 0, 1, 1}, camera[4] = {0, 0, 1.9f, 1};
    for (int i = 0; i < 4; i++) EXPECT_EQ(u[32 + i], light[i]) << "lightDir " << i;
    for (int i = 0; i < 4; i++) EXPECT_EQ(u[36 + i], camera[i]) << "cameraLoc " << i;
    EXPECT_EQ(u[40], 0.0f);
    EXPECT_EQ(u[41], 0.0f);
    EXPECT_EQ(u[42], 100.0f);
}

// A rotation by angle a about axis (x, y, z), column-major, with a translation.
ruv::mat4 rotation(double a, double x, double y, double z, float tx = 0, float ty = 0, float tz = 0) {
    double n = sqrt(x * x + y * y + z * z);
    x /= n, y /= n, z /= n;
    double c = cos(a), s = sin(a), t = 1 - c;
    double rows[3][3] = {{t * x * x + c, t * x * y - s * z, t * x * z + s * y},
                         {t * x * y + s * z, t * y * y + c, t * y * z - s * x},
                         {t * x * z - s * y, t * y * z + s * x, t * z * z + c}};
    ruv::mat4 m = ruv::mat4::identity();
    for (int r = 0; r < 3; r++)
        for (int col = 0; col < 3; col++) m.rowCol(r, col) = rows[r][col];
    m.colRow(3, 0) = tx, m.colRow(3, 1) = ty, m.colRow(3, 2) = tz;
    return m;
}

// Row r, column c of a column-major array.
double el(const float *m, int r, int c) { return m[4 * c + r]; }

TEST_F(SceneTest, PanelValuesAndRotations) {
    spin_x = 0.5f, zoom = 2.5f, specExp = 7.0f;
    win_w = 640, win_h = 430;
    modelMat = rotation(0.7, 1, 2, 3, 0.002f, 0.1f, -0.2f);
    viewMat = rotation(-1.1, 0, 1, 0.5);
    light1Mat = rotation(0.4, 1, 0, 0);
    const ruv::mat4 modelBefore = modelMat;
    std::vector<float> u = frameUniforms();

    // M' is modelMat with 0.3 added to element 12 in double precision, then rounded.
    float shifted[16];
    for (int i = 0; i < 16; i++) shifted[i] = ((const float *)modelMat)[i];
    shifted[12] = (float)(shifted[12] + 0.3);
    ASSERT_NE(shifted[12], 0.002f + 0.3f);  // this case tells the two roundings apart
    for (int i = 0; i < 16; i++) EXPECT_EQ(u[16 + i], shifted[i]) << "modelMat " << i;
    for (int i = 0; i < 16; i++) EXPECT_EQ(((const float *)modelMat)[i], ((const float *)modelBefore)[i]);

    // clipMat = P * viewMat * M'.
    double P[4][4] = {{zoom * 430.0 / 640.0, 0, 0, 0}, {0, zoom, 0, 0}, {0, 0, -0.1, 0}, {0, 0, -1, 1.9}};
    const float *V = viewMat;
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) {
            double sum = 0;
            for (int k = 0; k < 4; k++)
                for (int j = 0; j < 4; j++) sum += P[r][k] * el(V, k, j) * el(shifted, j, c);
            EXPECT_NEAR(u[4 * c + r], sum, 1e-5) << "clipMat row " << r << " column " << c;
        }

    // lightDir: the light's rotated z axis plus its translation column; cameraLoc: the eye
    // (0, 0, 1.9) carried back through the transposed view rotation.
    const float *L = light1Mat;
    for (int j = 0; j < 4; j++) EXPECT_NEAR(u[32 + j], L[8 + j] + L[12 + j], 1e-6) << "lightDir " << j;
    for (int j = 0; j < 4; j++) EXPECT_NEAR(u[36 + j], 1.9 * V[4 * j + 2] + V[4 * j + 3], 1e-6) << "cameraLoc " << j;
    EXPECT_EQ(u[40], 0.5f);
    EXPECT_EQ(u[41], 0.0f);
    EXPECT_EQ(u[42], 7.0f);
}

TEST_F(SceneTest, EmptyViewportWidthGivesNonFiniteScaleAndNoError) {
    win_w = 0;
    std::vector<float> u = frameUniforms();
    EXPECT_FALSE(std::isfinite(u[0])) << u[0];
    EXPECT_EQ(u[5], 1.0f);
}

TEST_F(SceneTest, TransposeSwapsRowsAndColumns) {
    ruv::mat4 m;
    for (int i = 0; i < 16; i++) ((float *)m)[i] = i + 1;
    ruv::mat4 t = transpose(m);
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) EXPECT_EQ(t.rowCol(r, c), m.rowCol(c, r));
}

// Nine points drawn through the scene: each list entry's GL primitive shows in how many
// primitives the points form. Entries 2 and 3 are the strip and the loop, in that order.
TEST_F(SceneTest, ListIndexPicksThePrimitiveThroughTheTable) {
    struct Row {
        const char *name;
        GLuint64 primitives;
    };
    const Row rows[] = {{"GL_POINTS", 9},    {"GL_LINES", 4},          {"GL_LINE_STRIP", 8},
                        {"GL_LINE_LOOP", 9}, {"GL_TRIANGLES", 3},      {"GL_TRIANGLE_STRIP", 7},
                        {"GL_TRIANGLE_FAN", 7}, {"GL_QUADS", 2},       {"GL_QUAD_STRIP", 3}};
    model_mode = 2;
    int i = 0;
    for (; render_mode_names[i]; i++) {
        ASSERT_LT(i, 9);
        SCOPED_TRACE(rows[i].name);
        EXPECT_STREQ(render_mode_names[i], rows[i].name);
        render_mode = i;
        mainObject_t scene;
        EXPECT_EQ(countPipeline([&] { scene.draw(); }).primitives, rows[i].primitives);
    }
    EXPECT_EQ(i, 9);
}

// Every entry of the model table draws what its routine sends alone; an index past the
// table, or below it, draws nothing.
TEST_F(SceneTest, ModelIndexPicksTheModelAndOthersDrawNothing) {
    render_mode = 0;  // points: one primitive per vertex sent
    const int n = demo_model_count();
    for (int mode = -1; mode <= n; mode++) {
        SCOPED_TRACE(mode);
        model_mode = mode;
        GLuint64 alone = 0;
        if (mode >= 0 && mode < n)
            alone = countPipeline([&] {
                        glBegin(GL_POINTS);
                        demo_models[mode].draw();
                        glEnd();
                    }).primitives;
        mainObject_t scene;
        EXPECT_EQ(countPipeline([&] { scene.draw(); }).primitives, alone);
        if (mode >= 0 && mode < n) {
            EXPECT_GT(alone, 0u);
        }
    }
    // The stock points, all but the torus (GLUT's own triangles): 1200, 9 and 18 vertices.
    const GLuint64 stock[] = {1200, 0, 9, 18};
    for (int mode : {0, 2, 3}) {
        model_mode = mode;
        mainObject_t scene;
        EXPECT_EQ(countPipeline([&] { scene.draw(); }).primitives, stock[mode]) << mode;
    }
}

// A shader that declares a uniform with another type makes its glUniform call fail; the
// uniform is named first, then the frame goes on to the end and its last check names the
// failure there.
TEST_F(SceneTest, UniformOfTheWrongTypeEndsTheDemoAtEndDraw) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    writeFile(dir + "/fragment.txt",
              "#version 130\n"
              "uniform vec3 lightDir;\n"
              "void main() { gl_FragColor = vec4(lightDir, 1.0); }\n");
    EXPECT_DEATH(
        {
            mainObject_t scene;
            scene.draw();
        },
        "^fragment.txt: uniform lightDir is declared vec3; the demo sends vec4\n"
        "FATAL OpenGL Error in end draw: invalid operation\n$");
}

TEST_F(SceneTest, ProgramIsReleasedAndDeletedAfterTheFrame) {
    mainObject_t scene;
    scene.draw();
    GLint current = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
    // Every name handed out between two probes belonged to a frame's program or shaders;
    // none of them is left.
    GLhandleARB before = glCreateProgramObjectARB();
    scene.draw();
    scene.draw();
    GLhandleARB after = glCreateProgramObjectARB();
    EXPECT_GE(after, before + 6);
    for (GLhandleARB h = before + 1; h < after; h++) {
        EXPECT_FALSE(glIsProgram(h)) << h;
        EXPECT_FALSE(glIsShader(h)) << h;
    }
    glDeleteObjectARB(before);
    glDeleteObjectARB(after);
}

// With nothing asked for, a frame makes the seven look-ups and sets of the uniform
// table in their order with their values; the only addition is the look-up of "time",
// which this program does not declare, so nothing is set for it and no texture unit is
// chosen.
TEST_F(SceneTest, DefaultFrameMakesTheSevenUniformCallsAndOneLookUpMore) {
    std::vector<ProgramCall> calls;
    {
        ProgramCallRecorder record;
        mainObject_t scene;
        scene.draw();
        calls = record.calls;
    }
    std::vector<float> identity(16, 0.0f);
    for (int i = 0; i < 16; i++) identity[i] = i % 5 == 0 ? 1.0f : 0.0f;
    std::vector<float> shifted = identity;
    shifted[12] = 0.3f;
    const std::vector<ProgramCall> expected = {
        {"location", "spin_x", {}},    {"1f", "spin_x", {0}},
        {"location", "spin_y", {}},    {"1f", "spin_y", {0}},
        {"location", "specExp", {}},   {"1f", "specExp", {100}},
        {"location", "modelMat", {}},  {"m4fv", "modelMat", shifted},
        {"location", "lightDir", {}},  {"4fv", "lightDir", {0, 0, 1, 1}},
        {"location", "cameraLoc", {}}, {"4fv", "cameraLoc", {0, 0, 1.9f, 1}},
        {"location", "clipMat", {}},   {"m4fv", "clipMat", {0.6875f, 0, 0, 0, 0, 1, 0, 0, 0, 0, -0.1f, -1, 0.20625f, 0, 0, 1.9f}},
        {"location", "time", {}},
    };
    ASSERT_EQ(calls.size(), expected.size());
    for (size_t i = 0; i < calls.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(calls[i].call, expected[i].call);
        EXPECT_EQ(calls[i].name, expected[i].name);
        ASSERT_EQ(calls[i].values.size(), expected[i].values.size());
        for (size_t k = 0; k < calls[i].values.size(); k++) EXPECT_FLOAT_EQ(calls[i].values[k], expected[i].values[k]) << k;
    }
    EXPECT_FALSE(scene_uses_time());
    EXPECT_FALSE(send_texcoords);
    GLint bound = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, (GLint)colour);  // the fixture's, untouched
}

// A program that declares time gets it after the seven, in seconds since GLUT started,
// and the scene then counts as changing by itself.
TEST_F(SceneTest, TimeIsSetAfterTheSevenWhenDeclared) {
    writeFile(dir + "/fragment.txt",
              "#version 130\n"
              "uniform float time, specExp;\n"
              "void main() { gl_FragColor = vec4(fract(time), specExp, 0.0, 1.0); }\n");
    std::vector<ProgramCall> calls;
    float before, after;
    {
        ProgramCallRecorder record;
        mainObject_t scene;
        before = glutGet(GLUT_ELAPSED_TIME) / 1000.0f;
        scene.draw();
        after = glutGet(GLUT_ELAPSED_TIME) / 1000.0f;
        calls = record.calls;
    }
    ASSERT_GE(calls.size(), 2u);
    const ProgramCall &set = calls.back(), &look = calls[calls.size() - 2];
    EXPECT_EQ(look.call, "location");
    EXPECT_EQ(look.name, "time");
    EXPECT_EQ(set.call, "1f");
    EXPECT_EQ(set.name, "time");
    ASSERT_EQ(set.values.size(), 1u);
    EXPECT_GE(set.values[0], before);
    EXPECT_LE(set.values[0], after);
    EXPECT_GT(set.values[0], 0.0f);
    EXPECT_TRUE(scene_uses_time());

    writeFile(dir + "/fragment.txt", uniformFragment);
    mainObject_t scene;
    scene.draw();
    EXPECT_FALSE(scene_uses_time());
}

}  // namespace
