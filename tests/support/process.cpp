/*
 * Runs a program to its end and collects what it printed through temporary files. runProcess()
 * forks, points the child's streams at the files, waits, then reads them back by name and removes
 * them. execOrExit() is the child's last step. The path helpers take a folder from the environment
 * first and fall back on one compiled in.
 */
#include "tests/support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

bool ProcessResult::aborted() const { return WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT; }
// WEXITSTATUS means something only after a normal exit, so that is tested first; a child killed by
// a signal matches no code.
bool ProcessResult::exited(int code) const { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

std::string readFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The environment (ctest sets OGL_BIN_DIR) wins over the folders of the build that made
// the test, so that a copied build still finds its own.
std::string binPath(const std::string &name) {
    const char *dir = getenv("OGL_BIN_DIR");
    return std::string(dir ? dir : OGL_TEST_BIN_DIR) + "/" + name;
}

std::string sourcePath(const std::string &rel) {
    const char *dir = getenv("OGL_SOURCE_DIR");
    std::string root = dir ? dir : OGL_TEST_SOURCE_DIR;
    return rel.empty() ? root : root + "/" + rel;
}

void execOrExit(const std::vector<std::string> &argv) {
    std::vector<char *> args;
    // The pointers borrow the strings in argv, which stay alive until execv replaces the process.
    for (const std::string &a : argv) args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    // execv does not search PATH and returns only on failure. The _exit after it skips the exit
    // handlers and stdio buffers copied from the parent.
    execv(args[0], args.data());
    _exit(127);
}

ProcessResult runProcess(const std::vector<std::string> &argv, bool mergeStreams, const std::string &workdir) {
    char outName[] = "/tmp/ogltest-out-XXXXXX";
    char errName[] = "/tmp/ogltest-err-XXXXXX";
    int outFd = mkstemp(outName);
    int errFd = mergeStreams ? -1 : mkstemp(errName);
    fflush(stdout);
    fflush(stderr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(outFd, 1);
        // When merged, both streams share one open file and its offset, so writes land one after
        // the other instead of overwriting.
        dup2(mergeStreams ? outFd : errFd, 2);
        if (!workdir.empty() && chdir(workdir.c_str()) != 0) _exit(126);
        execOrExit(argv);
    }
    ProcessResult r;
    // Waiting first means that all the child itself wrote is in the files before they are read.
    waitpid(pid, &r.status, 0);
    close(outFd);
    r.out = readFile(outName);
    unlink(outName);
    if (!mergeStreams) {
        close(errFd);
        r.err = readFile(errName);
        unlink(errName);
    }
    return r;
}
