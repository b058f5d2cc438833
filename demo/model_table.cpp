// The model list: one table of names and drawing routines, so that the panel's list and
// what a frame draws come from the same entries. The four stock models, then the user's
// model file when GLSL_DEMO_MODEL names one.
#include <GL/gl.h>
#include <stdio.h>
#include <stdlib.h>

#include "demo/demo.h"
#include "demo/model_file.h"

static const int maxModels = 5;

demoModel demo_models[maxModels + 1] = {
    {"Sphere", drawSphere}, {"Torus", drawTorus}, {"9 Points", drawPoints}, {"Triangle Stack", drawStack}, {}};
const char *model_mode_names[maxModels + 1] = {"Sphere", "Torus", "9 Points", "Triangle Stack", nullptr};

int demo_model_count() {
    int n = 0;
    while (demo_models[n].name) n++;
    return n;
}

// The list box reads model_mode_names, so it is written here only, from the table.
static void addModel(const char *name, void (*draw)()) {
    int n = demo_model_count();
    if (n == maxModels) return;
    demo_models[n] = {name, draw};
    model_mode_names[n] = name;
    model_mode_names[n + 1] = nullptr;
}

// The model file, loaded once at start-up; GLUT thread.
static modelFile userModel;

static void drawUserModel() { sendModelFile(userModel, send_texcoords); }

bool add_model_file(const char *path) {
    // The table holds one model file: a second would replace the first one's data.
    if (demo_model_count() == maxModels) {
        printf("Cannot load the model %s: a model file is loaded already\n", path);
        fflush(stdout);
        return false;
    }
    std::string why;
    if (!loadModelFile(path, &userModel, &why)) {
        printf("%s; going on with the stock models\n", why.c_str());
        fflush(stdout);
        return false;
    }
    addModel(userModel.name.c_str(), drawUserModel);
    model_mode = demo_model_count() - 1;
    // The file's corners are separate triangles: a strip would join them wrongly.
    for (int i = 0; render_mode_names[i]; i++)
        if (render_mode_enums[i] == GL_TRIANGLES) render_mode = i;
    return true;
}

void add_model_from_environment() {
    const char *path = getenv("GLSL_DEMO_MODEL");
    if (path && *path) add_model_file(path);
}
