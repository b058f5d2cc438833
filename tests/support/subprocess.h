// Test support: run a program with its standard output and standard error sent to
// files, and read files back, for tests that check fatal paths from outside.
#ifndef TESTS_SUBPROCESS_H
#define TESTS_SUBPROCESS_H

#include <string>
#include <vector>

struct ProcessResult {
    bool exited = false;   // ended by exit(); then status is the exit code
    int status = 0;        // exit code, or the signal that ended it
    std::string out, err;  // what it wrote (out holds both when they were merged)
};

// Runs argv[0] with argv, in the current directory. With mergeStreams, standard error
// goes to the same file as standard output, so the order of the two is kept.
ProcessResult runProcess(const std::vector<std::string> &argv, bool mergeStreams = false);

std::string readFile(const std::string &path);
void writeFile(const std::string &path, const std::string &text);

// A fresh, empty directory under /tmp.
std::string makeTempDir();

// Path of a built executable: $OGL_BIN_DIR/name.
std::string binPath(const char *name);

#endif
