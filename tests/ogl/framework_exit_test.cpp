// How a framework application ends, seen from outside: framework_probe in a child
// process, with no window, so its exit status and exact console lines show.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/process.h"

namespace {

ProcessResult probe(const std::string &mode, const std::string &arg = "") {
    std::vector<std::string> argv = {binPath("framework_probe"), mode};
    if (!arg.empty()) argv.push_back(arg);
    return runProcess(argv);
}

TEST(FrameworkExit, QuitKeysExitZeroDeletingOnlyTheDrawable) {
    // The keyboard callback as GLUT would call it. Status 0 also shows that the exit
    // comes before any redisplay request: GLUT is not initialised here, and asking it
    // for a redisplay would end the process with status 1.
    for (int key : {113, 81, 27}) {  // q, Q, Escape
        ProcessResult r = probe("key", std::to_string(key));
        EXPECT_TRUE(r.exited(0)) << key << ": " << r.out << r.err;
        EXPECT_EQ(r.out, "key " + std::to_string(key) + " toggle=1\ndrawable destroyed\n") << key;
        EXPECT_EQ(r.err, "") << key;
    }
}

TEST(FrameworkExit, ExitWithNothingInstalled) {
    ProcessResult r = probe("exit-empty");
    EXPECT_TRUE(r.exited(0)) << r.out << r.err;
    EXPECT_EQ(r.out, "");
}

TEST(FrameworkExit, MainWindowBeforeSetupWarns) {
    ProcessResult r = probe("window-before-setup");
    EXPECT_TRUE(r.exited(0));
    EXPECT_EQ(r.out, "WARNING: Calling oglGetMainWindow before main window created!\nreturned 0\n");
}

TEST(FrameworkExit, NullArgumentsAreFatal) {
    struct Case {
        const char *mode, *message;
    } cases[] = {{"null-controller", "FATAL OpenGL Error in oglEventloop: the controller argument is null\n"},
                 {"null-drawable", "FATAL OpenGL Error in oglEventloop: the drawable argument is null\n"}};
    for (const Case &c : cases) {
        ProcessResult r = probe(c.mode);
        EXPECT_TRUE(r.aborted()) << c.mode << ": " << r.out << r.err;
        EXPECT_EQ(r.err, c.message);
        EXPECT_EQ(r.out, "") << c.mode;
    }
}

}  // namespace
