// The optional texture: GLSL_DEMO_TEXTURE names an image, else a texture.png in the
// working folder (the shader folder) is used when there is one. Loaded on the first
// frame, since the upload needs the GL context, and kept for the demo's lifetime.
#include <GL/glew.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "demo/demo.h"
#include "demo/image_file.h"
#include "ogl/ogl.h"

// GLUT thread only.
static oglTexture *loaded = nullptr;  // null when none was asked for or it could not be read
static bool looked = false;           // the first frame has looked for it

static oglTexture *upload(const char *path) {
    imageRGBA img;
    std::string why;
    GLint most = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &most);
    // An image past the driver's limit would make the upload fail, which is fatal.
    if (readImageFile(path, &img, &why) && (img.width > most || img.height > most))
        why = "Cannot use the image " + std::string(path) + ": it is " + std::to_string(img.width) + " x " +
              std::to_string(img.height) + " pixels, and the GL driver takes at most " + std::to_string(most) +
              " a side";
    if (!why.empty()) {
        printf("%s; going on without a texture\n", why.c_str());
        fflush(stdout);
        return nullptr;
    }
    oglTexture *t = new oglTexture(img.pixels.data(), img.width, img.height, oglTexture_mipmap, GL_RGBA,
                                   GL_UNSIGNED_BYTE, GL_RGBA8, GL_REPEAT, GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
    return t;
}

oglTexture *scene_texture() {
    if (!looked) {
        looked = true;
        const char *path = getenv("GLSL_DEMO_TEXTURE");
        if (path && *path)
            loaded = upload(path);
        else if (access("texture.png", F_OK) == 0)
            loaded = upload("texture.png");
    }
    return loaded;
}

void bind_scene_texture(GLhandleARB program) {
    oglTexture *t = scene_texture();
    if (!t) return;
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glBindTexture(GL_TEXTURE_2D, t->handle);
    glUniform1iARB(glGetUniformLocationARB(program, "tex"), 0);
    send_texcoords = true;
}

void unbind_scene_texture() {
    if (!send_texcoords) return;
    glBindTexture(GL_TEXTURE_2D, 0);
    send_texcoords = false;
}
