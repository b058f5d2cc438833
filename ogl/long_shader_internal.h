// Not API: the one-time notice that a shader file is longer than the reader keeps.
#ifndef OGL_LONG_SHADER_INTERNAL_H
#define OGL_LONG_SHADER_INTERNAL_H

#include <stddef.h>
#include <sys/types.h>

namespace ogl_detail {

// Called after each read of a shader file of `size` bytes of which `kept` are used: a
// file longer than that gets one warning on standard output, given again only after the
// file was once read whole. Any thread.
void noteShaderFileSize(const char *path, off_t size, size_t kept);

}  // namespace ogl_detail

#endif
