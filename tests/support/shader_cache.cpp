// Test support, linked into every test program: before main, makes sure Mesa has a
// shader cache it can write, for the test and every program it starts. Without one each
// demo frame takes about twenty times longer on a software driver, and the tests that
// watch the demo would watch a slide show. The user's own setting stands.
#include <errno.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace {

bool makeDirs(const std::string &path) {
    for (size_t at = 1; at != std::string::npos; at = path.find('/', at + 1)) {
        std::string part = path.substr(0, at);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

bool writable(const std::string &dir) {
    if (!makeDirs(dir)) return false;
    std::string probe = dir + "/.probe.XXXXXX";
    int fd = mkstemp(&probe[0]);
    if (fd < 0) return false;
    close(fd);
    unlink(probe.c_str());
    return true;
}

struct ShaderCache {
    ShaderCache() {
        if (getenv("MESA_SHADER_CACHE_DIR") || getenv("MESA_SHADER_CACHE_DISABLE")) return;
        const char *home = getenv("HOME");
        if (!home) {
            const passwd *pw = getpwuid(getuid());
            home = pw ? pw->pw_dir : "/";
        }
        const char *xdg = getenv("XDG_CACHE_HOME");
        std::string dir = (xdg ? std::string(xdg) : std::string(home) + "/.cache") + "/mesa_shader_cache";
        if (writable(dir)) return;
        std::string fallback = OGL_TEST_SHADER_CACHE;
        makeDirs(fallback);
        setenv("MESA_SHADER_CACHE_DIR", fallback.c_str(), 1);
    }
} shaderCache;

}  // namespace
