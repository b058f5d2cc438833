// Key toggles, and the joystick reader fed through a pseudo-terminal that stands in for
// the device (a character device, as a joystick is).
//
// The joystick is opened by the first query and then stays open for the whole process,
// so the tests share one device: the suite opens it once, and every test leaves all
// controls at rest for the next. A test that hangs the device up puts a new one in its
// place.
#include <fcntl.h>
#include <stdint.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <thread>

#include "ogl/event.h"
#include "ogl/event_internal.h"
#include "tests/ogl/process_probe.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/temp_files.h"

TEST(Toggles, FlipPerKeyCodeTakenAsUnsigned) {
    EXPECT_FALSE(oglKey('D', "Show Z-buffer onscreen.  Dark is close; white is far"));
    oglToggles['D'] = !oglToggles['D'];  // one press, as the keyboard callback does it
    EXPECT_TRUE(oglKey('D', "Show Z-buffer onscreen.  Dark is close; white is far"));
    oglToggles['D'] = !oglToggles['D'];
    EXPECT_FALSE(oglKey('D', "Show Z-buffer onscreen.  Dark is close; white is far"));

    oglToggles[200] = 1;  // a key code above 127 arrives as a negative char
    EXPECT_TRUE(oglKey((char)200, "upper half"));
    EXPECT_FALSE(oglKey((char)(200 - 128), "lower half"));
    oglToggles[200] = 0;
}

namespace {

const int BUTTON = 1, AXIS = 2;

int repaintRequest() { return __atomic_load_n(&oglAsyncRepaintRequest, __ATOMIC_RELAXED); }

bool allSlotsAtRest() {
    for (int slot = 0; slot < 32; slot++)
        if (oglButton(slot, "") || oglAxis(slot, "") != 0.0f) return false;
    return true;
}

class Joystick : public ::testing::Test {
protected:
    static PseudoTerminal pty;
    static int threadsBefore;      // before the first query
    static int threadsAfter;       // once the reader had started
    static std::string firstLine;  // what the reader printed when it started

    static void SetUpTestSuite() {
        ASSERT_TRUE(pty.open()) << "no pseudo-terminal";
        ogl_detail::joySetDevicePath(pty.path.c_str());

        // The reader prints one line when it starts; catch it in a file.
        std::string log = makeTempDir() + "/stdout";
        int logFd = open(log.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        fflush(stdout);
        int savedStdout = dup(1);
        dup2(logFd, 1);
        threadsBefore = threadCount();
        oglButton(1, "first query opens the joystick");
        waitFor([&] { return lseek(logFd, 0, SEEK_END) > 0 && threadCount() > threadsBefore; });
        threadsAfter = threadCount();
        fflush(stdout);
        dup2(savedStdout, 1);
        close(savedStdout);
        char text[200] = {};
        pread(logFd, text, sizeof text - 1, 0);
        firstLine = text;
        close(logFd);
    }

    // A new device in place of one that was hung up or left; its reader runs when this
    // returns.
    static void replaceDevice() {
        close_joy();
        ASSERT_TRUE(waitFor([&] { return threadCount() == threadsAfter - 1; })) << "the old reader goes on";
        pty.close();
        ASSERT_TRUE(pty.open());
        ogl_detail::joySetDevicePath(pty.path.c_str());
        fflush(stdout);
        oglButton(1, "opens the new device");
        ASSERT_TRUE(waitFor([&] { return threadCount() == threadsAfter; })) << "no new reader";
    }

    static void send(int type, int number, int value) {
        unsigned char record[8] = {0x10, 0x20, 0x30, 0x40};  // time: never looked at
        int16_t v = (int16_t)value;
        memcpy(record + 4, &v, sizeof v);
        record[6] = (unsigned char)type;
        record[7] = (unsigned char)number;
        ASSERT_TRUE(pty.send(record, sizeof record));
    }

    // Waits until the reader has taken every byte from the device and a little longer,
    // so that what it did with the last record shows. For checks that nothing changed.
    static void settle() {
        EXPECT_TRUE(waitFor([] { return pty.unread() == 0; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }

    // Every control back to rest: the reader then asks for one last repaint.
    void TearDown() override {
        for (int number = 0; number < 31; number++) {
            send(BUTTON, number, 0);
            send(AXIS, number, 0);
        }
        settle();
        EXPECT_TRUE(waitFor([] { return repaintRequest() == 1 && allSlotsAtRest(); }));
    }
};

PseudoTerminal Joystick::pty;
int Joystick::threadsBefore = 0;
int Joystick::threadsAfter = 0;
std::string Joystick::firstLine;

TEST_F(Joystick, FirstQueryOpensTheDeviceOnceAndStartsOneReader) {
    EXPECT_GE(threadsAfter, threadsBefore + 1);
    EXPECT_LE(threadsAfter, threadsBefore + 1 + sanitizerThreads) << "more than one reader";
    std::smatch m;
    ASSERT_TRUE(std::regex_match(firstLine, m,
                                 std::regex("Joystick thread running, joystick opened as FD (\\d+)\n")))
        << firstLine;
    EXPECT_EQ(descriptorTarget(std::stoi(m[1])), pty.path);

    int openOnDevice = descriptorsOn(pty.path);
    for (int i = 0; i < 100; i++) {
        oglButton(5, "Zoom in");
        oglAxis(1, "X camera rotation");
    }
    EXPECT_EQ(descriptorsOn(pty.path), openOnDevice);
    EXPECT_EQ(threadCount(), threadsAfter);
}

TEST_F(Joystick, AxisPositionIsValueOver32767) {
    const struct {
        int value;
        float position;
    } cases[] = {
        {32767, 1.0f}, {-32767, -1.0f}, {-32768, -1.0000305f}, {1, 3.05185094e-05f}, {0, 0.0f},
    };
    for (const auto &c : cases) {
        send(AXIS, 0, c.value);
        EXPECT_TRUE(waitFor([&] { return oglAxis(1, "X camera rotation") == c.position; }))
            << "value " << c.value << " reads " << oglAxis(1, "X camera rotation");
    }
}

TEST_F(Joystick, DeviceNumbersMapOntoSlots) {
    const struct {
        int type, number, slot;
    } cases[] = {
        {AXIS, 0, 1},    {AXIS, 1, 2},    {AXIS, 2, 3},      {AXIS, 3, 4},
        {AXIS, 4, 4},    {AXIS, 5, 3},    {AXIS, 6, 7},      {AXIS, 30, 31},
        {BUTTON, 0, 1},  {BUTTON, 4, 5},  {BUTTON, 5, 6},    {BUTTON, 6, 7},
        {BUTTON, 30, 31},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.type == AXIS ? "axis " : "button ") << c.number);
        auto moved = [&](int slot) {
            return c.type == AXIS ? oglAxis(slot, "") != 0.0f : oglButton(slot, "");
        };
        send(c.type, c.number, 16384);
        ASSERT_TRUE(waitFor([&] { return moved(c.slot); }));
        for (int slot = 0; slot < 32; slot++)
            if (slot != c.slot) {
                EXPECT_FALSE(moved(slot)) << "slot " << slot;
            }
        send(c.type, c.number, 0);
        ASSERT_TRUE(waitFor(allSlotsAtRest));
    }
}

TEST_F(Joystick, DropsInitialStateUnknownAndOutOfRangeEvents) {
    int request = repaintRequest();
    send(BUTTON | 0x80, 2, 1);  // a button held down while the device was opened
    send(AXIS | 0x80, 0, 32767);
    send(BUTTON, 31, 1);
    send(AXIS, 31, 32767);
    send(3, 0, 1);
    send(0, 0, 1);
    settle();
    EXPECT_TRUE(allSlotsAtRest());
    EXPECT_EQ(repaintRequest(), request) << "dropped events leave the repaint request alone";

    // The held button reads as pressed only once it is pressed anew.
    send(BUTTON, 2, 1);
    EXPECT_TRUE(waitFor([] { return oglButton(3, ""); }));
}

TEST_F(Joystick, RepaintRequestContinuousWhileActiveOnceMoreAtRest) {
    send(BUTTON, 4, 1);
    EXPECT_TRUE(waitFor([] { return oglButton(5, "Zoom in") && repaintRequest() == -1; }));
    send(BUTTON, 4, 0);
    EXPECT_TRUE(waitFor([] { return !oglButton(5, "Zoom in") && repaintRequest() == 1; }));

    // Released while an axis is off-centre: keep repainting.
    send(AXIS, 1, -8000);
    EXPECT_TRUE(waitFor([] { return oglAxis(2, "") != 0.0f && repaintRequest() == -1; }));
    send(BUTTON, 4, 1);
    EXPECT_TRUE(waitFor([] { return oglButton(5, "Zoom in"); }));
    send(BUTTON, 4, 0);
    settle();
    EXPECT_FALSE(oglButton(5, "Zoom in"));
    EXPECT_EQ(repaintRequest(), -1);

    send(AXIS, 1, 0);
    EXPECT_TRUE(waitFor([] { return repaintRequest() == 1; }));
}

TEST_F(Joystick, SlotsOutsideTheTablesAndUnusedSlotsReadAtRest) {
    for (int number = 0; number < 31; number++) {
        send(BUTTON, number, 1);
        send(AXIS, number, 32767);
    }
    ASSERT_TRUE(waitFor([] { return oglButton(31, "") && oglAxis(31, "") == 1.0f; }));

    for (int slot : {-1, 32, -1000000, 1000000}) {
        EXPECT_FALSE(oglButton(slot, "")) << slot;
        EXPECT_EQ(oglAxis(slot, ""), 0.0f) << slot;
    }
    EXPECT_FALSE(oglButton(0, ""));
    for (int slot : {0, 5, 6}) EXPECT_EQ(oglAxis(slot, ""), 0.0f) << slot;
    for (int slot = 1; slot < 32; slot++) {
        EXPECT_TRUE(oglButton(slot, "")) << slot;
        if (slot != 5 && slot != 6) {
            EXPECT_EQ(oglAxis(slot, ""), 1.0f) << slot;
        }
    }
}

double processCpuSeconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

TEST_F(Joystick, ReaderWaitsOutQuietAndHungUpDevicesWithoutSpinning) {
    // Quiet, the device (which does not block) has nothing to read; hung up, it fails
    // every read and every poll at once.
    for (bool hungUp : {false, true}) {
        if (hungUp) pty.hangUp();
        double before = processCpuSeconds();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_LT(processCpuSeconds() - before, 0.2) << (hungUp ? "hung up" : "quiet") << ": the reader spins";
    }

    replaceDevice();
    send(BUTTON, 0, 1);
    EXPECT_TRUE(waitFor([] { return oglButton(1, ""); }));
}

// A device that ends cannot release what it held: the reader lets go of everything,
// asks for one last repaint (not one per failed read), and drops half a record.
TEST_F(Joystick, EndOfTheStreamReleasesEverythingOnce) {
    send(BUTTON, 4, 1);
    send(AXIS, 0, 20000);
    ASSERT_TRUE(waitFor([] { return oglButton(5, "") && oglAxis(1, "") != 0.0f && repaintRequest() == -1; }));
    const unsigned char half[3] = {1, 2, 3};
    ASSERT_TRUE(pty.send(half, sizeof half));
    settle();
    pty.hangUp();
    EXPECT_TRUE(waitFor([] { return allSlotsAtRest() && repaintRequest() == 1; }));

    int served = 1;  // as the idle callback serves the request
    __atomic_compare_exchange_n(&oglAsyncRepaintRequest, &served, 0, false, __ATOMIC_RELAXED,
                                __ATOMIC_RELAXED);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(repaintRequest(), 0) << "one last repaint, not one per failed read";

    replaceDevice();
    send(BUTTON, 2, 1);
    EXPECT_TRUE(waitFor([] { return oglButton(3, ""); }));
}

// A stream of records no joystick sends ends the reader's interest in the device once
// there are 4096 of them in a row; fewer, between real records, are only dropped.
TEST_F(Joystick, ADeviceThatSendsNoJoystickRecordsIsLeft) {
    int threads = threadCount();
    auto strange = [](int count) {
        for (int i = 0; i < count; i++) send(0, 0, 1);
    };
    send(BUTTON, 4, 1);
    strange(4095);
    send(AXIS, 0, 20000);  // a real record: the count starts again
    strange(4095);
    ASSERT_TRUE(waitFor([] { return oglAxis(1, "") != 0.0f && pty.unread() == 0; }));
    EXPECT_TRUE(oglButton(5, ""));
    EXPECT_EQ(threadCount(), threads);

    strange(1);  // the 4096th in a row
    EXPECT_TRUE(waitFor([&] { return threadCount() == threads - 1; })) << "the reader stays";
    EXPECT_TRUE(allSlotsAtRest());
    EXPECT_EQ(repaintRequest(), 1);
    send(BUTTON, 4, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(oglButton(5, "")) << "nobody reads the device any more";

    replaceDevice();
}

TEST_F(Joystick, ReaderStopsOnceTheJoystickIsClosed) {
    int libraryDescriptors = descriptorsOn(pty.path) - 1;
    ASSERT_GT(libraryDescriptors, 0);
    int threads = threadCount();

    close_joy();
    // The reader, waiting for the quiet device, sees it closed within its poll's timeout.
    EXPECT_TRUE(waitFor([&] { return threadCount() == threads - 1 && descriptorsOn(pty.path) == 1; }));

    // A query after close_joy finds the joystick untried and opens it anew.
    EXPECT_FALSE(oglButton(1, ""));
    EXPECT_TRUE(waitFor([&] { return threadCount() == threads; }));
    EXPECT_EQ(descriptorsOn(pty.path) - 1, libraryDescriptors);
    pty.written = 0;  // the old reader had taken everything; the new one counts from 0
}

}  // namespace
