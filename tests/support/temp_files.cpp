/*
 * Makes scratch directories and writes files for tests.
 */
#include "tests/support/temp_files.h"

#include <stdio.h>
#include <stdlib.h>

#include <fstream>

std::string makeTempDir() {
    // Must be a writable array: mkdtemp replaces the X's in place.
    char dir[] = "/tmp/ogltest-dir-XXXXXX";
    if (!mkdtemp(dir)) {
        perror("mkdtemp");
        abort();
    }
    return dir;
}

void writeFile(const std::string &path, const std::string &text) {
    // Opening truncates any existing file.
    std::ofstream out(path, std::ios::binary);
    out << text;
}
