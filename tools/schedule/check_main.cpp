// schedcheck: validates the game's built-in schedules of 13, 52 and 162 games.
#include <cstdio>

#include "tools/schedule/schedule_check.h"

// Runs through the three schedule codes even after a bad one, so one run reports on them all; a
// single finding makes the exit code 1.
int main() {
    int bad = 0;
    for (int code = 1; code <= 3; ++code) {
        const auto findings = validate_built_in_schedule(code);
        for (const std::string& line : findings) std::printf("%d games: %s\n", season_length_of(code), line.c_str());
        if (findings.empty()) std::printf("%d games: valid\n", season_length_of(code));
        bad += static_cast<int>(findings.size());
    }
    return bad ? 1 : 0;
}
