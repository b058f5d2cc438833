// Shared set-up of the demo benchmarks: the demo's 800 x 600 window (scene 800 x 550),
// GLEW, and a scratch working directory holding the default shader pair.
#ifndef BENCH_DEMO_WINDOW_H
#define BENCH_DEMO_WINDOW_H

#include <GL/glew.h>
#include <GL/freeglut.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "demo/demo.h"

inline void copyFile(const std::string &from, const std::string &to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
}

// Opens the window as the demo does and enters a scratch directory with the shaders.
inline void openDemoWindow(int *argc, char **argv) {
    char dir[] = "/tmp/demo-bench-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) {
        perror("bench working directory");
        exit(1);
    }
    copyFile(std::string(DEMO_SOURCE_DIR) + "/demo/vertex.txt", "vertex.txt");
    copyFile(std::string(DEMO_SOURCE_DIR) + "/demo/fragment.txt", "fragment.txt");

    glutInitWindowSize(800, 600);
    glutInit(argc, argv);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_DEPTH);
    glutCreateWindow("GLSL Lighting Demo");
    glewInit();
    static mainObject_t scene;
    mainObject = &scene;
    glutDisplayFunc(main_display);
    glutReshapeFunc(main_reshape);
    for (int i = 0; i < 5; i++) glutMainLoopEvent();
    main_reshape(800, 600);
}

#endif
