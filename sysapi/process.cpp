// Process creation on posix_spawn. A started child gets two handles, the
// process and its first thread; both are waitable and signalled when the child
// ends, and both share one record of the child, which is reaped exactly once.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sysapi/kernel_object.h"
#include "sysapi/pathmap.h"
#include "sysapi/process.h"
#include "sysapi/win_kernel.h"

extern char** environ;

namespace sysapi {

namespace {

constexpr DWORD kStillActive = 259;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The record of one child, shared by its process and thread handles.
class Child {
public:
    explicit Child(pid_t pid) : pid_(pid) {}
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    ~Child() {
        if (reaped_) return;
        pid_t pid = pid_;
        int status;
        if (waitpid(pid, &status, WNOHANG) == 0) {
            // Still running with no handle left: reap it when it ends.
            std::thread([pid] {
                int st;
                while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
                }
            }).detach();
        }
    }

    pid_t pid() const { return pid_; }

    // WAIT_OBJECT_0 once the child has ended, WAIT_TIMEOUT when `ms` passed first.
    DWORD Wait(DWORD ms) {
        using Clock = std::chrono::steady_clock;
        const auto deadline = Clock::now() + std::chrono::milliseconds(ms == INFINITE ? 0 : ms);
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            if (reaped_) return WAIT_OBJECT_0;
            if (!reaping_) break;
            // Another thread is reaping: wait for its outcome.
            if (ms == INFINITE) {
                changed_.wait(lock);
            } else if (changed_.wait_until(lock, deadline) == std::cv_status::timeout) {
                return reaped_ ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
            }
        }
        reaping_ = true;
        lock.unlock();
        int status = 0;
        pid_t r;
        if (ms == INFINITE) {
            while ((r = waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
            }
        } else {
            auto step = std::chrono::milliseconds(1);
            while ((r = waitpid(pid_, &status, WNOHANG)) == 0 && Clock::now() < deadline) {
                std::this_thread::sleep_for(std::min<Clock::duration>(step, deadline - Clock::now()));
                if (step < std::chrono::milliseconds(16)) step *= 2;
            }
            if (r < 0 && errno == EINTR) r = 0;
        }
        lock.lock();
        reaping_ = false;
        if (r != 0) {
            // r < 0: the child is gone without a status for us (reaped elsewhere).
            reaped_ = true;
            status_ = r == pid_ ? status : 0;
        }
        changed_.notify_all();
        return reaped_ ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
    }

    // The exit code, or kStillActive while the child runs.
    DWORD ExitCode() {
        if (Wait(0) != WAIT_OBJECT_0) return kStillActive;
        std::lock_guard<std::mutex> lock(mutex_);
        if (WIFEXITED(status_)) return static_cast<DWORD>(WEXITSTATUS(status_));
        if (WIFSIGNALED(status_)) return 128u + static_cast<DWORD>(WTERMSIG(status_));
        return 0;
    }

private:
    const pid_t pid_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool reaping_ = false;
    bool reaped_ = false;
    int status_ = 0;
};

class ChildHandle : public KernelObject {
public:
    ChildHandle(std::shared_ptr<Child> child, bool thread)
        : KernelObject(KernelKind::Process), child_(std::move(child)), thread_(thread) {}
    DWORD Wait(DWORD ms) override { return child_->Wait(ms); }
    Child& child() { return *child_; }
    bool is_thread() const { return thread_; }

private:
    std::shared_ptr<Child> child_;
    const bool thread_;
};

// Absolute nice value of a priority class; the lowest class given wins.
bool NiceOf(DWORD flags, int& nice) {
    if (flags & IDLE_PRIORITY_CLASS) {
        nice = 19;
    } else if (flags & NORMAL_PRIORITY_CLASS) {
        nice = 0;
    } else if (flags & HIGH_PRIORITY_CLASS) {
        nice = -10;
    } else if (flags & REALTIME_PRIORITY_CLASS) {
        nice = -20;
    } else {
        return false;
    }
    return true;
}

// A program named with a folder is a path (in the Windows style); a bare name
// is searched for along PATH.
bool HasFolder(const std::string& s) { return s.find_first_of("/\\") != std::string::npos; }

}  // namespace

std::vector<std::string> SplitCommandLine(const char* line) {
    std::vector<std::string> args;
    if (!line) return args;
    size_t i = 0;
    while (IsBlank(line[i])) ++i;
    if (!line[i]) return args;
    // The program: quotes only group, backslashes are plain characters.
    std::string prog;
    for (bool quoted = false; line[i] && (quoted || !IsBlank(line[i])); ++i) {
        if (line[i] == '"') {
            quoted = !quoted;
        } else {
            prog += line[i];
        }
    }
    args.push_back(prog);
    for (;;) {
        while (IsBlank(line[i])) ++i;
        if (!line[i]) break;
        std::string arg;
        bool quoted = false;
        while (line[i] && (quoted || !IsBlank(line[i]))) {
            char c = line[i];
            if (c == '\\') {
                size_t n = 0;
                while (line[i] == '\\') ++n, ++i;
                if (line[i] != '"') {
                    arg.append(n, '\\');
                    continue;
                }
                arg.append(n / 2, '\\');
                if (n % 2) {
                    arg += '"';
                    ++i;
                }
                continue;  // an even run leaves the quote to group
            }
            if (c == '"') {
                if (quoted && line[i + 1] == '"') {
                    arg += '"';
                    i += 2;
                } else {
                    quoted = !quoted;
                    ++i;
                }
                continue;
            }
            arg += c;
            ++i;
        }
        args.push_back(arg);
    }
    return args;
}

}  // namespace sysapi

BOOL CreateProcessA(LPCSTR application, LPSTR command_line, SECURITY_ATTRIBUTES*, SECURITY_ATTRIBUTES*,
                    BOOL, DWORD flags, LPVOID environment, LPCSTR current_dir, STARTUPINFOA*,
                    PROCESS_INFORMATION* info) {
    if (!info) return FALSE;
    std::vector<std::string> args = sysapi::SplitCommandLine(command_line ? command_line : application);
    if (args.empty()) return FALSE;
    std::string prog = application ? application : args[0];
    const bool search = !application && !sysapi::HasFolder(prog);
    if (!search) {
        std::string mapped;
        if (!sysapi::MapPath(prog.c_str(), mapped)) return FALSE;
        prog = mapped;
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (current_dir) {
        std::string dir;
        if (!sysapi::MapPath(current_dir, dir)) {
            posix_spawn_file_actions_destroy(&actions);
            return FALSE;
        }
        // A relative program path names a file relative to our folder, not the child's.
        if (!search && prog[0] != '/') {
            char cwd[PATH_MAX];
            if (getcwd(cwd, sizeof cwd)) prog = std::string(cwd) + "/" + prog;
        }
        posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    }

    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // An environment block is "name=value" strings, each NUL-terminated, ending in an empty one.
    std::vector<char*> envp;
    if (environment) {
        for (char* e = static_cast<char*>(environment); *e; e += std::char_traits<char>::length(e) + 1) {
            envp.push_back(e);
        }
        envp.push_back(nullptr);
    }
    char** env = environment ? envp.data() : environ;

    pid_t pid;
    int err = search ? posix_spawnp(&pid, prog.c_str(), &actions, nullptr, argv.data(), env)
                     : posix_spawn(&pid, prog.c_str(), &actions, nullptr, argv.data(), env);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) return FALSE;

    int nice;
    if (sysapi::NiceOf(flags, nice)) {
        setpriority(PRIO_PROCESS, static_cast<id_t>(pid), nice);  // a refused raise keeps the inherited value
    }
    auto child = std::make_shared<sysapi::Child>(pid);
    info->hProcess = sysapi::HandleOf(new sysapi::ChildHandle(child, false));
    info->hThread = sysapi::HandleOf(new sysapi::ChildHandle(child, true));
    info->dwProcessId = static_cast<DWORD>(pid);
    info->dwThreadId = static_cast<DWORD>(pid);
    return TRUE;
}

BOOL GetExitCodeProcess(HANDLE process, DWORD* code) {
    sysapi::KernelObject* obj = sysapi::AcquireKernelObject(process);
    if (!obj) return FALSE;
    auto* h = obj->kind == sysapi::KernelKind::Process ? static_cast<sysapi::ChildHandle*>(obj) : nullptr;
    const bool ok = h && !h->is_thread() && code;
    if (ok) *code = h->child().ExitCode();
    sysapi::ReleaseKernelObject(obj);
    return ok ? TRUE : FALSE;
}
