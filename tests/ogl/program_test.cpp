// GLSL programs against real GL: building from texts and files, the 64 KiB read limit,
// ownership of the three GL objects, and the fatal paths seen from another process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <ctype.h>
#include <functional>
#include <string>
#include <thread>

#include "ogl/ogl.h"
#include "ogl/shader_watch_internal.h"
#include "tests/support/gl_context.h"
#include "tests/support/process.h"
#include "tests/support/temp_files.h"

namespace {

const char *vertexText = "void main() { gl_Position = gl_Vertex; }\n";
const char *fragmentText = "void main() { gl_FragColor = vec4(1.0); }\n";
const char *brokenText = "void main() { this is not GLSL }\n";

// A vertex shader of exactly `size` bytes whose closing brace is its last byte, so it
// compiles only if every byte reaches GL.
std::string paddedVertexShader(size_t size) {
    std::string head = "void main() { gl_Position = gl_Vertex;\n";
    std::string text = head;
    while (text.size() + 1 < size) {
        size_t room = size - 1 - text.size();
        size_t line = room > 80 ? 80 : room;
        if (line < 3) {
            text += std::string(line, ' ');
        } else {
            text += "//" + std::string(line - 3, 'x') + "\n";
        }
    }
    return text + "}";
}

class ProgramTest : public GLTest {
protected:
    std::string dir;
    void SetUp() override {
        GLTest::SetUp();
        dir = makeTempDir();
    }
    std::string file(const std::string &name, const std::string &text) {
        std::string path = dir + "/" + name;
        writeFile(path, text);
        return path;
    }
    static GLint status(GLhandleARB h, GLenum kind) {
        GLint s = 0;
        glGetObjectParameterivARB(h, kind, &s);
        return s;
    }
    // A program that came back linked, owning a compiled shader of each kind.
    static void expectLinked(const oglProgramObject *p) {
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(glIsProgram(p->handle));
        EXPECT_EQ(status(p->handle, GL_OBJECT_LINK_STATUS_ARB), 1);
        EXPECT_EQ(p->vs->type, (GLenum)GL_VERTEX_SHADER_ARB);
        EXPECT_EQ(p->fs->type, (GLenum)GL_FRAGMENT_SHADER_ARB);
        EXPECT_EQ(status(p->vs->handle, GL_OBJECT_COMPILE_STATUS_ARB), 1);
        EXPECT_EQ(status(p->fs->handle, GL_OBJECT_COMPILE_STATUS_ARB), 1);
        GLhandleARB attached[4];
        GLsizei n = 0;
        glGetAttachedObjectsARB(p->handle, 4, &n, attached);
        ASSERT_EQ(n, 2);
        EXPECT_EQ(attached[0], p->vs->handle);
        EXPECT_EQ(attached[1], p->fs->handle);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    }
};

TEST_F(ProgramTest, FromStringsLinks) {
    oglProgramObject *p = oglProgramFromStrings(vertexText, fragmentText);
    expectLinked(p);
    delete p;
}

TEST_F(ProgramTest, FromFilesLinks) {
    oglProgramObject *p = oglProgramFromFiles(file("v.txt", vertexText).c_str(), file("f.txt", fragmentText).c_str());
    expectLinked(p);
    delete p;
}

TEST_F(ProgramTest, ShaderObjectHasItsGLObjectFromBirth) {
    oglShaderObject s(GL_FRAGMENT_SHADER_ARB);
    EXPECT_TRUE(glIsShader(s.handle));
    GLint type = 0;
    glGetObjectParameterivARB(s.handle, GL_OBJECT_SUBTYPE_ARB, &type);
    EXPECT_EQ(type, GL_FRAGMENT_SHADER_ARB);
    glDeleteObjectARB(s.handle);
}

TEST_F(ProgramTest, DestroyingDeletesExactlyItsThreeObjects) {
    oglProgramObject *a = oglProgramFromStrings(vertexText, fragmentText);
    oglProgramObject *b = oglProgramFromStrings(vertexText, fragmentText);
    GLhandleARB ap = a->handle, av = a->vs->handle, af = a->fs->handle;
    delete a;
    EXPECT_FALSE(glIsProgram(ap));
    EXPECT_FALSE(glIsShader(av));
    EXPECT_FALSE(glIsShader(af));
    EXPECT_TRUE(glIsProgram(b->handle));
    EXPECT_TRUE(glIsShader(b->vs->handle));
    EXPECT_TRUE(glIsShader(b->fs->handle));
    delete b;
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// The file reader keeps 65535 bytes: a shader of exactly that size compiles whole, and a
// longer file compiles from the same first bytes, whatever follows them.
TEST_F(ProgramTest, FileOfLimitSizeIsUsedWholeAndLongerIsCut) {
    std::string exact = paddedVertexShader(65535);
    ASSERT_EQ(exact.size(), 65535u);
    std::string frag = file("f.txt", fragmentText);
    delete oglProgramFromFiles(file("exact.txt", exact).c_str(), frag.c_str());
    delete oglProgramFromFiles(file("long.txt", exact + "} not GLSL at all {").c_str(), frag.c_str());
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// A file that is cut is said once on standard output, however often it is read; read
// whole in between, it is said again. A file of the limit's size is not cut.
TEST_F(ProgramTest, LongFileIsSaidOnceToBeCut) {
    std::string exact = paddedVertexShader(65535);
    std::string frag = file("f.txt", fragmentText), whole = file("whole.txt", exact);
    std::string longer = file("long.txt", exact + "// beyond the limit\n");
    const std::string cut = "warning: " + longer + " is 65555 bytes long; only its first 65535 bytes are read\n";
    struct Step {
        const std::string *vertex;
        const char *text;  // rewrites long.txt first, if set
        std::string said;
    };
    const Step steps[] = {{&whole, nullptr, ""}, {&longer, nullptr, cut}, {&longer, nullptr, ""},
                          {&longer, "", ""}, {&longer, "+", cut}};
    for (const Step &s : steps) {
        if (s.text) writeFile(longer, *s.text ? exact + "// beyond the limit\n" : exact);
        testing::internal::CaptureStdout();
        delete oglProgramFromFiles(s.vertex->c_str(), frag.c_str());
        EXPECT_EQ(testing::internal::GetCapturedStdout(), s.said);
    }
    oglProgramFailure why;
    testing::internal::CaptureStdout();
    delete oglTryProgramFromFiles(longer.c_str(), frag.c_str(), &why);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(ProgramTest, ZeroByteEndsTheText) {
    std::string text = std::string(vertexText) + '\0' + brokenText;
    oglProgramObject *p = oglProgramFromFiles(file("v.txt", text).c_str(), file("f.txt", fragmentText).c_str());
    expectLinked(p);
    delete p;
}

// While the kernel empties a file in place, its size shows 0 before its times change, so
// an emptied file can look long unchanged. Such a file is watched before it is believed:
// the writer's text, arriving later, is what gets built; a file that stays empty is still
// reported, as an empty shader.
TEST_F(ProgramTest, EmptyFileThatLooksOldIsWatchedBeforeItIsBelieved) {
    std::string v = file("v.txt", vertexText), f = file("f.txt", "");
    sleep(2);  // its own times are now older than any quiet time
    std::thread writer([&] {
        usleep(300000);
        writeFile(f, fragmentText);
    });
    oglProgramFailure why;
    oglProgramObject *p = oglTryProgramFromFiles(v.c_str(), f.c_str(), &why);
    writer.join();
    expectLinked(p);
    EXPECT_EQ(why.file, "") << why.what;
    delete p;

    std::string empty = file("empty.txt", "");
    for (int build = 0; build < 2; build++) {  // the second build already knows it
        SCOPED_TRACE(build);
        EXPECT_EQ(oglTryProgramFromFiles(v.c_str(), empty.c_str(), &why), nullptr);
        EXPECT_EQ(why.file, empty);
        EXPECT_EQ(why.where, "compilation of GLSL code:");
    }
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// A save under way when a build starts, and its end, which comes from another thread a
// moment later (or never). Whatever the writer does, the build believes only what the
// file holds once the writer is done: with inotify by its events, without by 2 s of quiet.
struct SaveCase {
    const char *name;
    bool inotify;
    std::function<void(int &fd)> begin;   // in the test's thread, before the build
    std::function<void(int &fd)> finish;  // in a thread of its own, 0.3 s later
    const char *failedName;               // null: the build links; else the failure's name
    const char *failedWhat;               // the start of the failure's what
};

TEST_F(ProgramTest, BuildWaitsForTheWriterToBeDone) {
    std::string v = file("v.txt", vertexText), f = file("f.txt", fragmentText);
    std::string half(fragmentText, strlen(fragmentText) / 2), rest(fragmentText + half.size());
    auto openEmptied = [&](int &fd) { fd = open(f.c_str(), O_WRONLY | O_TRUNC); };
    auto writeHalf = [&](int &fd) {
        fd = open(f.c_str(), O_WRONLY | O_TRUNC);
        ASSERT_EQ(write(fd, half.data(), half.size()), (ssize_t)half.size());
    };
    auto writeRest = [&](int &fd) {
        ASSERT_EQ(write(fd, rest.data(), rest.size()), (ssize_t)rest.size());
        close(fd);
    };
    auto writeBroken = [&](int &fd) {
        fd = open(f.c_str(), O_WRONLY | O_TRUNC);
        ASSERT_EQ(write(fd, brokenText, strlen(brokenText)), (ssize_t)strlen(brokenText));
    };
    auto writeAll = [&](int &fd) {
        ASSERT_EQ(write(fd, fragmentText, strlen(fragmentText)), (ssize_t)strlen(fragmentText));
        close(fd);
    };
    auto closeIt = [](int &fd) { close(fd); };
    auto remove = [&](int &) { ASSERT_EQ(unlink(f.c_str()), 0); };
    auto renameAside = [&](int &) { ASSERT_EQ(rename(f.c_str(), (f + "~").c_str()), 0); };
    auto create = [&](int &) { writeFile(f, fragmentText); };
    auto nothing = [](int &) {};
    const SaveCase cases[] = {
        {"stall between two writes", true, writeHalf, writeRest, nullptr, nullptr},
        {"stall between two writes, no inotify", false, writeHalf, writeRest, nullptr, nullptr},
        {"emptied, then written", true, openEmptied, writeAll, nullptr, nullptr},
        {"deleted, then created", true, remove, create, nullptr, nullptr},
        {"deleted, then created, no inotify", false, remove, create, nullptr, nullptr},
        {"renamed aside, then copied back", true, renameAside, create, nullptr, nullptr},
        {"a typo whose writer keeps the file open", true, writeBroken, closeIt, brokenText, "0:1("},
        {"a typo, no inotify", false, writeBroken, closeIt, brokenText, "0:1("},
        {"deleted for good", true, remove, nothing, "", "cannot open"},
    };
    for (const SaveCase &c : cases) {
        SCOPED_TRACE(c.name);
        ogl_detail::watchWithoutInotify(!c.inotify);
        writeFile(f, fragmentText);
        delete oglProgramFromFiles(v.c_str(), f.c_str());  // the builds have seen the file
        int fd = -1;
        c.begin(fd);
        std::thread writer([&] {
            usleep(300000);
            c.finish(fd);
        });
        oglProgramFailure why;
        oglProgramObject *p = oglTryProgramFromFiles(v.c_str(), f.c_str(), &why);
        writer.join();
        if (!c.failedName) {
            expectLinked(p);
            EXPECT_EQ(why.what, "");
        } else {
            EXPECT_EQ(p, nullptr);
            EXPECT_EQ(why.name, c.failedName);
            EXPECT_EQ(why.what.find(c.failedWhat), 0u) << why.what;
        }
        delete p;
    }
    ogl_detail::watchWithoutInotify(false);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// The build for frames never waits for a writer: while a save is under way it says so and
// leaves *why alone, even when failures are fatal; once the writer is done it builds, or
// reports the failure the file now holds.
TEST_F(ProgramTest, BuildForFramesSaysASaveIsUnderWay) {
    std::string v = file("v.txt", vertexText), f = file("f.txt", fragmentText);
    delete oglProgramFromFiles(v.c_str(), f.c_str());
    int fd = open(f.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, brokenText, 10), 10);
    oglProgramFailure why{"x", "y", "z", "w"};
    for (oglProgramFailure *w : {&why, (oglProgramFailure *)nullptr}) {
        bool saving = false;
        EXPECT_EQ(oglProgramFromSavedFiles(v.c_str(), f.c_str(), &saving, w), nullptr);
        EXPECT_TRUE(saving);
    }
    EXPECT_EQ(why.file, "x");
    ASSERT_EQ(write(fd, brokenText + 10, strlen(brokenText) - 10), (ssize_t)strlen(brokenText) - 10);
    close(fd);
    bool saving = true;
    EXPECT_EQ(oglProgramFromSavedFiles(v.c_str(), f.c_str(), &saving, &why), nullptr);
    EXPECT_FALSE(saving);
    EXPECT_EQ(why.name, brokenText);

    ASSERT_EQ(unlink(f.c_str()), 0);  // gone after it was there: waited for
    EXPECT_EQ(oglProgramFromSavedFiles(v.c_str(), f.c_str(), &saving, &why), nullptr);
    EXPECT_TRUE(saving);
    writeFile(f, fragmentText);
    oglProgramObject *p = oglProgramFromSavedFiles(v.c_str(), f.c_str(), &saving, &why);
    EXPECT_FALSE(saving);
    expectLinked(p);
    delete p;
}

// A file that is not there at its first build is reported at once, not waited for.
TEST_F(ProgramTest, FileMissingAtTheFirstBuildIsNotWaitedFor) {
    std::string v = file("v.txt", vertexText);
    bool saving = true;
    oglProgramFailure why;
    EXPECT_EQ(oglProgramFromSavedFiles(v.c_str(), (dir + "/never.txt").c_str(), &saving, &why), nullptr);
    EXPECT_FALSE(saving);
    EXPECT_EQ(why.what.find("cannot open"), 0u) << why.what;
}

// The non-fatal build hands back what the fatal report would have said, and leaves no
// GL object behind.
TEST_F(ProgramTest, TryFromFilesReportsInsteadOfEnding) {
    std::string v = file("v.txt", vertexText), f = file("f.txt", fragmentText), bad = file("bad.txt", brokenText);
    std::string linkFragment = file("link.txt", "varying vec4 neverWritten;\nvoid main() { gl_FragColor = neverWritten; }\n");
    std::string missing = dir + "/missing.txt";
    const struct {
        const char *what;
        std::string vertex, fragment;
        oglProgramFailure expected;  // `what` compared as a prefix
    } cases[] = {
        {"missing file", v, missing,
         {missing, "", "reading a GLSL shader file", "cannot open " + missing + ": No such file or directory"}},
        {"not a regular file", dir, f, {dir, "", "reading a GLSL shader file", dir + ": not a regular file"}},
        {"compile error", bad, f, {bad, brokenText, "compilation of GLSL code:", "0:1("}},
        {"link error", v, linkFragment, {"", "link", "compilation of GLSL code:", "error"}},
    };
    GLhandleARB probe = glCreateShaderObjectARB(GL_VERTEX_SHADER_ARB);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        oglProgramFailure why;
        EXPECT_EQ(oglTryProgramFromFiles(c.vertex.c_str(), c.fragment.c_str(), &why), nullptr);
        EXPECT_EQ(why.file, c.expected.file);
        EXPECT_EQ(why.name, c.expected.name);
        EXPECT_EQ(why.where, c.expected.where);
        EXPECT_NE(why.what.find(c.expected.what), std::string::npos) << why.what;
        // The objects this build made are gone: none between the probe and a new one.
        GLhandleARB next = glCreateShaderObjectARB(GL_VERTEX_SHADER_ARB);
        for (GLhandleARB h = probe + 1; h < next; h++) EXPECT_FALSE(glIsShader(h) || glIsProgram(h)) << h;
        glDeleteObjectARB(probe);
        probe = next;
    }
    glDeleteObjectARB(probe);
    oglProgramFailure untouched{"x", "y", "z", "w"};
    oglProgramObject *p = oglTryProgramFromFiles(v.c_str(), f.c_str(), &untouched);
    expectLinked(p);
    delete p;
    EXPECT_EQ(untouched.file, "x");
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// Fatal paths, each run in its own process with the two streams kept apart.
struct FatalCase {
    const char *name;
    const char *mode;       // "files" or "strings"
    std::string vertex;     // text, or (files) a file name in the temp dir
    std::string fragment;
    const char *vertexFile, *fragmentFile;  // contents to write first (files mode); null: no file
    std::string stdoutText;                // exact standard output
    std::string stderrStart;               // standard error starts with this
    std::string stderrAbsent;              // and never contains this
};

class ProgramFatalTest : public ::testing::Test {};

// The fatal cases' files live in one scratch folder: a shader pair written per case, a
// folder and a FIFO.
std::vector<FatalCase> fatalCases(const std::string &dir) {
    std::string linkFragment = "varying vec4 neverWritten;\nvoid main() { gl_FragColor = neverWritten; }\n";
    std::string linkVertex = "void main() { gl_Position = gl_Vertex; }\n";
    return {
        {"vertex compile error, fragment never opened", "files", dir + "/v.txt", dir + "/missing.txt", brokenText, nullptr,
         std::string("Compile error on program: ") + brokenText + "\n",
         "FATAL OpenGL Error in compilation of GLSL code:: ", "cannot open"},
        {"fragment compile error from a string", "strings", vertexText, brokenText, nullptr, nullptr,
         std::string("Compile error on program: ") + brokenText + "\n",
         "FATAL OpenGL Error in compilation of GLSL code:: ", ""},
        {"empty file compiles as an empty text", "files", dir + "/empty.txt", dir + "/f.txt", "", fragmentText,
         "Compile error on program: \n", "FATAL OpenGL Error in compilation of GLSL code:: ", ""},
        {"link error", "strings", linkVertex, linkFragment, nullptr, nullptr, "Compile error on program: link\n",
         "FATAL OpenGL Error in compilation of GLSL code:: ", ""},
        {"missing vertex file", "files", dir + "/nothing.txt", dir + "/f.txt", nullptr, fragmentText, "",
         "FATAL OpenGL Error in reading a GLSL shader file: cannot open " + dir +
             "/nothing.txt: No such file or directory\n",
         ""},
        {"missing fragment file", "files", dir + "/v.txt", dir + "/nothing.txt", vertexText, nullptr, "",
         "FATAL OpenGL Error in reading a GLSL shader file: cannot open " + dir +
             "/nothing.txt: No such file or directory\n",
         ""},
        {"directory as a shader file", "files", dir + "/a_directory", dir + "/f.txt", nullptr, fragmentText, "",
         "FATAL OpenGL Error in reading a GLSL shader file: " + dir + "/a_directory: not a regular file\n", ""},
        // Opening a FIFO with no writer would wait for one for ever.
        {"FIFO as a shader file", "files", dir + "/v.txt", dir + "/a_fifo", vertexText, nullptr, "",
         "FATAL OpenGL Error in reading a GLSL shader file: " + dir + "/a_fifo: not a regular file\n", ""},
        {"device as a shader file", "files", "/dev/zero", dir + "/f.txt", nullptr, fragmentText, "",
         "FATAL OpenGL Error in reading a GLSL shader file: /dev/zero: not a regular file\n", ""},
    };
}

// Each case runs on its own, so that the eighteen runs of the probe go side by side.
class ProgramFatalCase : public ::testing::TestWithParam<int> {};

TEST_P(ProgramFatalCase, MessagesOnBothStreamsThenAbort) {
    std::string dir = makeTempDir();
    mkdir((dir + "/a_directory").c_str(), 0755);
    ASSERT_EQ(mkfifo((dir + "/a_fifo").c_str(), 0644), 0);
    const FatalCase c = fatalCases(dir)[GetParam()];
    SCOPED_TRACE(c.name);
    if (c.vertexFile) writeFile(c.vertex, c.vertexFile);
    if (c.fragmentFile) writeFile(c.fragment, c.fragmentFile);
    // A probe that hangs is stopped, and then did not abort.
    std::vector<std::string> argv = {"/usr/bin/timeout", "20", binPath("shader_probe"), c.mode, c.vertex, c.fragment};

    ProcessResult r = runProcess(argv);
    EXPECT_TRUE(r.aborted());
    EXPECT_EQ(r.out, c.stdoutText);
    EXPECT_EQ(r.err.substr(0, c.stderrStart.size()), c.stderrStart) << r.err;
    if (!c.stderrAbsent.empty()) {
        EXPECT_EQ(r.err.find(c.stderrAbsent), std::string::npos) << r.err;
    }

    // Together on one stream: the source comes first, then the fatal line.
    ProcessResult merged = runProcess(argv, true);
    EXPECT_EQ(merged.out.substr(0, c.stdoutText.size() + c.stderrStart.size()), c.stdoutText + c.stderrStart);
}

INSTANTIATE_TEST_SUITE_P(Paths, ProgramFatalCase, ::testing::Range(0, (int)fatalCases("").size()),
                         [](const testing::TestParamInfo<int> &info) {
                             std::string name = fatalCases("")[info.param].name;
                             for (char &ch : name)
                                 if (!isalnum((unsigned char)ch)) ch = '_';
                             return name;
                         });

// The compile failure's fatal line carries the compiler's log, which names an error.
TEST_F(ProgramFatalTest, CompileFailureCarriesTheInfoLog) {
    ProcessResult r = runProcess({binPath("shader_probe"), "strings", brokenText, fragmentText});
    EXPECT_NE(r.err.find("error"), std::string::npos) << r.err;
}

}  // namespace
