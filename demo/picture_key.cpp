// The picture key: `p` over the scene saves what the scene shows, without the panel, as
// the next free picture-NNN.png in the working folder. The key only asks; the display
// callback takes the picture from the frame it has just drawn, before the swap, so the
// picture is a whole frame whichever mode draws it.
#include <GL/glew.h>
#include <GL/glut.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <vector>

#include "demo/demo.h"
#include "demo/image_file.h"

static bool asked = false;  // `p` was typed since the last picture; GLUT thread

void main_keyboard(unsigned char key, int, int) {
    if (key != 'p') return;
    asked = true;
    glutPostRedisplay();
}

void save_picture_if_asked() {
    if (!asked) return;
    asked = false;
    save_picture();
}

static std::string failed(const std::string &why) {
    printf("Cannot save a picture: %s\n", why.c_str());
    fflush(stdout);
    return "";
}

std::string save_picture() {
    if (win_w <= 0 || win_h <= 0) return failed("the scene is empty");
    std::vector<unsigned char> rgb((size_t)win_w * win_h * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, win_w, win_h, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);

    // O_EXCL: a name is ours only if we create the file, so nothing is ever overwritten,
    // not even a file that appears while we look.
    char name[32];
    int fd = -1;
    for (int n = 1; n <= 999 && fd < 0; n++) {
        snprintf(name, sizeof name, "picture-%03d.png", n);
        fd = open(name, O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0 && errno != EEXIST) return failed(std::string(name) + ": " + strerror(errno));
    }
    if (fd < 0) return failed("picture-001.png to picture-999.png all exist");
    std::string why;
    bool ok = false;
    if (FILE *f = fdopen(fd, "wb")) {
        ok = writePNG(f, rgb.data(), win_w, win_h, &why);
        if (fclose(f) != 0 && ok) ok = false, why = strerror(errno);  // a full disc shows here
    } else {
        why = strerror(errno);
        close(fd);
    }
    if (!ok) {
        unlink(name);
        return failed(std::string(name) + ": " + why);
    }
    printf("Saved %s (%d x %d)\n", name, win_w, win_h);
    fflush(stdout);
    return name;
}
