// Image files for the demo: reading a texture (PNG through libpng, JPEG through
// libjpeg-turbo) and writing a picture of the scene as PNG. No GL; any thread.
#ifndef DEMO_IMAGE_FILE_H
#define DEMO_IMAGE_FILE_H

#include <stdio.h>

#include <string>
#include <vector>

struct imageRGBA {
    int width = 0, height = 0;
    std::vector<unsigned char> pixels;  // width*height*4 bytes, R G B A, bottom row first (as GL takes it)
};

// Reads a PNG or JPEG file, told apart by its first bytes. On failure returns false and
// sets `why` to one line naming the file; `out` is then empty.
bool readImageFile(const std::string &path, imageRGBA *out, std::string *why);

// Writes w*h RGB pixels, bottom row first (as glReadPixels gives them), to `f` as PNG.
// Returns false, with libpng's reason in `why`, if it cannot. Does not close `f`.
bool writePNG(FILE *f, const unsigned char *rgb, int w, int h, std::string *why);

#endif
