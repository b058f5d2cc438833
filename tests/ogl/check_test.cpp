// The fatal GL checks, on a real context in a child process: what reaches standard
// output and standard error, in which order, and that the process aborts.
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/process.h"

static ProcessResult probe(const char *mode, bool merge = false) {
    return runProcess({binPath("check_probe"), mode}, merge);
}

TEST(GLCheck, NothingPendingPrintsNothing) {
    for (const char *mode : {"none", "compile-ok"}) {
        ProcessResult r = probe(mode);
        EXPECT_TRUE(r.exited(0)) << mode;
        EXPECT_EQ(r.out, "returned\n") << mode;
        EXPECT_EQ(r.err, "") << mode;
    }
}

TEST(GLCheck, PendingErrorIsFatal) {
    struct Case {
        const char *mode, *line;
    } cases[] = {
        {"error", "FATAL OpenGL Error in after bogus enable: invalid enumerant\n"},
        {"two", "FATAL OpenGL Error in two errors: invalid value\n"},  // only the first is named
    };
    for (const Case &c : cases) {
        ProcessResult r = probe(c.mode);
        EXPECT_TRUE(r.aborted()) << c.mode;
        EXPECT_EQ(r.err, c.line);
        EXPECT_EQ(r.out, "");
    }
}

TEST(GLCheck, FailedCompilePrintsSourceThenLog) {
    const std::string source = "void main() { gl_FragColor = vec4(1.0) }\n";
    ProcessResult r = probe("compile");
    ASSERT_TRUE(r.aborted());
    std::string log = readFile("expected-log.txt");
    ASSERT_FALSE(log.empty());
    // Standard output is a file here, so it is fully buffered: the line must survive abort().
    EXPECT_EQ(r.out, "Compile error on program: " + source + "\n");
    EXPECT_EQ(r.err, "FATAL OpenGL Error in compilation of GLSL code:: " + log + "\n");

    ProcessResult merged = probe("compile", true);
    ASSERT_TRUE(merged.aborted());
    EXPECT_EQ(merged.out, r.out + r.err);  // standard output's line comes first
    unlink("expected-log.txt");
}

// The log is read into 1000 bytes: its first 999 characters and the terminating zero.
TEST(GLCheck, InfoLogIsCutAt999Characters) {
    ProcessResult r = probe("long-log");
    ASSERT_TRUE(r.aborted());
    std::string log = readFile("full-log.txt");
    ASSERT_GT(log.size(), 1100u) << log;
    EXPECT_EQ(r.err, "FATAL OpenGL Error in compilation of GLSL code:: " + log.substr(0, 999) + "\n");
    unlink("full-log.txt");
}
