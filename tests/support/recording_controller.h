// Test support: a controller and a drawable that write down every call the framework
// makes on them, one line each ("down 0 5 700 mask=1"), into a list and, for probes
// that report to a test from another process, on standard output.
#ifndef TESTS_RECORDING_CONTROLLER_H
#define TESTS_RECORDING_CONTROLLER_H

#include <stdarg.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "ogl/ogl.h"

// A camera 5 units up the z axis looking at the origin, for a w x h image.
inline ruv::Viewpoint testCamera(int w, int h) {
    ruv::Viewpoint v(ruv::Vector3dT<double>(0, 0, 5), ruv::Vector3dT<double>(0.0), ruv::Vector3dT<double>(0, 1, 0));
    v.discretize(w, h, 60);
    return v;
}

class CallLog {
public:
    std::vector<std::string> calls;
    bool echo = false;  // also print each call as a line on standard output

    void note(const char *fmt, ...) __attribute__((format(printf, 2, 3))) {
        char line[256];
        va_list args;
        va_start(args, fmt);
        vsnprintf(line, sizeof line, fmt, args);
        va_end(args);
        calls.push_back(line);
        if (echo) {
            printf("%s\n", line);
            fflush(stdout);
        }
    }
};

// Every event with the positions it got and the global button mask at the time of the
// call; keys with their toggle as the controller sees it, then the standard keys.
class RecordingController : public oglController, public CallLog {
public:
    ruv::Viewpoint camera;
    ~RecordingController() override { note("controller destroyed"); }
    void reshape(int w, int h) override { note("reshape %d %d", w, h); }
    void mouseHover(int x, int y) override { note("hover %d %d", x, y); }
    void mouseDown(int b, int x, int y) override { note("down %d %d %d mask=%d", b, x, y, oglMouseButtons); }
    void mouseDrag(int m, int x, int y) override { note("drag %d %d %d mask=%d", m, x, y, oglMouseButtons); }
    void mouseUp(int b, int x, int y) override { note("up %d %d %d mask=%d", b, x, y, oglMouseButtons); }
    void handleEvent(int key) override {
        note("key %d toggle=%d", key, oglToggles[key]);
        oglEventConsumer::handleEvent(key);
    }
    ruv::Viewpoint &getViewpoint(int w, int h) override {
        note("view %d %d", w, h);
        camera = testCamera(w, h);
        return camera;
    }
    void getZRange(double &zNear, double &zFar) override {
        oglController::getZRange(zNear, zFar);
        note("zrange %g %g", zNear, zFar);
    }
};

// Supplies the camera and nothing else: the base behaviour for every other call.
class MinimalController : public oglController {
public:
    ruv::Viewpoint camera;
    ruv::Viewpoint &getViewpoint(int w, int h) override {
        camera = testCamera(w, h);
        return camera;
    }
};

// Notes each draw with the camera's size; says so when it is destroyed.
class RecordingDrawable : public oglDrawable, public CallLog {
public:
    ~RecordingDrawable() override { note("drawable destroyed"); }
    void draw(const ruv::Viewpoint &camera) override { note("draw %d %d", camera.wid, camera.ht); }
};

#endif
