/*
 * Turns a text list of built-ins and a text graph of nodes into code made of 16-bit little-endian
 * words, checks such code, and writes the list out as C++ source. ParseTable must run first, since
 * the Table it fills gives the other functions each built-in's number, argument count and outcome
 * list. Assemble parses every node before it lays out any bytes, so a target may name a later
 * label. Check works from the bytes alone and follows targets from offset 0. Failures put a
 * message in `error` and return false, mostly through the comma form `return error = ..., false`.
 */
#include "tools/bleasm/bleassembler.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <sstream>

#include "engine/platform/le.h"
#include "foundation/blefile.h"

namespace blea {

namespace {

// The lines of a text without comments, split into words; ',' is a word of its own.
struct Line {
    int number;
    std::vector<std::string> words;
};

// Blank and comment-only lines are dropped but still counted, so error messages give the line as
// an editor shows it. "0 a,1 b" becomes the words 0, a, ",", 1 and b.
std::vector<Line> Lines(const std::string& text) {
    std::vector<Line> lines;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        raw = raw.substr(0, raw.find('#'));
        std::string spaced;
        for (char c : raw) {
            if (c == ',') {
                spaced += " , ";
            } else {
                spaced += c;
            }
        }
        std::istringstream words(spaced);
        Line line{number, {}};
        for (std::string w; words >> w;) line.words.push_back(w);
        if (!line.words.empty()) lines.push_back(line);
    }
    return lines;
}

// The cast to unsigned char is needed because the <cctype> functions are undefined for negative
// char values.
bool IsName(const std::string& s) {
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// A decimal or 0x hexadecimal integer within [lo, hi].
bool Number(const std::string& s, long lo, long hi, long& value) {
    // `value` is written even when the result is false, so use it only after success. Without a 0x
    // prefix the base is always 10: "010" is ten, not octal, and "-0x10" fails because reading
    // stops at the x. Numbers too big for long are clamped by strtol and then fall outside the
    // ranges used here.
    if (s.empty()) return false;
    const bool hex = s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X');
    char* end = nullptr;
    value = std::strtol(s.c_str(), &end, hex ? 16 : 10);
    return *end == '\0' && value >= lo && value <= hi;
}

std::string At(const Line& line, const std::string& what) { return "line " + std::to_string(line.number) + ": " + what; }

// One outgoing edge. The label stays text until Assemble knows every node's offset.
struct Target {
    size_t position;  // in the built-in's outcome list
    std::string label;
};

// `builtin` is the index in the table, one less than the number written to the code. `offset` is
// in bytes from the start of the code and is set by Assemble's layout pass.
struct Node {
    int line;
    int builtin;
    std::vector<int16_t> args;
    std::vector<Target> targets;  // in list order
    uint32_t offset = 0;
};

// Must agree with what Assemble writes: the number, a count word for counted built-ins only, the
// targets, the arguments. A fixed built-in with two outcomes and one argument takes 1 + 0 + 2 + 1
// = 4 words.
uint32_t NodeSize(const Table& table, const Node& n) {
    const Builtin& b = table.builtins[n.builtin];
    return BLE_WORD * (1 + (b.node_count ? 1 : 0) + static_cast<uint32_t>(n.targets.size()) + b.args);
}

// Reads "label: builtin args -> value label, value label", where the label and the target part may
// be absent. `index` is the place the node will take in the caller's list, and the label is
// entered under it before the rest of the line is parsed.
bool ParseNode(const Table& table, const Line& line, std::map<std::string, size_t>& labels, size_t index, Node& node,
               std::string& error) {
    size_t w = 0;
    const std::vector<std::string>& words = line.words;
    if (words[0].back() == ':') {
        const std::string label = words[0].substr(0, words[0].size() - 1);
        if (!IsName(label)) return error = At(line, "bad label \"" + label + "\""), false;
        if (!labels.emplace(label, index).second) return error = At(line, "label \"" + label + "\" used twice"), false;
        ++w;
    }
    if (w >= words.size()) return error = At(line, "a node names its built-in"), false;
    node.line = line.number;
    node.builtin = table.Find(words[w]);
    if (node.builtin < 0) return error = At(line, "unknown built-in \"" + words[w] + "\""), false;
    const Builtin& b = table.builtins[node.builtin];
    ++w;
    for (; w < words.size() && words[w] != "->"; ++w) {
        long v;
        // "$n" counts up from the bottom of the signed range: $0 is -32768 and $5 is -32763. Plain
        // numbers may be written signed or unsigned, so 0xFFFF and -1 give the same argument.
        const bool symbol = words[w][0] == '$';
        if (symbol ? !Number(words[w].substr(1), 0, 0x7FFF, v) : !Number(words[w], -32768, 0xFFFF, v))
            return error = At(line, "bad argument \"" + words[w] + "\""), false;
        if (symbol) v -= 32768;
        node.args.push_back(static_cast<int16_t>(static_cast<uint16_t>(v)));
    }
    if (static_cast<int>(node.args.size()) != b.args)
        return error = At(line, b.name + " takes " + std::to_string(b.args) + " arguments"), false;

    // Targets are filed by their outcome's place in the built-in's list, so their order in the
    // source is free. With outcomes 3 and 7, "-> 7 b, 3 a" stores a, then b. An empty string marks
    // an open slot, which works because IsName refuses empty labels.
    std::vector<std::string> by_position(b.outcomes.size());
    size_t given = 0;
    if (w < words.size()) {
        ++w;  // "->"
        // Each round needs a value and a label, so a bare "->" or a trailing comma is an error.
        for (;;) {
            long v;
            if (w + 1 >= words.size() || !Number(words[w], -32768, 32767, v) || !IsName(words[w + 1]))
                return error = At(line, "targets are written \"value label, ...\""), false;
            const auto it = std::find(b.outcomes.begin(), b.outcomes.end(), static_cast<int16_t>(v));
            if (it == b.outcomes.end())
                return error = At(line, words[w] + " is not an outcome of " + b.name), false;
            const size_t p = static_cast<size_t>(it - b.outcomes.begin());
            if (!by_position[p].empty()) return error = At(line, "outcome " + words[w] + " has two targets"), false;
            by_position[p] = words[w + 1];
            ++given;
            w += 2;
            if (w == words.size()) break;
            if (words[w] != ",") return error = At(line, "targets are separated by commas"), false;
            ++w;
        }
    }
    // A fixed-count node has a target for every outcome; a counted one for the first n.
    const size_t n = b.node_count ? given : b.outcomes.size();
    // The code stores no outcome values, only targets by position, so there can be no gaps. For a
    // counted built-in with values 1, 2, 3, giving only 1 and 3 makes n = 2 and fails at the open
    // slot for 2.
    for (size_t p = 0; p < n; ++p) {
        if (by_position[p].empty()) {
            return error = At(line, b.node_count ? "the targets of " + b.name + " are the first values of its list"
                                                 : "outcome " + std::to_string(b.outcomes[p]) + " of " + b.name +
                                                       " has no target"),
                   false;
        }
        node.targets.push_back({p, by_position[p]});
    }
    return true;
}

}  // namespace

// Returns the index, not the number used in the code. Entries without a name are passed over, so
// they can never be found.
int Table::Find(const std::string& name) const {
    for (size_t i = 0; i < builtins.size(); ++i)
        if (!builtins[i].name.empty() && builtins[i].name == name) return static_cast<int>(i);
    return -1;
}

// Clears `table` first; after a failure it holds the built-ins read up to the bad line.
bool ParseTable(const std::string& text, Table& table, std::string& error) {
    table = Table{};
    for (const Line& line : Lines(text)) {
        const std::vector<std::string>& w = line.words;
        // A "-" line takes up a number without defining anything, so the built-ins after it keep
        // theirs.
        if (w.size() == 1 && w[0] == "-") {
            // Numbers are index + 1 and must fit in a 16-bit word; this limit makes 0xFFFE the
            // highest.
            if (table.builtins.size() == 0xFFFE) return error = At(line, "too many built-ins"), false;
            table.builtins.push_back(Builtin{});
            continue;
        }
        if (w.size() < 3) return error = At(line, "a built-in is \"name args outcomes values...\""), false;
        Builtin b;
        b.name = w[0];
        if (!IsName(b.name)) return error = At(line, "bad built-in name \"" + b.name + "\""), false;
        if (table.Find(b.name) >= 0) return error = At(line, "built-in \"" + b.name + "\" listed twice"), false;
        long v;
        if (!Number(w[1], 0, BLE_MAX_ARGS, v)) return error = At(line, "a built-in takes 0 to 9 arguments"), false;
        b.args = static_cast<int>(v);
        b.node_count = w[2] == "*";
        long count = 0;
        // Stopping at 0xFFFE keeps 0xFFFF free, which EmitTable writes as the count of a "*"
        // built-in.
        if (!b.node_count && !Number(w[2], 0, 0xFFFE, count))
            return error = At(line, "the outcome count is a number or *"), false;
        for (size_t i = 3; i < w.size(); ++i) {
            if (!Number(w[i], -32768, 32767, v)) return error = At(line, "bad outcome value \"" + w[i] + "\""), false;
            const int16_t value = static_cast<int16_t>(v);
            // Values must be unique because ParseNode finds a target's position by searching for
            // its value.
            if (std::find(b.outcomes.begin(), b.outcomes.end(), value) != b.outcomes.end())
                return error = At(line, "outcome " + w[i] + " listed twice"), false;
            b.outcomes.push_back(value);
        }
        if (!b.node_count && b.outcomes.size() != static_cast<size_t>(count))
            return error = At(line, b.name + " lists " + std::to_string(b.outcomes.size()) + " of its " +
                                        std::to_string(count) + " outcomes"),
                   false;
        if (!b.outcomes.empty()) {
            // All built-ins share one outcome list and `first` is where this one's part begins;
            // the limit keeps that index within 16 bits.
            if (table.outcomes.size() + b.outcomes.size() > 0xFFFF)
                return error = At(line, "the outcome list is full"), false;
            b.first = static_cast<uint16_t>(table.outcomes.size());
            table.outcomes.insert(table.outcomes.end(), b.outcomes.begin(), b.outcomes.end());
        }
        if (table.builtins.size() == 0xFFFE) return error = At(line, "too many built-ins"), false;
        table.builtins.push_back(b);
    }
    if (table.builtins.empty()) return error = "the table lists no built-in", false;
    return true;
}

// Does not look for cycles: a graph whose targets lead back to an earlier node is assembled, and
// Check is what refuses it.
bool Assemble(const Table& table, const std::string& graph, std::vector<uint8_t>& out, std::string& error) {
    std::vector<Node> nodes;
    std::map<std::string, size_t> labels;
    for (const Line& line : Lines(graph)) {
        Node node;
        if (!ParseNode(table, line, labels, nodes.size(), node, error)) return false;
        nodes.push_back(node);
    }
    if (nodes.empty()) return error = "the graph has no node", false;
    uint32_t offset = 0;
    // Layout pass: every offset has to be known before the first target is written, because
    // targets may point forward.
    for (Node& n : nodes) {
        n.offset = offset;
        offset += NodeSize(table, n);
    }
    out.assign(offset, 0);
    for (const Node& n : nodes) {
        const Builtin& b = table.builtins[n.builtin];
        uint8_t* p = out.data() + n.offset;
        // The + 1 leaves 0 unused, so a zero word never names a built-in.
        LE_Put16(p, static_cast<uint16_t>(n.builtin + 1));
        p += BLE_WORD;
        if (b.node_count) {
            LE_Put16(p, static_cast<uint16_t>(n.targets.size()));
            p += BLE_WORD;
        }
        for (const Target& t : n.targets) {
            const auto it = labels.find(t.label);
            if (it == labels.end()) return error = "line " + std::to_string(n.line) + ": no node \"" + t.label + "\"", false;
            const uint32_t to = nodes[it->second].offset;
            // Targets are read back as signed words, so a larger offset would turn negative. The
            // limit applies to nodes that are targets, not to the total size.
            if (to > static_cast<uint32_t>(BLE_MAX_OFFSET))
                return error = "line " + std::to_string(n.line) + ": \"" + t.label + "\" lies past 32767 bytes", false;
            LE_Put16(p, static_cast<uint16_t>(to));
            p += BLE_WORD;
        }
        for (int16_t a : n.args) {
            LE_Put16(p, static_cast<uint16_t>(a));
            p += BLE_WORD;
        }
    }
    return true;
}

// Depth-first walk with its own stack, so a long chain of nodes does not deepen the call stack.
// Nodes that cannot be reached from offset 0 are not examined.
bool Check(const Table& table, const std::vector<uint8_t>& code, std::string& error) {
    const uint32_t size = static_cast<uint32_t>(code.size());
    if (size < BLE_WORD) return error = "the code holds no node", false;
    // Has no bounds check; each caller compares the offset with `size` first.
    auto word = [&](uint32_t at) { return LE_Get16(code.data() + at); };
    auto where = [](uint32_t at) { return "node at " + std::to_string(at) + ": "; };
    // 0 not seen, 1 on the current path, 2 done.
    std::vector<uint8_t> mark(size, 0);
    struct Frame {
        uint32_t at;
        std::vector<uint32_t> targets;
        size_t next;
    };
    std::vector<Frame> stack;
    // Validates the whole node at `at` before marking it and pushing its frame. The push may move
    // the stack's storage, so a reference to a frame must not be used after this returns.
    auto enter = [&](uint32_t at) -> bool {
        if (at + BLE_WORD > size) return error = where(at) + "lies outside the code", false;
        const uint16_t number = word(at);
        if (number == 0 || number > table.builtins.size() || table.builtins[number - 1].name.empty())
            return error = where(at) + "names no built-in (" + std::to_string(number) + ")", false;
        const Builtin& b = table.builtins[number - 1];
        uint32_t p = at + BLE_WORD;
        size_t n = b.outcomes.size();
        if (b.node_count) {
            if (p + BLE_WORD > size) return error = where(at) + "its count lies outside the code", false;
            n = word(p);
            p += BLE_WORD;
            if (n > b.outcomes.size()) return error = where(at) + "names more targets than " + b.name + " has", false;
        }
        // Covers targets and arguments together, so the target reads below stay inside the code.
        if (p + BLE_WORD * (n + b.args) > size) return error = where(at) + "runs past the end of the code", false;
        Frame f{at, {}, 0};
        for (size_t i = 0; i < n; ++i) {
            const int16_t t = static_cast<int16_t>(word(p + BLE_WORD * static_cast<uint32_t>(i)));
            if (t < 0 || static_cast<uint32_t>(t) >= size)
                return error = where(at) + "a target lies outside the code", false;
            f.targets.push_back(static_cast<uint32_t>(t));
        }
        mark[at] = 1;
        stack.push_back(std::move(f));
        return true;
    };
    if (!enter(0)) return false;
    while (!stack.empty()) {
        Frame& f = stack.back();
        // All targets are done, so the node leaves the path. Mark 2 lets several nodes share a
        // target without walking it again.
        if (f.next == f.targets.size()) {
            mark[f.at] = 2;
            stack.pop_back();
            continue;
        }
        const uint32_t t = f.targets[f.next++];
        // Mark 1 means the target is still on the path: with A to B to A, A is marked 1 when B is
        // followed, so the cycle is reported.
        if (mark[t] == 1) return error = where(f.at) + "leads back to the node at " + std::to_string(t), false;
        if (mark[t] == 0 && !enter(t)) return false;
    }
    return true;
}

// Both texts follow the table's order, so row i belongs to number i + 1. A bad prefix returns
// before `header` or `source` is changed.
bool EmitTable(const Table& table, const std::string& prefix, const std::string& header_name,
               const std::string& source_name, std::string& header, std::string& source, std::string& error) {
    if (!prefix.empty() && !IsName(prefix)) return error = "bad prefix \"" + prefix + "\"", false;
    const std::string n = std::to_string(table.builtins.size());
    const std::string m = std::to_string(table.outcomes.size());
    std::ostringstream h;
    // C++ has no zero-length arrays, so the outcome array is declared with at least one element
    // while outcome_count still gives the true count, 0 included.
    h << "// The built-in table of " << source_name << ", made by bleasm; edit the table, not this file.\n"
      << "#pragma once\n#include <cstddef>\n#include <cstdint>\n\n#include \"foundation/rules.h\"\n\n"
      << "constexpr uint16_t " << prefix << "builtin_count = " << n << ";\n"
      << "constexpr size_t " << prefix << "outcome_count = " << m << ";\n"
      << "extern const RuleBuiltin " << prefix << "builtins[" << n << "];\n"
      << "extern const int16_t " << prefix << "outcomes[" << std::max<size_t>(table.outcomes.size(), 1) << "];\n\n"
      << "// The operations, in table order.\n";
    for (const Builtin& b : table.builtins)
        if (!b.name.empty()) h << "int32_t " << prefix << b.name << "(const int32_t* args);\n";
    header = h.str();

    std::ostringstream s;
    s << "// The built-in table of " << source_name << ", made by bleasm; edit the table, not this file.\n"
      << "#include \"" << header_name << "\"\n\n"
      << "const RuleBuiltin " << prefix << "builtins[" << n << "] = {\n";
    for (size_t i = 0; i < table.builtins.size(); ++i) {
        const Builtin& b = table.builtins[i];
        if (b.name.empty()) {
            // A placeholder keeps its row, with a null function, so that later rows stay at their
            // numbers.
            s << "    {0, 0, 0xFFFF, nullptr},  // " << i + 1 << "\n";
            continue;
        }
        // The function name must match the prototype written to the header, so both join the
        // prefix and the name in the same way.
        s << "    {" << b.args << ", " << (b.node_count ? 0xFFFF : b.outcomes.size()) << ", " << b.first << ", "
          << prefix << b.name << "},  // " << i + 1 << "\n";
    }
    s << "};\n\nconst int16_t " << prefix << "outcomes[" << std::max<size_t>(table.outcomes.size(), 1) << "] = {";
    for (size_t i = 0; i < table.outcomes.size(); ++i) s << (i % 12 == 0 ? "\n    " : " ") << table.outcomes[i] << ",";
    // Fills the single element that an empty list is declared with.
    if (table.outcomes.empty()) s << "0";
    s << "\n};\n";
    source = s.str();
    return true;
}

}  // namespace blea
