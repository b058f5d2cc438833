// A model file: what the OBJ reader keeps (corners, normals, texture coordinates), the
// centring and scale against hand-worked numbers, the one-line failures, and what the
// model sends inside a glBegin block.
#include <GL/glew.h>
#include <gtest/gtest.h>
#include <math.h>

#include <string>
#include <vector>

#include "demo/model_file.h"
#include "tests/demo/gl_capture.h"
#include "tests/support/gl_context.h"
#include "tests/support/temp_files.h"

namespace {

const float r = (float)M_SQRT1_2;

struct LoadCase {
    const char *name;
    const char *obj;
    std::vector<float> corners;    // expected: normal, position per corner
    std::vector<float> texcoords;  // expected; empty when the file gives none for some corner
};

// The 4 x 3 right triangle at (10, 20, 30): its box's centre is (12, 21.5, 30) and every
// corner lies 2.5 from it, so it is scaled by 0.4.
const char *offsetTriangle = "v 10 20 30\nv 14 20 30\nv 10 23 30\nf 1 2 3\n";

const LoadCase loadCases[] = {
    {"triangle centred and scaled", offsetTriangle,
     {0, 0, 1, -0.8f, -0.6f, 0, 0, 0, 1, 0.8f, -0.6f, 0, 0, 0, 1, -0.8f, 0.6f, 0},
     {}},
    // Face A (1 2 3) has area 0.5 and normal +z; face B (1 2 4) area 1.5 and normal -y.
    // Vertices 1 and 2 take both, weighted 1 : 3, so (0, -3, 1) / sqrt(10). The box is
    // 1 x 1 x 3 about (0.5, 0.5, 1.5); vertex 4 at (0, 0, 3) is the farthest, sqrt(2.75).
    {"normals computed, area-weighted", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 3\nf 1 2 3\nf 1 2 4\n",
     {}, {}},
    // The file's normals are used as given (made unit), even against the winding.
    {"normals from the file", "v 0 0 0\nv 2 0 0\nv 0 2 0\nvn 0 2 0\nf 1//1 2//1 3//1\n",
     {0, 1, 0, -r, -r, 0, 0, 1, 0, r, -r, 0, 0, 1, 0, -r, r, 0},
     {}},
    {"texture coordinates", "v 0 0 0\nv 2 0 0\nv 0 2 0\nvt 0 0\nvt 1 0\nvt 0.25 0.75\nf 1/1 2/2 3/3\n",
     {0, 0, 1, -r, -r, 0, 0, 0, 1, r, -r, 0, 0, 0, 1, -r, r, 0},
     {0, 0, 1, 0, 0.25f, 0.75f}},
    // One face without them: the model has none, rather than some corners without.
    {"texture coordinates on some faces only",
     "v 0 0 0\nv 2 0 0\nv 0 2 0\nvt 0 0\nf 1/1 2/1 3/1\nf 1 2 3\n",
     {0, 0, 1, -r, -r, 0, 0, 0, 1, r, -r, 0, 0, 0, 1, -r, r, 0,
      0, 0, 1, -r, -r, 0, 0, 0, 1, r, -r, 0, 0, 0, 1, -r, r, 0},
     {}},
    // Three corners at one point: no size to scale, no area to give a normal.
    {"a point", "v 5 5 5\nf 1 1 1\n", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {}},
};

TEST(ModelFile, LoadsCentresScalesAndKeepsNormalsAndTexcoords) {
    std::string dir = makeTempDir();
    for (const LoadCase &c : loadCases) {
        SCOPED_TRACE(c.name);
        std::string path = dir + "/model.obj";
        writeFile(path, c.obj);
        modelFile m;
        std::string why;
        ASSERT_TRUE(loadModelFile(path, &m, &why)) << why;
        EXPECT_EQ(m.name, "model.obj");
        std::vector<float> want = c.corners;
        if (want.empty()) {  // the area-weighted case, worked out above
            const float a = 1 / sqrtf(10), s = 1 / sqrtf(2.75f);
            const float n12[3] = {0, -3 * a, a};
            const float p[4][3] = {{-0.5f * s, -0.5f * s, -1.5f * s},
                                   {0.5f * s, -0.5f * s, -1.5f * s},
                                   {-0.5f * s, 0.5f * s, -1.5f * s},
                                   {-0.5f * s, -0.5f * s, 1.5f * s}};
            const int faces[6] = {0, 1, 2, 0, 1, 3};
            for (int v : faces) {
                const float n[3] = {v < 2 ? n12[0] : 0, v < 2 ? n12[1] : (v == 2 ? 0.0f : -1.0f),
                                    v < 2 ? n12[2] : (v == 2 ? 1.0f : 0.0f)};
                want.insert(want.end(), n, n + 3);
                want.insert(want.end(), p[v], p[v] + 3);
            }
        }
        ASSERT_EQ(m.corners.size(), want.size());
        for (size_t i = 0; i < want.size(); i++) EXPECT_NEAR(m.corners[i], want[i], 1e-6) << "element " << i;
        ASSERT_EQ(m.texcoords.size(), c.texcoords.size());
        for (size_t i = 0; i < c.texcoords.size(); i++) EXPECT_EQ(m.texcoords[i], c.texcoords[i]) << i;
    }
}

// The unit square comes as two triangles (along either diagonal) that cover it: the
// scaled square has corners at (+-r, +-r) and area 2.
TEST(ModelFile, QuadIsTriangulated) {
    std::string path = makeTempDir() + "/quad.obj";
    writeFile(path, "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\n");
    modelFile m;
    std::string why;
    ASSERT_TRUE(loadModelFile(path, &m, &why)) << why;
    ASSERT_EQ(m.cornerCount(), 6u);
    double area = 0;
    int seen[2][2] = {};
    for (int t = 0; t < 2; t++) {
        const float *c = &m.corners[18 * t];
        for (int k = 0; k < 3; k++) {
            const float *p = c + 6 * k + 3;
            EXPECT_NEAR(fabsf(p[0]), r, 1e-6);
            EXPECT_NEAR(fabsf(p[1]), r, 1e-6);
            EXPECT_EQ(p[2], 0.0f);
            seen[p[0] > 0][p[1] > 0]++;
            EXPECT_EQ(c[6 * k + 2], 1.0f);  // the normal: +z
        }
        const float *a = c + 3, *b = c + 9, *d = c + 15;
        area += ((b[0] - a[0]) * (d[1] - a[1]) - (b[1] - a[1]) * (d[0] - a[0])) / 2;
    }
    EXPECT_NEAR(area, 2.0, 1e-5);  // both wound counter-clockwise, no overlap
    for (auto &row : seen)
        for (int n : row) EXPECT_GE(n, 1);
}

struct FailureCase {
    const char *name;
    const char *obj;  // null: no file at all
    std::vector<std::string> said;  // parts of the one line, besides the path
};

TEST(ModelFile, FailuresGiveOneLineNamingTheFile) {
    const FailureCase cases[] = {
        {"missing file", nullptr, {"No such file or directory"}},
        {"empty file", "", {"no faces"}},
        {"only lines and points", "v 0 0 0\nv 1 0 0\nl 1 2\np 1\n", {"no faces"}},
        {"index past the vertices", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 9\n", {"vertex 9 of 3"}},
        {"normal index past the normals", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3//4\n", {"normal 4 of 1"}},
        {"texcoord index past the coordinates", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nf 1/1 2/2 3/1\n",
         {"texture coordinate 2 of 1"}},
        {"index past the vertices in a quad", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nf 1 2 3 7\n",
         {"a vertex the file does not have"}},
        {"index zero", "# a comment\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 0 1 2\n", {"line 5"}},
    };
    std::string dir = makeTempDir();
    for (const FailureCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir + "/" + std::to_string(&c - cases) + ".obj";
        if (c.obj) writeFile(path, c.obj);
        modelFile m;
        m.name = "stale";
        std::string why;
        EXPECT_FALSE(loadModelFile(path, &m, &why));
        EXPECT_EQ(why.find('\n'), std::string::npos) << why;
        EXPECT_NE(why.find(path), std::string::npos) << why;
        for (const std::string &part : c.said) EXPECT_NE(why.find(part), std::string::npos) << why;
        EXPECT_TRUE(m.name.empty());
        EXPECT_EQ(m.cornerCount(), 0u);
    }
}

class ModelFileStream : public GLTest {
protected:
    void TearDown() override { EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR); }
};

// Colour first, then a normal (and a texture coordinate only when asked for and kept)
// before every vertex, w = 1.
TEST_F(ModelFileStream, SendsColourThenNormalsAndTexcoordsWhenAsked) {
    std::string path = makeTempDir() + "/uv.obj";
    writeFile(path, "v 0 0 0\nv 2 0 0\nv 0 2 0\nvt 0 0\nvt 1 0\nvt 0.25 0.75\nvn 0 0 -1\nf 1/1/1 2/2/1 3/3/1\n");
    modelFile m;
    std::string why;
    ASSERT_TRUE(loadModelFile(path, &m, &why)) << why;
    for (bool uv : {false, true}) {
        SCOPED_TRACE(uv ? "with texcoords" : "without");
        glMultiTexCoord4f(GL_TEXTURE0, 7, 7, 7, 1);
        std::vector<CapturedVertex> v = captureVertices([&] { sendModelFile(m, uv); });
        ASSERT_EQ(v.size(), 3u);
        for (int i = 0; i < 3; i++) {
            for (int k = 0; k < 3; k++) EXPECT_EQ(v[i].pos[k], m.corners[6 * i + 3 + k]);
            EXPECT_EQ(v[i].pos[3], 1.0f);
            EXPECT_EQ(v[i].normal[2], -1.0f);
            EXPECT_EQ(v[i].colour[0], 0.8f);
            EXPECT_EQ(v[i].colour[3], 1.0f);
            EXPECT_EQ(v[i].texcoord[0], uv ? m.texcoords[2 * i] : 7.0f);
            EXPECT_EQ(v[i].texcoord[1], uv ? m.texcoords[2 * i + 1] : 7.0f);
        }
    }
}

}  // namespace
