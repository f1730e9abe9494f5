// runwait as a program: options, usage, waiting, priorities and the line limit.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/io_env.h"

extern char** environ;

namespace {

// Runs runwait with `args` and extra environment entries ("NAME=value") to its
// end and returns its exit code. Its output is kept in `out` when asked for,
// else discarded: a child left running holds runwait's output open.
int RunToEnd(const std::vector<std::string>& args, std::string* out = nullptr,
             const std::vector<std::string>& env = {}) {
    int fds[2] = {-1, -1};
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    if (out) {
        EXPECT_EQ(pipe(fds), 0);
        posix_spawn_file_actions_adddup2(&fa, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&fa, fds[0]);
        posix_spawn_file_actions_addclose(&fa, fds[1]);
    } else {
        posix_spawn_file_actions_addopen(&fa, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    std::vector<std::string> all{RUNWAIT_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> envs(env);
    std::vector<char*> envp;
    for (char** e = environ; *e; ++e) envp.push_back(*e);
    for (auto& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, RUNWAIT_PATH, &fa, nullptr, argv.data(), envp.data()), 0);
    posix_spawn_file_actions_destroy(&fa);
    if (out) {
        close(fds[1]);
        out->clear();
        char buf[4096];
        ssize_t n;
        while ((n = read(fds[0], buf, sizeof buf)) > 0) out->append(buf, static_cast<size_t>(n));
        close(fds[0]);
    }
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    return WEXITSTATUS(status);
}

bool Exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream f(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(f, l);) lines.push_back(l);
    return lines;
}

// Waits (bounded) for the child's report file.
bool AwaitFile(const std::string& path) {
    for (int i = 0; i < 3000; ++i) {
        if (Exists(path)) return true;
        usleep(10000);
    }
    return false;
}

class Runwait : public ::testing::Test {
protected:
    void SetUp() override {
        report_ = dir_ + "/report";
        gate_ = dir_ + "/gate";
        // Children that runwait leaves running become ours when it ends.
        ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    }
    void TearDown() override {
        ReleaseHeld();
    }
    // Lets a held child end and reaps it.
    void ReleaseHeld() {
        if (held_ <= 0) return;
        if (!Exists(gate_)) std::ofstream(gate_).put('\n');
        EXPECT_EQ(waitpid(held_, nullptr, 0), held_);
        held_ = -1;
        unlink(gate_.c_str());
        unlink(report_.c_str());
    }
    // Runs runwait without waiting on a child that stays until the gate opens;
    // returns the child's pid once runwait has ended, with the child still there.
    pid_t StartHeldChild(std::vector<std::string> options, std::vector<std::string> params = {}) {
        std::vector<std::string> args = options;
        args.push_back(CHILD_PATH);
        args.push_back(report_);
        args.insert(args.end(), params.begin(), params.end());
        EXPECT_EQ(RunToEnd(args, nullptr, {"CHILD_GATE=" + gate_}), 0);
        if (!AwaitFile(report_)) return -1;
        held_ = static_cast<pid_t>(std::atoi(ReadLines(report_).at(0).c_str()));
        EXPECT_EQ(waitpid(held_, nullptr, WNOHANG), 0) << "the child ended before the gate opened";
        return held_;
    }
    ioenv::TempDir tmp_;
    const std::string dir_ = tmp_.path();
    std::string report_, gate_;
    pid_t held_ = -1;
};

TEST_F(Runwait, UsageWithoutProgramAndExitZero) {
    std::string none, only_options;
    EXPECT_EQ(RunToEnd({}, &none), 0);
    EXPECT_EQ(RunToEnd({"-w", "-ph"}, &only_options), 0);
    EXPECT_EQ(none, only_options);
    EXPECT_EQ(none.rfind("runwait: Executes any program with the following options\n\n"
                         "Usage: <options> <...> [executable] <parameters> <...>\n\n"
                         "<options>\n\n"
                         "<-w>  Wait for completion before returning control back to the calling process\n\n"
                         "<-pr> REALTIME_PRIORITY_CLASS - Indicates a process that has the highest\n",
                         0),
              0u);
    for (const char* text : {"\n<-ph> HIGH_PRIORITY_CLASS - Indicates a process that performs time-critical\n",
                             "\n<-pn> NORMAL_PRIORITY_CLASS - Indicates a normal process with no special\n"
                             "      scheduling needs. (THIS IS THE DEFAULT)\n\n",
                             "\n<-pi> IDLE_PRIORITY_CLASS - Indicates a process whose threads run only when the\n"}) {
        EXPECT_NE(none.find(text), std::string::npos) << text;
    }
    // 24 texts of one line each; every description line is indented by six blanks.
    std::istringstream in(none);
    int texts = 0;
    for (std::string l; std::getline(in, l);) {
        if (l.empty()) continue;
        ++texts;
        if (l[0] == ' ') {
            EXPECT_EQ(l.find_first_not_of(' '), 6u) << l;
        }
    }
    EXPECT_EQ(texts, 24);
    EXPECT_EQ(none.substr(none.size() - 2), "\n\n");
}

TEST_F(Runwait, ArgumentsAreJoinedUnquotedAndTheWaitOptionWaits) {
    // The child reports only after a pause: with -w the report is there when runwait returns.
    ASSERT_EQ(RunToEnd({"-w", CHILD_PATH, report_, "a", "b c", "x\\\"y", "-w"}, nullptr,
                       {"CHILD_SLEEP_MS=300"}),
              0);
    ASSERT_TRUE(Exists(report_));
    std::vector<std::string> lines = ReadLines(report_);
    lines.erase(lines.begin());
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "c", "x\"y", "-w"}));
}

TEST_F(Runwait, WithoutWaitReturnsWhileTheChildRuns) {
    // "-w" after the program is the program's parameter, not runwait's option.
    pid_t pid = StartHeldChild({"-pn"}, {"-w"});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(ReadLines(report_).at(1), "-w");
}

TEST_F(Runwait, PriorityClassSetsTheChildsNiceValue) {
    errno = 0;
    const int own = getpriority(PRIO_PROCESS, 0);
    // Whether lower nice values may be set: tried on this process, then put back.
    const bool may_raise = own > -20 && setpriority(PRIO_PROCESS, 0, own - 1) == 0;
    if (may_raise) setpriority(PRIO_PROCESS, 0, own);
    struct Case {
        std::vector<std::string> options;
        int nice;
    };
    const Case cases[] = {
        {{}, 0},           {{"-pi"}, 19},       {{"-pidle"}, 19}, {{"-ph", "-pi"}, 19},
        {{"-pi", "-pn"}, 0}, {{"-px"}, 0},      {{"-p"}, 0},      {{"-q", "-pi"}, 19},
        {{"-ph"}, -10},    {{"-pr"}, -20},
    };
    for (const Case& c : cases) {
        std::string label;
        for (const auto& o : c.options) label += o + " ";
        if (c.nice < own && !may_raise) continue;
        pid_t pid = StartHeldChild(c.options);
        ASSERT_GT(pid, 0) << label;
        errno = 0;
        EXPECT_EQ(getpriority(PRIO_PROCESS, static_cast<id_t>(pid)), c.nice) << label;
        ReleaseHeld();
    }
}

TEST_F(Runwait, UnknownProgramIsSilentWithExitZero) {
    std::string out;
    EXPECT_EQ(RunToEnd({"-w", dir_ + "/no such program"}, &out), 0);
    EXPECT_EQ(RunToEnd({"-w", "qm-no-such-program-on-path", "x"}, &out), 0);
    EXPECT_EQ(out, "");
}

TEST_F(Runwait, LineMustFitTheBufferWithItsBlanksAndTerminator) {
    // " child report filler" plus the terminator: exactly 1,024 bytes still runs.
    const size_t fixed = 1 + std::string(CHILD_PATH).size() + 1 + report_.size() + 1 + 1;
    ASSERT_LT(fixed, 1024u);
    std::string filler(1024 - fixed, 'f');
    EXPECT_EQ(RunToEnd({"-w", CHILD_PATH, report_, filler}), 0);
    ASSERT_TRUE(Exists(report_));
    EXPECT_EQ(ReadLines(report_).at(1), filler);
    unlink(report_.c_str());
    EXPECT_EQ(RunToEnd({"-w", CHILD_PATH, report_, filler + "f"}), 0);
    EXPECT_FALSE(Exists(report_));
}

}  // namespace
