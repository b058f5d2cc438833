/*
 * Runs a program with its output sent to files in a fresh temporary directory, then returns their
 * text with the way the program ended. The directory belongs to one call of runProcess(), which
 * empties and removes it before returning.
 */
#include "subprocess.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeFile(const std::string &path, const std::string &text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

std::string makeTempDir() {
    char dir[] = "/tmp/ogltest.XXXXXX";
    if (!mkdtemp(dir)) {
        perror("mkdtemp");
        abort();
    }
    return dir;
}

std::string binPath(const char *name) {
    const char *bin = getenv("OGL_BIN_DIR");
    return std::string(bin ? bin : ".") + "/" + name;
}

ProcessResult runProcess(const std::vector<std::string> &argv, bool mergeStreams) {
    std::string dir = makeTempDir();
    std::string outPath = dir + "/out", errPath = dir + "/err";
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Sharing the descriptor keeps both streams at one file offset, so merged text stays in
        // the order written.
        int err = mergeStreams ? out : open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char *> args;
        for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        // Standard error already points at the capture file, so this message ends up in the result
        // and not on the test's console.
        perror("execv");
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ProcessResult r;
    r.exited = WIFEXITED(status);
    // The meaning depends on exited: exit(3) gives true and 3, while death by SIGABRT gives false
    // and signal number 6.
    r.status = r.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    r.out = readFile(outPath);
    r.err = mergeStreams ? "" : readFile(errPath);
    unlink(outPath.c_str());
    unlink(errPath.c_str());
    // rmdir removes only an empty directory, so both files have to go first.
    rmdir(dir.c_str());
    return r;
}
