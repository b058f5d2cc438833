// Test support: one GLUT window with a current GL context on the test display.
// Tests that need GL call glTestContext() (or derive from GLTest) before any GL call.
#ifndef TESTS_GL_CONTEXT_H
#define TESTS_GL_CONTEXT_H

#include <gtest/gtest.h>

// Creates the window on first use (RGBA, double-buffered, depth, stencil, alpha),
// runs glewInit and returns its GLUT identifier. Later calls make it current again.
int glTestContext(int width = 256, int height = 256);

// Pumps GLUT's event queue once, so that the window is mapped and resized.
void glTestPump();

// Empties GL's error queue.
void glTestClearErrors();

class GLTest : public ::testing::Test {
protected:
    void SetUp() override {
        glTestContext();
        glTestClearErrors();
    }
};

#endif
