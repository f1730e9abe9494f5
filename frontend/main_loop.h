// The game's main function, its main loop with the next-action hook, the
// frame tasks every menu frame runs, and the start-up steps' timer.
#pragma once
#include <cstdint>

// Never returns: every run ends in fatal_error.
[[noreturn]] void shell_main();
// An empty start-up step.
void setup_audio();

// The next front-end action: the main loop calls it while it is set, and each
// action clears it or sets the next. Null for none.
using NextAction = void (*)();
extern NextAction next_action;
// Set by the QUIT screen's YES; ends the main loop.
extern uint8_t menu_quit;

// Frame tasks: 1 keeps the task, 0 removes it.
using FrameTask = int (*)();
constexpr int FRAME_TASKS = 20;
extern FrameTask frame_tasks[FRAME_TASKS];
extern int frame_task_count;

void clear_frame_tasks();
// A 21st task ends the game.
void add_frame_task(FrameTask task);
// In order; a task that returns 0 goes at once, and the one that moves up
// into its place runs from the next frame.
void run_frame_tasks();
