// Without a joystick every query answers at rest, no reader starts, and the device is
// not looked for again.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "ogl/event.h"
#include "ogl/event_internal.h"
#include "tests/ogl/process_probe.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/temp_files.h"

TEST(JoystickAbsent, QueriesAnswerAtRestAndTheDeviceIsTriedOnce) {
    std::string device = makeTempDir() + "/js0";
    ogl_detail::joySetDevicePath(device.c_str());
    int threads = threadCount();

    EXPECT_FALSE(oglButton(5, "Zoom in"));
    EXPECT_EQ(oglAxis(1, "X camera rotation"), 0.0f);

    // A device that turns up later is left alone.
    PseudoTerminal pty;
    ASSERT_TRUE(pty.open());
    ASSERT_EQ(symlink(pty.path.c_str(), device.c_str()), 0);
    for (int slot = -1; slot <= 32; slot++) {
        EXPECT_FALSE(oglButton(slot, ""));
        EXPECT_EQ(oglAxis(slot, ""), 0.0f);
    }
    EXPECT_EQ(descriptorsOn(pty.path), 1);  // ours
    EXPECT_EQ(threadCount(), threads);
    EXPECT_EQ(__atomic_load_n(&oglAsyncRepaintRequest, __ATOMIC_RELAXED), 0);
    pty.close();
}
