// What the shader-file builds know of the files' writers. One inotify instance watches the
// folder of every file built, for the events that start and end a save: a write (which a
// truncation is too), a creation, a close after writing, a rename into or out of place and
// a deletion. A file whose folder cannot be watched is judged by its looks instead.
#include <errno.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

#include "ogl/shader_watch_internal.h"

using ogl_detail::FileState;
using ogl_detail::writerQuietSeconds;

FileState FileState::of(const struct stat &s) {
    FileState f;
    f.exists = true;
    f.dev = s.st_dev;
    f.ino = s.st_ino;
    f.size = s.st_size;
    f.mtime = s.st_mtim;
    f.ctime = s.st_ctim;
    return f;
}

FileState FileState::ofPath(const char *path) {
    struct stat s;
    return stat(path, &s) == 0 ? of(s) : FileState();
}

bool FileState::operator==(const FileState &o) const {
    return exists == o.exists && dev == o.dev && ino == o.ino && size == o.size &&
           mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec &&
           ctime.tv_nsec == o.ctime.tv_nsec;
}

double ogl_detail::monotonicNow() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

namespace {

const uint32_t folderEvents = IN_MODIFY | IN_CREATE | IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE |
                              IN_MOVE_SELF | IN_ONLYDIR;

// One file looked at by a build.
struct Watched {
    std::string path;    // absolute
    std::string folder;  // absolute, without the trailing slash
    std::string name;    // within folder
    int wd = -1;         // the folder's watch, -1 when not watched
    unsigned long changes = 0;
    bool writing = false;         // written since its last close or rename into place
    double lastChange = -1e9;     // monotonic seconds of the last change seen
    bool looked = false;          // looked at before
    bool existed = false;         // existed when looked at before
    FileState last;               // as last looked at
    double goneSince = 0, emptySince = 0;
};

// Watcher state, guarded by watchLock: builds may run on more than one context's thread.
std::mutex watchLock;
int inotifyFd = -2;             // -2 before the first use, -1 when the system refused
bool withoutInotify = false;    // set by tests
std::vector<Watched> watched;   // every file looked at, in the order first seen
unsigned long allChanges = 0, changesSaid = 0;  // for watchedFilesChanged

bool inotifyOn() {
    if (inotifyFd == -2) inotifyFd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    return inotifyFd >= 0 && !withoutInotify;
}

void changed(Watched &w, double now) {
    w.changes++;
    w.lastChange = now;
    allChanges++;
}

void stopWatching(int wd) {
    for (Watched &w : watched)
        if (w.wd == wd) w.wd = -1;
}

// Applies every queued notification. Holds watchLock.
void takeInNews() {
    if (!inotifyOn()) return;
    alignas(inotify_event) char buf[8192];
    for (;;) {
        ssize_t n = read(inotifyFd, buf, sizeof buf);
        if (n <= 0) return;  // EAGAIN: nothing more
        double now = ogl_detail::monotonicNow();
        for (char *p = buf; p < buf + n;) {
            const inotify_event *e = (const inotify_event *)p;
            p += sizeof(inotify_event) + e->len;
            if (e->mask & IN_Q_OVERFLOW) {
                // Events were lost: whatever is under way, let it finish first.
                for (Watched &w : watched) {
                    changed(w, now);
                    w.writing = true;
                }
                continue;
            }
            if (e->mask & IN_IGNORED) {
                stopWatching(e->wd);
                continue;
            }
            if (e->mask & IN_MOVE_SELF) {  // the folder is elsewhere now: watch the path again
                inotify_rm_watch(inotifyFd, e->wd);
                stopWatching(e->wd);
                continue;
            }
            if (!e->len) continue;
            for (Watched &w : watched) {
                if (w.wd != e->wd || w.name != e->name) continue;
                changed(w, now);
                if (e->mask & (IN_MODIFY | IN_CREATE)) w.writing = true;
                if (e->mask & (IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE)) w.writing = false;
            }
        }
    }
}

std::string absolute(const char *path) {
    if (path[0] == '/') return path;
    char cwd[4096];
    if (!getcwd(cwd, sizeof cwd)) return path;
    return std::string(cwd) + "/" + path;
}

Watched &entry(const char *path) {
    std::string abs = absolute(path);
    for (Watched &w : watched)
        if (w.path == abs) return w;
    Watched w;
    w.path = abs;
    size_t slash = abs.rfind('/');
    w.folder = slash == 0 ? "/" : abs.substr(0, slash);
    w.name = abs.substr(slash + 1);
    watched.push_back(w);
    return watched.back();
}

// Looks at the file and says where its save stands. Holds watchLock.
ogl_detail::FileWatch look(Watched &w) {
    double now = ogl_detail::monotonicNow();
    bool notified = inotifyOn();
    if (notified && w.wd < 0) {
        w.wd = inotify_add_watch(inotifyFd, w.folder.c_str(), folderEvents);
        w.writing = false;  // what happened unwatched is judged by looks alone
    }
    notified = notified && w.wd >= 0;
    FileState s = FileState::ofPath(w.path.c_str());
    bool empty = s.exists && s.size == 0;
    if (!w.looked || s != w.last) {
        if (w.looked) changed(w, now);
        if (!s.exists && w.last.exists) w.goneSince = now;
        if (empty) w.emptySince = now;
        w.existed = w.existed || w.last.exists;
        w.last = s;
        w.looked = true;
    }
    bool recent = now - w.lastChange < writerQuietSeconds;
    ogl_detail::FileWatch r;
    r.changes = w.changes;
    r.writing = notified && w.writing && recent;
    r.saving = r.writing || (!notified && recent) || (!s.exists && w.existed && now - w.goneSince < writerQuietSeconds) ||
               (empty && now - w.emptySince < writerQuietSeconds);
    return r;
}

}  // namespace

ogl_detail::FileWatch ogl_detail::watchFile(const char *path) {
    std::lock_guard<std::mutex> hold(watchLock);
    Watched &w = entry(path);
    if (w.wd < 0 && inotifyOn()) look(w);  // watch the folder before taking in its news
    takeInNews();
    return look(w);
}

void ogl_detail::waitForFileNews(double seconds, int fd) {
    pollfd p[2];
    int n = 0;
    {
        std::lock_guard<std::mutex> hold(watchLock);
        if (inotifyOn()) p[n++] = {inotifyFd, POLLIN, 0};
    }
    if (fd >= 0) p[n++] = {fd, POLLIN, 0};
    poll(p, n, (int)(seconds * 1000));
}

bool ogl_detail::watchedFilesChanged() {
    std::lock_guard<std::mutex> hold(watchLock);
    takeInNews();
    for (Watched &w : watched) look(w);
    bool news = allChanges != changesSaid;
    changesSaid = allChanges;
    return news;
}

void ogl_detail::watchWithoutInotify(bool without) {
    std::lock_guard<std::mutex> hold(watchLock);
    withoutInotify = without;
}
