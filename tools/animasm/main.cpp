// animasm <scripts> <pose table> <table.cpp> <listing>: assembles the animation
// scripts into the game's constant table and writes a listing of them.
#include <cstdio>

#include "tools/animasm/animassembler.h"
#include "tools/toolfiles/toolfiles.h"

int main(int argc, char** argv) {
    // Four paths plus the program name make 5. Wrong usage exits with 2, every later failure with
    // 1.
    if (argc != 5) {
        std::fprintf(stderr, "usage: animasm <scripts> <pose table> <table.cpp> <listing>\n");
        return 2;
    }
    std::string source, table;
    if (!toolfiles::ReadText(argv[1], source) || !toolfiles::ReadText(argv[2], table)) {
        std::fprintf(stderr, "animasm: cannot read %s or %s\n", argv[1], argv[2]);
        return 1;
    }
    animasm::PoseTable poses;
    std::vector<animasm::Script> scripts;
    std::string error;
    if (!animasm::ParsePoseTable(table, poses, error)) {
        std::fprintf(stderr, "animasm: %s: %s\n", argv[2], error.c_str());
        return 1;
    }
    // Both outputs are written only after this succeeds, so a faulty script leaves the earlier
    // table and listing as they were.
    if (!animasm::Assemble(source, poses, scripts, error)) {
        std::fprintf(stderr, "animasm: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    // The source name is fixed text, so the generated table does not vary with the path in
    // argv[1]. If the second write fails, the new table is already in place.
    if (!toolfiles::WriteText(argv[3], animasm::EmitTable(scripts, "data/anim/scripts.anim")) ||
        !toolfiles::WriteText(argv[4], animasm::EmitListing(scripts))) {
        std::fprintf(stderr, "animasm: cannot write %s or %s\n", argv[3], argv[4]);
        return 1;
    }
    return 0;
}
