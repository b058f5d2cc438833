// Key toggles and the joystick reader.
//
// The joystick is opened on the first button or axis query; a background thread then
// reads its 8-byte event records and keeps the button and axis tables up to date. The
// tables and the repaint request are shared with the main thread without a lock: every
// element is one byte or 32-bit word, read and written whole through relaxed atomics.
#include "ogl/event.h"
#include "ogl/event_internal.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

int oglToggles[256];
int oglAsyncRepaintRequest = 0;

bool oglKey(char key, const char *) { return oglToggles[(unsigned char)key] != 0; }

static const int joy_slots = 32;

// Slot n+1 holds the device's button or axis n; slot 0 is never written.
static std::atomic<unsigned char> joy_buttons[joy_slots];
static std::atomic<float> joy_axes[joy_slots];
static_assert(sizeof(std::atomic<float>) == 4 && std::atomic<float>::is_always_lock_free,
              "axis slots must be plain 32-bit words");

// 0: not tried yet, -1: opening failed (never tried again), positive: open.
static std::atomic<int> joy_fd{0};

// The reader thread's own descriptor for the device, a duplicate of joy_fd. close_joy
// closes joy_fd while the reader may be blocked in read; reading from a copy means the
// reader can never read from whatever file reuses joy_fd's number afterwards.
static std::atomic<int> reader_fd{-1};

// A plain array, so that it outlives static destruction at exit.
static char joy_device[PATH_MAX] = "/dev/input/js0";

void ogl_detail::joySetDevicePath(const char *path) { snprintf(joy_device, sizeof joy_device, "%s", path); }

static void setRepaintRequest(int value) {
    __atomic_store_n(&oglAsyncRepaintRequest, value, __ATOMIC_RELAXED);
}

// Device axes 4 and 5 share slots with axes 3 and 2.
static int axisSlot(int number) {
    if (number == 4) return 4;
    if (number == 5) return 3;
    return number + 1;
}

static bool allAtRest() {
    for (int i = 0; i < joy_slots; i++)
        if (joy_buttons[i].load(std::memory_order_relaxed) != 0) return false;
    for (int i = 0; i < joy_slots; i++)
        if (!(joy_axes[i].load(std::memory_order_relaxed) == 0.0f)) return false;  // NaN too
    return true;
}

void ogl_detail::joyHandleEvent(const unsigned char record[8]) {
    int16_t value;
    memcpy(&value, record + 4, sizeof value);
    unsigned char type = record[6];
    unsigned char number = record[7];

    if (number >= 31) return;  // its slot would lie outside the tables
    // Types are compared exactly, so the driver's initial-state events (0x80) are dropped.
    if (type == 2) {
        joy_axes[axisSlot(number)].store((float)(value * (1.0 / 32767.0)),
                                         std::memory_order_relaxed);
    } else if (type == 1) {
        joy_buttons[number + 1].store(value != 0 ? 1 : 0, std::memory_order_relaxed);
    } else {
        return;
    }

    setRepaintRequest(-1);
    if (value != 0 || !allAtRest()) return;
    setRepaintRequest(1);
}

static void centreAll() {
    for (int i = 0; i < joy_slots; i++) {
        joy_buttons[i].store(0, std::memory_order_relaxed);
        joy_axes[i].store(0.0f, std::memory_order_relaxed);
    }
}

void ogl_detail::joyResetState() {
    centreAll();
    setRepaintRequest(0);
}

// Every button up, every axis centred, and one last repaint to show it.
static void joyReleaseAll() {
    centreAll();
    setRepaintRequest(1);
}

static void pauseAfterFailedRead() {
    struct timespec ten_ms = {0, 10 * 1000 * 1000};
    nanosleep(&ten_ms, nullptr);
}

// A joystick sends only button and axis records (1 and 2, with 0x80 on the initial
// ones); a device that sends this many others in a row is no joystick (/dev/zero, say).
static const int maxStrangeRecords = 4096;

static bool joystickRecord(const unsigned char record[8]) {
    unsigned char type = record[6] & 0x7f;
    return type == 1 || type == 2;
}

extern "C" void *joystick_thread(void *) {
    int own = reader_fd.load(std::memory_order_relaxed);
    int fd = joy_fd.load(std::memory_order_relaxed);
    if (fd <= 0 || own < 0) {  // closed before we started, or no copy to read from
        if (own >= 0) close(own);
        return nullptr;
    }
    printf("Joystick thread running, joystick opened as FD %d\n", fd);
    fflush(stdout);

    unsigned char record[8];
    size_t got = 0;         // a device may hand over a record in pieces
    bool released = false;  // the tables were let go since the last data
    int strange = 0;        // records in a row that no joystick sends
    for (;;) {
        // The descriptor does not block; poll waits for data, and wakes now and then to
        // see whether close_joy has run.
        struct pollfd wait = {own, POLLIN, 0};
        int ready = poll(&wait, 1, 250);
        // Once close_joy has run (or the device was opened anew) this reader is done.
        if (joy_fd.load(std::memory_order_relaxed) != fd) break;
        if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
        ssize_t n = ready < 0 ? -1 : read(own, record + got, sizeof record - got);
        if (n > 0) {
            released = false;
            got += (size_t)n;
            if (got < sizeof record) continue;
            got = 0;
            strange = joystickRecord(record) ? 0 : strange + 1;
            if (strange == maxStrangeRecords) {
                joyReleaseAll();  // as at the end of the stream, and leave the device alone
                break;
            }
            ogl_detail::joyHandleEvent(record);
        } else if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        } else {
            // End of file or a failing (say, unplugged) device: nobody can release what
            // is held, so let go of everything once, and drop half a record. Every read
            // and poll now returns at once, so wait a little instead of spinning.
            if (!released) {
                joyReleaseAll();
                released = true;
            }
            got = 0;
            pauseAfterFailedRead();
        }
    }
    close(own);
    return nullptr;
}

extern "C" void close_joy(void) {
    int fd = joy_fd.load(std::memory_order_relaxed);
    if (fd > 0) {
        joy_fd.store(0, std::memory_order_relaxed);
        close(fd);
    }
}

static int open_joy() {
    // Without blocking: a FIFO put in the device's place would wait for a writer for
    // ever. Only a character device can be a joystick.
    int fd = open(joy_device, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd <= 0) {
        if (fd == 0) close(fd);
        return -1;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
        close(fd);
        return -1;
    }
    joy_fd.store(fd, std::memory_order_relaxed);  // the reader looks for it when it starts
    int copy = fcntl(fd, F_DUPFD_CLOEXEC, 1);
    reader_fd.store(copy, std::memory_order_relaxed);
    pthread_t reader;
    if (pthread_create(&reader, nullptr, joystick_thread, nullptr) == 0) {
        pthread_setname_np(reader, "ogl joystick");  // for ps, debuggers and the tests
        pthread_detach(reader);                      // never joined
    }
    else if (copy >= 0)
        close(copy);  // no reader: the device stays open and the tables at rest
    atexit(close_joy);
    return fd;
}

static void update_joy() {
    if (joy_fd.load(std::memory_order_relaxed) == 0) joy_fd.store(open_joy());
}

bool oglButton(int button, const char *) {
    update_joy();
    if (button < 0 || button >= joy_slots) return false;
    return joy_buttons[button].load(std::memory_order_relaxed) != 0;
}

float oglAxis(int axis, const char *) {
    update_joy();
    if (axis < 0 || axis >= joy_slots) return 0;
    return joy_axes[axis].load(std::memory_order_relaxed);
}
