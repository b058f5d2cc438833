// A child process for the GL check tests: makes one failure happen on a real context and
// lets the check report it, so the test sees exactly what a user would on the console.
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "ogl/ogl.h"
#include "tests/support/gl_context.h"

static const char *badShader = "void main() { gl_FragColor = vec4(1.0) }\n";

int main(int argc, char **argv) {
    const char *mode = argc > 1 ? argv[1] : "";
    glTestContext();
    glTestClearErrors();
    if (!strcmp(mode, "none")) {
        oglCheck("nothing pending");
        printf("returned\n");
    } else if (!strcmp(mode, "error")) {
        glEnable(0x1234);  // invalid enum
        oglCheck("after bogus enable");
    } else if (!strcmp(mode, "two")) {
        glLineWidth(-1.0f);  // invalid value, raised first
        glEnable(0x1234);
        oglCheck("two errors");
    } else if (!strcmp(mode, "compile-ok")) {
        GLhandleARB sh = glCreateShaderObjectARB(GL_FRAGMENT_SHADER_ARB);
        const char *src = "void main() { gl_FragColor = vec4(1.0); }\n";
        glShaderSourceARB(sh, 1, &src, nullptr);
        glCompileShaderARB(sh);
        checkOp(sh, GL_OBJECT_COMPILE_STATUS_ARB, src);
        printf("returned\n");
    } else if (!strcmp(mode, "long-log")) {
        // An undeclared name of 1500 letters makes a log well past the check's buffer.
        static std::string src = "void main() { gl_FragColor = vec4(" + std::string(1500, 'q') + "); }\n";
        const char *text = src.c_str();
        GLhandleARB sh = glCreateShaderObjectARB(GL_FRAGMENT_SHADER_ARB);
        glShaderSourceARB(sh, 1, &text, nullptr);
        glCompileShaderARB(sh);
        std::vector<char> log(100000);
        GLsizei len = 0;
        glGetInfoLogARB(sh, (GLsizei)log.size(), &len, log.data());
        FILE *f = fopen("full-log.txt", "w");
        fputs(log.data(), f);
        fclose(f);
        checkOp(sh, GL_OBJECT_COMPILE_STATUS_ARB, "long");
    } else if (!strcmp(mode, "compile")) {
        GLhandleARB sh = glCreateShaderObjectARB(GL_FRAGMENT_SHADER_ARB);
        glShaderSourceARB(sh, 1, &badShader, nullptr);
        glCompileShaderARB(sh);
        // The same log, fetched the way the check does, so the test can compare.
        char log[1000];
        GLsizei len = 0;
        glGetInfoLogARB(sh, 1000, &len, log);
        FILE *f = fopen("expected-log.txt", "w");
        fputs(log, f);
        fclose(f);
        checkOp(sh, GL_OBJECT_COMPILE_STATUS_ARB, badShader);
    }
    return 0;
}
