// A user's OBJ model, parsed by tinyobjloader and kept as a flat array of triangle
// corners, so that a frame sends it with one tight loop of GL calls.
#include "demo/model_file.h"

#include <GL/glew.h>
#include <errno.h>
#include <malloc.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <tiny_obj_loader.h>

// The reader's messages end in newlines and may run to several lines; one line is shown.
static std::string oneLine(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
    for (size_t i; (i = s.find('\n')) != std::string::npos;) s.replace(i, 1, "; ");
    return s;
}

static std::string baseName(const std::string &path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

static bool fail(const std::string &path, const std::string &what, modelFile *out, std::string *why) {
    *out = modelFile();
    *why = "Cannot load the model " + path + ": " + what;
    return false;
}

// Everything but the trim, so that the reader's memory is free when the trim runs.
static bool loadAndFree(const std::string &path, modelFile *out, std::string *why) {
    // The reader's own message for a missing file gives no reason.
    if (FILE *f = fopen(path.c_str(), "r"))
        fclose(f);
    else
        return fail(path, strerror(errno), out, why);

    tinyobj::ObjReaderConfig config;
    config.triangulate = true;
    config.vertex_color = false;
    tinyobj::ObjReader reader;
    if (!reader.ParseFromFile(path, config)) return fail(path, oneLine(reader.Error()), out, why);
    // A polygon of more than three corners with an index past the vertices is dropped
    // with a warning.
    if (reader.Warning().find("invalid vertex index") != std::string::npos)
        return fail(path, "a face refers to a vertex the file does not have", out, why);

    const tinyobj::attrib_t &a = reader.GetAttrib();
    const std::vector<tinyobj::shape_t> &shapes = reader.GetShapes();
    // The reader only warns about indices past the end (naming the file's last line), and
    // keeps them: they are checked here, before anything is read through them.
    const long nv = a.vertices.size() / 3, nn = a.normals.size() / 3, nt = a.texcoords.size() / 2;
    std::vector<char> used(nv, 0);
    size_t corners = 0;
    bool fileNormals = true, fileTexcoords = true;
    for (const tinyobj::shape_t &s : shapes) {
        for (const tinyobj::index_t &i : s.mesh.indices) {
            if (i.vertex_index < 0 || i.vertex_index >= nv)
                return fail(path, "a face refers to vertex " + std::to_string(i.vertex_index + 1) + " of " +
                                      std::to_string(nv), out, why);
            if (i.normal_index >= nn)
                return fail(path, "a face refers to normal " + std::to_string(i.normal_index + 1) + " of " +
                                      std::to_string(nn), out, why);
            if (i.texcoord_index >= nt)
                return fail(path, "a face refers to texture coordinate " + std::to_string(i.texcoord_index + 1) +
                                      " of " + std::to_string(nt), out, why);
            used[i.vertex_index] = 1;
            fileNormals = fileNormals && i.normal_index >= 0;
            fileTexcoords = fileTexcoords && i.texcoord_index >= 0;
        }
        corners += s.mesh.indices.size();
    }
    if (corners == 0) return fail(path, "it has no faces", out, why);

    // Centre of the box round the vertices the faces use; the farthest of them sets the scale.
    double lo[3] = {INFINITY, INFINITY, INFINITY}, hi[3] = {-INFINITY, -INFINITY, -INFINITY};
    for (long v = 0; v < nv; v++)
        if (used[v])
            for (int k = 0; k < 3; k++) lo[k] = fmin(lo[k], a.vertices[3 * v + k]), hi[k] = fmax(hi[k], a.vertices[3 * v + k]);
    double centre[3], radius2 = 0;
    for (int k = 0; k < 3; k++) centre[k] = (lo[k] + hi[k]) / 2;
    for (long v = 0; v < nv; v++)
        if (used[v]) {
            double d2 = 0;
            for (int k = 0; k < 3; k++) d2 += (a.vertices[3 * v + k] - centre[k]) * (a.vertices[3 * v + k] - centre[k]);
            radius2 = fmax(radius2, d2);
        }
    const double scale = radius2 > 0 ? 1 / sqrt(radius2) : 1;

    // Area-weighted normals: the cross product of two edges is twice the face's area long.
    // Made unit once per vertex; a vertex of faces without area keeps a zero normal, as
    // there is no direction to give it.
    std::vector<float> computed;
    if (!fileNormals) {
        computed.assign(3 * (size_t)nv, 0.0f);
        for (const tinyobj::shape_t &s : shapes) {
            const std::vector<tinyobj::index_t> &ix = s.mesh.indices;
            for (size_t t = 0; t + 2 < ix.size(); t += 3) {
                const float *p0 = &a.vertices[3 * (size_t)ix[t].vertex_index];
                const float *p1 = &a.vertices[3 * (size_t)ix[t + 1].vertex_index];
                const float *p2 = &a.vertices[3 * (size_t)ix[t + 2].vertex_index];
                double e1[3] = {(double)p1[0] - p0[0], (double)p1[1] - p0[1], (double)p1[2] - p0[2]};
                double e2[3] = {(double)p2[0] - p0[0], (double)p2[1] - p0[1], (double)p2[2] - p0[2]};
                float n[3] = {(float)(e1[1] * e2[2] - e1[2] * e2[1]), (float)(e1[2] * e2[0] - e1[0] * e2[2]),
                              (float)(e1[0] * e2[1] - e1[1] * e2[0])};
                for (int c = 0; c < 3; c++) {
                    float *d = &computed[3 * (size_t)ix[t + c].vertex_index];
                    d[0] += n[0], d[1] += n[1], d[2] += n[2];
                }
            }
        }
        for (size_t v = 0; v < (size_t)nv; v++) {
            float *d = &computed[3 * v];
            double len = sqrt((double)d[0] * d[0] + (double)d[1] * d[1] + (double)d[2] * d[2]);
            for (int k = 0; k < 3; k++) d[k] = len > 0 ? (float)(d[k] / len) : 0.0f;
        }
    }

    modelFile m;
    m.name = baseName(path);
    m.corners.resize(6 * corners);
    if (fileTexcoords) m.texcoords.resize(2 * corners);
    float *c = m.corners.data(), *uv = m.texcoords.data();
    for (const tinyobj::shape_t &s : shapes)
        for (const tinyobj::index_t &i : s.mesh.indices) {
            if (fileNormals) {
                const float *n = &a.normals[3 * (size_t)i.normal_index];
                double len = sqrt((double)n[0] * n[0] + (double)n[1] * n[1] + (double)n[2] * n[2]);
                for (int k = 0; k < 3; k++) c[k] = len > 0 ? (float)(n[k] / len) : 0.0f;
            } else {
                const float *n = &computed[3 * (size_t)i.vertex_index];
                c[0] = n[0], c[1] = n[1], c[2] = n[2];
            }
            const float *p = &a.vertices[3 * (size_t)i.vertex_index];
            for (int k = 0; k < 3; k++) c[3 + k] = (float)((p[k] - centre[k]) * scale);
            c += 6;
            if (fileTexcoords) {
                uv[0] = a.texcoords[2 * (size_t)i.texcoord_index];
                uv[1] = a.texcoords[2 * (size_t)i.texcoord_index + 1];
                uv += 2;
            }
        }
    *out = std::move(m);
    return true;
}

bool loadModelFile(const std::string &path, modelFile *out, std::string *why) {
    bool ok = loadAndFree(path, out, why);
    // The reader's buffers, several times the model's size, would otherwise stay resident.
    malloc_trim(0);
    return ok;
}

void sendModelFile(const modelFile &m, bool withTexcoords) {
    glColor4f(0.8f, 0.8f, 0.8f, 1.0f);
    const float *c = m.corners.data(), *end = c + m.corners.size();
    if (withTexcoords && !m.texcoords.empty()) {
        for (const float *uv = m.texcoords.data(); c != end; c += 6, uv += 2) {
            glTexCoord2fv(uv);
            glNormal3fv(c);
            glVertex3fv(c + 3);
        }
        return;
    }
    for (; c != end; c += 6) {
        glNormal3fv(c);
        glVertex3fv(c + 3);
    }
}
