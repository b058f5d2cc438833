// A shader file longer than the reader keeps is cut; the cut is said once, not every frame.
#include <stdio.h>

#include <mutex>
#include <set>
#include <string>

#include "ogl/long_shader_internal.h"

namespace {

// Paths whose cut has been said and that have not been read whole since. Builds may run on
// more than one context's thread.
std::mutex warnedLock;
std::set<std::string> warned;

}  // namespace

void ogl_detail::noteShaderFileSize(const char *path, off_t size, size_t kept) {
    bool cut = size > (off_t)kept;
    {
        std::lock_guard<std::mutex> hold(warnedLock);
        if (!cut) {
            warned.erase(path);
            return;
        }
        if (!warned.insert(path).second) return;
    }
    printf("warning: %s is %lld bytes long; only its first %zu bytes are read\n", path, (long long)size, kept);
    fflush(stdout);
}
