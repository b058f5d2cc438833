// Test support: a pseudo-terminal in raw mode, a character device that passes bytes
// through unchanged. It stands in for the joystick device: what is written into the
// master comes out of the device at `path`. Header only, so that fuzz targets built
// apart from the test support library can use it too.
//
// The kernel hands written bytes on to the device side a moment later, so what is
// waiting there (FIONREAD) cannot tell "not taken yet" from "not arrived yet". What the
// joystick reader has taken is counted instead: the bytes its thread ("ogl joystick")
// has read, from the thread's own I/O account.
#ifndef TESTS_PSEUDO_TERMINAL_H
#define TESTS_PSEUDO_TERMINAL_H

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <string>

struct PseudoTerminal {
    int master = -1;   // our end: write records here
    int device = -1;   // the device side, held open so that its raw mode stays set
    std::string path;  // "/dev/pts/N"

    // False when the system has no pseudo-terminals to give.
    bool open() {
        written = 0;
        master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return false;
        char name[64];
        if (ptsname_r(master, name, sizeof name) != 0) return false;
        path = name;
        device = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios raw;
        if (device < 0 || tcgetattr(device, &raw) != 0) return false;
        cfmakeraw(&raw);  // no line editing, echo or character translation
        return tcsetattr(device, TCSANOW, &raw) == 0;
    }

    // Writes all of bytes into the master; false when that fails.
    bool send(const void *bytes, size_t size) {
        if (write(master, bytes, size) != (ssize_t)size) return false;
        written += (long)size;
        return true;
    }

    // Bytes sent to this device that the joystick reader has not read yet.
    long unread() const { return written - readerTook(); }

    long written = 0;  // bytes sent since open()

    // Bytes the joystick reader threads of this process have read (0 with none running).
    static long readerTook() {
        long took = 0;
        DIR *tasks = opendir("/proc/self/task");
        while (dirent *e = tasks ? readdir(tasks) : nullptr) {
            if (e->d_name[0] == '.') continue;
            std::string dir = std::string("/proc/self/task/") + e->d_name;
            char comm[32] = "";
            FILE *f = fopen((dir + "/comm").c_str(), "r");
            if (f && fgets(comm, sizeof comm, f) && !strcmp(comm, "ogl joystick\n")) {
                fclose(f);
                f = fopen((dir + "/io").c_str(), "r");
                long rchar = 0;
                if (f && fscanf(f, "rchar: %ld", &rchar) == 1) took += rchar;
            }
            if (f) fclose(f);
        }
        if (tasks) closedir(tasks);
        return took;
    }

    // Closing the master hangs the device up for good: its reads fail from then on.
    void hangUp() {
        if (master >= 0) ::close(master);
        master = -1;
    }

    void close() {
        hangUp();
        if (device >= 0) ::close(device);
        device = -1;
    }
};

#endif
