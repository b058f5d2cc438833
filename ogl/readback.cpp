// Read-back of a framebuffer rectangle, its display texture, and the contrast stretch
// (its vector kernels are in readback_kernels.cpp).
#include <GL/glew.h>
#include <stdio.h>
#include <stdlib.h>

#include "ogl/alloc_internal.h"
#include "ogl/check.h"
#include "ogl/readback.h"
#include "ogl/readback_internal.h"

static int bytesPerPixel(oglReadback::buftype type) {
    return type == oglReadback::depthBuffer ? 2 : type == oglReadback::stencilBuffer ? 1 : 4;
}

static int readFormat(oglReadback::buftype type) {
    return type == oglReadback::depthBuffer     ? GL_DEPTH_COMPONENT
           : type == oglReadback::stencilBuffer ? GL_STENCIL_INDEX
                                                : GL_RGBA;
}

oglReadback::~oglReadback() {
    delete tex;
    free(data);
}

void oglReadback::read(int x_, int y_, int w_, int h_, buftype type_) {
    oglCheck("before oglReadback read");
    type = type_;
    x = x_;
    y = y_;
    w = w_;
    h = h_;
    dataValid = false;
    uploadFromData = type == stencilBuffer;  // GL cannot copy stencil into a texture
    switch (type) {
    case depthBuffer:
        glType = GL_UNSIGNED_SHORT;
        glFormat = GL_DEPTH_COMPONENT;
        texFormat = GL_DEPTH_COMPONENT;
        break;
    case stencilBuffer:
        glType = GL_UNSIGNED_BYTE;
        glFormat = GL_LUMINANCE;
        texFormat = GL_LUMINANCE8;
        break;
    case colorBuffer:
        glType = GL_UNSIGNED_BYTE;
        glFormat = GL_RGBA;
        texFormat = GL_RGBA8;
        break;
    default:
        abort();
    }
}

unsigned char *oglReadback::getData() {
    // In size_t: w * h * 4 passes INT_MAX from 23171 x 23171 on. A negative side needs
    // no buffer; glReadPixels reports it.
    size_t needed = 0;
    if (w > 0 && h > 0 &&
        __builtin_mul_overflow((size_t)w * (size_t)bytesPerPixel(type), (size_t)h, &needed)) {
        char what[120];
        snprintf(what, sizeof what, "%d x %d pixels of %d bytes do not fit in memory", w, h,
                 bytesPerPixel(type));
        oglExit("oglReadback getData", what);
    }
    if (dataSize < needed) {
        free(data);
        dataSize = 0;
        data = (unsigned char *)ogl_detail::allocate(needed);
        if (!data) {
            char what[120];
            snprintf(what, sizeof what, "cannot allocate %zu bytes for %d x %d pixels", needed, w, h);
            oglExit("oglReadback getData", what);
        }
        dataSize = needed;
    } else if (dataValid) {
        return data;
    }
    dataValid = true;
    // Rows are tightly packed, whatever their byte length.
    GLint oldAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &oldAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, w, h, readFormat(type), glType, data);
    glPixelStorei(GL_PACK_ALIGNMENT, oldAlignment);
    oglCheck("oglReadback glReadPixels");
    return data;
}

// Makes the display texture fit the rectangle and kind, re-creating it when either
// changed. True when it did; the new texture is then bound to GL_TEXTURE_2D.
static bool fitTexture(oglReadback &rb) {
    int tw = roundUp(rb.w), th = roundUp(rb.h);
    if (rb.tex && tw == rb.texW && th == rb.texH && rb.texType == rb.type) return false;
    delete rb.tex;
    rb.tex = nullptr;
    rb.texW = tw;
    rb.texH = th;
    rb.texType = rb.type;
    // No source: the upload makes a scratch image of undefined contents and frees it.
    rb.tex = new oglTexture(nullptr, tw, th, oglTexture_linear, rb.glFormat, rb.glType, rb.texFormat,
                            GL_CLAMP_TO_EDGE, GL_TEXTURE_2D);
    return true;
}

oglTexture *oglReadback::getTex() {
    fitTexture(*this);
    glBindTexture(GL_TEXTURE_2D, tex->handle);
    if (uploadFromData) {
        const unsigned char *pixels = getData();
        GLint oldAlignment = 4;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &oldAlignment);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, glFormat, glType, pixels);
        glPixelStorei(GL_UNPACK_ALIGNMENT, oldAlignment);
        oglCheck("oglReadback glTexSubImage2D");
    } else {
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, w, h);
        oglCheck("oglReadback glCopyTexSubImage2D");
    }
    return tex;
}

void oglReadback::show() {
    // Depth and stencil values are stretched to full contrast. A colour read-back is a
    // picture already and is shown as read.
    if (!oglKey('n', "Disable depth normalization")) {
        if (type == depthBuffer)
            normalizeColor((unsigned short *)getData(), w, h, 65535);
        else if (type == stencilBuffer)
            normalizeColor(getData(), w, h, 255);
    }
    // The texture is made and filled (from the stretched copy) before the attribute
    // push: filling or re-creating it while the stack holds the texture state makes the
    // driver keep memory it never gives back, about half a megabyte each time the view
    // changes in a 1000 x 700 window. A stencil read keeps filling from data afterwards,
    // since GL cannot copy stencil to a texture.
    GLint callerTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &callerTexture);
    GLuint before = tex ? tex->handle : 0;
    bool wasFromData = uploadFromData;
    uploadFromData = true;
    oglTexture *shown = getTex();
    uploadFromData = wasFromData;

    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(-1, -1, 0);
    glScaled(2.0 / w, 2.0 / h, 1.0);  // one unit per pixel of the rectangle
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1, 1, 1, 1);

    glBindTexture(GL_TEXTURE_2D, shown->handle);
    oglTextureType(oglTexture_linear, GL_TEXTURE_2D);
    float s = (float)w / (float)texW;
    float t = (float)h / (float)texH;
    glBegin(GL_QUAD_STRIP);
    glTexCoord2f(0, 0);
    glVertex3f(0, 0, 0);
    glTexCoord2f(s, 0);
    glVertex3f((float)w, 0, 0);
    glTexCoord2f(0, t);
    glVertex3f(0, (float)h, 0);
    glTexCoord2f(s, t);
    glVertex3f((float)w, (float)h, 0);
    glEnd();
    glPopAttrib();
    // The caller's texture bound again, unless it was the one just replaced.
    bool replaced = before != 0 && before != shown->handle;
    glBindTexture(GL_TEXTURE_2D, replaced && (GLuint)callerTexture == before ? 0 : (GLuint)callerTexture);
}

int roundUp(int n) {
    int p = 1;
    while (p < n && p < (1 << 30)) p *= 2;
    return p;
}

// The public entry points for the two element types the read-back uses.
template <class T>
static void rangeWithKernel(const T *values, ptrdiff_t n, double *lo, double *hi) {
    *lo = 1e30;
    *hi = -1e30;
    if (n <= 0) return;
    T small, large;
    ogl_detail::valueRange(values, n, &small, &large);
    *lo = small;
    *hi = large;
}

template <>
void getMinMax<unsigned short>(const unsigned short *values, ptrdiff_t n, double *lo, double *hi) {
    rangeWithKernel(values, n, lo, hi);
}

template <>
void getMinMax<unsigned char>(const unsigned char *values, ptrdiff_t n, double *lo, double *hi) {
    rangeWithKernel(values, n, lo, hi);
}

template <class T>
static void scaleWithKernel(T *values, ptrdiff_t n, double inLo, double inHi, double outLo, double outHi) {
    double scale = (outHi - outLo) / (inHi - inLo);
    double offset = outLo - inLo * scale;
    ogl_detail::scaleValues(values, n, scale, offset);
}

template <>
void scaleToMinMax<unsigned short>(unsigned short *values, ptrdiff_t n, double inLo, double inHi,
                                   double outLo, double outHi) {
    scaleWithKernel(values, n, inLo, inHi, outLo, outHi);
}

template <>
void scaleToMinMax<unsigned char>(unsigned char *values, ptrdiff_t n, double inLo, double inHi,
                                  double outLo, double outHi) {
    scaleWithKernel(values, n, inLo, inHi, outLo, outHi);
}
