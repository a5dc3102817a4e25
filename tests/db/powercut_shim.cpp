// Preloaded into the power-cut drill's child (LD_PRELOAD): records, in order,
// every change the child makes to files under POWERCUT_ROOT (creations,
// writes with their bytes, truncations, file and folder syncs, renames,
// unlinks) and the child's own notes, into the log POWERCUT_LOG. The drill
// rebuilds from it the disks a power cut could leave.
//
// A folder named by POWERCUT_NO_DIRSYNC has its syncs left out of the log, as
// if the program never synced it (the drill shows it would see the loss). A
// folder named by POWERCUT_FAIL_DIRSYNC cannot be synced: fsync fails (EIO),
// as on a medium that fails its writes.
//
// Record: kind (1 byte), length of the rest (4 bytes), then
//   'C' ino(8) path   created      'W' ino(8) offset(8) bytes   written
//   'T' ino(8) size(8) truncated   'S' ino(8)  file synced      'D' path  folder synced
//   'R' from \0 to     renamed      'U' path    unlinked         'M' text  note
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

// What is known of one open descriptor; on is false for files outside the root. Records name a
// file by inode, so writes made after a rename still belong to the right file. The path is the one
// used at opening.
struct Tracked {
    bool on = false;
    bool dir = false;
    uint64_t ino = 0;
    std::string path;
};
constexpr int MaxFd = 4096;
// Indexed by descriptor number. Descriptors from MaxFd up are passed through without being
// recorded.
Tracked fds[MaxFd];
std::string root, dropSync, failSync;
int logFd = -1;
// Held over both the real call and its record, so the log's order is the order of the changes
// across threads. Recursive, so a real function that re-enters a wrapper on the same thread does
// not block.
std::recursive_mutex lock;

// Finds the next definition after this library, normally libc's; calling the name directly would
// come back to the wrapper. F must match the function's signature, as nothing checks the cast.
template <class F>
F real(const char *name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

// The log is written through this, past the write() wrapper.
ssize_t rawWrite(int fd, const void *b, size_t n)
{
    static auto w = real<ssize_t (*)(int, const void *, size_t)>("write");
    return w(fd, b, n);
}

// Called with the lock held by every wrapper that works with paths. Those that take only a
// descriptor can do without it, because the table stays empty until opened() has filled a slot.
void init()
{
    static bool done = false;
    if (done)
        return;
    // Set before the rest, so a call that re-enters a wrapper from here returns at once.
    done = true;
    // The slash keeps neighbours out: with root /t/db, the file /t/db/x matches, but /t/db2/x does
    // not, and neither does /t/db itself. The variable must come without a trailing slash.
    if (const char *r = getenv("POWERCUT_ROOT"))
        root = std::string(r) + "/";
    if (const char *d = getenv("POWERCUT_NO_DIRSYNC"))
        dropSync = d;
    if (const char *f = getenv("POWERCUT_FAIL_DIRSYNC"))
        failSync = f;
    if (const char *l = getenv("POWERCUT_LOG")) {
        static auto o = real<int (*)(const char *, int, ...)>("open64");
        logFd = o(l, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    }
}

void record(char kind, const std::string &body)
{
    if (logFd < 0)
        return;
    // Kind, length and body go out in one write. A file sync, for example, takes 1 + 4 + 8 = 13
    // bytes. Numbers are in the machine's own byte order, which the reader must share.
    std::string r(1, kind);
    const uint32_t n = uint32_t(body.size());
    r.append(reinterpret_cast<const char *>(&n), 4);
    r += body;
    rawWrite(logFd, r.data(), r.size());
}

std::string u64(uint64_t v)
{
    return std::string(reinterpret_cast<const char *>(&v), 8);
}

// Joins text only: links, "." and ".." are not resolved, so the child must reach its files by the
// same spelling as POWERCUT_ROOT. A null path gives an empty string, which watched() rejects.
std::string absolute(int dirfd, const char *path)
{
    if (!path)
        return {};
    if (path[0] == '/')
        return path;
    std::string base;
    if (dirfd != AT_FDCWD && dirfd >= 0 && dirfd < MaxFd && fds[dirfd].on)
        base = fds[dirfd].path;
    else {
        char cwd[4096];
        base = getcwd(cwd, sizeof cwd) ? cwd : "";
    }
    return base + "/" + path;
}

bool watched(const std::string &p)
{
    return !root.empty() && p.compare(0, root.size(), root) == 0;
}

// Takes a slot for every watched descriptor, folders and read-only files included, since a later
// sync has only the number. A new file is logged as created; an existing one emptied by O_TRUNC as
// truncated to 0.
void opened(int fd, const std::string &path, bool existed, int flags)
{
    if (fd < 0 || fd >= MaxFd || !watched(path))
        return;
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return;
    fds[fd] = {true, S_ISDIR(st.st_mode), uint64_t(st.st_ino), path};
    if (!existed)
        record('C', u64(st.st_ino) + path);
    else if ((flags & O_TRUNC) && S_ISREG(st.st_mode))
        record('T', u64(st.st_ino) + u64(0));
}

int openCommon(int dirfd, const char *path, int flags, mode_t mode, const char *name, bool at)
{
    std::lock_guard g(lock);
    init();
    const std::string abs = absolute(dirfd, path);
    struct stat st {};
    // Must be looked up before the real call, after which the file exists either way. Without
    // O_CREAT nothing can be created, so the file counts as existing.
    const bool existed = !(flags & O_CREAT) || lstat(abs.c_str(), &st) == 0;
    int fd;
    if (at)
        fd = real<int (*)(int, const char *, int, ...)>(name)(dirfd, path, flags, mode);
    else
        fd = real<int (*)(const char *, int, ...)>(name)(path, flags, mode);
    // Recording makes system calls of its own, so errno is saved and put back for the caller. The
    // other wrappers do the same.
    const int err = errno;
    opened(fd, abs, existed, flags);
    errno = err;
    return fd;
}

mode_t modeOf(int flags, va_list ap)
{
    return (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(ap, int)) : 0;
}

// n is the result of the real call, not the size asked for: if 100 of 4096 bytes were written,
// only those 100 are logged. Errors and untracked descriptors log nothing.
void wrote(int fd, int64_t offset, const void *buf, ssize_t n)
{
    if (n > 0 && fd >= 0 && fd < MaxFd && fds[fd].on)
        record('W', u64(fds[fd].ino) + u64(uint64_t(offset)) + std::string(static_cast<const char *>(buf), size_t(n)));
}

} // namespace

extern "C" {

// The child looks this name up with dlsym, so it needs C linkage. Sharing the lock and log places
// each note exactly among the file changes before and after it.
void powercut_note(const char *text)
{
    std::lock_guard g(lock);
    init();
    record('M', text);
}

int open(const char *path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const mode_t m = modeOf(flags, ap);
    va_end(ap);
    return openCommon(AT_FDCWD, path, flags, m, "open", false);
}
int open64(const char *path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const mode_t m = modeOf(flags, ap);
    va_end(ap);
    return openCommon(AT_FDCWD, path, flags, m, "open64", false);
}
int openat(int dirfd, const char *path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const mode_t m = modeOf(flags, ap);
    va_end(ap);
    return openCommon(dirfd, path, flags, m, "openat", true);
}
int openat64(int dirfd, const char *path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const mode_t m = modeOf(flags, ap);
    va_end(ap);
    return openCommon(dirfd, path, flags, m, "openat64", true);
}

int mkstemp(char *tmpl)
{
    std::lock_guard g(lock);
    init();
    const int fd = real<int (*)(char *)>("mkstemp")(tmpl);
    const int err = errno;
    // The real call writes the final name into tmpl, so the path is taken only afterwards. mkstemp
    // always makes a new file, hence existed is false.
    opened(fd, absolute(AT_FDCWD, tmpl), false, 0);
    errno = err;
    return fd;
}
int mkstemp64(char *tmpl) { return mkstemp(tmpl); }

int close(int fd)
{
    std::lock_guard g(lock);
    // The slot is cleared before the number is released, under the lock; otherwise a file given
    // the same number could be logged as the old one.
    if (fd >= 0 && fd < MaxFd)
        fds[fd] = {};
    return real<int (*)(int)>("close")(fd);
}

ssize_t write(int fd, const void *buf, size_t n)
{
    std::lock_guard g(lock);
    const bool tracked = fd >= 0 && fd < MaxFd && fds[fd].on;
    // Read before writing, because write() moves the position. At position 4096, a write of 512
    // bytes is logged at 4096.
    const off_t at = tracked ? lseek(fd, 0, SEEK_CUR) : 0;
    const ssize_t r = rawWrite(fd, buf, n);
    const int err = errno;
    if (tracked)
        wrote(fd, at, buf, r);
    errno = err;
    return r;
}
ssize_t pwrite(int fd, const void *buf, size_t n, off_t off)
{
    std::lock_guard g(lock);
    const ssize_t r = real<ssize_t (*)(int, const void *, size_t, off_t)>("pwrite")(fd, buf, n, off);
    const int err = errno;
    // The caller gives the offset, and the file position is neither used nor moved.
    wrote(fd, off, buf, r);
    errno = err;
    return r;
}
ssize_t pwrite64(int fd, const void *buf, size_t n, off_t off)
{
    std::lock_guard g(lock);
    const ssize_t r = real<ssize_t (*)(int, const void *, size_t, off_t)>("pwrite64")(fd, buf, n, off);
    const int err = errno;
    wrote(fd, off, buf, r);
    errno = err;
    return r;
}

static int truncated(int fd, off_t len, const char *name)
{
    std::lock_guard g(lock);
    const int r = real<int (*)(int, off_t)>(name)(fd, len);
    const int err = errno;
    if (r == 0 && fd >= 0 && fd < MaxFd && fds[fd].on)
        record('T', u64(fds[fd].ino) + u64(uint64_t(len)));
    errno = err;
    return r;
}
int ftruncate(int fd, off_t len) { return truncated(fd, len, "ftruncate"); }
int ftruncate64(int fd, off_t len) { return truncated(fd, len, "ftruncate64"); }

static int synced(int fd, const char *name)
{
    std::lock_guard g(lock);
    // The failing folder gets EIO without a real sync, and nothing is logged. The path must equal
    // the one used to open the folder.
    if (fd >= 0 && fd < MaxFd && fds[fd].on && fds[fd].dir && !failSync.empty() && fds[fd].path == failSync) {
        errno = EIO;
        return -1;
    }
    const int r = real<int (*)(int)>(name)(fd);
    const int err = errno;
    // A failed sync is not logged, so the log never claims more was made durable than the child
    // was told.
    if (r == 0 && fd >= 0 && fd < MaxFd && fds[fd].on) {
        if (!fds[fd].dir)
            record('S', u64(fds[fd].ino));
        else if (fds[fd].path != dropSync)
            record('D', fds[fd].path);
    }
    errno = err;
    return r;
}
int fsync(int fd) { return synced(fd, "fsync"); }
int fdatasync(int fd) { return synced(fd, "fdatasync"); }

static int renamed(int r, const std::string &from, const std::string &to)
{
    const int err = errno;
    // A move into or out of the root counts too, so one watched side is enough. The separator is
    // built as a one-character string, because appending the literal "\0" would add nothing.
    if (r == 0 && (watched(from) || watched(to)))
        record('R', from + std::string(1, '\0') + to);
    errno = err;
    return r;
}
int rename(const char *from, const char *to)
{
    std::lock_guard g(lock);
    init();
    return renamed(real<int (*)(const char *, const char *)>("rename")(from, to), absolute(AT_FDCWD, from),
                   absolute(AT_FDCWD, to));
}
int renameat(int fd1, const char *from, int fd2, const char *to)
{
    std::lock_guard g(lock);
    init();
    return renamed(real<int (*)(int, const char *, int, const char *)>("renameat")(fd1, from, fd2, to),
                   absolute(fd1, from), absolute(fd2, to));
}
int renameat2(int fd1, const char *from, int fd2, const char *to, unsigned flags)
{
    std::lock_guard g(lock);
    init();
    return renamed(real<int (*)(int, const char *, int, const char *, unsigned)>("renameat2")(fd1, from, fd2, to, flags),
                   absolute(fd1, from), absolute(fd2, to));
}

int unlink(const char *path)
{
    std::lock_guard g(lock);
    init();
    const std::string abs = absolute(AT_FDCWD, path);
    const int r = real<int (*)(const char *)>("unlink")(path);
    const int err = errno;
    if (r == 0 && watched(abs))
        record('U', abs);
    errno = err;
    return r;
}
int unlinkat(int dirfd, const char *path, int flags)
{
    std::lock_guard g(lock);
    init();
    const std::string abs = absolute(dirfd, path);
    const int r = real<int (*)(int, const char *, int)>("unlinkat")(dirfd, path, flags);
    const int err = errno;
    // With AT_REMOVEDIR the call removes a folder, which has no record kind, so only removed files
    // are logged.
    if (r == 0 && watched(abs) && !(flags & AT_REMOVEDIR))
        record('U', abs);
    errno = err;
    return r;
}

} // extern "C"
