// dvwrite <description> <output.dv>: writes a .dv data file from a description.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/dvwrite/dvwriter.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: dvwrite <description> <output.dv>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "dvwrite: cannot read %s\n", argv[1]);
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    dvw::Database db;
    std::string error;
    std::vector<uint8_t> bytes;
    // Build runs only once the description has parsed, and both fill the same error string, so one
    // message covers either failure.
    if (!dvw::ParseDescription(text.str(), db, error) || !db.Build(bytes, error)) {
        std::fprintf(stderr, "dvwrite: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    // The bytes go to a temporary name beside the target and are renamed after a complete write,
    // so a failed run leaves the target alone.
    std::string tmp = std::string(argv[2]) + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing flushes buffered bytes, so a full disk may show up only here.
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok || std::rename(tmp.c_str(), argv[2]) != 0) {
        std::remove(tmp.c_str());
        std::fprintf(stderr, "dvwrite: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
