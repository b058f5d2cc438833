// Not API: the snapshot's steps that need no window, for screenshot.cpp and its tests.
#ifndef OGL_SCREENSHOT_INTERNAL_H
#define OGL_SCREENSHOT_INTERNAL_H

#include <stdio.h>

namespace ogl_detail {

// Tile side for a window side: the largest power of two up to 1024 that is not above
// windowSide; 0 when windowSide is below 1.
int tileSide(int windowSide);

// Limits of the tile plan: more tiles or smaller ones would take hours.
const int maxTiles = 65536, minTileSide = 16, maxTileSide = 1024;

// Why a snapshot of w x h with aa x aa samples cannot be made in tw x th tiles, or null
// when it can: sizes not negative, aa positive, the enlarged image's sides within an int,
// and, unless w or h is 0 (a picture of no pixels needs no tiles), tile sides of at least
// 16 and aa, and at most maxTiles tiles. Where a larger window would do, the text says
// how large. The text is a literal or written into buf (size bytes).
const char *snapshotRefusal(int w, int h, int aa, int tw, int th, char *buf, size_t size);

// Box-filters one tile into the output: for every output pixel (x, y) with
// tx <= x < xEnd, ty <= y < yEnd, the truncated mean of its aa x aa samples, bytes 0..2.
// tile: RGBA rows of tw pixels, bottom row first, its pixel (0, 0) at the output pixel
// (tx, ty) times aa. out: RGB rows of w pixels, bottom row first. aa = 1 copies.
void boxFilterTile(const unsigned char *tile, int tw, int aa, int tx, int ty, int xEnd, int yEnd,
                   unsigned char *out, int w);

// Writes a binary PPM (P6) of the w x h RGB image, whose rows run bottom to top, so the
// file starts with the top row. False when any write fails (the stream is not closed).
bool writePPM(FILE *f, const unsigned char *rgb, int w, int h);

// Saves the picture as writePPM lays it out, replacing file only once the whole new
// file is written and closed: it goes to ".<name>.partial" beside file first (cleared
// first, should a killed snapshot have left one) and is renamed over file at the end.
// A target that exists and is not a regular file is refused without being opened. On
// failure prints why, removes the partial file, leaves file as it was and returns false.
bool saveSnapshot(const char *file, const unsigned char *rgb, int w, int h);

}  // namespace ogl_detail

#endif
