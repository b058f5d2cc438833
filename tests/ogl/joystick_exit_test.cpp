// close_joy runs at exit: a handler registered before the first joystick query runs
// after it (exit handlers run in reverse order) and finds the device closed.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "ogl/event.h"
#include "ogl/event_internal.h"
#include "tests/ogl/process_probe.h"
#include "tests/support/pseudo_terminal.h"

static std::string device;
static int openWhileRunning = 0;

static void checkClosed() { _exit(descriptorsOn(device) < openWhileRunning ? 0 : 1); }

TEST(JoystickExit, CloseJoyIsRegisteredToRunAtExit) {
    EXPECT_EXIT(
        {
            static PseudoTerminal pty;
            if (!pty.open()) _exit(2);
            device = pty.path;
            ogl_detail::joySetDevicePath(device.c_str());
            atexit(checkClosed);
            oglButton(1, "first query opens the joystick");
            openWhileRunning = descriptorsOn(device);
            if (openWhileRunning < 2) _exit(3);  // ours, and the library's
            exit(0);
        },
        testing::ExitedWithCode(0), "");
}
