// Not API: what the shader-file builds know of the files' writers. The folders of the
// files built are watched with inotify, so that a failure is believed only once the
// writer is done with its file; without inotify, a file is done once it has not changed
// for a while.
#ifndef OGL_SHADER_WATCH_INTERNAL_H
#define OGL_SHADER_WATCH_INTERNAL_H

#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

namespace ogl_detail {

// A writer that keeps its file open, or a file that changes with nobody to tell us (no
// inotify), is taken to be done after this long without a change; a file that vanished
// or was emptied is waited for as long.
const double writerQuietSeconds = 2;

// What a file looked like; any write, truncation or replacement changes one of these.
struct FileState {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    timespec mtime = {0, 0}, ctime = {0, 0};

    static FileState of(const struct stat &s);
    static FileState ofPath(const char *path);  // !exists when stat fails
    bool operator==(const FileState &o) const;
    bool operator!=(const FileState &o) const { return !(*this == o); }
};

// Seconds on the monotonic clock.
double monotonicNow();

// Where a file's save stands, as far as a failure built from it is concerned.
struct FileWatch {
    unsigned long changes = 0;  // grows with every change seen to the file
    bool writing = false;       // a writer has it open after a write (seen through inotify)
    bool saving = false;        // a failure built from it now is not to be believed yet
};

// Looks at `path` (relative to the working directory) after taking in every pending
// notification, and starts watching its folder on the first call for it. A file counts as
// saving while a writer has it open after a write (until it has been quiet for
// writerQuietSeconds), while it is empty or missing after having existed (for as long),
// and, without inotify, while it changed in the last writerQuietSeconds. A file missing
// the first time it is looked at is not saving. Never waits; any thread.
FileWatch watchFile(const char *path);

// Waits at most `seconds` for a notification about a watched folder, or for fd (when not
// -1) to be readable; without inotify only fd or the time ends it. Any thread.
void waitForFileNews(double seconds, int fd = -1);

// Whether any watched file changed since the previous call (true on the first call after
// the first change). Takes in pending notifications and looks at each file. Any thread.
bool watchedFilesChanged();

// For tests: from now on files are judged without inotify (true) or with it again, where
// the system offers it (false).
void watchWithoutInotify(bool without);

}  // namespace ogl_detail

#endif
