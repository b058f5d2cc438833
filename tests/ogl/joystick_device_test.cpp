// What the joystick reader does with things that are no joystick at its device path.
// The device is opened once per process, so each case runs in a child of its own.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "ogl/event.h"
#include "ogl/event_internal.h"
#include "tests/ogl/process_probe.h"
#include "tests/support/temp_files.h"

static int repaintRequest() { return __atomic_load_n(&oglAsyncRepaintRequest, __ATOMIC_RELAXED); }

static bool atRest() {
    for (int slot = 0; slot < 32; slot++)
        if (oglButton(slot, "") || oglAxis(slot, "") != 0.0f) return false;
    return true;
}

static double cpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

TEST(JoystickDevice, WhatIsNotACharacterDeviceIsRefusedWithoutBlocking) {
    // A FIFO without a writer would block a plain open for ever; the other two are no
    // device at all. Each is refused as a missing joystick is: no reader, no descriptor.
    struct {
        const char *kind;
        int (*make)(const char *path);
    } cases[] = {
        {"FIFO", [](const char *path) { return mkfifo(path, 0600); }},
        {"regular file",
         [](const char *path) {
             // One button-down record, which must never be read.
             const unsigned char record[8] = {0, 0, 0, 0, 1, 0, 1, 0};
             int fd = open(path, O_WRONLY | O_CREAT, 0600);
             return fd >= 0 && write(fd, record, 8) == 8 && close(fd) == 0 ? 0 : -1;
         }},
        {"folder", [](const char *path) { return mkdir(path, 0700); }},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EXIT(
            {
                std::string device = makeTempDir() + "/js0";
                if (c.make(device.c_str()) != 0) _exit(2);
                ogl_detail::joySetDevicePath(device.c_str());
                int threads = threadCount();
                alarm(10);  // a query that blocks ends the child instead of hanging it
                bool pressed = oglButton(1, "first query");
                alarm(0);
                usleep(50 * 1000);
                if (pressed || !atRest()) _exit(3);
                if (threadCount() != threads) _exit(4);
                _exit(descriptorsOn(device) == 0 ? 0 : 5);
            },
            testing::ExitedWithCode(0), "");
    }
}

TEST(JoystickDevice, ADeviceOfEndlessZeroesIsLeftAtRest) {
    // /dev/zero is a character device that never ends and never sends a joystick
    // record: the reader gives up on it soon, with every control at rest and one last
    // repaint asked for, as at the end of a stream, instead of spinning a core.
    EXPECT_EXIT(
        {
            ogl_detail::joySetDevicePath("/dev/zero");
            double cpu = cpuSeconds();
            oglButton(1, "first query");
            if (!waitFor([] { return threadsNamed("ogl joystick") == 0; })) _exit(3);  // the reader stays
            if (descriptorsOn("/dev/zero") != 1) _exit(2);  // the device stays open, as closed at exit
            if (!atRest()) _exit(4);
            if (repaintRequest() != 1) _exit(5);
            if (cpuSeconds() - cpu > 2.0) _exit(6);
            _exit(0);
        },
        testing::ExitedWithCode(0), "");
}
