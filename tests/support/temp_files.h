// Test support: scratch directories and files under /tmp for tests that feed files to
// the code (shader files, a working directory for the demo).
#ifndef TESTS_TEMP_FILES_H
#define TESTS_TEMP_FILES_H

#include <string>

// A fresh, empty directory under /tmp; left behind for inspection after a failure.
std::string makeTempDir();

void writeFile(const std::string &path, const std::string &text);

#endif
