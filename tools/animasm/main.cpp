// animasm <scripts> <pose table> <table.cpp> <listing>: assembles the animation
// scripts into the game's constant table and writes a listing of them.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/animasm/animassembler.h"

namespace {

bool ReadText(const char* path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

bool WriteText(const std::string& path, const std::string& text) {
    const std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) return false;
    }
    return std::rename(tmp.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: animasm <scripts> <pose table> <table.cpp> <listing>\n");
        return 2;
    }
    std::string source, table;
    if (!ReadText(argv[1], source) || !ReadText(argv[2], table)) {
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
    if (!animasm::Assemble(source, poses, scripts, error)) {
        std::fprintf(stderr, "animasm: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    if (!WriteText(argv[3], animasm::EmitTable(scripts, "data/anim/scripts.anim")) ||
        !WriteText(argv[4], animasm::EmitListing(scripts))) {
        std::fprintf(stderr, "animasm: cannot write %s or %s\n", argv[3], argv[4]);
        return 1;
    }
    return 0;
}
