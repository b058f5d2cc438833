// Test support: a pseudo-terminal in raw mode, a character device that passes bytes
// through unchanged. It stands in for the joystick device: what is written into the
// master comes out of the device at `path`. Header only, so that fuzz targets built
// apart from the test support library can use it too.
#ifndef TESTS_PSEUDO_TERMINAL_H
#define TESTS_PSEUDO_TERMINAL_H

#include <fcntl.h>
#include <stdlib.h>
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

    // Bytes written that the device's reader has not taken yet.
    int unread() const {
        int n = 0;
        ioctl(device, FIONREAD, &n);
        return n;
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
