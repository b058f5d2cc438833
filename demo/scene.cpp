// One frame of the scene: a fresh program from vertex.txt and fragment.txt, the seven
// uniforms computed from the live variables, and the chosen model in one glBegin block.
#include "ogl/ogl.h"

#include "demo/demo.h"

using ruv::mat4;
using ruv::vec4;

mat4 transpose(const mat4 &m) {
    mat4 t;
    const float *s = m;
    float *d = t;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) d[4 * i + j] = s[4 * j + i];
    return t;
}

// Perspective from the eye at (0, 0, 1.9) looking down -z, x scaled by the viewport's
// height-to-width ratio.
static mat4 projection() {
    mat4 P;
    float *p = P;
    p[0] = (win_h * zoom) / win_w;
    p[5] = zoom;
    p[10] = -0.1f;
    p[11] = -1.0f;
    p[15] = 1.9f;
    return P;
}

static void drawModel(int mode) {
    if (mode >= 0 && mode < demo_model_count()) demo_models[mode].draw();
}

// The uniforms from the live variables, then the chosen model, with program h current.
static void drawWith(GLhandleARB h) {
    glUseProgramObjectARB(h);

    // The model sits 0.3 to the right of the origin; modelMat itself stays as the panel left it.
    mat4 shifted = modelMat;
    shifted.colRow(3, 0) = shifted.colRow(3, 0) + 0.3;
    vec4 lightDir = light1Mat * vec4(0, 0, 1, 1);
    vec4 cameraLoc = transpose(viewMat) * vec4(0, 0, 1.9f, 1);
    mat4 clipMat = projection() * viewMat * shifted;

    glUniform1fARB(glGetUniformLocationARB(h, "spin_x"), spin_x);
    glUniform1fARB(glGetUniformLocationARB(h, "spin_y"), spin_y);
    glUniform1fARB(glGetUniformLocationARB(h, "specExp"), specExp);
    glUniformMatrix4fvARB(glGetUniformLocationARB(h, "modelMat"), 1, GL_FALSE, shifted);
    glUniform4fvARB(glGetUniformLocationARB(h, "lightDir"), 1, lightDir);
    glUniform4fvARB(glGetUniformLocationARB(h, "cameraLoc"), 1, cameraLoc);
    glUniformMatrix4fvARB(glGetUniformLocationARB(h, "clipMat"), 1, GL_FALSE, clipMat);
    set_time_uniform(h);

    bind_scene_texture(h);
    glBegin(render_mode_enums[render_mode]);
    drawModel(model_mode);
    glEnd();
    unbind_scene_texture();

    glUseProgramObjectARB(0);
}

void mainObject_t::draw() {
    oglCheck("start draw");
    // Keep-going mode keeps the last program that built; otherwise every failure is fatal.
    // Neither waits while a file is being saved: keep-going mode draws with the program it
    // keeps, the default mode keeps the previous picture.
    bool keep = keep_going_mode();
    oglProgramObject *program = keep ? keep_going_program()
                                     : oglProgramFromSavedFiles("vertex.txt", "fragment.txt", &shader_files_saving, nullptr);
    frame_kept = !keep && shader_files_saving;
    if (program) drawWith(program->handle);
    // A uniform of another type makes its set fail at "end draw": name it first. Looked
    // for only once the error is there, so that a frame that draws makes the same calls.
    if (!keep && program) {
        GLenum e = glGetError();
        if (e != GL_NO_ERROR) {
            report_uniform_mismatches(*program);
            oglExit("end draw", (const char *)gluErrorString(e));
        }
    }
    // Only the on-change mode asks, so the default frame makes no look-up for it.
    bool animated = redraw_on_change() && program && changes_by_itself(*program);
    if (!keep) delete program;
    if (keep) keep_going_overlay();
    if (!redraw_on_change() || animated) glutPostRedisplay();
    oglCheck("end draw");
}
