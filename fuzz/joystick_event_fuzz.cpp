// Fuzzes the joystick reader as the device feeds it: a byte stream of event records
// written into a pseudo-terminal (a character device, as a joystick is) in chunks of fuzzed sizes, each chunk taken by the reader before
// the next is written, so records arrive split across reads in every way. Once the
// reader has handled the stream, its button and axis tables and the repaint request
// must be what an independent decoder of the stream (the kernel's js_event layout and
// the slot table) says.
//
// Input: one byte k, then k chunk sizes (1 to 16 bytes each, used in turn), then the
// stream, cut to whole records.
#include <fcntl.h>
#include <linux/joystick.h>
#include <sched.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ogl/event.h"
#include "ogl/event_internal.h"
#include "tests/support/pseudo_terminal.h"

static_assert(sizeof(js_event) == 8, "the device's record");

static PseudoTerminal pty;  // the library reads its device side

// The slot of device axis n (0..30), as the library documents it.
static const int axisSlots[31] = {1,  2,  3,  4,  4,  3,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                  17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31};

struct Decoded {
    bool buttons[32] = {};
    float axes[32] = {};

    bool atRest() const {
        for (int i = 0; i < 32; i++)
            if (buttons[i] || !(axes[i] == 0.0f)) return false;
        return true;
    }
    void apply(const js_event &e) {
        if (e.number > 30) return;
        if (e.type == JS_EVENT_AXIS)
            axes[axisSlots[e.number]] = (float)(e.value * (1.0 / 32767.0));
        else if (e.type == JS_EVENT_BUTTON)
            buttons[e.number + 1] = e.value != 0;
        // Initial-state and unknown events change nothing. (The reader leaves a device
        // after 4096 unknown records in a row; an input of libFuzzer's default largest
        // size, 4096 bytes, holds 512.)
    }
};

static size_t pending() { return (size_t)pty.unread(); }

// Spins until done() holds; a reader that never gets there is a failure, not a hang.
template <class Done> static void await(Done done) {
    time_t deadline = time(nullptr) + 3;
    while (!done()) {
        if (time(nullptr) > deadline) __builtin_trap();
        sched_yield();
    }
}

// Writes bytes and waits until the reader has taken them all.
static void feed(const uint8_t *bytes, size_t size) {
    if (!pty.send(bytes, size)) abort();
    await([] { return pending() == 0; });
}

static void sendAxis30(int16_t value) {
    js_event e = {0, value, JS_EVENT_AXIS, 30};
    feed((const uint8_t *)&e, sizeof e);
}

// The reader handles records in order: once an axis event of ours shows, it is done
// with everything before it.
static void waitForAxis31(float position) {
    await([&] { return oglAxis(31, "") == position; });
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    if (!pty.open()) abort();
    ogl_detail::joySetDevicePath(pty.path.c_str());
    oglButton(1, "");  // opens the device and starts the reader
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    size_t k = data[0];
    if (size < 1 + k) return 0;
    std::vector<size_t> chunks;
    for (size_t i = 0; i < k; i++) chunks.push_back(data[1 + i] % 16 + 1);
    if (chunks.empty()) chunks.push_back(8);
    const uint8_t *stream = data + 1 + k;
    size_t length = (size - 1 - k) / 8 * 8;

    Decoded expected;
    for (size_t at = 0; at < length; at += 8) {
        js_event e;
        memcpy(&e, stream + at, sizeof e);
        expected.apply(e);
    }

    ogl_detail::joyResetState();
    for (size_t at = 0, c = 0; at < length; c++) {
        size_t n = chunks[c % chunks.size()];
        if (n > length - at) n = length - at;
        feed(stream + at, n);
        at += n;
    }
    // Two events of our own on axis slot 31 mark the end: first a value it does not hold
    // yet, then 0, after which the request says whether the stream left anything active.
    int16_t mark = expected.axes[31] == 1.0f ? -32767 : 32767;
    sendAxis30(mark);
    waitForAxis31((float)(mark * (1.0 / 32767.0)));
    sendAxis30(0);
    waitForAxis31(0.0f);
    // The slot shows before the request is set; the reader asks for the next record
    // only once it is done with this one. A record of no type changes nothing.
    const js_event nothing = {0, 0, 0, 0};
    feed((const uint8_t *)&nothing, sizeof nothing);
    expected.axes[31] = 0.0f;
    int request = expected.atRest() ? 1 : -1;

    for (int slot = 0; slot < 32; slot++) {
        if (oglButton(slot, "") != expected.buttons[slot]) __builtin_trap();
        float a = oglAxis(slot, "");
        if (memcmp(&a, &expected.axes[slot], sizeof a) != 0) __builtin_trap();
    }
    if (__atomic_load_n(&oglAsyncRepaintRequest, __ATOMIC_RELAXED) != request) __builtin_trap();
    return 0;
}
