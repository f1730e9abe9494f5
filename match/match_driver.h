// The match driver: one match from set-up to its end, the innings loop and
// the flags that end or shape a match.
#pragma once
#include <cstdint>

#include "onfield/camera.h"

// 1 the user left the match (the leave button, or ABANDON); 2 the back button
// of a menu opened during it. Cleared at the very end of start_3d_game.
extern uint32_t leave_match;
// The result is not posted (left, or QUIT GAME).
extern uint32_t match_abandoned;
// QUIT GAME of the pause menu; game_frame returns it.
extern uint8_t quit_match;

// Demonstration tape state.
constexpr uint8_t TAPE_PLAYING = 1, TAPE_NONE = 3, TAPE_ENDED = 4, TAPE_INTERRUPTED = 5;
extern uint8_t tape_state;
// The demonstration to play ("demo1"...), or null.
extern const char* demo_name;

// start_3d_game's load code of a new game; any other resumes a stored one.
constexpr uint8_t NEW_GAME = 127;
// A match can be decided from this inning on.
constexpr uint8_t FIRST_DECIDING_INNING = 3;
constexpr uint8_t LAST_INNING = 99;

// One whole match of the game mode; returns when it is over, with the next
// front-end screen in next_action.
void start_3d_game(uint8_t mode, uint8_t load);
// The innings loop of season, exhibition and network games.
void play_innings(uint8_t mode, uint8_t load);

// 1 when the match is decided now.
uint32_t game_over_test();
// game_over_test while a home run is current (event 90), else 0.
uint32_t game_over_check_a();
// game_over_test unless a home run is current, else 0.
uint32_t game_over_check_b();

// Fielding practice's camera by the practised position 0..8: [0] with the
// view option set, [1] with it off.
extern const CameraView fielding_practice_cameras[2][9];
