// Decision scripts for tests: graphs assembled against the game's built-in
// table source into a folder's "sbin/Rev032/", the game's own 29 or small ones.
#pragma once
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "onfield/scripts.h"
#include "tests/support/io_env.h"
#include "tools/bleasm/bleassembler.h"

namespace scriptfiles {

inline const blea::Table& GameTable() {
    static blea::Table table;
    static bool parsed = false;
    if (!parsed) {
        std::string error;
        parsed = blea::ParseTable(ioenv::ReadText(QM_SCRIPT_TABLE), table, error);
        EXPECT_TRUE(parsed) << error;
    }
    return table;
}

// Assembles the graph as the slot's file in the folder.
inline void WriteScript(const std::string& folder, int slot, const std::string& graph) {
    std::vector<uint8_t> code;
    std::string error;
    ASSERT_TRUE(blea::Assemble(GameTable(), graph, code, error)) << error << "\n" << graph;
    ASSERT_TRUE(blea::Check(GameTable(), code, error)) << error;
    ioenv::WriteFile(folder + "/sbin/Rev032/" + script_file_names[slot], code);
}

// The game's scripts from their sources; `except` is left out.
inline void WriteGameScripts(const std::string& folder, int except = -1) {
    for (int slot = 0; slot < SCRIPT_SLOTS; ++slot) {
        if (slot == except) continue;
        std::string name = script_file_names[slot];
        name = name.substr(0, name.size() - 4);
        WriteScript(folder, slot, ioenv::ReadText(std::string(QM_SCRIPT_SOURCES) + "/" + name + ".bleg"));
    }
}

}  // namespace scriptfiles
