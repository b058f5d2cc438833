// ARB assembly programs on Mesa: loading, the error report of a rejected text, the
// file cut, and the fatal paths.
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "ogl/ogl.h"
#include "ogl/program_arb_internal.h"
#include "tests/ogl/process_probe.h"
#include "tests/support/gl_context.h"
#include "tests/support/temp_files.h"

namespace {

const char *const fragmentText = "!!ARBfp1.0\nMOV result.color, fragment.color;\nEND\n";
const char *const vertexText = "!!ARBvp1.0\nMOV result.position, vertex.position;\nEND\n";

std::string report(const char *message, const char *text) {
    char *buffer = nullptr;
    size_t size = 0;
    FILE *out = open_memstream(&buffer, &size);
    ogl_detail::reportProgramError(out, message, text);
    fclose(out);
    std::string s(buffer, size);
    free(buffer);
    return s;
}

std::string glMessage() { return (const char *)glGetString(GL_PROGRAM_ERROR_STRING_ARB); }

int boundProgram(int target) {
    GLint bound = 0;
    glGetProgramivARB(target, GL_PROGRAM_BINDING_ARB, &bound);
    return bound;
}

TEST(ProgramReport, ShowsTheTextFromTheLineTheMessageNames) {
    const char *five = "one\ntwo\nthree\nfour\nfive\n";
    const struct {
        const char *message, *text, *expected;
    } cases[] = {
        {"line 3, char 1: error: oops", five,
         "Error at line 3: three\nfour\nfive\n\nError: line 3, char 1: error: oops\n"},
        {"line 1: x", five, "Error at line 1: one\ntwo\nthree\nfour\nfive\n\nError: line 1: x\n"},
        {"line 5: x", five, "Error at line 5: five\n\nError: line 5: x\n"},
        // Past the last line: the empty end of the text, never beyond it.
        {"line 6: x", five, "Error at line 6: \nError: line 6: x\n"},
        {"line 2000000000: x", five, "Error at line 2000000000: \nError: line 2000000000: x\n"},
        {"line 2: x", "no newline", "Error at line 2: \nError: line 2: x\n"},
        {"line 1: x", "", "Error at line 1: \nError: line 1: x\n"},
        {"line 0: x", five, "Error at line 0: Unknown line\nError: line 0: x\n"},
        {"line -4: x", five, "Error at line -4: Unknown line\nError: line -4: x\n"},
        // Only a message that begins with the word line and a number names a line.
        {"syntax error", "a\nb", "Error while compiling program:\na\nb\nError: syntax error\n"},
        {"Line 3", "a\nb", "Error while compiling program:\na\nb\nError: Line 3\n"},
        {" line 3", "a\nb", "Error while compiling program:\na\nb\nError:  line 3\n"},
        {"line x", "a\nb", "Error while compiling program:\na\nb\nError: line x\n"},
        {"", "", "Error while compiling program:\n\nError: \n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(report(c.message, c.text), c.expected) << c.message << " / " << c.text;
}

class ArbProgram : public GLTest {};

TEST_F(ArbProgram, AcceptedTextPrintsNothingAndLeavesTheProgramBound) {
    const struct {
        int target;
        const char *text;
    } cases[] = {{GL_FRAGMENT_PROGRAM_ARB, fragmentText}, {GL_VERTEX_PROGRAM_ARB, vertexText}};
    for (const auto &c : cases) {
        oglProgram p, other;
        p.make(c.target);
        EXPECT_EQ(boundProgram(c.target), (int)p.handle) << "make binds what it made";
        other.make(c.target);  // now bound in p's place; set binds p again
        EXPECT_EQ(boundProgram(c.target), (int)other.handle);
        EXPECT_NE(p.handle, other.handle);
        testing::internal::CaptureStdout();
        p.set(c.text);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(p.target, c.target);
        EXPECT_EQ(boundProgram(c.target), (int)p.handle);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    }
}

TEST_F(ArbProgram, RejectedTextIsReportedFromTheNamedLineAndSetReturns) {
    const char *text = "!!ARBfp1.0\nTEMP a;\nFOO bar;\nMOV result.color, fragment.color;\nEND\n";
    oglProgram p;
    p.make(GL_FRAGMENT_PROGRAM_ARB);
    testing::internal::CaptureStdout();
    p.set(text);
    std::string out = testing::internal::GetCapturedStdout();

    std::string message = glMessage();  // Mesa: "line 3, char 1: error: ..."
    ASSERT_EQ(message.rfind("line 3,", 0), 0u) << message;
    EXPECT_EQ(out, "Error at line 3: FOO bar;\nMOV result.color, fragment.color;\nEND\n\n"
                   "Error: " + message + "\n");
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);

    // The object is as it was and takes a good text afterwards.
    testing::internal::CaptureStdout();
    p.set(fragmentText);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(boundProgram(GL_FRAGMENT_PROGRAM_ARB), (int)p.handle);
}

TEST_F(ArbProgram, ReadUsesAtMostTheFirst65535BytesOfTheFile) {
    // A bad header: the report shows the text that reached GL, from line 1 on.
    std::string dir = makeTempDir();
    for (size_t size : {0, 100, 65534, 65535, 65536, 70000}) {
        std::string content = "!!ARBxx1.0\n";
        while (content.size() < size) content += std::string(79, 'x') + "\n";
        content.resize(size);
        std::string path = dir + "/prog.txt";
        std::ofstream(path, std::ios::binary) << content;

        oglProgram p;
        p.make(GL_FRAGMENT_PROGRAM_ARB);
        testing::internal::CaptureStdout();
        p.read(path.c_str());
        std::string out = testing::internal::GetCapturedStdout();
        std::string loaded = content.substr(0, 65535);
        EXPECT_EQ(out, report(glMessage().c_str(), loaded.c_str())) << "file of " << size;
        if (size > 0) {
            EXPECT_EQ(out.rfind("Error at line 1: " + loaded + "\n", 0), 0u);
        }
    }
}

TEST_F(ArbProgram, ErrorPendingBeforeUploadIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    oglProgram p;
    p.make(GL_FRAGMENT_PROGRAM_ARB);
    EXPECT_DEATH(
        {
            glEnable(0x7fff);  // GL_INVALID_ENUM
            p.set(fragmentText);
        },
        "FATAL OpenGL Error in Before uploading oglProgram: invalid enumerant\n");
}

TEST(ArbProgramFatal, UnreadableFileEndsWithItsNameAndReason) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    oglProgram p;
    EXPECT_DEATH(p.read("/nonexistent/prog.txt"),
                 "FATAL OpenGL Error in /nonexistent/prog.txt: No such file or directory\n");
}

// Nothing but a regular file is read: a FIFO without a writer would hang the open, a
// directory would read as an empty program and /dev/zero would never end.
TEST(ArbProgramFatal, AnythingButARegularFileEndsWithItsName) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child re-runs the test and makes folders of its own: match the names' ends.
    std::string dir = makeTempDir();
    ASSERT_EQ(mkfifo((dir + "/prog.fifo").c_str(), 0600), 0);
    ASSERT_EQ(mkdir((dir + "/prog.dir").c_str(), 0700), 0);
    const struct {
        std::string path, shown;
    } cases[] = {
        {dir + "/prog.fifo", "/prog\\.fifo"}, {dir + "/prog.dir", "/prog\\.dir"}, {"/dev/zero", "/dev/zero"},
    };
    for (const auto &c : cases) {
        oglProgram p;
        EXPECT_DEATH(
            {
                alarm(10);  // a read that blocks ends the child instead of the suite
                p.read(c.path.c_str());
            },
            "FATAL OpenGL Error in [^:]*" + c.shown + ": not a regular file\n")
            << c.path;
    }
}

// Before glewInit GLEW reports no extension at all, as on hardware without one.
TEST(ArbProgramFatal, MakeWithoutFragmentProgramSupportExitsWithStatus1) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: glewInit never ran
    for (int target : {GL_FRAGMENT_PROGRAM_ARB, GL_VERTEX_PROGRAM_ARB}) {
        EXPECT_EXIT(
            {
                fflush(stdout);
                dup2(2, 1);  // the message goes to standard output; let the check see it
                oglProgram p;
                p.make(target);
            },
            testing::ExitedWithCode(1),
            "^oglProgram> You need programmable graphics hardware \\(ARBfp1\\.0\\) to run "
            "this program!\n$");
    }
}

}  // namespace
