// The texts the students' mode gives about shader files, without a window: the error
// line picked out of a log, the source line it points at, the variable's values, the
// uniform declarations found in a source, and the window line cut to its width.
#include <gtest/gtest.h>

#include <GL/glew.h>

#include "demo/messages_internal.h"

namespace {

using namespace demo_detail;

// Logs as Mesa writes them (and two other compilers' styles): the error comes first
// even when warnings stand before it.
TEST(ShaderMessages, FirstErrorIsPickedOverWarnings) {
    struct Case {
        const char *log;
        int line;
        const char *text;
    };
    const Case cases[] = {
        {"0:26(2): error: syntax error, unexpected '}', expecting ',' or ';'\n", 26,
         "error: syntax error, unexpected '}', expecting ',' or ';'"},
        {"0:2(12): warning: extension `GL_foo' unsupported in fragment shader\n"
         "0:5(22): warning: `x' used uninitialized\n"
         "0:6(22): error: `y' undeclared\n"
         "0:6(17): error: cannot construct `vec4' from a non-numeric data type\n",
         6, "error: `y' undeclared"},
        // A warning whose text holds the word is still a warning.
        {"0:3(5): warning: error-prone cast\n0:9(1): error: `z' undeclared\n", 9, "error: `z' undeclared"},
        {"0:3(1): preprocessor error: #if with no expression\n", 3, "preprocessor error: #if with no expression"},
        {"\n\n0:12(7): error: `foo' undeclared\n", 12, "error: `foo' undeclared"},
        // A linker's log has no place.
        {"error: fragment shader varying nope not written by vertex shader\n.", 0,
         "error: fragment shader varying nope not written by vertex shader"},
        {"WARNING: 0:4: unused\nERROR: 0:7: 'x' : undeclared identifier\n", 7,
         "error: 'x' : undeclared identifier"},
        {"0(14) : warning C7022: unrecognized profile\n0(15) : error C1008: undefined variable \"q\"\n", 15,
         "error C1008: undefined variable \"q\""},
        // Without an error the first line is all there is to show.
        {"0:5(22): warning: `x' used uninitialized\n", 5, "warning: `x' used uninitialized"},
        {"", 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.log);
        LogError e = firstError(c.log);
        EXPECT_EQ(e.line, c.line);
        EXPECT_EQ(e.text, c.text);
    }
}

TEST(ShaderMessages, SourceLineIsTheNumberedLineTrimmed) {
    const std::string source = "#version 120\nvoid main() {\n\t  gl_FragColor = vec4(1.0) }  \n";
    EXPECT_EQ(sourceLine(source, 1), "#version 120");
    EXPECT_EQ(sourceLine(source, 3), "gl_FragColor = vec4(1.0) }");
    EXPECT_EQ(sourceLine(source, 0), "");
    EXPECT_EQ(sourceLine(source, 4), "");
    EXPECT_EQ(numberedSource("a\n\nb"), "   1 | a\n   2 | \n   3 | b\n");
    EXPECT_EQ(prefixLines("fragment.txt", "0:1(1): error: x\n\n0:2(1): error: y"),
              "fragment.txt: 0:1(1): error: x\nfragment.txt: 0:2(1): error: y\n");
    EXPECT_TRUE(blank(" \n\t\r\n"));
    EXPECT_TRUE(blank(""));
    EXPECT_FALSE(blank("\n;\n"));
}

TEST(ShaderMessages, KeepGoingVariableValues) {
    struct Case {
        const char *value;  // null: unset
        bool on;
        bool warned;
    };
    const Case cases[] = {
        {nullptr, false, false}, {"", false, false},    {"0", false, false},   {"false", false, false},
        {"No", false, false},    {"OFF", false, false}, {"1", true, false},    {"true", true, false},
        {"TRUE", true, false},   {"Yes", true, false},  {"on", true, false},   {"maybe", false, true},
        {"2", false, true},      {" 1", false, true},   {"onn", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        std::string warning = "left over";
        EXPECT_EQ(keepGoingSetting(c.value, &warning), c.on);
        EXPECT_EQ(!warning.empty(), c.warned) << warning;
        if (c.warned) {
            EXPECT_NE(warning.find(std::string("GLSL_DEMO_KEEP_GOING=") + c.value + " "), std::string::npos)
                << warning;
            EXPECT_NE(warning.find("stays off"), std::string::npos) << warning;
        }
    }
}

TEST(ShaderMessages, UniformDeclarationLine) {
    struct Case {
        const char *source;
        const char *name;
        int line;
    };
    const Case cases[] = {
        {"uniform vec3 lightDir;\n", "lightDir", 1},
        {"// lightDir is the light\n/* uniform vec3 lightDir; */\n\nuniform vec3 lightDir;\n", "lightDir", 4},
        {"uniform vec4 cameraLoc,\n   lightDir;\n", "lightDir", 2},
        {"uniform highp vec3 lightDir[2];\n", "lightDir", 1},
        {"uniform vec3 lightDirection;\nvec3 lightDir;\n", "lightDir", 0},
        {"varying vec3 lightDir;\nuniform float specExp;\n", "lightDir", 0},
        {"myuniform vec3 lightDir;\n", "lightDir", 0},
        {"", "lightDir", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source);
        EXPECT_EQ(uniformDeclarationLine(c.source, c.name), c.line);
    }
    EXPECT_EQ(glslTypeName(GL_FLOAT_VEC3), "vec3");
    EXPECT_EQ(glslTypeName(GL_FLOAT_MAT3), "mat3");
    EXPECT_EQ(glslTypeName(0x1234), "type 0x1234");
}

// With every character 7 pixels wide except 'W' at 12.
TEST(ShaderMessages, WindowLineIsCutToTheWidth) {
    auto width = [](char c) { return c == 'W' ? 12 : 7; };
    struct Case {
        std::string text;
        int maxWidth;
        std::string line;
    };
    const Case cases[] = {
        {"abc", 21, "abc"},
        {"abcd", 27, "..."},  // 28 does not fit; "..." is 21, and "a..." 28
        {"abcdefgh", 35, "ab..."},
        {"WWW", 35, "W..."},
        {"abcd", 21, "..."},
        {"abc", 20, ""},
        {"a\tb\nc\x01\xc3\xa9", 100, "a b c???"},
        {"", 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text + " in " + std::to_string(c.maxWidth));
        std::string line = windowLine(c.text, c.maxWidth, width);
        EXPECT_EQ(line, c.line);
        int w = 0;
        for (char ch : line) w += width(ch);
        EXPECT_LE(w, c.maxWidth);
    }
}

}  // namespace
