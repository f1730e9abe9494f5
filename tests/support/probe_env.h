// modeprobe as the tests run it: the whole program through WinMain with a
// command line, or a body inside the program's engine set-up and window; a
// folder to run it in with its test model, a task that runs with every frame,
// and the report read back.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/memory.h"
#include "engine/platform/tasks.h"
#include "engine/render/mode_report.h"
#include "sysapi/machine.h"
#include "tests/support/app_hooks.h"
#include "tests/support/io_env.h"
#include "tests/support/test_env.h"
#include "tools/dvwrite/dvwriter.h"
#include "tools/modeprobe/probe.h"

namespace probeenv {

// Runs in `dir` until the object goes.
class InFolder {
public:
    explicit InFolder(const std::string& dir) {
        EXPECT_NE(getcwd(old_, sizeof old_), nullptr);
        EXPECT_EQ(chdir(dir.c_str()), 0);
    }
    ~InFolder() { EXPECT_EQ(chdir(old_), 0); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

private:
    char old_[4096] = {};
};

inline void UseProbeWindow() {
    testapp::window_hook = [](WNDCLASSA* wc, HostWindowParams* p) {
        return probe_app_config(nullptr, nullptr, nullptr, 0, wc, p);
    };
}

// The program with this command line, in `dir`: its exit code.
inline int Run(const std::string& dir, const std::string& args) {
    InFolder here(dir);
    UseProbeWindow();
    testapp::main_fn = probe_main;
    std::vector<char> line(args.begin(), args.end());
    line.push_back('\0');
    const int code = WinMain(nullptr, nullptr, line.data(), SW_SHOW);
    testapp::Reset();
    return code;
}

// The words of a command line as WinMain makes them (argument 0 empty).
class CommandLine {
public:
    explicit CommandLine(const std::string& line) {
        std::istringstream in(line);
        words_.push_back("");
        for (std::string w; in >> w;) words_.push_back(w);
        for (std::string& w : words_) argv_.push_back(w.data());
        argv_.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(words_.size()); }
    char** argv() { return argv_.data(); }

private:
    std::vector<std::string> words_;
    std::vector<char*> argv_;
};

// `body` with the program's engine set up (probe_init) and its window, in `dir`.
inline void WithProbe(const std::string& dir, const std::function<void()>& body) {
    InFolder here(dir);
    UseProbeWindow();
    testapp::main_fn = [&body](int, char**) {
        probe_quit = 0;
        probe_init();
        body();
        probe_shutdown();
        return 0;
    };
    char cmdline[] = "";
    WinMain(nullptr, nullptr, cmdline, SW_SHOW);
    testapp::Reset();
}

// A task of the main list calling `each` with the frame number (from 1), from
// the frame it is added in until it goes.
class FrameTask {
public:
    explicit FrameTask(std::function<void(uint32_t)> each) : each_(std::move(each)) {
        TSK_InitTask(&task_);
        task_.callback = [](Task* t) {
            auto* self = reinterpret_cast<FrameTask*>(t->user);
            self->each_(++self->frames_);
        };
        task_.user = reinterpret_cast<uintptr_t>(this);
        TSK_Add(&task_);
    }
    ~FrameTask() { TSK_Remove(&task_); }
    FrameTask(const FrameTask&) = delete;
    FrameTask& operator=(const FrameTask&) = delete;
    uint32_t frames() const { return frames_; }

private:
    Task task_{};
    std::function<void(uint32_t)> each_;
    uint32_t frames_ = 0;
};

// Writes the program's test model as `dir`/probe.dv.
inline void WriteTestModel(const std::string& dir) {
    std::ifstream in(testenv::SourceDir() + "/data/models/probe_model.dvdesc");
    ASSERT_TRUE(in.good());
    std::stringstream text;
    text << in.rdbuf();
    dvw::Database db;
    std::string error;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(dvw::ParseDescription(text.str(), db, error)) << error;
    ASSERT_TRUE(db.Build(bytes, error)) << error;
    ioenv::WriteFile(dir + "/probe.dv", bytes);
}

// A text report read back, outside a run (with memory of its own).
inline ModeReport ReadReport(const std::string& path) {
    const TagWord mem[] = {0x1000301, 1u << 20, TAG_END};
    EXPECT_EQ(MEM_SetUp(mem), ENG_OK);
    ModeReport r{};
    EXPECT_EQ(transfer_mode_file(1, path.c_str(), &r), 1);
    MEM_ShutDown();
    return r;
}

// A described machine for as long as the object lives.
class Machine {
public:
    explicit Machine(const char* text) {
        std::string error;
        EXPECT_TRUE(sysapi::ParseMachine(text, &machine_, &error)) << error;
        sysapi::SetMachineForTesting(&machine_);
    }
    ~Machine() { sysapi::SetMachineForTesting(nullptr); }
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

private:
    sysapi::Machine machine_;
};

}  // namespace probeenv
