// Helper for program_test: builds one GLSL program in a fresh process so that the test
// can watch the fatal paths (messages on both streams, then abort) from outside.
// Usage: shader_probe files VERTEX_PATH FRAGMENT_PATH
//        shader_probe strings VERTEX_TEXT FRAGMENT_TEXT
// Prints "linked" and exits 0 when the program links.
#include <stdio.h>
#include <string.h>

#include "ogl/ogl.h"
#include "tests/support/gl_context.h"

int main(int argc, char **argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: shader_probe files|strings VERTEX FRAGMENT\n");
        return 2;
    }
    glTestContext();
    oglProgramObject *p = strcmp(argv[1], "files") == 0 ? oglProgramFromFiles(argv[2], argv[3])
                                                        : oglProgramFromStrings(argv[2], argv[3]);
    printf("linked\n");
    delete p;
    return 0;
}
