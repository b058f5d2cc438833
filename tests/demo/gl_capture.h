// Test helpers for the demo's GL output: count what a block of GL calls sends down the
// pipeline, and record the vertex stream (position, normal, colour) it sends.
#ifndef TESTS_DEMO_GL_CAPTURE_H
#define TESTS_DEMO_GL_CAPTURE_H

#include <GL/glew.h>

#include <functional>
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
};

// Records every vertex that `send` emits inside glBegin(GL_POINTS) ... glEnd, as the
// built-in attributes reach a vertex shader, through transform feedback.
inline std::vector<CapturedVertex> captureVertices(const std::function<void()> &send, size_t maxVertices = 4096) {
    static GLuint program = 0;
    if (!program) {
        const char *vs =
            "#version 130\n"
            "out vec4 pos; out vec3 normal; out vec4 colour;\n"
            "void main() { pos = gl_Vertex; normal = gl_Normal; colour = gl_Color; gl_Position = gl_Vertex; }\n";
        GLuint s = glCreateShader(GL_VERTEX_SHADER);
        glShaderSource(s, 1, &vs, nullptr);
        glCompileShader(s);
        program = glCreateProgram();
        glAttachShader(program, s);
        const char *names[] = {"pos", "normal", "colour"};
        glTransformFeedbackVaryings(program, 3, names, GL_INTERLEAVED_ATTRIBS);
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

#endif
