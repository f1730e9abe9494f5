// The headless season: a new season with every game left to the simulation, played
// to a champion, and the report of its standings, bracket, leaders and figures.
#pragma once
#include <cstdint>
#include <string>

namespace seasonsim {

// The league's figures per team game of the regular season.
struct Figures {
    double runs, hits, home_runs, walks, strikeouts, errors, sacrifices;
    double average, era;
};

// Memory, tasks, the file layer with the game folder as "PC:", the roster files and
// the bullpen script. False with a message on stderr when any of it fails.
bool start(const std::string& game_dir);
void stop();
// A new season of the length code (1..4) for the human club, every game simulated.
void new_season(int length_code, int human_club);
// simulate_season(0) to a champion.
void play_season();
Figures figures();
std::string report();

}  // namespace seasonsim
