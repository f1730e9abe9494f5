/*
 * Plays the whole game from a list of steps, on a clock that drives the script as the game reads
 * it. Run prepares a private copy of the game folder, installs Clock as the time source and enters
 * WinMain; when the main thread's reads show a new frame start, Clock calls RunScript, which runs
 * actions and polls tests. The step builders only describe input and conditions, so a script can
 * be built before its screens exist. g_run is the state shared by clock, steps and exit handler,
 * and must be set before the game starts.
 */
#include "tests/support/screen_flow.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <utility>

#include "engine/render/image_buffer.h"
#include "foundation/fatal.h"
#include "foundation/frame.h"
#include "foundation/modes.h"
#include "foundation/startup.h"
#include "frontend/menu.h"
#include "frontend/popups.h"
#include "frontend/transitions.h"
#include "sysapi/sysapi_kernel_test.h"
#include "sysapi/sysapi_test.h"
#include "tests/support/app_hooks.h"
#include "tests/support/mode_reports.h"
#include "tests/support/picture.h"
#include "tests/support/test_env.h"
#include "tools/sprsheet/png.h"

namespace screenflow {

namespace {

namespace fs = std::filesystem;

struct Runner {
    std::string name;
    std::vector<Step> script;
    size_t at = 0;
    bool started = false;     // the current step's action ran
    uint32_t waited = 0;      // frames the current step has waited
    uint32_t frames = 0;
    std::string last_shot = "(none)";
    std::thread::id main_thread;
    uint32_t clock_ms = 1000;
    uint32_t seen_frame_start = 0;
    uint32_t reads = 0;
};

Runner* g_run;
std::function<void()> g_at_exit;

[[noreturn]] void Fail(const Step& step) {
    std::fprintf(stderr, "screen flow %s: step %zu \"%s\" failed after %u frames; last screenshot %s\n",
                 g_run->name.c_str(), g_run->at + 1, step.what.c_str(), g_run->waited, g_run->last_shot.c_str());
    std::fflush(stderr);
    // _Exit runs no atexit handlers, so the closing report set up in Run is not printed after this
    // one.
    std::_Exit(3);
}

// Steps run until one has to wait; new_frame says whether a frame passed.
void RunScript(bool new_frame) {
    Runner& r = *g_run;
    if (new_frame) {
        ++r.frames;
    }
    while (r.at < r.script.size()) {
        const Step& s = r.script[r.at];
        if (!r.started) {
            r.started = true;
            r.waited = 0;
            if (s.action) s.action();
        }
        // A step without a test passes at once, and the loop goes on to the next step in the same
        // call.
        if (!s.test || s.test()) {
            ++r.at;
            r.started = false;
            continue;
        }
        // Only polls at a new frame count. With max_frames 10, the tenth failed one still waits
        // and the eleventh ends the run.
        if (new_frame && !s.to_exit && ++r.waited > uint32_t(s.max_frames)) Fail(s);
        return;
    }
}

// The stepped clock: each frame start moves it on to the frame's end, so the
// frame's wait ends at once; waits outside frames see it creep on.
uint32_t Clock() {
    Runner& r = *g_run;
    // Other threads just read the time; the script runs on the main thread alone.
    if (std::this_thread::get_id() != r.main_thread) return r.clock_ms;
    if (frame_start_ms != r.seen_frame_start) {
        // Noted before RunScript, since an action that reads the clock would otherwise start the
        // script again for the same frame.
        r.seen_frame_start = frame_start_ms;
        r.clock_ms = frame_start_ms + 34;
        r.reads = 0;
        RunScript(true);
        return r.clock_ms;
    }
    ++r.reads;
    // One millisecond for 64 reads. With a message box up, 4096 reads count as a frame, so step
    // limits still run out there.
    if (r.reads % 64 == 0) ++r.clock_ms;
    // The message box waits for a press without frames: the script acts there too.
    if (popup_up && r.reads % 256 == 0) RunScript(r.reads % 4096 == 0);
    return r.clock_ms;
}

void SaveShot(const std::string& name) {
    DxImageLock lock{};
    if (!gfx_front || !DX_ImageBufferLock(gfx_front, &lock)) return;
    const int w = int(lock.desc.dwWidth), h = int(lock.desc.dwHeight);
    // A green mask of 0x07E0 covers six bits, which means 5-6-5; other masks are taken as
    // x1r5g5b5.
    const bool rgb565 = lock.desc.ddpfPixelFormat.dwGBitMask == 0x07E0;
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    const auto* px = static_cast<const uint8_t*>(lock.desc.lpSurface);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint16_t p;
            std::memcpy(&p, px + size_t(y) * lock.desc.lPitch + size_t(x) * 2, 2);
            picture::Expand(p, rgb565, &rgb[(size_t(y) * w + x) * 3]);
        }
    DX_ImageBufferUnlock(gfx_front);
    const std::string path = ShotFolder(g_run->name) + "/" + name + ".png";
    // Moved on only after a successful write, so a failure report names a picture that was
    // written.
    if (sprsheet::write_png(path, w, h, rgb)) g_run->last_shot = path;
}

}  // namespace

Step Do(const std::string& what, std::function<void()> action) { return {what, nullptr, 0, std::move(action)}; }

Step WaitFor(const std::string& what, std::function<bool()> test, int max_frames) {
    return {what, std::move(test), max_frames, nullptr};
}

// No frames are allowed for waiting: the first false answer at a new frame fails the run.
Step Check(const std::string& what, std::function<bool()> test) { return {what, std::move(test), 0, nullptr}; }

Step Key(const std::string& what, int scancode) {
    // Held over two frame starts, so that one poll surely sees it down, then
    // up as long, so that the next press is a new one.
    auto down_at = std::make_shared<uint32_t>(0);
    // Action and test are separate closures, so they share down_at by pointer. Pressed in frame
    // 10, the key is released in frame 12 and the step passes in frame 14.
    Step s = Do(what, [scancode, down_at] {
        sysapi_test::InjectKey(scancode, true);
        *down_at = g_run->frames;
    });
    s.max_frames = 5;
    s.test = [scancode, down_at] {
        if (g_run->frames == *down_at + 2) sysapi_test::InjectKey(scancode, false);
        return g_run->frames >= *down_at + 4;  // and up over two frame starts too
    };
    return s;
}

Step MouseTo(const std::string& what, int x, int y) {
    return Do(what, [x, y] { sysapi_test::InjectMouseMove(main_window, x, y); });
}

Step Pause(const std::string& what, int frames) {
    // Set at the first poll, not when the script is built: a pause of 10 first polled in frame 50
    // passes in frame 60.
    auto start = std::make_shared<int64_t>(-1);
    return WaitFor(what, [start, frames] {
        if (*start < 0) *start = g_run->frames;
        return int64_t(g_run->frames) - *start >= frames;
    }, frames + 2);
}

Step UntilExit(const std::string& what, std::function<void()> each_frame) {
    // The test never passes, so it is called until the game ends; to_exit exempts it from the
    // frame limit.
    Step s{what, [f = std::move(each_frame)] {
               f();
               return false;
           },
           0, nullptr, true};
    return s;
}

Step Shot(const std::string& name) {
    return Do("screenshot " + name, [name] { SaveShot(name); });
}

uint32_t Frames() { return g_run ? g_run->frames : 0; }

bool OnScreen(MenuList list) {
    if (!menu_nodes.head || !list[0]) return false;
    // The declarations end at an item of type 0. The screen is up when the first node's
    // declaration lies inside that array.
    const MenuItemDecl* end = list[0];
    while (end->type) ++end;
    return menu_nodes.head->decl >= list[0] && menu_nodes.head->decl < end;
}

bool Calm() { return !transition.zoom_on && !transition.fade_on; }

// `text` is kept as a pointer and read when the step runs, so the string must live that long.
void DownTo(std::vector<Step>& script, int n, const char* text) {
    constexpr int KEY_DOWN = 81;
    for (int i = 0; i < n; ++i) script.push_back(Key("down", KEY_DOWN));  // each press its own state
    script.push_back(WaitFor(std::string(text) + " is hot", [text] { return HotIs(text); }, 10));
}

bool HotIs(const char* text) { return hot_node && hot_node->decl->text && std::strcmp(hot_node->decl->text, text) == 0; }

// A null text or a negative param matches any item; the first match in list order is returned.
MenuNode* Find(uint16_t type, const char* text, int param) {
    for (MenuNode* m = menu_nodes.head; m; m = m->next) {
        if (m->decl->type != type) continue;
        if (text && (!m->decl->text || std::strcmp(m->decl->text, text) != 0)) continue;
        if (param >= 0 && m->decl->param != param) continue;
        return m;
    }
    return nullptr;
}

bool HasBox(uint16_t type) {
    const MenuNode* n = Find(type);
    return n && n->right != NO_BOX;
}

std::vector<Step> Press(const std::string& what, uint16_t type, const char* text, int param) {
    return Press(what, [=] { return Find(type, text, param); });
}

std::vector<Step> Press(const std::string& what, std::function<MenuNode*()> pick) {
    // One target serves all presses. That works because steps run in order and each press picks
    // its own before waiting on it.
    static MenuNode* target;
    auto aim = [] {
        sysapi_test::InjectMouseMove(main_window, (target->left + target->right) / 2, (target->top + target->bottom) / 2);
    };
    return {Do("the pointer onto " + what,
               [=] {
                   target = pick();
                   if (!target) {
                       std::fprintf(stderr, "no item for %s\n", what.c_str());
                       // Unlike _Exit, exit runs the handler set up in Run, which reports the step
                       // and removes the folder.
                       std::exit(4);
                   }
                   aim();
               }),
            // Moved again while it is not hot, as a hand on the mouse would: the
            // cursor can be put back onto the screen's first item as the screen opens.
            WaitFor(what + " is hot",
                    [=] {
                        if (hot_node == target) return true;
                        aim();
                        return false;
                    },
                    10),
            Key("Enter on " + what, 40)};
}

std::string ShotFolder(const std::string& name) { return testenv::BinaryDir() + "/flow_shots/" + name; }

namespace {
std::vector<std::pair<std::string, std::vector<uint8_t>>> g_seeds;
}

// Call before Run, with a path relative to the game folder. Given the same path twice, the later
// bytes replace the earlier.
void SeedFile(const std::string& path, const std::vector<uint8_t>& bytes) { g_seeds.emplace_back(path, bytes); }

void Run(const std::string& name, std::vector<Step> script, std::function<void()> at_exit) {
    // Static and made before the atexit call below, so it is still alive when the handler reads
    // it.
    static Runner runner;
    runner.name = name;
    runner.script = std::move(script);
    runner.main_thread = std::this_thread::get_id();
    g_run = &runner;
    g_at_exit = std::move(at_exit);

    std::error_code ec;
    fs::create_directories(ShotFolder(name), ec);
    const std::string parent = fs::is_directory("/dev/shm") ? "/dev/shm" : fs::temp_directory_path().string();
    // The process id keeps runs going on at the same time apart.
    const std::string folder = parent + "/flow_" + name + "_" + std::to_string(getpid()) + "/";
    fs::remove_all(folder, ec);
    fs::copy(testenv::BinaryDir() + "/game", folder, fs::copy_options::recursive, ec);
    // Done before the seeds are written, so a seeded saves/prefs stays.
    fs::remove(folder + "saves/prefs", ec);
    for (const auto& [path, bytes] : g_seeds) {
        std::ofstream out(folder + path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    g_seeds.clear();
    if (!modereports::WriteReport(folder + "vid.INI", {modereports::Mode(640, 400)}, true) || chdir(folder.c_str()) != 0)
        std::_Exit(97);
    std::atexit([] {
        // A last step made by UntilExit never passes, so reaching it counts as complete: with 5
        // steps, `at` is 4.
        const bool done = g_run->at >= g_run->script.size() ||
                          (g_run->at + 1 == g_run->script.size() && g_run->script.back().to_exit);
        if (!done) {
            std::fprintf(stderr, "screen flow %s: the game ended at step %zu \"%s\"; last screenshot %s\n",
                         g_run->name.c_str(), g_run->at + 1, g_run->script[g_run->at].what.c_str(),
                         g_run->last_shot.c_str());
        } else {
            std::fprintf(stderr, "screen flow %s: complete after %u frames\n", g_run->name.c_str(), g_run->frames);
        }
        // Called while the run folder is still there and current, so it can look at files the game
        // left.
        if (g_at_exit) g_at_exit();
        std::error_code e;
        const fs::path here = fs::current_path(e);
        // Leaves the folder before deleting it.
        fs::current_path("/", e);
        fs::remove_all(here, e);
    });
    sysapi::SetTimeSource(Clock);
    testapp::window_hook = [](WNDCLASSA* wc, HostWindowParams* p) {
        return get_window_params(nullptr, nullptr, nullptr, 0, wc, p);
    };
    testapp::main_fn = [](int, char**) {
        game_entry();
        return 0;
    };
    char cmdline[] = "";
    WinMain(nullptr, nullptr, cmdline, SW_SHOW);
    std::_Exit(99);  // the game's main never returns
}

}  // namespace screenflow
