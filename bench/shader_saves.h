// Benchmark support: saving fragment.txt in the working directory the two usual ways.
#ifndef BENCH_SHADER_SAVES_H
#define BENCH_SHADER_SAVES_H

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <string>

#include "bench/timing.h"

inline void writeAll(int fd, const std::string &text) {
    if (write(fd, text.data(), text.size()) != (ssize_t)text.size()) perror("write");
}

// As an editor that writes a new file and renames it into place.
inline void saveAtomically(const std::string &text) {
    int fd = open("fragment.txt.new", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    writeAll(fd, text);
    close(fd);
    rename("fragment.txt.new", "fragment.txt");
}

// As an editor that writes in place: emptied, then two halves 2 ms apart.
inline void saveInPlace(const std::string &text) {
    int fd = open("fragment.txt", O_WRONLY | O_TRUNC);
    size_t half = text.size() / 2;
    writeAll(fd, text.substr(0, half));
    sleepFor(0.002);
    writeAll(fd, text.substr(half));
    close(fd);
}

#endif
