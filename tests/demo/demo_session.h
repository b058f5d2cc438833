// End-to-end test support: the real lighting_demo on a display of its own, driven the
// way a person uses it (xdotool for mouse and keys) and watched through screenshots.
#ifndef TESTS_DEMO_SESSION_H
#define TESTS_DEMO_SESSION_H

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/process.h"

// Runs the current test again in a child process under its own Xvfb (scripts/with-display)
// and checks that it passed. Returns true in that child, which does the work; false in
// the parent, which has nothing more to do:  if (!onOwnDisplay()) return;
bool onOwnDisplay();

// An RGB picture, row 0 at the top.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char *at(int x, int y) const { return &rgb[3 * (y * width + x)]; }
    // Pixels of the rectangle whose colour passes `test`.
    int count(int x0, int y0, int x1, int y1, bool (*test)(const unsigned char *)) const;
};

// The sphere's centre in window pixels: the scene is the 800 x 550 below the panel's
// 50 rows, and the sphere sits 0.3 right of the origin (0.3 * 550/800 / 1.9 of the half-width).
const int sphereX = 443, sphereY = 325;

// The scene's clear colour (0.2, 0.3, 0.4) as read back.
bool isBackground(const unsigned char *p);

// Reads any image file ImageMagick knows; empty if it cannot.
Picture loadPicture(const std::string &path);

// Share of pixels that differ by more than a small tolerance in the scene area.
double changedShare(const Picture &a, const Picture &b);

class DemoSession {
public:
    // Copies the shader pair of `shaders` (by default demo/), and its texture.png if it has
    // one, into a scratch directory and starts the demo there; a fragment text given
    // replaces the pair's fragment shader. Returns once the first picture shows (panel and
    // scene drawn) or the demo has ended.
    explicit DemoSession(const std::string &shaders = sourcePath("demo"),
                         const std::string &fragment = "");
    ~DemoSession();

    std::string dir;      // the demo's working directory
    std::string window;   // X window id

    Picture screenshot() const;
    // Sleeps for the time given: a window in which something must not happen.
    static void settle(double seconds = 0.6);
    // Waits until the demo has drawn `frames` more frames, counted by its reads of
    // vertex.txt (one a frame while the file is not being saved); false if it has not
    // within the time given or has ended. In the on-change mode, which draws only when
    // something changes, it sleeps the old fixed pause instead.
    bool waitForFrames(int frames = 4, double seconds = 15) const;
    // Takes screenshots until one passes test; false if none has within the time given
    // (a slow machine or a sanitizer build draws few frames a second).
    bool waitForPicture(const std::function<bool(const Picture &)> &test, double seconds = 15) const;
    // The same for the colour of the window pixel (x, y).
    bool waitForPixel(int x, int y, bool (*test)(const unsigned char *), double seconds = 15) const;

    // Window-relative pixels, origin top-left. Each returns once the demo has drawn the
    // frames that show the input.
    void click(int x, int y) const;
    void drag(int x0, int y0, int x1, int y1) const;
    void type(const std::string &text) const;  // then Enter
    void key(const std::string &keysym) const;

    bool running() { return demo_.running(); }
    // Waits for the demo to end by itself; returns its raw wait status (-1 if it did not).
    int waitForEnd(double seconds) { return demo_.wait_exit(seconds); }
    // Processor time the demo has used so far, all its threads, in seconds; -1 once it ended.
    double cpuSeconds() const;
    std::string out() const;  // what it wrote so far
    std::string err() const;

private:
    // Takes in the frame reads seen so far, so that a count starts from now.
    void forgetFrames() const;

    mutable ChildProcess demo_;  // running() reaps it; output in dir/demo.out and dir/demo.err; stopped with the session
    int reads_ = -1;     // inotify descriptor watching dir for opens
    bool onChange_ = false;  // started with GLSL_DEMO_REDRAW=on-change
};

#endif
