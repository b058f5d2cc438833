// Test support: what GL rasterises, captured with feedback mode (GL_3D_COLOR_TEXTURE):
// each vertex in window coordinates with its colour and texture coordinates.
#ifndef TESTS_GL_FEEDBACK_H
#define TESTS_GL_FEEDBACK_H

#include <GL/glew.h>

#include <functional>
#include <vector>

struct FeedbackVertex {
    float x, y, z;     // window coordinates
    float color[4];
    float s, t, r, q;  // texture coordinates
};

struct FeedbackPrimitive {
    GLenum token;  // GL_POLYGON_TOKEN, GL_LINE_TOKEN, ...
    std::vector<FeedbackVertex> vertices;
};

// Runs draw in feedback mode and returns the primitives it produced.
inline std::vector<FeedbackPrimitive> captureFeedback(const std::function<void()> &draw) {
    std::vector<GLfloat> buffer(1 << 16);
    glFeedbackBuffer((GLsizei)buffer.size(), GL_3D_COLOR_TEXTURE, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    int used = glRenderMode(GL_RENDER);
    std::vector<FeedbackPrimitive> out;
    const int vertexFloats = 11;
    int i = 0;
    auto vertices = [&](FeedbackPrimitive &p, int n) {
        for (int k = 0; k < n && i + vertexFloats <= used; k++, i += vertexFloats) {
            const GLfloat *f = &buffer[i];
            p.vertices.push_back({f[0], f[1], f[2], {f[3], f[4], f[5], f[6]}, f[7], f[8], f[9], f[10]});
        }
    };
    while (i < used) {
        FeedbackPrimitive p;
        p.token = (GLenum)buffer[i++];
        switch (p.token) {
        case GL_POINT_TOKEN: case GL_BITMAP_TOKEN: case GL_DRAW_PIXEL_TOKEN: case GL_COPY_PIXEL_TOKEN:
            vertices(p, 1);
            break;
        case GL_LINE_TOKEN: case GL_LINE_RESET_TOKEN:
            vertices(p, 2);
            break;
        case GL_POLYGON_TOKEN: {
            int n = (int)buffer[i++];
            vertices(p, n);
            break;
        }
        case GL_PASS_THROUGH_TOKEN:
            i++;
            break;
        default:
            i = used;  // unknown token: stop rather than misread
            break;
        }
        out.push_back(p);
    }
    return out;
}

#endif
