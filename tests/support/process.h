// Test support: run a program as a child process with its standard output and standard
// error captured, to check exact console messages, their order and how it ended.
#ifndef TESTS_PROCESS_H
#define TESTS_PROCESS_H

#include <string>
#include <vector>

struct ProcessResult {
    int status = 0;    // raw wait status
    std::string out;   // standard output (or both streams when merged)
    std::string err;   // standard error (empty when merged)
    bool aborted() const;
    bool exited(int code) const;
};

// Runs argv[0] with the given arguments. Both streams go to files, as when a user
// redirects them; with mergeStreams they share one file, so their order shows.
ProcessResult runProcess(const std::vector<std::string> &argv, bool mergeStreams = false,
                         const std::string &workdir = "");

// In a child after fork: runs argv[0] with the arguments, or exits with status 127.
[[noreturn]] void execOrExit(const std::vector<std::string> &argv);

// The path of an executable in the build's bin folder (OGL_BIN_DIR).
std::string binPath(const std::string &name);

// A path in the source tree (OGL_SOURCE_DIR), relative to its root; the root itself when
// rel is empty.
std::string sourcePath(const std::string &rel = "");

// Reads a whole file; empty if it cannot be read.
std::string readFile(const std::string &path);

#endif
