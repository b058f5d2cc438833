// Drawing helpers: the quad's corners and texture coordinates and the line as GL
// rasterises them (feedback mode), the texturing enable each helper leaves, the text's
// raster position and saved enables, and the light parameters GL stores.
#include <GL/glew.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ogl/ogl.h"
#include "tests/support/gl_context.h"
#include "tests/support/gl_feedback.h"

namespace {

// Calls the drawing helpers one at a time and reads back from GL what they did: vertices from
// feedback, the raster position, pixels, enables and light parameters. The fixture gives each test
// identity matrices and a 256 x 256 viewport, so an expected window position follows from a
// coordinate by plain arithmetic in window(). Text widths are expected from GLUT's own font
// metrics through advanceOf. Where a helper should keep or force an enable, the test starts it
// from both states, since one alone cannot tell the two apart.
typedef ruv::Vector3dT<double> V;

class Draw : public GLTest {
protected:
    // The base set-up runs first, as the GL calls after it need a current context.
    void SetUp() override {
        GLTest::SetUp();
        glViewport(0, 0, 256, 256);
        // GL_MODELVIEW comes last and so stays the current matrix mode; the light test relies on
        // this when it loads and rotates a matrix without choosing a mode.
        for (GLenum m : {GL_PROJECTION, GL_MODELVIEW}) {
            glMatrixMode(m);
            glLoadIdentity();
        }
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
    }
};

// Window position of a point under identity matrices in the 256 x 256 viewport.
float window(double ndc) { return (float)((ndc + 1) * 128); }

struct QuadCase {
    V a, b, c, d;  // top left, top right, bottom left, bottom right
};

TEST_F(Draw, QuadHasTextureCornersAtItsCorners) {
    const QuadCase cases[] = {
        {V(0, 1, 0), V(1, 1, 0), V(0, 0, 0), V(1, 0, 0)},          // the unit square
        {V(-0.5, 0.5, 0.25), V(0.5, 0.75, 0), V(-0.75, -0.5, 0), V(0.5, -0.25, -0.5)},
    };
    for (const QuadCase &q : cases) {
        auto prims = captureFeedback([&] { oglTextureQuad(q.a, q.b, q.c, q.d); });
        // Vertices of all polygons are pooled, so the quad may arrive whole or as triangles,
        // starting at any corner.
        std::vector<FeedbackVertex> seen;
        for (auto &p : prims) {
            ASSERT_EQ(p.token, (GLenum)GL_POLYGON_TOKEN);
            seen.insert(seen.end(), p.vertices.begin(), p.vertices.end());
        }
        struct Corner {
            V p;
            float s, t;
        };
        // t grows upwards: the bottom left corner c has (0, 0) and the top left corner a has (0,
        // 1).
        const Corner corners[] = {{q.c, 0, 0}, {q.d, 1, 0}, {q.a, 0, 1}, {q.b, 1, 1}};
        for (const Corner &c : corners) {
            bool found = false;
            // For example, corner a of the second quad, (-0.5, 0.5, 0.25), must appear at x 64, y
            // 192 and depth 0.625. Positions get a small tolerance, while the texture coordinates
            // must match exactly.
            for (auto &v : seen)
                found |= std::fabs(v.x - window(c.p.x)) < 1e-3 && std::fabs(v.y - window(c.p.y)) < 1e-3 &&
                         std::fabs(v.z - (c.p.z + 1) / 2) < 1e-5 && v.s == c.s && v.t == c.t;
            EXPECT_TRUE(found) << "corner " << c.p.x << "," << c.p.y << " with " << c.s << "," << c.t;
        }
    }
}

TEST_F(Draw, LineIsOneSegment) {
    auto prims = captureFeedback([] { oglLine(V(-0.5, -0.25, 0), V(0.75, 0.5, 0)); });
    // Asserted rather than expected, because the lines below index the primitive and its two
    // vertices.
    ASSERT_EQ(prims.size(), 1u);
    ASSERT_EQ(prims[0].vertices.size(), 2u);
    EXPECT_FLOAT_EQ(prims[0].vertices[0].x, window(-0.5));
    EXPECT_FLOAT_EQ(prims[0].vertices[0].y, window(-0.25));
    EXPECT_FLOAT_EQ(prims[0].vertices[1].x, window(0.75));
    EXPECT_FLOAT_EQ(prims[0].vertices[1].y, window(0.5));
}

// What each helper leaves of GL_TEXTURE_2D, from either starting state.
TEST_F(Draw, TexturingStateAfterEachHelper) {
    oglTexture tex(nullptr, 4, 4, oglTexture_linear, GL_RGBA, GL_UNSIGNED_BYTE, GL_RGBA8, GL_REPEAT,
                   GL_TEXTURE_2D);
    // With nothing bound, the binding read at the end must come from the textured quad, not from
    // creating tex.
    glBindTexture(GL_TEXTURE_2D, 0);
    V a(0, 1, 0), b(1, 1, 0), c(0, 0, 0), d(1, 0, 0);
    struct Case {
        const char *helper;
        std::function<void()> call;
        int afterOff, afterOn;  // enabled afterwards, starting from off / on
    };
    const Case cases[] = {
        {"plain quad", [&] { oglTextureQuad(a, b, c, d); }, 0, 1},
        {"textured quad", [&] { oglTextureQuad(tex, a, b, c, d); }, 1, 1},
        {"line", [&] { oglLine(a, b); }, 0, 0},
        {"text", [&] { oglPrint(a, "x"); }, 0, 1},
    };
    for (const Case &k : cases) {
        // From off, the plain quad and the line both end at 0; only the start from on shows that
        // the quad keeps the state (1) and the line turns it off (0).
        for (int start : {0, 1}) {
            SCOPED_TRACE(testing::Message() << k.helper << " from " << start);
            if (start)
                glEnable(GL_TEXTURE_2D);
            else
                glDisable(GL_TEXTURE_2D);
            k.call();
            EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), start ? k.afterOn : k.afterOff);
        }
    }
    // Drawn once more because the loop ended with other helpers; the binding is then read straight
    // after this call.
    oglTextureQuad(tex, a, b, c, d);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ((GLuint)bound, tex.handle);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

float rasterX() {
    GLfloat pos[4];
    glGetFloatv(GL_CURRENT_RASTER_POSITION, pos);
    return pos[0];
}

// The cast keeps a byte above 127 from reaching GLUT as a negative character code where char is
// signed.
float advanceOf(const char *text) {
    float w = 0;
    for (const char *p = text; *p; p++) w += glutBitmapWidth(GLUT_BITMAP_HELVETICA_12, (unsigned char)*p);
    return w;
}

TEST_F(Draw, TextMovesRasterAndKeepsEnables) {
    struct Case {
        const char *text;
        float advance;
    };
    // The last literal is in two pieces because b is a hex digit and would otherwise be read as
    // part of the \xE9 escape.
    const Case cases[] = {
        {"", 0},
        {"Hello 42", advanceOf("Hello 42")},
        {"\xC3\xA9\xFF\x80", 0},  // 8-bit bytes draw nothing
        {"a\xE9" "b", advanceOf("ab")},
    };
    for (const Case &c : cases) {
        for (int lit : {0, 1}) {
            SCOPED_TRACE(testing::Message() << '"' << c.text << "\" lit " << lit);
            if (lit) {
                glEnable(GL_LIGHTING);
                glEnable(GL_DEPTH_TEST);
            } else {
                glDisable(GL_LIGHTING);
                glDisable(GL_DEPTH_TEST);
            }
            oglPrint(V(-0.5, 0.25, 0), c.text);
            GLfloat pos[4];
            glGetFloatv(GL_CURRENT_RASTER_POSITION, pos);
            // The text starts at window x 64, and drawing it moves the raster position right by
            // its width.
            EXPECT_FLOAT_EQ(pos[0], window(-0.5) + c.advance);
            EXPECT_FLOAT_EQ(pos[1], window(0.25));
            EXPECT_EQ(glIsEnabled(GL_LIGHTING), lit);
            EXPECT_EQ(glIsEnabled(GL_DEPTH_TEST), lit);
        }
    }
    // The last pass ran with both enabled.
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
}

// With lighting on the white text would come out near black, and with the depth test
// on against a depth buffer cleared to 0 it would not come out at all.
TEST_F(Draw, TextIsDrawnUnlitAndWithoutTheDepthTest) {
    for (GLenum cap : {GL_LIGHTING, GL_DEPTH_TEST}) {
        SCOPED_TRACE(cap == GL_LIGHTING ? "lighting on" : "depth test on");
        glClearColor(0, 0, 0, 1);
        glClearDepth(0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Resets only the value for later clears; the depth buffer itself keeps the 0 just
        // written. The text lies at depth 0.5, which fails the default less-than test against 0.
        glClearDepth(1);
        glEnable(cap);
        glColor3f(1, 1, 1);
        oglPrint(V(-0.5, 0, 0), "MMMM");
        glDisable(cap);
        std::vector<unsigned char> pixels(256 * 256 * 4);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, 256, 256, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        int white = 0;
        // Counts pixels whose red and green both exceed 200; blue is not looked at.
        for (size_t i = 0; i < pixels.size(); i += 4) white += pixels[i] > 200 && pixels[i + 1] > 200;
        EXPECT_GT(white, 20);
    }
}

TEST_F(Draw, FormattedTextIsFormattedAndCut) {
    // x = -1 is window x 0, so the raster position afterwards equals the width of the text itself.
    oglPrintf(V(-1, 0, 0), "%.2f ms/frame; %.2f fps", 16.6667, 60.0);
    EXPECT_FLOAT_EQ(rasterX(), advanceOf("16.67 ms/frame; 60.00 fps"));

    // Of 5000 letters only 1023 may be drawn. GL clips the raster position only when it is set, so
    // it can move past the right edge and still be measured.
    std::string longText(5000, 'i');
    oglPrintf(V(-1, 0, 0), "%s", longText.c_str());
    EXPECT_FLOAT_EQ(rasterX(), advanceOf(std::string(1023, 'i').c_str()));
}

struct LightCase {
    GLenum light;
    V dir, color;
    double ambient, diffuse, specular;
    float rotateZ;  // degrees of modelview rotation about z at the call
    // The position is the direction scaled to length 1, with w = 0 for a light at infinity: (3, 0,
    // 4) gives (0.6, 0, 0.8, 0). Ambient and diffuse are the colour times their factor, so 0.05 *
    // 0.4 = 0.02, with alpha 0. Specular is its factor in all three channels, whatever the colour,
    // with alpha 1.
    float position[4], ambientOut[4], diffuseOut[4], specularOut[4];
};

TEST_F(Draw, DirectionLightSetsItsFourParameters) {
    const LightCase cases[] = {
        {GL_LIGHT0, V(0, 0, 2), V(1, 1, 1), 0.1, 0.8, 0, 0,
         {0, 0, 1, 0}, {0.1f, 0.1f, 0.1f, 0}, {0.8f, 0.8f, 0.8f, 0}, {0, 0, 0, 1}},
        {GL_LIGHT1, V(3, 0, 4), V(0.05, 0.1, 0.2), 0.4, 0.3, 0.5, 0,
         {0.6f, 0, 0.8f, 0}, {0.02f, 0.04f, 0.08f, 0}, {0.015f, 0.03f, 0.06f, 0}, {0.5f, 0.5f, 0.5f, 1}},
        {GL_LIGHT7, V(5, 0, 0), V(1, 1, 0.7), 1, 1, 1, 90,
         {0, 1, 0, 0}, {1, 1, 0.7f, 0}, {1, 1, 0.7f, 0}, {1, 1, 1, 1}},
    };
    for (const LightCase &c : cases) {
        SCOPED_TRACE(c.light - GL_LIGHT0);
        // Switched off first, so that finding the light enabled afterwards is the helper's doing.
        glDisable(c.light);
        glLoadIdentity();
        // GL transforms a light's position by the modelview matrix at the time of the call. In the
        // last case 90 degrees turn the x direction into (0, 1, 0, 0), and loading the identity
        // afterwards does not change the stored value.
        glRotatef(c.rotateZ, 0, 0, 1);
        oglDirectionLight(c.light, c.dir, c.color, c.ambient, c.diffuse, c.specular);
        glLoadIdentity();
        EXPECT_TRUE(glIsEnabled(c.light));
        struct Param {
            GLenum name;
            const float *expected;
        };
        const Param params[] = {{GL_POSITION, c.position},
                                {GL_AMBIENT, c.ambientOut},
                                {GL_DIFFUSE, c.diffuseOut},
                                {GL_SPECULAR, c.specularOut}};
        for (const Param &p : params) {
            GLfloat got[4];
            glGetLightfv(c.light, p.name, got);
            for (int i = 0; i < 4; i++) EXPECT_NEAR(got[i], p.expected[i], 1e-6) << "param " << p.name << " [" << i << "]";
        }
        glDisable(c.light);
    }
}

}  // namespace
