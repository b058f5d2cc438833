// The check that ends oglProgram::set, with GL's error queue scripted: Mesa holds one
// error at a time, so a second error behind a rejected text cannot come from the driver.
// This program's own glGetError comes first, then the real one.
#include <GL/glew.h>
#include <dlfcn.h>
#include <stdio.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <deque>

#include "gl_context.h"
#include "ogl/ogl.h"

static std::deque<GLenum> scripted;

static void script(std::initializer_list<GLenum> errors) { scripted = errors; }

extern "C" GLenum GLAPIENTRY glGetError(void) {
    if (!scripted.empty()) {
        GLenum e = scripted.front();
        scripted.pop_front();
        return e;
    }
    static auto real = (GLenum(GLAPIENTRY *)(void))dlsym(RTLD_NEXT, "glGetError");
    return real();
}

namespace {

const char *const fragmentText = "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n";

class ArbProgramCheck : public GLTest {};

TEST_F(ArbProgramCheck, SecondErrorAfterARejectionIsFatalLabelledWithTheText) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    oglProgram p;
    p.make(GL_FRAGMENT_PROGRAM_ARB);

    // Before the upload, the rejection, and nothing more: reported, and set returns.
    script({GL_NO_ERROR, GL_INVALID_OPERATION});
    testing::internal::CaptureStdout();
    p.set(fragmentText);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Error: "), std::string::npos) << out;
    EXPECT_TRUE(scripted.empty());

    EXPECT_DEATH(
        {
            script({GL_NO_ERROR, GL_INVALID_OPERATION, GL_INVALID_VALUE});
            p.set(fragmentText);
        },
        "FATAL OpenGL Error in !!ARBfp1\\.0\nMOV result\\.color, fragment\\.color;\nEND\n: invalid value\n");
}

}  // namespace
