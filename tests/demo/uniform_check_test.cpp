// The uniform type check against real GL: a mismatch is found exactly when GL refuses
// the demo's set, and it names the uniform, both types and the files that declare it.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "demo/demo.h"
#include "ogl/ogl.h"
#include "tests/support/gl_context.h"

namespace {

// Holds two separate verdicts against one table of shader pairs. Each pair is built into a
// program, the mismatches reported for it are compared as text with the row's messages, and then
// setsFail sends real values and reads GL's error state. The row decides both: an empty message
// list means that nothing may be reported and that GL must accept the sets, a filled one that GL
// must refuse at least one. A row passes only when the checker and GL both agree with it.
const char *plainVertex = "void main() { gl_Position = gl_Vertex; }\n";

// The seven sets the demo makes and its time set (tex is set only while a texture is
// loaded, which it is not here), with program h current; true if GL refused any.
bool setsFail(GLhandleARB h) {
    // Only the types of these values matter to the result, not the numbers: m is the identity and
    // v an arbitrary vector.
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, v[4] = {0, 0, 1, 1};
    // An error still pending from earlier calls would be taken for a refused set.
    glTestClearErrors();
    glUseProgramObjectARB(h);
    // A name that is not an active uniform gives location -1, and GL ignores a set at -1 without
    // an error. So a program may lack most of these uniforms, or declare one it never reads, and
    // still not count as refused.
    glUniform1fARB(glGetUniformLocationARB(h, "spin_x"), 0.5f);
    glUniform1fARB(glGetUniformLocationARB(h, "spin_y"), 0.0f);
    glUniform1fARB(glGetUniformLocationARB(h, "specExp"), 100.0f);
    glUniformMatrix4fvARB(glGetUniformLocationARB(h, "modelMat"), 1, GL_FALSE, m);
    glUniform4fvARB(glGetUniformLocationARB(h, "lightDir"), 1, v);
    glUniform4fvARB(glGetUniformLocationARB(h, "cameraLoc"), 1, v);
    glUniformMatrix4fvARB(glGetUniformLocationARB(h, "clipMat"), 1, GL_FALSE, m);
    glUniform1fARB(glGetUniformLocationARB(h, "time"), 1.5f);
    glUseProgramObjectARB(0);
    // GL keeps an error until it is read, so one read after the last set is enough however many
    // were refused.
    bool failed = glGetError() != GL_NO_ERROR;
    glTestClearErrors();
    return failed;
}

class UniformCheck : public GLTest {};

TEST_F(UniformCheck, MismatchesAreNamedExactlyWhenGLRefusesTheSet) {
    struct Case {
        const char *what;
        const char *vertex, *fragment;
        // Both sides are sorted before they are compared, so the order within a row is free.
        std::vector<std::string> messages;
        // Compared with the first mismatch found only, so the row with two messages leaves it
        // null: which one comes first is up to GL.
        const char *shown;  // the window line of the first, if given
    };
    const Case cases[] = {
        {"vec3 in the fragment shader", plainVertex,
         "// lightDir is where the light is\nuniform vec3 lightDir;\n"
         "void main() { gl_FragColor = vec4(lightDir, 1.0); }\n",
         {"fragment.txt: uniform lightDir is declared vec3; the demo sends vec4"},
         "fragment.txt line 2: uniform lightDir is declared vec3; the demo sends vec4  --  uniform vec3 lightDir;"},
        {"int in the vertex shader",
         "uniform int specExp;\nvoid main() { gl_Position = gl_Vertex * float(specExp); }\n",
         "void main() { gl_FragColor = vec4(1.0); }\n",
         {"vertex.txt: uniform specExp is declared int; the demo sends float"},
         "vertex.txt line 1: uniform specExp is declared int; the demo sends float  --  uniform int specExp;"},
        {"mat3 in both", "uniform mat3 modelMat;\nvoid main() { gl_Position = vec4(modelMat * gl_Vertex.xyz, 1.0); }\n",
         "uniform mat3 modelMat;\nvoid main() { gl_FragColor = vec4(modelMat[0], 1.0); }\n",
         {"vertex.txt and fragment.txt: uniform modelMat is declared mat3; the demo sends mat4"},
         "vertex.txt line 1 and fragment.txt line 1: uniform modelMat is declared mat3; the demo sends mat4  --  "
         "uniform mat3 modelMat;"},
        {"two at once", plainVertex,
         "uniform float cameraLoc;\nuniform vec4 spin_x;\n"
         "void main() { gl_FragColor = spin_x * cameraLoc; }\n",
         {"fragment.txt: uniform spin_x is declared vec4; the demo sends float",
          "fragment.txt: uniform cameraLoc is declared float; the demo sends vec4"},
         nullptr},
        {"a sampler", plainVertex,
         "uniform sampler2D specExp;\nvoid main() { gl_FragColor = texture2D(specExp, vec2(0.5)); }\n",
         {"fragment.txt: uniform specExp is declared sampler2D; the demo sends float"}, nullptr},
        // What GL loads without complaint is fine.
        {"all seven as the demo sends them",
         "uniform mat4 clipMat, modelMat;\nvoid main() { gl_Position = clipMat * modelMat * gl_Vertex; }\n",
         "uniform vec4 lightDir, cameraLoc;\nuniform float spin_x, spin_y, specExp;\n"
         "void main() { gl_FragColor = lightDir + cameraLoc + vec4(spin_x + spin_y + specExp); }\n",
         {}, nullptr},
        {"an array of the right type", plainVertex,
         "uniform vec4 lightDir[2];\nvoid main() { gl_FragColor = lightDir[0] + lightDir[1]; }\n", {}, nullptr},
        {"bools, which the float sets load", plainVertex,
         "uniform bool spin_x;\nuniform bvec4 lightDir;\n"
         "void main() { gl_FragColor = vec4(spin_x && all(lightDir)); }\n",
         {}, nullptr},
        {"declared but never read", plainVertex,
         "uniform vec3 lightDir;\nvoid main() { gl_FragColor = vec4(1.0); }\n", {}, nullptr},
        {"time as a vec2", plainVertex, "uniform vec2 time;\nvoid main() { gl_FragColor = vec4(time, 0.0, 1.0); }\n",
         {"fragment.txt: uniform time is declared vec2; the demo sends float"}, nullptr},
        {"time as the demo sends it", plainVertex,
         "uniform float time;\nvoid main() { gl_FragColor = vec4(fract(time)); }\n", {}, nullptr},
        {"tex of any type while no texture is loaded", plainVertex,
         "uniform vec3 tex;\nvoid main() { gl_FragColor = vec4(tex, 1.0); }\n", {}, nullptr},
        {"a uniform of the student's own", plainVertex,
         "uniform vec3 tint;\nvoid main() { gl_FragColor = vec4(tint, 1.0); }\n", {}, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        oglProgramObject *p = oglProgramFromStrings(c.vertex, c.fragment);
        std::vector<UniformMismatch> found = uniform_mismatches(*p);
        std::vector<std::string> messages;
        for (const UniformMismatch &m : found) messages.push_back(m.message);
        // GL's order of active uniforms is its own.
        std::sort(messages.begin(), messages.end());
        std::vector<std::string> expected = c.messages;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(messages, expected);
        // The expectation comes from the row, not from found, so a mismatch the checker overlooks
        // cannot make this line pass by agreeing with it.
        EXPECT_EQ(setsFail(p->handle), !c.messages.empty());
        // If found is empty here, the comparison of messages has already failed; the guard keeps
        // found[0] within bounds.
        if (c.shown && !found.empty()) {
            EXPECT_EQ(found[0].shown, c.shown);
        }
        // The EXPECT checks above do not leave the loop on failure, so the program is deleted
        // either way, after setsFail has made program 0 current.
        delete p;
    }
}

}  // namespace
