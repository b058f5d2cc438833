// Fuzzes the joystick event handling with arbitrary byte streams, cut into 8-byte
// records as the device delivers them. After every record: slot 0 and axis slots 5
// and 6 are at rest, axes stay within -32768/32767..1, and the repaint request is -1
// after activity and 1 once everything is back at rest.
#include <math.h>
#include <stdint.h>
#include <string.h>

#include "ogl/event.h"
#include "ogl/event_internal.h"

static bool allAtRest() {
    for (int slot = 0; slot < 32; slot++)
        if (oglButton(slot, "") || oglAxis(slot, "") != 0.0f) return false;
    return true;
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    joySetDevicePath("");  // no device: queries only read the tables
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    joyResetState();
    bool anyTaken = false;
    for (size_t at = 0; at + 8 <= size; at += 8) {
        const unsigned char *record = data + at;
        int16_t value;
        memcpy(&value, record + 4, sizeof value);
        bool taken = record[7] < 31 && (record[6] == 1 || record[6] == 2);
        anyTaken = anyTaken || taken;

        int before = __atomic_load_n(&oglAsyncRepaintRequest, __ATOMIC_RELAXED);
        joyHandleEvent(record);
        int request = __atomic_load_n(&oglAsyncRepaintRequest, __ATOMIC_RELAXED);

        if (oglButton(0, "") || oglAxis(0, "") != 0.0f || oglAxis(5, "") != 0.0f ||
            oglAxis(6, "") != 0.0f)
            __builtin_trap();
        for (int slot = 0; slot < 32; slot++) {
            float a = oglAxis(slot, "");
            if (!isfinite(a) || a > 1.0f || a < -32768.0f / 32767.0f) __builtin_trap();
        }
        if (!taken && request != before) __builtin_trap();
        if (taken && request != (value == 0 && allAtRest() ? 1 : -1)) __builtin_trap();
        if (!anyTaken && request != 0) __builtin_trap();
        if (anyTaken && request != 1 && request != -1) __builtin_trap();
    }
    return 0;
}
