// Test support for end-to-end tests: a program running as a child with its standard input
// and output on pipes, read line by line while it runs; an X display of the test's own;
// and the output of a shell command (xdotool, ImageMagick).
#ifndef TESTS_CHILD_PROCESS_H
#define TESTS_CHILD_PROCESS_H

#include <sys/types.h>

#include <string>
#include <vector>

class ChildProcess {
public:
    ~ChildProcess() { stop(true); }

    // Starts args[0]; standard error stays the test's own.
    void start(const std::vector<std::string> &args);
    // Starts args[0] in workdir with standard output and standard error going to the two
    // files (created or emptied), to be read afterwards; there is no input and no lines.
    void start_logged(const std::vector<std::string> &args, const std::string &workdir,
                      const std::string &outPath, const std::string &errPath);

    // Next whole line of output, or "" after the timeout (or at end of output).
    std::string line(double timeout = 5);
    // Reads lines until one starts with prefix; returns it, or "" after the timeout.
    std::string wait_for(const std::string &prefix, double timeout = 5);
    // Every line that arrives within the time given.
    std::vector<std::string> drain(double seconds);
    // True once the child's output has ended and every line of it has been read.
    bool at_end() const { return from_ < 0 && buf_.find('\n') == std::string::npos; }
    // Writes text to the child's standard input.
    void send(const std::string &text);

    // False once the child has ended (and it is reaped then).
    bool running();
    // Its process id while it runs, -1 once reaped or before it starts.
    pid_t pid() const { return pid_; }
    // Waits for the child to end by itself; its raw wait status, or -1 if it still runs
    // (or was never started).
    int wait_exit(double timeout);
    // Closes its input, ends it with SIGTERM when terminate is set, and reaps it.
    void stop(bool terminate);

private:
    pid_t pid_ = -1;
    int status_ = -1;  // the wait status once reaped
    int to_ = -1, from_ = -1;
    std::string buf_;
};

// An X server of the test's own (scripts/with-display), alive until stop() or
// destruction. start() points DISPLAY at it, for the test and the children it starts.
class PrivateDisplay {
public:
    bool start(const std::string &screen = "1280x1024x24");
    void stop() { server_.stop(false); }
    std::string name;

private:
    ChildProcess server_;
};

// Standard output of a shell command, trailing blanks and newlines removed.
std::string shellOutput(const std::string &command);

// Seconds on a monotonic clock.
double monotonicSeconds();

// What a person sees of an X window, as a PNG at path: the window's pixels, cut to the
// ImageMagick geometry crop ("1000x670+0+0") when it is not empty.
void windowShot(const std::string &window, const std::string &crop, const std::string &path);

// How many pixels of two pictures of one size differ by more than a little (5 %).
long changedPixels(const std::string &a, const std::string &b);

#endif
