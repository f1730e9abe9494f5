// rostergen <folder>: writes the default league's roster files into the folder.
#include <cstdio>

#include "tools/rostergen/rostergen.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: rostergen <folder>\n");
        return 2;
    }
    std::string error;
    if (!write_roster_files(generate_league(ROSTER_SEED), argv[1], error)) {
        std::fprintf(stderr, "rostergen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
