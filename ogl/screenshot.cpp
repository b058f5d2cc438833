// Snapshots larger than the window: one camera for the whole enlarged image, rendered
// in window-sized tiles through the normal frame set-up, each tile box-filtered into
// the output at once, so only the output and one tile are ever held.
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <system_error>
#include <thread>

#include "ogl/alloc_internal.h"
#include "ogl/controller.h"
#include "ogl/framework.h"
#include "ogl/framework_internal.h"
#include "ogl/screenshot_internal.h"

namespace ogl_detail {

int tileSide(int windowSide) {
    if (windowSide < 1) return 0;
    int t = 1024;
    while (t > windowSide) t /= 2;
    return t;
}

static long long tileCount(int w, int h, int aa, int tw, int th) {
    long long ow = tw / aa, oh = th / aa;
    return ((w + ow - 1) / ow) * ((h + oh - 1) / oh);
}

const char *snapshotRefusal(int w, int h, int aa, int tw, int th, char *buf, size_t size) {
    if (w < 0 || h < 0) return "the size must not be negative";
    if (aa <= 0) return "the antialiasing factor must be positive";
    if (w > INT_MAX / aa || h > INT_MAX / aa) return "the enlarged image is too large";
    if (w == 0 || h == 0) return nullptr;  // a header and no pixels: no tiles to render
    if (aa > maxTileSide) return "the antialiasing factor is larger than the largest tile (1024)";

    // The smallest tiles that would do, grown from the least side in powers of two;
    // a window at least that large gets at least such tiles.
    int mw = minTileSide, mh = minTileSide;
    while (mw < aa) mw *= 2;
    while (mh < aa) mh *= 2;
    while (tileCount(w, h, aa, mw, mh) > maxTiles && (mw < maxTileSide || mh < maxTileSide)) {
        if (mw <= mh && mw < maxTileSide)
            mw *= 2;
        else
            mh *= 2;
    }
    if (tileCount(w, h, aa, mw, mh) > maxTiles) {
        snprintf(buf, size, "it would take %lld tiles even of %d x %d, more than %d", tileCount(w, h, aa, mw, mh),
                 maxTileSide, maxTileSide, maxTiles);
        return buf;
    }
    if (tw < minTileSide || th < minTileSide) {
        snprintf(buf, size, "its tiles would be %d x %d pixels, under %d; the window must be at least %d x %d pixels",
                 tw, th, minTileSide, mw, mh);
        return buf;
    }
    if (aa > tw || aa > th) {
        snprintf(buf, size,
                 "the antialiasing factor is larger than a tile side (%d x %d); the window must be at least %d x %d "
                 "pixels",
                 tw, th, mw, mh);
        return buf;
    }
    if (long long n = tileCount(w, h, aa, tw, th); n > maxTiles) {
        snprintf(buf, size, "it would take %lld tiles of %d x %d, more than %d; the window must be at least %d x %d pixels",
                 n, tw, th, maxTiles, mw, mh);
        return buf;
    }
    return nullptr;
}

void boxFilterTile(const unsigned char *tile, int tw, int aa, int tx, int ty, int xEnd, int yEnd,
                   unsigned char *out, int w) {
    if (aa == 1) {
        for (int y = ty; y < yEnd; y++) {
            const unsigned char *src = tile + (size_t)(y - ty) * tw * 4;
            unsigned char *dst = out + ((size_t)y * w + tx) * 3;
            for (int x = tx; x < xEnd; x++, src += 4, dst += 3) {
                dst[0] = src[0];
                dst[1] = src[1];
                dst[2] = src[2];
            }
        }
        return;
    }
    if (aa == 2) {  // the standard key's case: a shift instead of three divisions per pixel
        for (int y = ty; y < yEnd; y++) {
            unsigned char *dst = out + ((size_t)y * w + tx) * 3;
            const unsigned char *a = tile + (size_t)(y - ty) * 2 * tw * 4, *b = a + (size_t)tw * 4;
            for (int x = tx; x < xEnd; x++, dst += 3, a += 8, b += 8) {
                dst[0] = (unsigned char)((a[0] + a[4] + b[0] + b[4]) >> 2);
                dst[1] = (unsigned char)((a[1] + a[5] + b[1] + b[5]) >> 2);
                dst[2] = (unsigned char)((a[2] + a[6] + b[2] + b[6]) >> 2);
            }
        }
        return;
    }
    const unsigned n = (unsigned)aa * (unsigned)aa;
    for (int y = ty; y < yEnd; y++) {
        unsigned char *dst = out + ((size_t)y * w + tx) * 3;
        const unsigned char *rows = tile + (size_t)(y - ty) * aa * tw * 4;
        for (int x = tx; x < xEnd; x++, dst += 3) {
            unsigned r = 0, g = 0, b = 0;
            const unsigned char *block = rows + (size_t)(x - tx) * aa * 4;
            for (int j = 0; j < aa; j++) {
                const unsigned char *s = block + (size_t)j * tw * 4;
                for (int i = 0; i < aa; i++, s += 4) {
                    r += s[0];
                    g += s[1];
                    b += s[2];
                }
            }
            dst[0] = (unsigned char)(r / n);
            dst[1] = (unsigned char)(g / n);
            dst[2] = (unsigned char)(b / n);
        }
    }
}

bool writePPM(FILE *f, const unsigned char *rgb, int w, int h) {
    if (fprintf(f, "P6\n%d %d\n255\n", w, h) < 0) return false;
    size_t row = (size_t)w * 3;
    for (int i = 0; i < h; i++)
        if (fwrite(rgb + (size_t)(h - 1 - i) * row, 1, row, f) != row) return false;
    return fflush(f) == 0;
}

}  // namespace ogl_detail

using namespace ogl_detail;

// Where a snapshot is written before it replaces file: a dot name beside it that no one
// takes for a picture.
static std::string partialPath(const char *file) {
    const char *slash = strrchr(file, '/');
    std::string folder = slash ? std::string(file, (size_t)(slash + 1 - file)) : std::string();
    return folder + "." + (slash ? slash + 1 : file) + ".partial";
}

static void cannotCreate(const char *file, const char *reason) {
    printf("Can't create file '%s'!\n", file);
    printf("Reason: %s\n", reason);
}

bool ogl_detail::saveSnapshot(const char *file, const unsigned char *rgb, int w, int h) {
    // Opening a FIFO or a device could block or never end; a folder cannot be replaced.
    struct stat old;
    bool replacing = stat(file, &old) == 0;
    if (replacing && !S_ISREG(old.st_mode)) {
        cannotCreate(file, "it exists and is not a regular file");
        return false;
    }
    std::string temp = partialPath(file);
    unlink(temp.c_str());  // what a snapshot killed while writing left behind
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        cannotCreate(file, strerror(errno));
        return false;
    }
    if (replacing) fchmod(fd, old.st_mode & 07777);  // the new picture keeps the old one's permissions
    FILE *f = fdopen(fd, "wb");
    if (!f) {
        int why = errno;
        close(fd);
        unlink(temp.c_str());
        cannotCreate(file, strerror(why));
        return false;
    }
    bool written = writePPM(f, rgb, w, h);
    int why = errno;
    if (fclose(f) != 0 && written) {
        written = false;
        why = errno;
    }
    // Dropping the old picture's blocks can take ext4 tens of milliseconds when it was
    // written recently; holding it open moves that to a thread of its own.
    int previous = written && replacing ? open(file, O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    if (written && rename(temp.c_str(), file) != 0) {
        written = false;
        why = errno;
    }
    if (previous >= 0) {
        try {
            std::thread([previous] { close(previous); }).detach();
        } catch (const std::system_error &) {  // no thread to be had: close it here
            close(previous);
        }
    }
    if (!written) {
        unlink(temp.c_str());
        printf("Can't write file '%s': %s!\n", file, strerror(why));
        return false;
    }
    return true;
}

void oglScreenshot(int w, int h, int aa, const char *file) {
    int tw = tileSide(myCfg.width), th = tileSide(myCfg.height);
    char reason[200];
    if (const char *why = snapshotRefusal(w, h, aa, tw, th, reason, sizeof reason)) {
        printf("Can't make a %d x %d pixel %d-way antialiased snapshot in a %d x %d window: %s!\n", w, h, aa,
               myCfg.width, myCfg.height, why);
        fflush(stdout);
        return;
    }
    int W = w * aa, H = h * aa;
    ruv::Viewpoint camera = myCtl->getViewpoint(W, H);

    printf("Rendering %d x %d (pre-AA) snapshot in pieces of size %d x %d \n", W, H, tw, th);
    int ow = tw / aa, oh = th / aa;
    size_t bytes = (size_t)w * h * 3;
    unsigned char *out = (unsigned char *)ogl_detail::allocate(bytes ? bytes : 1);
    if (!out) {
        printf("Can't allocate %zu bytes for the %d x %d snapshot; nothing written to '%s'!\n", bytes, w, h, file);
        fflush(stdout);
        return;
    }

    for (int ty = 0; ty < h; ty += oh) {
        for (int tx = 0; tx < w; tx += ow) {
            printf("Rendering output section starting at (%d,%d) \n", tx, ty);
            double px = (double)tx * aa, py = (double)ty * aa;
            ruv::Vector3dT<double> origin = camera.S + px * camera.X + py * camera.Y;
            ruv::Viewpoint tile(camera.E, origin, camera.X, camera.Y, tw, th);
            oglStartFrame(tile);
            myScene->draw(tile);
            rb.read(0, 0, tw, th, oglReadback::colorBuffer);
            const unsigned char *samples = rb.getData();
            int yEnd = ty + oh < h ? ty + oh : h;
            int xEnd = tx + ow < w ? tx + ow : w;
            boxFilterTile(samples, tw, aa, tx, ty, xEnd, yEnd, out, w);
            oglEndFrame();
        }
    }

    bool saved = saveSnapshot(file, out, w, h);
    free(out);
    if (saved) printf("Wrote %d x %d pixel %d-way antialiased image to '%s'\n", w, h, aa, file);
    fflush(stdout);  // whoever watches the console sees the snapshot finished
}
