// The screen-flow harness: the real game entry run in a copy of the default
// game folder while a script plays its input and reads the menu engine's
// state frame by frame on a stepped clock (no real waits). A failed wait or
// check ends the run naming the step and the last screenshot.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "frontend/menu.h"

namespace screenflow {

struct Step {
    std::string what;
    std::function<bool()> test;  // true: the step is done
    int max_frames = 0;          // frames it may wait; 0 a check
    std::function<void()> action;  // runs once, before the first test
    bool to_exit = false;          // the step lasts until the game ends
};

// Steps of a script.
Step Do(const std::string& what, std::function<void()> action);
Step WaitFor(const std::string& what, std::function<bool()> test, int max_frames = 120);
Step Check(const std::string& what, std::function<bool()> test);
// A key by its USB usage (Enter 40, Esc 41, F1 58, right 79, left 80, down 81,
// up 82): down now, up two frames later; the script goes on when it is up.
Step Key(const std::string& what, int scancode);
// Adds to the script: the down key n times, then a wait until the item of that text is hot.
void DownTo(std::vector<Step>& script, int n, const char* text);
// The mouse to a client point of the game's window.
Step MouseTo(const std::string& what, int x, int y);
// Lets the frames pass.
Step Pause(const std::string& what, int frames);
// The last step: `each_frame` runs at every frame until the game ends.
Step UntilExit(const std::string& what, std::function<void()> each_frame);
// The presented frame as "<folder>/<name>.png".
Step Shot(const std::string& name);

// Frames the script has seen, and frames since its current step began.
uint32_t Frames();

// A file (path relative to the game folder) the next Run writes into its
// scratch folder before the game starts, e.g. "saves/prefs" from an earlier run.
void SeedFile(const std::string& path, const std::vector<uint8_t>& bytes);

// Copies the default game folder into a scratch one, runs game_entry there
// with the script and never returns. The process ends with the game's own
// exit status; a failure ends it with status 3 and a line on stderr. `at_exit`
// runs as the process ends (the current folder is the game's).
[[noreturn]] void Run(const std::string& name, std::vector<Step> script, std::function<void()> at_exit = nullptr);

// The folder the screenshots of a run go to (under the build folder).
std::string ShotFolder(const std::string& name);

// The screen shows the list: its first node comes from the list's first array.
bool OnScreen(MenuList list);
// No label zoom and no fade under way.
bool Calm();
// The hot node's text is this one.
bool HotIs(const char* text);

// The first node of the type (and text, when given; param, when not -1).
MenuNode* Find(uint16_t type, const char* text = nullptr, int param = -1);
// The item has a box (it can be chosen).
bool HasBox(uint16_t type);
// The pointer onto the item, which becomes the hot one, and Enter selects it.
std::vector<Step> Press(const std::string& what, uint16_t type, const char* text = nullptr, int param = -1);
// The same for the node that `pick` names as the step begins.
std::vector<Step> Press(const std::string& what, std::function<MenuNode*()> pick);

}  // namespace screenflow
