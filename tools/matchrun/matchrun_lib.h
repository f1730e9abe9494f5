// The start of a match outside the front end, as matchrun runs it: the game
// headless on a stepped clock, its start-up up to the menus, then a match's
// options, clubs and line-ups as the front end hands them over. Tools,
// tests and benchmarks that run whole matches through start_3d_game share it;
// never linked into trelmo.
#pragma once
#include <cstdint>

#include "engine/platform/host.h"
#include "foundation/options.h"

namespace matchrun {

struct MatchSettings {
    uint8_t mode = GM_EXHIBITION;
    int team1 = 0, team2 = 1;
    int park = -1;     // -1: team1's park
    uint16_t seed = 0x5A5A;
    int humans = 1, camera = 0, hi_res = 1, view = 0;
    int no_pitcher = -1;  // 0 or 1: that side's line-up has nobody at the pitcher's position
};

// The game's window, as trelmo makes it (a program's window hook).
uint32_t WindowParams(WNDCLASSA* wc, HostWindowParams* params);

// The stepped clock from now on: each frame start moves it to the frame's
// end (frame_ms later) and the frame reads that time; other threads read it
// unchanged. Outside frames, waits that poll the controllers until a deadline
// see it run on by 10 ms a poll (and a millisecond a read after very many
// reads). The thread that calls it is the game's.
void UseSteppedClock(uint32_t frame_ms);

// To be called at each poll of the controllers: true for the first poll since
// the frame started (the frame's own), false for a wait's, which moves the
// clock on.
bool ClockAtPoll();

// The game's start-up up to its menus, once a process, inside WinMain and in
// the game folder (it reads vid.INI and the game's files there). With
// second_pad a six-button stick is plugged in first and given to player two.
void StartGame(bool second_pad = false);

// The match's options and clubs, the line-ups as the front end hands them
// over (side 0 visits) and rng_seed: what start_3d_game(settings.mode,
// NEW_GAME) then plays.
void PrepareMatch(const MatchSettings& settings);

// How often the game posted a finished match, and the last mode posted.
uint32_t PostedCalls();
uint8_t PostedMode();
// How often the match opened the pause menu, and for which player last.
uint32_t PauseCalls();
// The pop-up message the line-up screen last opened with ("" none).
const char* LineUpPopup();
uint8_t PausePlayer();

// FNV-1a over the positions of the players and the ball.
uint64_t PositionHash();

// "line score after top 3: side 0 0 0 1 ... = 1; side 1 ... = 0;" on stdout.
void PrintLineScore();

}  // namespace matchrun
