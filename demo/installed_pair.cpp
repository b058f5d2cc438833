// An installed demo started in a folder without its shader files is about to end with
// "cannot open": say first where the installed default pair is and how to copy it here.
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "demo/demo.h"

// Where the installation puts the default pair, from the folder of the installed demo
// (cmake/install.cmake); set by the build.
#ifndef DEMO_PAIR_FROM_BINDIR
#define DEMO_PAIR_FROM_BINDIR "../share/ogl/demo"
#endif

// A path as the shell takes it as one word.
static std::string quoted(const std::string &path) {
    if (path.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-+") ==
        std::string::npos)
        return path;
    std::string q = "'";
    for (char c : path) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

void say_where_the_default_pair_is() {
    const char *files[2] = {"vertex.txt", "fragment.txt"};
    std::string absent;
    for (const char *f : files)
        if (access(f, F_OK) != 0) absent += absent.empty() ? f : std::string(" and ") + f;
    if (absent.empty()) return;

    char self[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return;
    self[n] = 0;
    std::string bindir(self);
    bindir.resize(bindir.rfind('/') + 1);
    char pair[PATH_MAX];
    if (!realpath((bindir + DEMO_PAIR_FROM_BINDIR).c_str(), pair)) return;  // not an installed demo
    std::string copy;
    for (const char *f : files) {
        std::string installed = std::string(pair) + "/" + f;
        if (access(installed.c_str(), R_OK) != 0) return;
        if (access(f, F_OK) != 0) copy += " " + quoted(installed);
    }
    char here[PATH_MAX];
    if (!getcwd(here, sizeof here)) snprintf(here, sizeof here, ".");
    fflush(stdout);
    fprintf(stderr,
            "%s %s not in %s. The demo's default shaders are installed in %s; copy them here to start "
            "from them:\n    cp%s .\n",
            absent.c_str(), absent.find(" and ") == std::string::npos ? "is" : "are", here, pair, copy.c_str());
    fflush(stderr);
}
