// Not API: the snapshot's steps that need no window, for screenshot.cpp and its tests.
#ifndef OGL_SCREENSHOT_INTERNAL_H
#define OGL_SCREENSHOT_INTERNAL_H

#include <stdio.h>

namespace ogl_detail {

// Tile side for a window side: the largest power of two up to 1024 that is not above
// windowSide; 0 when windowSide is below 1.
int tileSide(int windowSide);

// Why a snapshot of w x h with aa x aa samples cannot be made in tw x th tiles, or null
// when it can: sizes and aa must be positive, aa at most a tile side, and the enlarged
// image's sides must fit an int.
const char *snapshotRefusal(int w, int h, int aa, int tw, int th);

// Box-filters one tile into the output: for every output pixel (x, y) with
// tx <= x < xEnd, ty <= y < yEnd, the truncated mean of its aa x aa samples, bytes 0..2.
// tile: RGBA rows of tw pixels, bottom row first, its pixel (0, 0) at the output pixel
// (tx, ty) times aa. out: RGB rows of w pixels, bottom row first. aa = 1 copies.
void boxFilterTile(const unsigned char *tile, int tw, int aa, int tx, int ty, int xEnd, int yEnd,
                   unsigned char *out, int w);

// Writes a binary PPM (P6) of the w x h RGB image, whose rows run bottom to top, so the
// file starts with the top row. False when any write fails (the stream is not closed).
bool writePPM(FILE *f, const unsigned char *rgb, int w, int h);

}  // namespace ogl_detail

#endif
