// Whether a program's uniforms fit the sets the demo makes. GL refuses a set whose type
// does not fit the declaration and only says "invalid operation" at the frame's end, so
// the mismatch is found before the sets and named.
#include <GL/glew.h>
#include <stdio.h>

#include <vector>

#include "demo/demo.h"
#include "demo/messages_internal.h"
#include "ogl/program.h"

using namespace demo_detail;

namespace {

// The uniforms the demo sets: the seven, time and tex. The type the demo's set sends, the
// other type that set loads (GL's float sets also load bools, its int set ints), and
// whether it is set at all in this run (null: always).
struct Sent {
    const char *name;
    GLenum type, alsoLoads;
    bool (*setNow)();
};
bool textureLoaded() { return scene_texture() != nullptr; }
const Sent sentUniforms[] = {
    {"spin_x", GL_FLOAT, GL_BOOL, nullptr},          {"spin_y", GL_FLOAT, GL_BOOL, nullptr},
    {"specExp", GL_FLOAT, GL_BOOL, nullptr},         {"modelMat", GL_FLOAT_MAT4, GL_FLOAT_MAT4, nullptr},
    {"lightDir", GL_FLOAT_VEC4, GL_BOOL_VEC4, nullptr}, {"cameraLoc", GL_FLOAT_VEC4, GL_BOOL_VEC4, nullptr},
    {"clipMat", GL_FLOAT_MAT4, GL_FLOAT_MAT4, nullptr}, {"time", GL_FLOAT, GL_BOOL, nullptr},
    // Set only while a texture is loaded: without one a tex of any type is left alone.
    {"tex", GL_SAMPLER_2D, GL_INT, textureLoaded},
};

std::string sourceOf(GLhandleARB shader) {
    GLint length = 0;
    glGetObjectParameterivARB(shader, GL_OBJECT_SHADER_SOURCE_LENGTH_ARB, &length);
    std::string text(length > 0 ? (size_t)length : 1, '\0');
    GLsizei got = 0;
    glGetShaderSourceARB(shader, (GLsizei)text.size(), &got, &text[0]);
    text.resize(got > 0 ? (size_t)got : 0);
    return text;
}

}  // namespace

std::vector<UniformMismatch> uniform_mismatches(const oglProgramObject &p) {
    std::vector<UniformMismatch> found;
    GLint count = 0, longest = 0;
    glGetObjectParameterivARB(p.handle, GL_OBJECT_ACTIVE_UNIFORMS_ARB, &count);
    glGetObjectParameterivARB(p.handle, GL_OBJECT_ACTIVE_UNIFORM_MAX_LENGTH_ARB, &longest);
    std::vector<char> buf(longest > 0 ? (size_t)longest + 1 : 256);
    std::string sources[2];
    for (GLint i = 0; i < count; i++) {
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniformARB(p.handle, (GLuint)i, (GLsizei)buf.size(), &length, &size, &type, buf.data());
        std::string name(buf.data(), length > 0 ? (size_t)length : 0);
        if (name.size() > 3 && name.compare(name.size() - 3, 3, "[0]") == 0) name.resize(name.size() - 3);
        for (const Sent &s : sentUniforms) {
            if (name != s.name || type == s.type || type == s.alsoLoads || (s.setNow && !s.setNow())) continue;
            // Which file declares it: the compiled texts say.
            if (sources[0].empty() && sources[1].empty()) {
                sources[0] = sourceOf(p.vs->handle);
                sources[1] = sourceOf(p.fs->handle);
            }
            const char *files[2] = {"vertex.txt", "fragment.txt"};
            std::string who, where, declaration;
            for (int f = 0; f < 2; f++) {
                int line = uniformDeclarationLine(sources[f], name);
                if (!line) continue;
                const char *joint = who.empty() ? "" : " and ";
                who += joint + std::string(files[f]);
                where += joint + std::string(files[f]) + " line " + std::to_string(line);
                if (declaration.empty()) declaration = sourceLine(sources[f], line);
            }
            std::string what = "uniform " + name + " is declared " + glslTypeName(type) + "; the demo sends " +
                               glslTypeName(s.type);
            UniformMismatch m;
            if (who.empty()) {
                m.message = m.shown = "vertex.txt or fragment.txt: " + what;
            } else {
                m.message = who + ": " + what;
                m.shown = where + ": " + what + "  --  " + declaration;
            }
            found.push_back(m);
        }
    }
    return found;
}

void report_uniform_mismatches(const oglProgramObject &p) {
    // A mismatch ends the frame with a GL error; should GL ever take the set, say it once.
    static std::string said;
    std::string now;
    for (const UniformMismatch &m : uniform_mismatches(p)) now += m.message + "\n";
    if (now.empty() || now == said) return;
    said = now;
    fflush(stdout);
    fputs(now.c_str(), stderr);
    fflush(stderr);
}
