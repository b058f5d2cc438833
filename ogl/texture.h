/// \file
/// Textures from images in memory: one call uploads an image (with a mipmap chain when
/// asked) and sets its filters and wrap mode. Square 8-bit RGBA/BGRA images get a fast
/// 2x2 box-filter chain; everything else that wants mipmaps goes through GLU.
///
/// Images are tightly packed rows, the first row being the texture's bottom row (t = 0).
/// The uploads need a current GL context on its thread; the pixel conversions and
/// oglBuildFastRow need none.
#ifndef OGL_TEXTURE_H
#define OGL_TEXTURE_H

/// Texture kinds: they choose the filters and whether a mipmap chain is built.
enum oglTexture_t {
    oglTexture_nearest = 0,  ///< GL_NEAREST both ways, level 0 only
    oglTexture_linear = 1,   ///< GL_LINEAR both ways, level 0 only
    oglTexture_mipmap = 2    ///< GL_LINEAR / GL_LINEAR_MIPMAP_LINEAR, the whole chain
};

/// Sets the magnification and then the minification filter of the texture bound to
/// target as the kind says; any other kind value leaves both unchanged.
void oglTextureType(oglTexture_t kind, unsigned int target);

/// Reorders n four-byte pixels: B,G,R,A becomes R,G,B,A. dest may be src, not partly.
void convertBGRAtoRGBA(unsigned char *dest, const unsigned char *src, int n);
/// Reorders n four-byte pixels: A,R,G,B becomes R,G,B,A. dest may be src, not partly.
void convertARGBtoRGBA(unsigned char *dest, const unsigned char *src, int n);

/// Fills the texture bound to target from src (may be null: contents then undefined),
/// w x h pixels of srcFormat/srcType, then sets the kind's filters and the wrap mode
/// (both on GL_TEXTURE_2D). Any GL error ends the program; a failed scratch allocation
/// throws std::bad_alloc.
void oglUploadTexture2D(const unsigned char *src, int w, int h, oglTexture_t kind, int srcFormat,
                        int srcType, int internalFormat, int wrap, int target);

extern "C" {
/// Uploads an image of 32-bit pixels and its 2x2 box-filtered levels, one glTexImage2D per
/// level, into the texture bound to target. Same arguments as gluBuild2DMipmaps. Sizes
/// halve, rounding down, until the width is 1: the chain follows the width (8 x 2 gives
/// 8x2, 4x1, 2x0, 1x0). Null data uploads every level without contents. GL errors are
/// left for the caller to check; after a refused level 0 no other level is made. Large
/// images are filtered by a pool of worker threads, joined at exit, while this thread
/// uploads. A GL_TEXTURE_2D without images has its GL_TEXTURE_MAX_LEVEL set to the chain's
/// last level during the call (it saves an allocation) and back to 1000 afterwards.
/// Out of memory for the levels is fatal. GL thread.
void oglBuildFast2DMipmaps(int target, int internalFormat, int width, int height, int format,
                           int type, const void *data);
}

/// n output pixels, each the per-byte rounded average of pixels 2i and 2i+1 of row0 and
/// of row1: (a + b + c + d + 2) / 4 in every byte.
void oglBuildFastRow(int n, const unsigned int *row0, const unsigned int *row1, unsigned int *dest);

/// Owns one GL texture name, filled at construction through oglUploadTexture2D and
/// deleted at destruction. On return from the constructor it is bound to target.
class oglTexture {
public:
    unsigned int handle = 0;  ///< the GL texture name, owned

    /// Generates a name, binds it to target and fills it as oglUploadTexture2D does (GL
    /// errors end the program; on std::bad_alloc the name is deleted and the exception
    /// goes on). Needs a current GL context.
    oglTexture(const unsigned char *src, int w, int h, oglTexture_t kind, int srcFormat, int srcType,
               int internalFormat, int wrap, int target);
    ~oglTexture();

    /// One owner per GL name: a copy would delete it twice.
    oglTexture(const oglTexture &) = delete;
    oglTexture &operator=(const oglTexture &) = delete;
};

#endif
