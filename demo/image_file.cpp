// PNG through libpng's simplified interface, JPEG through libjpeg-turbo. Both give rows
// top first; GL wants the bottom row first, so rows are taken in reverse.
#include "demo/image_file.h"

#include <errno.h>
#include <png.h>
#include <setjmp.h>
#include <string.h>

#include <jpeglib.h>
#include <jerror.h>

static bool readPNG(FILE *f, imageRGBA *out, std::string *why) {
    png_image img;
    memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_stdio(&img, f)) {
        *why = img.message;
        return false;
    }
    img.format = PNG_FORMAT_RGBA;
    out->width = img.width, out->height = img.height;
    out->pixels.resize(PNG_IMAGE_SIZE(img));
    // A negative stride makes libpng fill the buffer from its last row upwards.
    png_int_32 stride = -(png_int_32)PNG_IMAGE_ROW_STRIDE(img);
    if (!png_image_finish_read(&img, nullptr, out->pixels.data(), stride, nullptr)) {
        *why = img.message;
        png_image_free(&img);
        return false;
    }
    return true;
}

struct jpegErrors {
    jpeg_error_mgr base;
    jmp_buf back;
    char message[JMSG_LENGTH_MAX];
    bool cut;  // the file ended before the picture did
};

// libjpeg's default ends the process on a bad file; we go back to the caller instead.
static void jpegFailed(j_common_ptr j) {
    jpegErrors *e = (jpegErrors *)j->err;
    (*j->err->format_message)(j, e->message);
    longjmp(e->back, 1);
}

static bool readJPEG(FILE *f, imageRGBA *out, std::string *why) {
    jpeg_decompress_struct j;
    jpegErrors e;
    j.err = jpeg_std_error(&e.base);
    e.base.error_exit = jpegFailed;
    e.cut = false;
    // Warnings are not printed; a file cut short is filled up with grey and only warned about.
    e.base.emit_message = [](j_common_ptr j, int level) {
        if (level < 0 && j->err->msg_code == JWRN_JPEG_EOF) ((jpegErrors *)j->err)->cut = true;
    };
    if (setjmp(e.back)) {
        jpeg_destroy_decompress(&j);
        *why = e.message;
        return false;
    }
    jpeg_create_decompress(&j);
    jpeg_stdio_src(&j, f);
    jpeg_read_header(&j, TRUE);
    j.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&j);
    out->width = j.output_width, out->height = j.output_height;
    out->pixels.resize((size_t)out->width * out->height * 4);
    while (j.output_scanline < j.output_height) {
        JSAMPROW row = &out->pixels[(size_t)(out->height - 1 - j.output_scanline) * out->width * 4];
        jpeg_read_scanlines(&j, &row, 1);
    }
    bool cut = e.cut;
    jpeg_finish_decompress(&j);
    jpeg_destroy_decompress(&j);
    if (cut) *why = "the file ends early";
    return !cut;
}

bool readImageFile(const std::string &path, imageRGBA *out, std::string *why) {
    *out = imageRGBA();
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) {
        *why = "Cannot read the image " + path + ": " + strerror(errno);
        return false;
    }
    unsigned char magic[8] = {0};
    size_t n = fread(magic, 1, sizeof magic, f);
    int readError = ferror(f) ? errno : 0;  // a folder opens, but does not read
    rewind(f);
    std::string reason;
    bool ok;
    if (readError)
        ok = false, reason = strerror(readError);
    else if (n == 8 && png_sig_cmp(magic, 0, 8) == 0)
        ok = readPNG(f, out, &reason);
    else if (n >= 3 && magic[0] == 0xFF && magic[1] == 0xD8 && magic[2] == 0xFF)
        ok = readJPEG(f, out, &reason);
    else
        ok = false, reason = "not a PNG or JPEG file";
    fclose(f);
    if (!ok) {
        *out = imageRGBA();
        *why = "Cannot read the image " + path + ": " + reason;
    }
    return ok;
}

bool writePNG(FILE *f, const unsigned char *rgb, int w, int h, std::string *why) {
    png_image img;
    memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = w, img.height = h;
    img.format = PNG_FORMAT_RGB;
    // The rows come bottom first: a negative stride writes them top first.
    if (!png_image_write_to_stdio(&img, f, 0, rgb, -(png_int_32)(3 * w), nullptr)) {
        *why = img.message;
        return false;
    }
    return true;
}
