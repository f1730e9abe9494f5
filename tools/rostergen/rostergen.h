// The roster generator: the default league's 868 fictional players, from a fixed seed,
// written as the three roster files the game loads.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "league/roster_file.h"

constexpr uint32_t ROSTER_SEED = 97;

// One generated player before he is encoded.
struct GenPlayer {
    std::string name;
    uint8_t code;            // position code
    uint8_t bats;            // 0 right, 1 left, 2 switch
    bool throws_left;
    uint8_t speed_class;     // 0 excellent .. 3 below average
    uint8_t arm_class;
    uint8_t height_class;    // 1..3
    uint8_t skin;            // 0..2
    uint8_t body_class;      // 1..3 for a pitcher, 0 otherwise
    bool trade_flag, leader_flag;
    uint8_t rating;
    uint8_t percent, swing, pitch_type, liked_pitch;
    uint8_t ground, line, fly, left, centre, right;
    uint16_t at_bats;
    uint8_t hits, home_runs, rbi, doubles, triples, stolen, walks;
    PitcherProfile profile;  // pitchers only
};

struct GenLeague {
    std::vector<GenPlayer> players;  // 868, in id order
};

GenLeague generate_league(uint32_t seed);

// The file images: ROST_010.gst, .pst and .nam.
std::vector<uint8_t> encode_players(const GenLeague& league);
std::vector<uint8_t> encode_pitchers(const GenLeague& league);
std::vector<uint8_t> encode_names(const GenLeague& league);

// Writes the three files into a folder; false with a message when a write fails.
bool write_roster_files(const GenLeague& league, const std::string& folder, std::string& error);

// The players the announcer can name: the regulars by line-up offset across every
// club (offset 0 of each club, then offset 1, ...), the first 125, ascending.
std::vector<uint16_t> name_clip_ids();
// The clip table rows for their names ("<1551 + id> say <name>", "<683 + id> say <last
// name>") and the game's name list as a C++ table.
std::string name_clip_rows(const GenLeague& league);
std::string name_list_source();
