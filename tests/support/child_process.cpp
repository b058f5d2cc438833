/*
 * Runs a child program over two pipes and turns its raw output into whole lines. Bytes read from
 * the pipe gather in buf_, where line() cuts them at newlines; wait_for() and drain() call line()
 * in a loop under one deadline. pid_ at -1 means there is nothing left to reap, which running()
 * and stop() both rely on. The display class is built on the same child, and the picture helpers
 * go through shellOutput().
 */
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "tests/support/process.h"

double monotonicSeconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

void ChildProcess::start(const std::vector<std::string> &args) {
    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    fflush(stdout);
    status_ = -1;
    pid_ = fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        // Left open here, this write end would keep the child's own standard input from ever
        // reaching end of file after stop() closes to_.
        close(in[1]);
        close(out[0]);
        execOrExit(args);
    }
    close(in[0]);
    // The parent must give up its copy of the write end, or read() would never report the end of
    // the child's output.
    close(out[1]);
    to_ = in[1];
    from_ = out[0];
    // A child that has ended must not take the test down with SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
}

void ChildProcess::start_logged(const std::vector<std::string> &args, const std::string &workdir,
                                const std::string &outPath, const std::string &errPath) {
    fflush(stdout);
    status_ = -1;
    pid_ = fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
        if (chdir(workdir.c_str()) != 0) _exit(126);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        execOrExit(args);
    }
}

std::string ChildProcess::line(double timeout) {
    double end = monotonicSeconds() + timeout;
    for (;;) {
        // The buffer is searched before the clock or the pipe is looked at, so lines already
        // received are still handed out after the timeout or the end of output.
        size_t nl = buf_.find('\n');
        if (nl != std::string::npos) {
            std::string l = buf_.substr(0, nl);
            buf_.erase(0, nl + 1);
            return l;
        }
        // Rounded down to whole milliseconds: 0.0004 s left becomes 0 and counts as timed out.
        int ms = (int)((end - monotonicSeconds()) * 1000);
        if (ms <= 0 || from_ < 0) return "";
        pollfd p = {from_, POLLIN, 0};
        // A timeout or an interrupted poll goes round again, and the time left is worked out
        // afresh.
        if (poll(&p, 1, ms) <= 0) continue;
        char chunk[4096];
        ssize_t n = read(from_, chunk, sizeof chunk);
        // End of output or a read error. An unfinished last piece stays in buf_ and is not
        // returned: after "a\nb" the caller gets "a", then "", and at_end() is true.
        if (n <= 0) {
            close(from_);
            from_ = -1;
            return "";
        }
        buf_.append(chunk, n);
    }
}

std::string ChildProcess::wait_for(const std::string &prefix, double timeout) {
    double end = monotonicSeconds() + timeout;
    while (monotonicSeconds() < end && !at_end()) {
        std::string l = line(end - monotonicSeconds());
        // Lines that do not match are used up and lost to later calls. A line shorter than prefix
        // cannot match.
        if (l.compare(0, prefix.size(), prefix) == 0) return l;
    }
    return "";
}

std::vector<std::string> ChildProcess::drain(double seconds) {
    std::vector<std::string> lines;
    double end = monotonicSeconds() + seconds;
    for (std::string l; monotonicSeconds() < end && !at_end();) {
        l = line(end - monotonicSeconds());
        // line() returns "" for a blank line as well as for a timeout, so blank lines are left
        // out.
        if (!l.empty()) lines.push_back(l);
    }
    return lines;
}

void ChildProcess::send(const std::string &text) {
    if (to_ >= 0 && write(to_, text.data(), text.size()) != (ssize_t)text.size()) ADD_FAILURE() << "child input";
}

bool ChildProcess::running() {
    if (pid_ <= 0) return false;
    if (waitpid(pid_, &status_, WNOHANG) != pid_) return true;
    // Once reaped, the id may be given to another process, so stop() must not signal it.
    pid_ = -1;
    return false;
}

int ChildProcess::wait_exit(double timeout) {
    double end = monotonicSeconds() + timeout;
    // The child is checked before the clock, so one that has already ended gives its status even
    // with a timeout of 0.
    while (running()) {
        if (monotonicSeconds() > end) return -1;
        usleep(20000);
    }
    return status_;
}

void ChildProcess::stop(bool terminate) {
    // Closing the input comes before the wait: without SIGTERM, end of file is what tells the
    // child to finish, and waitpid blocks until it does.
    if (to_ >= 0) close(to_);
    to_ = -1;
    if (pid_ > 0) {
        if (terminate) kill(pid_, SIGTERM);
        // The status is not kept, so wait_exit() after this returns -1.
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    if (from_ >= 0) close(from_);
    from_ = -1;
}

bool PrivateDisplay::start(const std::string &screen) {
    // The server lives until its shell's standard input (our pipe) closes.
    server_.start({sourcePath("scripts/with-display"), "-s", screen, "/bin/sh",
                   "-c", "echo $DISPLAY; exec cat >/dev/null"});
    // The first line echoed is the display's name; it also shows that the shell behind the server
    // is running.
    name = server_.line(10);
    if (name.empty()) return false;
    setenv("DISPLAY", name.c_str(), 1);
    return true;
}

std::string shellOutput(const std::string &command) {
    std::string out;
    FILE *p = popen(command.c_str(), "r");
    if (!p) return out;
    char b[512];
    while (fgets(b, sizeof b, p)) out += b;
    pclose(p);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
}

void windowShot(const std::string &window, const std::string &crop, const std::string &path) {
    // A window that vanishes under import can leave it waiting for ever.
    std::string cut = crop.empty() ? "" : " -crop " + crop + " +repage";
    shellOutput("timeout 20 import -window " + window + cut + " " + path);
}

long changedPixels(const std::string &a, const std::string &b) {
    // compare prints its count on standard error, hence the 2>&1; atol takes the leading digits
    // and gives 0 when there are none.
    return atol(shellOutput("compare -metric AE -fuzz 5% " + a + " " + b + " null: 2>&1").c_str());
}
