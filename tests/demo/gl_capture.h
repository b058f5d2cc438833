// Test helpers for the demo's GL output: count what a block of GL calls sends down the
// pipeline, record the vertex stream (position, normal, colour, texture coordinate) it
// sends, and record the program-facing calls (uniform look-ups and sets, texture unit
// choice) a frame makes.
#ifndef TESTS_DEMO_GL_CAPTURE_H
#define TESTS_DEMO_GL_CAPTURE_H

#include <GL/glew.h>

#include <functional>
#include <string>
#include <vector>

struct PipelineCounts {
    GLuint64 primitives = 0;  // GL_PRIMITIVES_GENERATED
    GLuint64 vertices = 0;    // GL_VERTICES_SUBMITTED_ARB: vertices of complete primitives
};

inline PipelineCounts countPipeline(const std::function<void()> &draw) {
    GLuint q[2];
    glGenQueries(2, q);
    glBeginQuery(GL_PRIMITIVES_GENERATED, q[0]);
    glBeginQuery(GL_VERTICES_SUBMITTED_ARB, q[1]);
    draw();
    glEndQuery(GL_VERTICES_SUBMITTED_ARB);
    glEndQuery(GL_PRIMITIVES_GENERATED);
    PipelineCounts c;
    glGetQueryObjectui64v(q[0], GL_QUERY_RESULT, &c.primitives);
    glGetQueryObjectui64v(q[1], GL_QUERY_RESULT, &c.vertices);
    glDeleteQueries(2, q);
    return c;
}

struct CapturedVertex {
    float pos[4];
    float normal[3];
    float colour[4];
    float texcoord[4];  // unit 0's current coordinate as the vertex was sent
};

// Records every vertex that `send` emits inside glBegin(GL_POINTS) ... glEnd, as the
// built-in attributes reach a vertex shader, through transform feedback.
inline std::vector<CapturedVertex> captureVertices(const std::function<void()> &send, size_t maxVertices = 4096) {
    static GLuint program = 0;
    if (!program) {
        const char *vs =
            "#version 130\n"
            "out vec4 pos; out vec3 normal; out vec4 colour; out vec4 texcoord;\n"
            "void main() { pos = gl_Vertex; normal = gl_Normal; colour = gl_Color; texcoord = gl_MultiTexCoord0;\n"
            "  gl_Position = gl_Vertex; }\n";
        GLuint s = glCreateShader(GL_VERTEX_SHADER);
        glShaderSource(s, 1, &vs, nullptr);
        glCompileShader(s);
        program = glCreateProgram();
        glAttachShader(program, s);
        const char *names[] = {"pos", "normal", "colour", "texcoord"};
        glTransformFeedbackVaryings(program, 4, names, GL_INTERLEAVED_ATTRIBS);
        glLinkProgram(program);
    }
    GLuint buf, query;
    glGenBuffers(1, &buf);
    glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, buf);
    glBufferData(GL_TRANSFORM_FEEDBACK_BUFFER, maxVertices * sizeof(CapturedVertex), nullptr, GL_STATIC_READ);
    glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, buf);
    glGenQueries(1, &query);
    glUseProgram(program);
    glEnable(GL_RASTERIZER_DISCARD);
    glBeginQuery(GL_TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN, query);
    glBeginTransformFeedback(GL_POINTS);
    glBegin(GL_POINTS);
    send();
    glEnd();
    glEndTransformFeedback();
    glEndQuery(GL_TRANSFORM_FEEDBACK_PRIMITIVES_WRITTEN);
    glDisable(GL_RASTERIZER_DISCARD);
    glUseProgram(0);
    GLuint written = 0;
    glGetQueryObjectuiv(query, GL_QUERY_RESULT, &written);
    std::vector<CapturedVertex> v(written);
    glGetBufferSubData(GL_TRANSFORM_FEEDBACK_BUFFER, 0, written * sizeof(CapturedVertex), v.data());
    glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
    glDeleteBuffers(1, &buf);
    glDeleteQueries(1, &query);
    return v;
}

// One program-facing call of a frame: "location <name>" for a uniform look-up, then
// "1f", "1i", "4fv", "m4fv" for the sets (with the location's name and the values), and
// "active texture" for a texture unit choice.
struct ProgramCall {
    std::string call, name;
    std::vector<float> values;
    bool operator==(const ProgramCall &o) const { return call == o.call && name == o.name && values == o.values; }
};

// While one exists, the GL entry points that GLEW resolved for the uniform calls and the
// texture unit choice record each call (and still make it). One at a time.
class ProgramCallRecorder {
public:
    ProgramCallRecorder() {
        self() = this;
        saved_ = {__glewGetUniformLocationARB, __glewUniform1fARB, __glewUniform1iARB, __glewUniform4fvARB,
                  __glewUniformMatrix4fvARB, __glewActiveTextureARB};
        __glewGetUniformLocationARB = [](GLhandleARB h, const GLcharARB *name) {
            GLint at = self()->saved_.location(h, name);
            self()->names_.push_back({at, name});
            self()->calls.push_back({"location", name, {}});
            return at;
        };
        __glewUniform1fARB = [](GLint at, GLfloat v) {
            self()->calls.push_back({"1f", self()->nameOf(at), {v}});
            self()->saved_.set1f(at, v);
        };
        __glewUniform1iARB = [](GLint at, GLint v) {
            self()->calls.push_back({"1i", self()->nameOf(at), {(float)v}});
            self()->saved_.set1i(at, v);
        };
        __glewUniform4fvARB = [](GLint at, GLsizei n, const GLfloat *v) {
            self()->calls.push_back({"4fv", self()->nameOf(at), std::vector<float>(v, v + 4 * n)});
            self()->saved_.set4fv(at, n, v);
        };
        __glewUniformMatrix4fvARB = [](GLint at, GLsizei n, GLboolean t, const GLfloat *v) {
            self()->calls.push_back({t ? "m4fv transposed" : "m4fv", self()->nameOf(at), std::vector<float>(v, v + 16 * n)});
            self()->saved_.setm4fv(at, n, t, v);
        };
        __glewActiveTextureARB = [](GLenum unit) {
            self()->calls.push_back({"active texture", std::to_string(unit - GL_TEXTURE0_ARB), {}});
            self()->saved_.active(unit);
        };
    }
    ~ProgramCallRecorder() {
        __glewGetUniformLocationARB = saved_.location;
        __glewUniform1fARB = saved_.set1f;
        __glewUniform1iARB = saved_.set1i;
        __glewUniform4fvARB = saved_.set4fv;
        __glewUniformMatrix4fvARB = saved_.setm4fv;
        __glewActiveTextureARB = saved_.active;
        self() = nullptr;
    }
    ProgramCallRecorder(const ProgramCallRecorder &) = delete;
    ProgramCallRecorder &operator=(const ProgramCallRecorder &) = delete;

    std::vector<ProgramCall> calls;

private:
    struct Saved {
        PFNGLGETUNIFORMLOCATIONARBPROC location;
        PFNGLUNIFORM1FARBPROC set1f;
        PFNGLUNIFORM1IARBPROC set1i;
        PFNGLUNIFORM4FVARBPROC set4fv;
        PFNGLUNIFORMMATRIX4FVARBPROC setm4fv;
        PFNGLACTIVETEXTUREARBPROC active;
    } saved_;
    // Look-ups in order; a set is named after the latest look-up that gave its location
    // (for -1, an undeclared uniform, that is the look-up just before it).
    std::vector<std::pair<GLint, std::string>> names_;

    static ProgramCallRecorder *&self() {
        static ProgramCallRecorder *current = nullptr;
        return current;
    }
    std::string nameOf(GLint at) const {
        for (size_t i = names_.size(); i-- > 0;)
            if (names_[i].first == at) return names_[i].second;
        return "?";
    }
};

#endif
