// rostergen <folder>: writes the default league's roster files into the folder.
// rostergen --name-clips <rows.txt> <list.cpp>: the announcer's name clips and name list.
#include <cstdio>
#include <cstring>
#include <fstream>

#include "tools/rostergen/rostergen.h"

namespace {

bool write_text(const char* path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
    return static_cast<bool>(f.flush());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--name-clips") == 0) {
        if (!write_text(argv[2], name_clip_rows(generate_league(ROSTER_SEED))) || !write_text(argv[3], name_list_source())) {
            std::fprintf(stderr, "rostergen: couldn't write %s or %s\n", argv[2], argv[3]);
            return 1;
        }
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: rostergen <folder> | rostergen --name-clips <rows.txt> <list.cpp>\n");
        return 2;
    }
    std::string error;
    if (!write_roster_files(generate_league(ROSTER_SEED), argv[1], error)) {
        std::fprintf(stderr, "rostergen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
