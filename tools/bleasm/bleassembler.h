// The decision-graph assembler: reads a built-in table source and graphs in a
// small text form, writes .ble code, and generates the game's built-in table.
//
// Built-in table source, one built-in a line, numbered from 1 in file order:
//     name  argument-count  outcome-count  outcome values in list order
// where the outcome count is a number (that many values follow) or "*" (the
// node carries its count; the values listed are the ones its nodes may use).
// A line holding only "-" is an empty entry: it keeps its number, has no
// operation and no node may name it.
//
// Graph, one node a line; the first node is the start:
//     [label:] built-in argument... [-> value label, value label, ...]
// Each target names the outcome value it is taken for; the assembler writes
// them in the built-in's outcome-list order, so the text's order never
// matters. An argument "$k" is symbol k of the script language (-32768 + k). A node of a fixed-count built-in names a target for every one of
// its outcomes; a "*" node names targets for the first n values of its list.
// "#" starts a comment.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace blea {

struct Builtin {
    std::string name;               // empty for an empty entry
    int args = 0;
    bool node_count = false;        // "*": the node carries its count
    std::vector<int16_t> outcomes;  // in list order
    uint16_t first = 0xFFFF;        // index of its first value in the table's list
};

struct Table {
    std::vector<Builtin> builtins;  // built-in b at index b - 1
    std::vector<int16_t> outcomes;  // the outcome list
    int Find(const std::string& name) const;  // index, or -1
};

bool ParseTable(const std::string& text, Table& table, std::string& error);
bool Assemble(const Table& table, const std::string& graph, std::vector<uint8_t>& out, std::string& error);

// Checks compiled code against the table from its start node: every node names a
// built-in with an operation and lies inside the code with its targets and
// arguments, every target starts a node, a counted node names no more targets
// than its list, and no path comes back to a node it has passed.
bool Check(const Table& table, const std::vector<uint8_t>& code, std::string& error);

// The C++ header and source of the table: `prefix`builtins, `prefix`outcomes,
// their counts, and a declaration of each operation, named `prefix` + its name.
bool EmitTable(const Table& table, const std::string& prefix, const std::string& header_name,
               const std::string& source_name, std::string& header, std::string& source, std::string& error);

}  // namespace blea
