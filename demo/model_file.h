// A model of the user's own, read from a Wavefront OBJ file: triangles ready to send
// inside a glBegin block, centred on the origin and scaled to the unit sphere.
#ifndef DEMO_MODEL_FILE_H
#define DEMO_MODEL_FILE_H

#include <string>
#include <vector>

struct modelFile {
    std::string name;            // the file's name without its folder: the list entry
    // Three corners per triangle, each six floats: the unit normal, then the position.
    std::vector<float> corners;
    // Two floats (u, v) per corner when the file gives texture coordinates for every
    // corner; empty otherwise.
    std::vector<float> texcoords;
    size_t cornerCount() const { return corners.size() / 6; }
};

// Reads an OBJ file (polygons fan-triangulated, points and lines left out). Normals come
// from the file where every corner has one, else each vertex gets the area-weighted sum
// of its faces' normals. The box around the faces' vertices is centred on the origin and
// the farthest vertex put at distance 1 (a model of one point stays a point at the
// origin). On failure returns false and sets `why` to one line that names the file
// (and the line of the file, where the reader gives it); `out` is then left empty.
// No GL needed; any thread.
bool loadModelFile(const std::string &path, modelFile *out, std::string *why);

// Sends the model's corners: glColor4f first, then for every corner a texture coordinate
// (only when `withTexcoords` and the model has them), glNormal3fv and glVertex3fv.
// Inside an open glBegin block, GL context current.
void sendModelFile(const modelFile &m, bool withTexcoords);

#endif
