// The four models: what each sends inside the caller's glBegin block (positions,
// normals, colours) and how each primitive kind groups the stream.
#include <GL/glew.h>
#include <GL/glut.h>
#include <gtest/gtest.h>
#include <math.h>

#include "demo/demo.h"
#include "tests/demo/gl_capture.h"
#include "tests/support/gl_context.h"

namespace {

// Each test ends with GL's error flag clear. glGetError also resets the flag it reads, so a test
// that provokes an error on purpose has to read it itself, or TearDown fails.
class ModelsTest : public GLTest {
protected:
    void TearDown() override { EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR); }
};

// The model runs between the caller's glBegin and glEnd, as the models expect, so it may send
// vertices without opening a block. The block opens and closes inside the counted callback, so the
// counts cover exactly this one draw.
PipelineCounts drawIn(GLenum mode, void (*model)()) {
    return countPipeline([&] {
        glBegin(mode);
        model();
        glEnd();
    });
}

// One model under one primitive kind. The vertices field is what the pipeline should count, not
// what the model sends: vertices that don't complete a primitive are left out, so nine points
// drawn as GL_QUADS count 8.
struct GroupingCase {
    const char *model;
    void (*draw)();
    GLenum mode;
    GLuint64 primitives, vertices;
};

// For n vertices the expected primitives are n/2 lines, n-1 strip segments, n loop segments, n/3
// triangles, n-2 for a triangle strip or fan, n/4 quads and n/2-1 for a quad strip, all rounded
// down. The stack's 18 vertices thus make 18/4 = 4 quads from 16 vertices, with two left over. A
// model that sends more or fewer vertices needs its whole group of rows recalculated.
TEST_F(ModelsTest, PrimitiveKindGroupsTheStream) {
    const GroupingCase cases[] = {
        // 1200 sphere vertices
        {"sphere", drawSphere, GL_POINTS, 1200, 1200},
        {"sphere", drawSphere, GL_LINES, 600, 1200},
        {"sphere", drawSphere, GL_LINE_STRIP, 1199, 1200},
        {"sphere", drawSphere, GL_LINE_LOOP, 1200, 1200},
        {"sphere", drawSphere, GL_TRIANGLES, 400, 1200},
        {"sphere", drawSphere, GL_TRIANGLE_STRIP, 1198, 1200},
        {"sphere", drawSphere, GL_TRIANGLE_FAN, 1198, 1200},
        {"sphere", drawSphere, GL_QUADS, 300, 1200},
        {"sphere", drawSphere, GL_QUAD_STRIP, 599, 1200},
        // nine points: the odd one is left over by lines and quads
        {"points", drawPoints, GL_POINTS, 9, 9},
        {"points", drawPoints, GL_LINES, 4, 8},
        {"points", drawPoints, GL_LINE_STRIP, 8, 9},
        {"points", drawPoints, GL_LINE_LOOP, 9, 9},
        {"points", drawPoints, GL_TRIANGLES, 3, 9},
        {"points", drawPoints, GL_TRIANGLE_STRIP, 7, 9},
        {"points", drawPoints, GL_TRIANGLE_FAN, 7, 9},
        {"points", drawPoints, GL_QUADS, 2, 8},
        {"points", drawPoints, GL_QUAD_STRIP, 3, 8},
        // 18 stack vertices: six triangles
        {"stack", drawStack, GL_POINTS, 18, 18},
        {"stack", drawStack, GL_LINES, 9, 18},
        {"stack", drawStack, GL_LINE_LOOP, 18, 18},
        {"stack", drawStack, GL_TRIANGLES, 6, 18},
        {"stack", drawStack, GL_TRIANGLE_STRIP, 16, 18},
        {"stack", drawStack, GL_QUADS, 4, 16},
    };
    for (const GroupingCase &c : cases) {
        SCOPED_TRACE(std::string(c.model) + " mode " + std::to_string(c.mode));
        PipelineCounts n = drawIn(c.mode, c.draw);
        EXPECT_EQ(n.primitives, c.primitives);
        EXPECT_EQ(n.vertices, c.vertices);
    }
}

// GLUT's solid torus, drawn alone: what the torus model must send whatever the kind.
PipelineCounts glutTorusAlone() {
    // The 40 sides and 60 rings fix the counts; the radii 0.2 and 0.5 only change the shape. A
    // change of tessellation in drawTorus has to be repeated here.
    return countPipeline([] { glutSolidTorus(0.2, 0.5, 40, 60); });
}

TEST_F(ModelsTest, TorusIsTheSameSolidWhateverThePrimitiveKind) {
    PipelineCounts solid = glutTorusAlone();
    // Without this check, a torus that drew nothing would match an empty reference for every kind.
    ASSERT_GT(solid.primitives, 0u);
    // The names end with a null pointer and share their index with render_mode_enums, so a kind
    // added to both tables is covered here without a change.
    for (int i = 0; render_mode_names[i]; i++) {
        SCOPED_TRACE(render_mode_names[i]);
        PipelineCounts n = drawIn(render_mode_enums[i], drawTorus);
        EXPECT_EQ(n.primitives, solid.primitives);
        EXPECT_EQ(n.vertices, solid.vertices);
        // Checked for each kind, so that an error is reported under the kind that caused it and
        // doesn't carry over to the next.
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    }
}

// The torus can't be drawn inside the caller's block, yet the caller still calls glEnd afterwards.
// One glEnd must therefore succeed and a second must fail. The error is read only after glEnd,
// because glGetError is itself invalid inside a block.
TEST_F(ModelsTest, TorusLeavesOneEmptyBlockOpenAndIsYellow) {
    glBegin(GL_TRIANGLES);
    drawTorus();
    glEnd();
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    glEnd();  // nothing left open: a second end is an error
    EXPECT_EQ(glGetError(), (GLenum)GL_INVALID_OPERATION);
    // The colour is read from GL's current state, where the model's last glColor call stays after
    // the block has ended.
    float c[4];
    glGetFloatv(GL_CURRENT_COLOR, c);
    EXPECT_FLOAT_EQ(c[0], 1);
    EXPECT_FLOAT_EQ(c[1], 1);
    EXPECT_FLOAT_EQ(c[2], 0);
    EXPECT_FLOAT_EQ(c[3], 0.3f);
}

// Compares exactly, with no tolerance, so an expected value such as 0.3f must be the same float
// that the model sends.
void expectColour(const CapturedVertex &v, float r, float g, float b, float a) {
    EXPECT_EQ(v.colour[0], r);
    EXPECT_EQ(v.colour[1], g);
    EXPECT_EQ(v.colour[2], b);
    EXPECT_EQ(v.colour[3], a);
}

// The 1200 vertices are 20 latitude bands of 30 longitude samples, with two vertices per sample.
// On a unit sphere the normal equals the position, so the two are compared exactly.
TEST_F(ModelsTest, SphereStreamFromSouthToNorthPoleWithOwnNormals) {
    std::vector<CapturedVertex> v = captureVertices(drawSphere);
    ASSERT_EQ(v.size(), 1200u);
    for (size_t i = 0; i < v.size(); i++) {
        SCOPED_TRACE(i);
        // Band b, sample k, lower (even) or upper (odd) edge.
        int b = i / 60, k = (i % 60) / 2, upper = i % 2;
        // Each band spans 9 degrees and each sample 12. Vertex 125 has b = 2, k = 2 and upper = 1,
        // so theta is -90 + 3 * 9 = -63 degrees and phi is 24.
        double theta = -M_PI / 2 + (b + upper) * M_PI / 20, phi = k * 2 * M_PI / 30;
        EXPECT_NEAR(v[i].pos[0], cos(phi) * cos(theta), 1e-6);
        EXPECT_NEAR(v[i].pos[1], sin(phi) * cos(theta), 1e-6);
        EXPECT_NEAR(v[i].pos[2], sin(theta), 1e-6);
        EXPECT_EQ(v[i].pos[3], 1.0f);
        for (int j = 0; j < 3; j++) EXPECT_EQ(v[i].normal[j], v[i].pos[j]);
        expectColour(v[i], 1, 0, 1, 0.3f);
        // Stops at the first bad vertex, as one wrong step would otherwise report hundreds of
        // failures.
        if (HasFailure()) break;
    }
    EXPECT_EQ(v.front().pos[0], 0.0f);
    EXPECT_EQ(v.front().pos[1], 0.0f);
    EXPECT_EQ(v.front().pos[2], -1.0f);
    EXPECT_NEAR(v.back().pos[0], 0.0f, 1e-7);
    EXPECT_NEAR(v.back().pos[1], 0.0f, 1e-7);
    EXPECT_EQ(v.back().pos[2], 1.0f);
}

// Draws twice to show that a call leaves nothing behind that alters the next. The x values come in
// pairs while y alternates between 0 and 1, so point 3 is (0.3, 1).
TEST_F(ModelsTest, PointsAreTheNinePointTableEveryCall) {
    const float x[9] = {0.0f, 0.0f, 0.3f, 0.3f, 0.6f, 0.6f, 0.9f, 0.9f, 1.2f};
    for (int call = 0; call < 2; call++) {
        SCOPED_TRACE(call);
        glNormal3f(0.25f, 0.5f, 0.75f);
        std::vector<CapturedVertex> v = captureVertices(drawPoints);
        ASSERT_EQ(v.size(), 9u);
        for (int i = 0; i < 9; i++) {
            EXPECT_EQ(v[i].pos[0], x[i]);
            EXPECT_EQ(v[i].pos[1], (float)(i % 2));
            EXPECT_EQ(v[i].pos[2], 0.0f);
            EXPECT_EQ(v[i].pos[3], 1.0f);
            expectColour(v[i], 1, 0, 0, 0.5f);
            // No normal of its own: GL's current one goes with every point.
            EXPECT_EQ(v[i].normal[0], 0.25f);
            EXPECT_EQ(v[i].normal[2], 0.75f);
        }
    }
}

// Each layer is two triangles: one at the layer's depth, then a green one 0.1 nearer in z. Vertex
// 10 is layer 1, j = 4: corner (1, 0), z = 0.1, green. The normal set beforehand must come through
// unchanged, since the stack sends none.
TEST_F(ModelsTest, StackIsThreeLayersOfRedYellowAndRaisedGreen) {
    glNormal3f(0, 0, 1);
    std::vector<CapturedVertex> v = captureVertices(drawStack);
    ASSERT_EQ(v.size(), 18u);
    const float depth[3] = {-0.25f, 0.0f, 0.25f}, raised[3] = {-0.15f, 0.1f, 0.35f};
    const float corner[6][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 1}};
    const float colour[6][3] = {{1, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
    for (int layer = 0; layer < 3; layer++) {
        for (int j = 0; j < 6; j++) {
            SCOPED_TRACE(testing::Message() << "layer " << layer << " vertex " << j);
            const CapturedVertex &p = v[layer * 6 + j];
            EXPECT_EQ(p.pos[0], corner[j][0]);
            EXPECT_EQ(p.pos[1], corner[j][1]);
            EXPECT_EQ(p.pos[2], j < 3 ? depth[layer] : raised[layer]);
            EXPECT_EQ(p.pos[3], 1.0f);
            expectColour(p, colour[j][0], colour[j][1], colour[j][2], 1);
            EXPECT_EQ(p.normal[2], 1.0f);
        }
    }
}

// Without a texture no model sets a texture coordinate: GL's current one goes with every
// vertex. With one, the sphere maps u along the longitude and v along the latitude, and
// every stack layer maps the image onto the unit square.
TEST_F(ModelsTest, TexcoordsOnlyWhileATextureIsBound) {
    struct Case {
        const char *model;
        void (*draw)();
        size_t vertices;
    };
    const Case cases[] = {{"sphere", drawSphere, 1200}, {"points", drawPoints, 9}, {"stack", drawStack, 18}};
    for (const Case &c : cases)
        for (bool uv : {false, true}) {
            SCOPED_TRACE(std::string(c.model) + (uv ? " with a texture" : " without"));
            // Seven lies outside the 0 to 1 range that the models send, so a 7 in the capture
            // means that the model set no coordinate. It is set again for every case because a
            // textured draw changes the current one.
            glMultiTexCoord4f(GL_TEXTURE0, 7, 7, 7, 1);
            send_texcoords = uv;
            std::vector<CapturedVertex> v = captureVertices(c.draw);
            // Switched off before the assertion below, which can leave the test early; the flag is
            // global and would otherwise stay on for later tests.
            send_texcoords = false;
            ASSERT_EQ(v.size(), c.vertices);
            for (size_t i = 0; i < v.size(); i++) {
                SCOPED_TRACE(i);
                // The default of 7 also holds for the points with a texture, as they never send
                // coordinates.
                float u = 7, t = 7;
                if (uv && c.draw == drawSphere) {
                    int b = i / 60, k = (i % 60) / 2, upper = i % 2;
                    // Sphere vertex 125 (b = 2, k = 2, upper = 1) gets u = 2/30 and t = 3/20. The
                    // last sample has u = 29/30, so u stays below 1, while t runs the full way
                    // from 0 to 1.
                    u = k / 30.0f, t = (b + upper) / 20.0f;
                } else if (uv && c.draw == drawStack) {
                    u = v[i].pos[0], t = v[i].pos[1];
                }
                EXPECT_NEAR(v[i].texcoord[0], u, 1e-6);
                EXPECT_NEAR(v[i].texcoord[1], t, 1e-6);
                // HasFailure covers the whole test, so after one failure each later case checks
                // just its first vertex.
                if (HasFailure()) break;
            }
        }
}

}  // namespace
