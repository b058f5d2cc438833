// Reading and showing spinner numbers.
#include <gtest/gtest.h>

#include <string>

#include "panel/text_value_internal.h"

using namespace panel_detail;

// Tests both directions between spinner text and numbers. panelParseNumber takes the whole string
// or refuses it, returning success and writing the number through a pointer, so the tests preset
// the target to tell a write from none. panelFormatNumber gives a short text, and the last test
// feeds that text back to the parser.
TEST(TextValue, AcceptedNumbers) {
    const struct {
        const char *text;
        double value;
    } cases[] = {
        {"12", 12}, {"-1", -1}, {"0.5", 0.5}, {".5", 0.5}, {"+3", 3}, {"1e3", 1000},
        {"2.5E-1", 0.25}, {"  7  ", 7}, {"100000000000000000000", 1e20}, {"1e300", 1e300},
        {"1e-400", 0},
    };
    for (const auto &c : cases) {
        double v = -99;
        EXPECT_TRUE(panelParseNumber(c.text, &v)) << c.text;
        EXPECT_DOUBLE_EQ(v, c.value) << c.text;
    }
}

TEST(TextValue, RefusedTextLeavesTheValue) {
    // Overflow is refused in both forms, 1e400 and 400 plain digits, whereas the underflowing
    // 1e-400 is accepted as 0.
    const std::string long_digits(400, '9');
    const char *cases[] = {"", " ", "abc", "12abc", "abc12", "1.2.3", "--1", "1-2", "e5", ".", "inf", "nan",
                           "-infinity", "0x10", "1e400", "-1e999", "1,5", long_digits.c_str(), nullptr};
    for (const char *text : cases) {
        double v = 42;
        EXPECT_FALSE(panelParseNumber(text, &v)) << (text ? text : "(null)");
        EXPECT_EQ(v, 42) << (text ? text : "(null)");
    }
}

// A nonzero value that three decimals would show as 0 gets three significant digits instead:
// 0.00012345 gives 0.000123, while 0.0005 still rounds to 0.001.
TEST(TextValue, Format) {
    const struct {
        double v;
        const char *text;
    } cases[] = {
        {0, "0"}, {-0.0, "0"}, {1, "1"}, {10, "10"}, {3.5, "3.5"}, {0.01, "0.01"}, {100, "100"},
        {0.1f, "0.1"}, {-2.25, "-2.25"}, {1.23456, "1.235"}, {1e20, "1e+20"},
        // Too small for three decimals, yet not zero.
        {-0.0001, "-0.0001"}, {0.0004, "0.0004"}, {0.00012345, "0.000123"}, {1e-5, "1e-05"}, {1.23456e-7, "1.23e-07"},
        {0.0005, "0.001"},
    };
    for (const auto &c : cases) EXPECT_EQ(panelFormatNumber(c.v), c.text) << c.v;
}

// What the field shows reads back as a value that shows the same.
TEST(TextValue, ShownTextReadsBackTheSame) {
    for (double v : {0.0, 1e-30, -3e-9, 0.00049, 0.1234, 7.0, 123456.789, 1e20}) {
        double back = 0;
        ASSERT_TRUE(panelParseNumber(panelFormatNumber(v).c_str(), &back)) << v;
        // Texts are compared because showing rounds: 0.1234 comes back as 0.123.
        EXPECT_EQ(panelFormatNumber(back), panelFormatNumber(v)) << v;
        EXPECT_EQ(back == 0, v == 0) << v;
    }
}
