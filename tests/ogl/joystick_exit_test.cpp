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
#include "tests/support/temp_files.h"

static std::string device;
static int openWhileRunning = 0;

static void checkClosed() { _exit(descriptorsOn(device) < openWhileRunning ? 0 : 1); }

TEST(JoystickExit, CloseJoyIsRegisteredToRunAtExit) {
    EXPECT_EXIT(
        {
            device = makeTempDir() + "/js0";
            if (mkfifo(device.c_str(), 0600) != 0 || open(device.c_str(), O_RDWR) < 0) _exit(2);
            ogl_detail::joySetDevicePath(device.c_str());
            atexit(checkClosed);
            oglButton(1, "first query opens the joystick");
            openWhileRunning = descriptorsOn(device);
            if (openWhileRunning < 2) _exit(3);  // ours, and the library's
            exit(0);
        },
        testing::ExitedWithCode(0), "");
}
