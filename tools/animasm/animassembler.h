// The animation assembler: reads the script source (one line per animation) and
// the sprites' pose table, checks every script, and writes the game's constant
// script table and a listing.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace animasm {

// The pose table: per player or umpire sprite set its blocks of poses. A block's
// pose i is pose number first + i, shown with `frames_per_group` frames per view group.
struct PoseBlock {
    std::string label;
    int views = 0, frames_per_group = 0, first = 0;
};
struct PoseSet {
    std::vector<PoseBlock> blocks;
    const PoseBlock* Find(const std::string& label) const;
};
struct PoseTable {
    std::map<std::string, PoseSet> sets;
};
// Reads the "set" and "block" lines of the table; other lines are the sprites'.
bool ParsePoseTable(const std::string& text, PoseTable& out, std::string& error);

struct Pair {
    uint8_t a, b;
};

struct Script {
    std::vector<Pair> pairs;
    std::vector<int> sets;  // the sprite sets it plays in, from its "in" list
    int same_as = -1;       // plays the pairs of that script
    int line = 0;
};

// Every animation 0..130 from the source; checks each pose against the pose
// table in every set the script plays in.
bool Assemble(const std::string& source, const PoseTable& poses, std::vector<Script>& out, std::string& error);

// The table as C++ source for the game, and a readable listing.
std::string EmitTable(const std::vector<Script>& scripts, const std::string& source_name);
std::string EmitListing(const std::vector<Script>& scripts);

}  // namespace animasm
