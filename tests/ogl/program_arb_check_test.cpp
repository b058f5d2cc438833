// The check that ends oglProgram::set, with GL's error queue scripted: Mesa holds one
// error at a time, so a second error behind a rejected text cannot come from the driver.
#include <GL/glew.h>
#include <stdio.h>

#include <gtest/gtest.h>

#include "ogl/ogl.h"
#include "tests/support/gl_context.h"
#include "tests/support/scripted_gl_errors.h"

namespace {

const char *const fragmentText = "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n";

class ArbProgramCheck : public GLTest {};

TEST_F(ArbProgramCheck, SecondErrorAfterARejectionIsFatalLabelledWithTheText) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    oglProgram p;
    p.make(GL_FRAGMENT_PROGRAM_ARB);

    // The rejection (call 2, after the check before the upload) and nothing more:
    // reported, and set returns.
    scriptGlErrors({{2, GL_INVALID_OPERATION}});
    testing::internal::CaptureStdout();
    p.set(fragmentText);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Error: "), std::string::npos) << out;
    EXPECT_EQ(glErrorCalls(), 3) << "before the upload, after it, and the last check";

    EXPECT_DEATH(
        {
            scriptGlErrors({{2, GL_INVALID_OPERATION}, {3, GL_INVALID_VALUE}});
            p.set(fragmentText);
        },
        "FATAL OpenGL Error in !!ARBfp1\\.0\nMOV result\\.color, fragment\\.color;\nEND\n: invalid value\n");
}

}  // namespace
