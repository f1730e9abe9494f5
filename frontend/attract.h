// The attract sequence: the demonstration games and pictures between the menus.
#pragma once

// The demonstrations played in turn, and the next one's index.
extern const char* const demo_names[3];
extern int next_demo;

// Runs the whole sequence and returns when a key ends it.
void run_attract_sequence();
// Plays one demonstration game: its saved exhibition resumed, its inputs from its tape.
void run_demo_game(const char* name);
// The intro movie step: it plays nothing and returns 1.
int play_movie();
