// Spinner limits and steps.
#include <gtest/gtest.h>
#include <math.h>

#include "panel/panel.h"
#include "panel/spin_value_internal.h"

using namespace panel_detail;

// Checks how a spinner value is held to its range and moved by steps. The limits are tested first,
// then the step size, then panelSpin, whose results are the start plus count times step, passed
// through the same limits. Wrapping treats the range as half-open, so 10 in [0, 10] becomes 0, and
// -21 becomes 9 after adding 10 three times.
struct LimitCase {
    double v, low, high;
    int type;
    double expected;
};

TEST(SpinValue, LimitsTable) {
    const LimitCase cases[] = {
        {5, 0, 10, GLUI_LIMIT_CLAMP, 5},
        {12, 0, 10, GLUI_LIMIT_CLAMP, 10},
        {-1, 0, 1, GLUI_LIMIT_CLAMP, 0},
        {0, 0, 1, GLUI_LIMIT_CLAMP, 0},
        {1, 0, 1, GLUI_LIMIT_CLAMP, 1},
        {1e30, 0, 1000, GLUI_LIMIT_CLAMP, 1000},
        {-7, 0, 10, GLUI_LIMIT_NONE, -7},
        {12, 0, 10, GLUI_LIMIT_WRAP, 2},
        {10, 0, 10, GLUI_LIMIT_WRAP, 0},
        {-1, 0, 10, GLUI_LIMIT_WRAP, 9},
        {-21, 0, 10, GLUI_LIMIT_WRAP, 9},
        {370, 0, 360, GLUI_LIMIT_WRAP, 10},
        {3, 5, 5, GLUI_LIMIT_WRAP, 5},
        {NAN, 0, 10, GLUI_LIMIT_CLAMP, 0},
        {INFINITY, 0, 10, GLUI_LIMIT_WRAP, 0},
    };
    for (const LimitCase &c : cases) {
        EXPECT_DOUBLE_EQ(panelApplyLimits(c.v, c.low, c.high, c.type), c.expected)
            << c.v << " in [" << c.low << ", " << c.high << "] type " << c.type;
    }
}

TEST(SpinValue, StepIsAHundredthOfTheRange) {
    EXPECT_DOUBLE_EQ(panelSpinStep(0, 1, GLUI_LIMIT_CLAMP), 0.01);
    EXPECT_DOUBLE_EQ(panelSpinStep(0, 1000, GLUI_LIMIT_CLAMP), 10);
    EXPECT_DOUBLE_EQ(panelSpinStep(0, 10, GLUI_LIMIT_NONE), 0.1);
    // A hundredth of an empty range would be 0 and the value could not move, so 0.1 is expected
    // instead.
    EXPECT_DOUBLE_EQ(panelSpinStep(3, 3, GLUI_LIMIT_CLAMP), 0.1);
}

TEST(SpinValue, SpinningStopsAtTheLimits) {
    EXPECT_DOUBLE_EQ(panelSpin(5, 1, 0, 10, GLUI_LIMIT_CLAMP), 5.1);
    EXPECT_DOUBLE_EQ(panelSpin(5, -10, 0, 10, GLUI_LIMIT_CLAMP), 4);
    EXPECT_DOUBLE_EQ(panelSpin(9.95, 1, 0, 10, GLUI_LIMIT_CLAMP), 10);
    EXPECT_DOUBLE_EQ(panelSpin(0, -1, 0, 10, GLUI_LIMIT_CLAMP), 0);
    // Wrapping brings -0.1 back to about 9.9 with possible rounding, hence the tolerance.
    EXPECT_NEAR(panelSpin(0, -1, 0, 10, GLUI_LIMIT_WRAP), 9.9, 1e-12);
}
