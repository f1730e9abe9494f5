// bleasm <table> <graph> <output.ble>: assembles a decision graph against a built-in table.
// bleasm --table <table> <prefix> <output.h> <output.cpp>: writes the game's built-in table.
// bleasm --check <table> <file.ble>...: checks compiled graphs against the table.
// Every graph assembled is checked the same way before it is written.
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/bleasm/bleassembler.h"
#include "tools/toolfiles/toolfiles.h"

namespace {

// Returns 1 so that a caller can report and leave in one statement; wrong usage is told apart by
// exit status 2.
int Fail(const std::string& what) {
    std::fprintf(stderr, "bleasm: %s\n", what.c_str());
    return 1;
}

// Cuts after the last '/', so "gen/table.h" gives "table.h", and a path without a slash comes back
// whole. The names handed to EmitTable therefore carry no directories.
std::string BaseName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv) {
    // The mode has to be settled from argv[1] as well as the count: "--check table one.ble" has
    // argc 4, the same as a plain assembly. The flag also moves the table path from argv[1] to
    // argv[2].
    const bool table_mode = argc == 6 && std::strcmp(argv[1], "--table") == 0;
    const bool check_mode = argc >= 4 && std::strcmp(argv[1], "--check") == 0;
    if (!table_mode && !check_mode && argc != 4) {
        std::fprintf(stderr,
                     "usage: bleasm <table> <graph> <output.ble>\n"
                     "       bleasm --table <table> <prefix> <output.h> <output.cpp>\n"
                     "       bleasm --check <table> <file.ble>...\n");
        return 2;
    }
    const char* table_path = table_mode || check_mode ? argv[2] : argv[1];
    std::string text, error;
    blea::Table table;
    if (!toolfiles::ReadText(table_path, text)) return Fail(std::string("cannot read ") + table_path);
    if (!blea::ParseTable(text, table, error)) return Fail(std::string(table_path) + ": " + error);

    if (table_mode) {
        std::string header, source;
        if (!blea::EmitTable(table, argv[3], BaseName(argv[4]), BaseName(table_path), header, source, error))
            return Fail(error);
        if (!toolfiles::WriteText(argv[4], header) || !toolfiles::WriteText(argv[5], source))
            return Fail("cannot write the table");
        return 0;
    }
    std::vector<uint8_t> code;
    if (check_mode) {
        // Stops at the first file that cannot be read or fails its check, so later files go
        // unexamined.
        for (int i = 3; i < argc; ++i) {
            if (!toolfiles::ReadWhole(argv[i], code)) return Fail(std::string("cannot read ") + argv[i]);
            if (!blea::Check(table, code, error)) return Fail(std::string(argv[i]) + ": " + error);
        }
        return 0;
    }
    if (!toolfiles::ReadText(argv[2], text)) return Fail(std::string("cannot read ") + argv[2]);
    // Check sees the code only when Assemble has succeeded, and the output is written only after
    // both pass, so a bad graph does not touch an existing output file.
    if (!blea::Assemble(table, text, code, error) || !blea::Check(table, code, error))
        return Fail(std::string(argv[2]) + ": " + error);
    if (!toolfiles::WriteWhole(argv[3], code)) return Fail(std::string("cannot write ") + argv[3]);
    return 0;
}
