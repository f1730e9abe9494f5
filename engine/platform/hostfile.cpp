/*
 * Carries out file operations for the I/O layer with POSIX calls, plus one background thread for
 * queued reads. AIO_Open turns a device path into a host path and refuses one that climbs out of
 * the device's folder. A truncating write goes to a temporary file, which AIO_Close renames over
 * the target only if the writes succeeded, so an interrupted save leaves the old file whole. The
 * thread serves one request at a time, and open, close, read, write and seek first wait until it
 * is idle. AIO_SetUp must have created the worker before a read is queued; the last AIO_ShutDown
 * stops it.
 */
#include "engine/platform/hostfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <string>

#include "engine/platform/memory.h"
#include "engine/platform/tags.h"
#include "sysapi/pathmap.h"
#include "sysapi/win_kernel.h"

namespace {

constexpr mode_t kFileMode = 0644;
constexpr size_t kHostPathMax = 128;  // mapped names; a temporary name adds a short suffix

// Per open file.
struct AioFile {
    int fd;
    bool replace;  // written to `temp`, renamed over `target` when closed
    bool failed;   // a write failed: the temporary file is dropped
    char target[kHostPathMax];
    // The longest suffix is 15 characters: ".~", a ten-digit process id, a dot and two hex digits.
    // With a target of at most 127 and the NUL that makes 143 of the 144 bytes.
    char temp[kHostPathMax + 16];
};

// Per device: the root folder text or null.
struct AioDevice {
    char* root;
};

// The background read thread. Between requests it waits on `cv`. The record lives
// in the heaps, so a process that exits without shutting down does not destroy a
// condition variable the thread still waits on.
struct AioWorker {
    HANDLE thread;
    IoHandle* request;  // the handle whose read the thread performs; null while idle
    // Successful AIO_SetUp calls not yet matched by AIO_ShutDown.
    uint32_t users;
    // Whether the first request has resumed the thread, which is created suspended.
    bool started;
    bool stop;
    std::mutex mutex;
    std::condition_variable cv;
};

AioWriteFn g_write = ::write;

int32_t AIO_UnusedSlot() { return 0; }

IoDriverOps g_ops = {nullptr, AIO_Open, AIO_Close, AIO_FileRead, AIO_Write, AIO_Seek, AIO_UnusedSlot, AIO_Control};
IoDriver g_driver = {"Windows Async IO", 10, {'I', 'O', 'f', 's'}, IODF_ASYNC, sizeof(AioFile),
                     AIO_SetUp, AIO_ShutDown, AIO_Mount, AIO_Unmount, &g_ops};

AioWorker* Worker() { return static_cast<AioWorker*>(g_ops.state); }
AioFile* FileOf(IoHandle* h) { return static_cast<AioFile*>(h->driver_data); }

// Retries when a signal interrupts the read. The result may be less than count, and is 0 at the
// end of the file.
int32_t ReadFd(int fd, void* buffer, int32_t count) {
    for (;;) {
        const ssize_t n = ::read(fd, buffer, static_cast<size_t>(count));
        if (n >= 0) return static_cast<int32_t>(n);
        if (errno != EINTR) return -1;
    }
}

DWORD WINAPI ReadThread(LPVOID param) {
    auto* w = static_cast<AioWorker*>(param);
    std::unique_lock<std::mutex> lock(w->mutex);
    for (;;) {
        w->cv.wait(lock, [w] { return w->request || w->stop; });
        // Looked at only between requests, so a read under way finishes before the thread ends.
        if (w->stop) return 0;
        IoHandle* h = w->request;
        lock.unlock();
        int32_t r = -1;
        // If the request is not marked as started, nothing is read and -1 is delivered.
        if (h->async_started == 1) r = ReadFd(FileOf(h)->fd, h->async_buffer, h->async_count);
        IO_DeliverAsync(h, r);
        lock.lock();
        // Cleared only after delivery, so whoever returns from WaitIdle finds the result in place
        // and the handle no longer in use by the thread.
        w->request = nullptr;
        w->cv.notify_all();
    }
}

void WaitIdle() {
    AioWorker* w = Worker();
    // Without a worker there is nothing to wait for, so plain file calls pass straight through.
    if (!w) return;
    std::unique_lock<std::mutex> lock(w->mutex);
    w->cv.wait(lock, [w] { return w->request == nullptr; });
}

void HandOver(IoHandle* h) {
    AioWorker* w = Worker();
    // Must come before the request is published; otherwise the busy mark could overwrite a result
    // the thread had already delivered. The caller has waited for idle, so no earlier request is
    // lost below.
    IO_DeliverAsync(h, IO_ASYNC_BUSY);
    bool first;
    {
        std::lock_guard<std::mutex> lock(w->mutex);
        w->request = h;
        first = !w->started;
        w->started = true;
    }
    w->cv.notify_all();
    // The thread tests its condition before it sleeps, so a request set before its first run is
    // not missed.
    if (first) ResumeThread(w->thread);  // created suspended
}

// Makes a rename durable by syncing the folder that holds the name: "x/y" syncs "x", "/y" syncs
// "/" and "y" syncs ".". Failure is ignored, as the new file is already in place.
void SyncFolder(const char* path) {
    char dir[kHostPathMax];
    const char* slash = std::strrchr(path, '/');
    if (!slash) {
        std::strcpy(dir, ".");
    } else {
        const size_t n = slash == path ? 1 : static_cast<size_t>(slash - path);
        std::memcpy(dir, path, n);
        dir[n] = '\0';
    }
    const int fd = ::open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// The temporary files this process has open: name.~pid.serial beside their targets.
std::mutex g_temps_mutex;
// Keyed by the exact path text that OpenReplacing formed.
std::set<std::string> g_temps;

void NoteTemp(const char* path, bool open) {
    std::lock_guard<std::mutex> lock(g_temps_mutex);
    if (open)
        g_temps.insert(path);
    else
        g_temps.erase(path);
}

bool TempOpenHere(const std::string& path) {
    std::lock_guard<std::mutex> lock(g_temps_mutex);
    return g_temps.count(path) != 0;
}

// The writer's process id of a temporary's name tail "pid.serial", or 0.
pid_t TempWriter(const char* tail) {
    // "812.0a" gives 812, while "812." and "x.1" give 0.
    uint64_t pid = 0;
    const char* p = tail;
    for (; *p >= '0' && *p <= '9'; ++p) {
        pid = pid * 10 + static_cast<uint64_t>(*p - '0');
        // Keeps the id within a positive pid_t; kill would take zero or a negative id as a process
        // group.
        if (pid > 0x7FFFFFFF) return 0;
    }
    if (p == tail || *p != '.' || !p[1]) return 0;
    for (++p; *p; ++p)
        if (!std::isxdigit(static_cast<unsigned char>(*p))) return 0;
    return static_cast<pid_t>(pid);
}

// Removes the temporaries of `target` whose writer is gone: what a save killed
// mid-write leaves. Those of a live process, or open in this one, stay.
void RemoveStaleTemps(const char* target) {
    const char* slash = std::strrchr(target, '/');
    const std::string dir = !slash ? "." : slash == target ? "/" : std::string(target, static_cast<size_t>(slash - target));
    // For "save/a.dat" the folder is "save" and the prefix "a.dat.~".
    const std::string prefix = std::string(slash ? slash + 1 : target) + ".~";
    DIR* d = ::opendir(dir.c_str());
    if (!d) return;
    while (dirent* e = ::readdir(d)) {
        if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) != 0) continue;
        const pid_t pid = TempWriter(e->d_name + prefix.size());
        if (pid <= 0) continue;
        // Must rebuild the same text OpenReplacing noted, without a doubled slash for the root
        // folder or a "./" for a bare name. Otherwise a temporary open in this process would look
        // stale and be deleted.
        const std::string path = slash ? dir + (dir == "/" ? "" : "/") + e->d_name : std::string(e->d_name);
        // Signal 0 only tests whether the process exists, and EPERM means it does but belongs to
        // another user. For our own id the set decides, since an earlier process may have had the
        // same number.
        const bool writing = pid == ::getpid() ? TempOpenHere(path) : (::kill(pid, 0) == 0 || errno == EPERM);
        if (!writing) ::unlink(path.c_str());
    }
    ::closedir(d);
}

// Opens a temporary file beside `target` that replaces it when closed.
int OpenReplacing(AioFile* f, const char* target, int access, IoOpenMode mode) {
    struct stat st;
    const bool exists = ::stat(target, &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) return -1;
    // Without IOM_CREATE the target must already exist, although the temporary itself is always
    // created.
    if (!exists && !(mode & IOM_CREATE)) return -1;
    RemoveStaleTemps(target);
    static uint32_t serial;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Process 812 with serial 1 gives "a.dat.~812.01", the form TempWriter parses. The serial
        // shows only its low byte and so repeats after 256; O_EXCL then reports a name in use and
        // the next one is tried.
        std::snprintf(f->temp, sizeof f->temp, "%s.~%u.%02x", target, static_cast<unsigned>(::getpid()),
                      ++serial & 0xFF);
        const int fd = ::open(f->temp, access | O_CREAT | O_EXCL | O_CLOEXEC, kFileMode);
        if (fd >= 0) {
            std::strcpy(f->target, target);
            f->replace = true;
            f->failed = false;
            NoteTemp(f->temp, true);
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

// A path that stays inside its device's folder: not rooted, and no ".." that
// climbs above the folder.
bool StaysInside(const char* path) {
    if (path[0] == '\\' || path[0] == '/') return false;
    // Depth counts the folders entered so far; empty parts and "." leave it alone. "a/../b" goes
    // 1, 0, 1 and passes, while "a/../../b" reaches -1 and is refused.
    int depth = 0;
    for (const char* p = path; *p;) {
        const char* end = p;
        while (*end && *end != '\\' && *end != '/') ++end;
        const size_t n = static_cast<size_t>(end - p);
        if (n == 2 && p[0] == '.' && p[1] == '.') {
            if (--depth < 0) return false;
        } else if (n != 0 && !(n == 1 && p[0] == '.')) {
            ++depth;
        }
        p = *end ? end + 1 : end;
    }
    return true;
}

}  // namespace

IoDriver* AIO_Driver = &g_driver;

bool AIO_HostName(const char* root, const char* path, std::string& out) {
    if (std::strchr(path, ':')) return false;  // a drive or device name left in the path
    if (!StaysInside(path)) return false;     // data files and saves are outside input
    char joined[AIO_NAME_MAX];
    const size_t rl = root ? std::strlen(root) : 0;
    const size_t pl = std::strlen(path);
    // The extra 1 is for the NUL. Root and path are joined as they stand, so the root must bring
    // its own trailing separator.
    if (rl + pl + 1 > sizeof joined) return false;
    if (rl) std::memcpy(joined, root, rl);
    std::memcpy(joined + rl, path, pl + 1);
    return sysapi::MapPath(joined, out);
}

// Null brings back ::write.
void AIO_SetWriteHook(AioWriteFn fn) { g_write = fn ? fn : ::write; }

EngineResult AIO_SetUp(IoDriverInstance* in) {
    in->block_size = 4096;
    // Later set-ups share the one worker and only raise its user count.
    if (AioWorker* w = Worker()) {
        ++w->users;
        return ENG_OK;
    }
    void* block = MEM_Alloc(sizeof(AioWorker), 0x200);
    if (!block) return ENG_ERR_NO_MEMORY;
    // The mutex and condition variable need constructing in the raw block, so each path that frees
    // it runs the destructor by hand first.
    AioWorker* w = new (block) AioWorker();
    w->thread = CreateThread(nullptr, 0, ReadThread, w, CREATE_SUSPENDED, nullptr);
    if (!w->thread) {
        w->~AioWorker();
        MEM_Free(block);
        return ENG_ERR_FAILED;
    }
    SetThreadPriority(w->thread, THREAD_PRIORITY_ABOVE_NORMAL);
    w->users = 1;
    g_ops.state = w;
    return ENG_OK;
}

EngineResult AIO_ShutDown(IoDriverInstance* /*instance*/) {
    AioWorker* w = Worker();
    if (!w || --w->users > 0) return ENG_OK;
    {
        std::lock_guard<std::mutex> lock(w->mutex);
        w->stop = true;
    }
    w->cv.notify_all();
    // A thread that never had a request is still suspended and must run once to see stop, or the
    // wait below would not end.
    if (!w->started) ResumeThread(w->thread);
    WaitForSingleObject(w->thread, INFINITE);
    CloseHandle(w->thread);
    // From here WaitIdle returns at once instead of touching the freed record.
    g_ops.state = nullptr;
    w->~AioWorker();
    MEM_Free(w);
    return ENG_OK;
}

EngineResult AIO_Mount(IoDevice* dev, const TagWord* tags) {
    const char* root = nullptr;
    TagIterator it;
    TAG_Start(&it, tags);
    while (TAG_Next(&it)) {
        if (TAG_Current(&it) == AIO_TAG_ROOT) root = reinterpret_cast<const char*>(TAG_Data(&it));
    }
    auto* d = static_cast<AioDevice*>(MEM_Alloc(sizeof(AioDevice), 0x4200));
    if (!d) return ENG_ERR_NO_MEMORY;
    // Stored before the root is allocated, so AIO_Unmount can still find the record if that
    // allocation fails.
    dev->driver_data = d;
    if (root) {
        const size_t n = std::strlen(root);
        d->root = static_cast<char*>(MEM_Alloc(n + 1, 0x200));
        if (!d->root) return ENG_ERR_NO_MEMORY;
        // Copied so that the device does not depend on the caller's text after mounting.
        std::memcpy(d->root, root, n + 1);
    }
    return ENG_OK;
}

void AIO_Unmount(IoDevice* dev) {
    auto* d = static_cast<AioDevice*>(dev->driver_data);
    if (!d) return;
    MEM_Free(d->root);
    MEM_Free(d);
    dev->driver_data = nullptr;
}

EngineResult AIO_Open(const char* path, IoHandle* h) {
    AioFile* f = FileOf(h);
    // Set before anything can fail, so closing a handle whose open failed does nothing.
    f->fd = -1;
    f->replace = false;
    const auto* d = static_cast<const AioDevice*>(h->device->driver_data);
    std::string host;
    // The length limit protects the fixed name buffers that OpenReplacing and SyncFolder copy
    // into.
    if (!AIO_HostName(d ? d->root : nullptr, path, host) || host.size() >= kHostPathMax) return ENG_ERR_FAILED;

    const IoOpenMode mode = h->mode;
    int access = O_RDONLY;
    if ((mode & IOM_READ) && (mode & IOM_WRITE))
        access = O_RDWR;
    else if (mode & IOM_WRITE)
        access = O_WRONLY;
    WaitIdle();
    // Only truncating writes use a temporary; other writes change the existing file in place.
    if ((mode & IOM_WRITE) && (mode & IOM_TRUNCATE)) {
        f->fd = OpenReplacing(f, host.c_str(), access | ((mode & IOM_APPEND) ? O_APPEND : 0), mode);
    } else {
        int flags = access | O_CLOEXEC;
        if (mode & IOM_CREATE) flags |= O_CREAT;
        if (mode & IOM_TRUNCATE) flags |= O_TRUNC;
        if (mode & IOM_APPEND) flags |= O_APPEND;
        f->fd = ::open(host.c_str(), flags, kFileMode);
        // Folders are not files: opening one fails.
        struct stat st;
        // POSIX lets a folder be opened for reading, so the type is checked on the open
        // descriptor.
        if (f->fd >= 0 && (::fstat(f->fd, &st) != 0 || S_ISDIR(st.st_mode))) {
            ::close(f->fd);
            f->fd = -1;
        }
    }
    return f->fd < 0 ? ENG_ERR_FAILED : ENG_OK;
}

EngineResult AIO_Close(IoHandle* h) {
    // Closing during a background read could let the thread read from a descriptor number already
    // given to another file.
    WaitIdle();
    AioFile* f = FileOf(h);
    if (f->fd < 0) return ENG_OK;
    if (!f->replace) {
        ::close(f->fd);
        f->fd = -1;
        return ENG_OK;
    }
    // Only a file whose every write succeeded and reached the disk replaces the old one.
    bool ok = !f->failed && ::fsync(f->fd) == 0;
    // close stands left of && so that it runs even when ok is already false.
    ok = ::close(f->fd) == 0 && ok;
    f->fd = -1;
    NoteTemp(f->temp, false);
    // rename swaps the name in one step: others see either the old file or the complete new one.
    if (ok && ::rename(f->temp, f->target) == 0) {
        SyncFolder(f->target);
        return ENG_OK;
    }
    ::unlink(f->temp);
    return ENG_ERR_FAILED;
}

int32_t AIO_FileRead(IoHandle* h, void* buffer, int32_t count) {
    WaitIdle();
    if (h->async_state == IOA_QUEUED) {
        HandOver(h);
        // The thread may already be done, so this can be the final result as well as the busy
        // mark.
        return IO_AsyncResultWord(h);
    }
    return ReadFd(FileOf(h)->fd, buffer, count);
}

// Repeats short writes until count is reached. If 60 of 100 bytes go out before an error, it
// returns 60 and marks the file failed, so a replacing close drops the temporary. An error before
// the first byte gives -1.
int32_t AIO_Write(IoHandle* h, const void* buffer, int32_t count) {
    WaitIdle();
    AioFile* f = FileOf(h);
    const auto* p = static_cast<const uint8_t*>(buffer);
    int32_t done = 0;
    while (done < count) {
        const ssize_t n = g_write(f->fd, p + done, static_cast<size_t>(count - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<int32_t>(n);
    }
    if (done < count) {
        f->failed = true;
        if (done == 0) return -1;
    }
    return done;
}

int32_t AIO_Seek(IoHandle* h, int32_t offset, int32_t whence) {
    // A background read uses the same file offset, so moving it mid-read would change what is
    // read.
    WaitIdle();
    const int how = whence == IO_SEEK_SET ? SEEK_SET : whence == IO_SEEK_CUR ? SEEK_CUR : SEEK_END;
    const off_t r = ::lseek(FileOf(h)->fd, offset, how);
    // Positions past 0x7FFFFFFF do not fit the 32-bit result and are reported as failure.
    if (r < 0 || r > 0x7FFFFFFF) return -1;
    return static_cast<int32_t>(r);
}

EngineResult AIO_Control(const TagWord* /*tags*/) { return ENG_ERR_FAILED; }

// The handle is ignored because one thread serves all files: this waits for whichever read is
// running.
void AIO_WaitIdle(IoHandle* /*handle*/) { WaitIdle(); }
