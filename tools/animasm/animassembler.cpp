#include "tools/animasm/animassembler.h"

#include <cstdlib>
#include <set>
#include <sstream>

#include "foundation/sprfile.h"
#include "onfield/animfile.h"

namespace animasm {

const PoseBlock* PoseSet::Find(const std::string& label) const {
    for (const PoseBlock& b : blocks)
        if (b.label == label) return &b;
    return nullptr;
}

namespace {

std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

bool Number(const std::string& s, long lo, long hi, long* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (*end || v < lo || v > hi) return false;
    *out = v;
    return true;
}

int SetIndex(const std::string& name) {
    for (int i = 0; i < SPRITE_SETS; ++i)
        if (name == SPR_SETS[i].name) return i;
    long n;
    return Number(name, 0, SPRITE_SETS - 1, &n) ? static_cast<int>(n) : -1;
}

const std::map<std::string, uint8_t>& Commands() {
    static const std::map<std::string, uint8_t> commands = {
        {"set", ANIM_SET},       {"opcode", ANIM_OPCODE}, {"groups", ANIM_GROUPS}, {"post", ANIM_POST},
        {"post-both", ANIM_POST_BOTH}, {"return", ANIM_RETURN}, {"loop", ANIM_LOOP_START},
        {"loop-end", ANIM_LOOP_END},   {"mark", ANIM_MARK},     {"back", ANIM_BACK}, {"goto", ANIM_GOTO},
        {"stop", ANIM_STOP},
    };
    return commands;
}

bool IsKeyword(const std::string& w) {
    return Commands().count(w) || w == "in" || w == "pair" || w == "same";
}

bool Ending(uint8_t a) { return a == ANIM_STOP || a == ANIM_GOTO || a == ANIM_BACK; }

// Assembles one line; `where` prefixes every error.
class Line {
public:
    Line(const PoseTable& poses, const std::string& where) : poses_(poses), where_(where) {}

    bool Run(const std::vector<std::string>& w, size_t i, Script& s, std::string& error) {
        while (i < w.size()) {
            const std::string& word = w[i++];
            if (word == "in") {
                while (i < w.size() && !IsKeyword(w[i]) && w[i].find(':') == std::string::npos) {
                    const int set = SetIndex(w[i]);
                    if (set < 0) return Fail(error, "no sprite set \"" + w[i] + "\"");
                    s.sets.push_back(set);
                    ++i;
                }
                continue;
            }
            if (word == "same") {
                long n;
                if (i >= w.size() || !Number(w[i++], 0, ANIM_SCRIPTS - 1, &n)) return Fail(error, "same needs 0..130");
                s.same_as = static_cast<int>(n);
                continue;
            }
            if (word == "pair") {
                long a, b;
                if (i + 1 >= w.size() || !Number(w[i], 0, 255, &a) || !Number(w[i + 1], 0, 255, &b))
                    return Fail(error, "pair needs two bytes");
                i += 2;
                if (!anim_known_code(static_cast<uint8_t>(a))) return Fail(error, std::to_string(a) + " is no command");
                if (!Add(s, static_cast<uint8_t>(a), static_cast<uint8_t>(b), error)) return false;
                continue;
            }
            const auto command = Commands().find(word);
            if (command != Commands().end()) {
                if (command->second == ANIM_STOP || command->second == ANIM_LOOP_START ||
                    command->second == ANIM_LOOP_END || command->second == ANIM_MARK) {
                    if (!Add(s, command->second, 0, error)) return false;
                    continue;
                }
                if (i >= w.size()) return Fail(error, word + " needs a value");
                const std::string& arg = w[i++];
                long v;
                if (command->second == ANIM_SET) {
                    const int set = SetIndex(arg);
                    if (set < 0) return Fail(error, "no sprite set \"" + arg + "\"");
                    v = set;
                    own_set_ = set;
                } else if (command->second == ANIM_GOTO) {
                    if (!Number(arg, 0, 255, &v)) return Fail(error, "goto needs an animation");
                    if (v >= ANIM_SCRIPTS) return Fail(error, "goto " + arg + " is past animation 130");
                } else if (!Number(arg, 0, 255, &v)) {
                    return Fail(error, word + " needs 0..255");
                }
                if (command->second == ANIM_BACK && v > static_cast<long>(s.pairs.size()))
                    return Fail(error, "back " + arg + " goes past pair 0");
                if (command->second == ANIM_GROUPS) groups_ = static_cast<int>(v);
                if (!Add(s, command->second, static_cast<uint8_t>(v), error)) return false;
                continue;
            }
            const size_t colon = word.find(':');
            long ticks;
            if (colon == std::string::npos || !Number(word.substr(0, colon), 0, 255, &ticks))
                return Fail(error, "\"" + word + "\" is no frame, command or set list");
            if (ticks > ANIM_MAX_TICKS) return Fail(error, "a frame of " + std::to_string(ticks) + " ticks");
            int pose;
            if (!Pose(word.substr(colon + 1), s, &pose, error)) return false;
            if (!Add(s, static_cast<uint8_t>(ticks), static_cast<uint8_t>(pose), error)) return false;
        }
        return true;
    }

private:
    bool Fail(std::string& error, const std::string& what) {
        error = where_ + ": " + what;
        return false;
    }

    bool Add(Script& s, uint8_t a, uint8_t b, std::string& error) {
        if (!s.pairs.empty() && Ending(s.pairs.back().a)) return Fail(error, "pairs after the script's end");
        if (s.pairs.size() >= 255) return Fail(error, "more than 255 pairs");
        s.pairs.push_back({a, b});
        return true;
    }

    // The pose's number in every set the frame plays in; they must agree.
    bool Pose(const std::string& name, const Script& s, int* out, std::string& error) {
        std::vector<int> sets;
        if (own_set_ >= 0) sets.push_back(own_set_);
        else sets = s.sets;
        if (sets.empty()) return Fail(error, "a frame that plays in no sprite set (give an \"in\" list)");
        long number;
        const bool numeric = Number(name, 0, 255, &number);
        std::string label = name;
        long index = 0;
        if (!numeric) {
            const size_t dot = name.find('.');
            if (dot != std::string::npos) {
                label = name.substr(0, dot);
                if (!Number(name.substr(dot + 1), 0, 255, &index)) return Fail(error, "pose \"" + name + "\"");
            }
        }
        int agreed = -1;
        for (int set : sets) {
            const std::string set_name = SPR_SETS[set].name;
            int pose;
            if (numeric) {
                if (number >= SPR_SETS[set].frames)
                    return Fail(error, "pose " + name + " is past the frames of set " + set_name);
                pose = static_cast<int>(number);
            } else {
                const auto found = poses_.sets.find(set_name);
                const PoseBlock* block = found == poses_.sets.end() ? nullptr : found->second.Find(label);
                if (!block || index >= block->frames_per_group)
                    return Fail(error, "pose \"" + name + "\" is missing from set " + set_name);
                if (groups_ >= 0 && block->frames_per_group != groups_)
                    return Fail(error, "pose \"" + name + "\" has " + std::to_string(block->frames_per_group) +
                                           " frames a view group in set " + set_name + ", the script " +
                                           std::to_string(groups_));
                pose = block->first + static_cast<int>(index);
            }
            if (pose > 255) return Fail(error, "pose \"" + name + "\" is past 255 in set " + set_name);
            if (agreed >= 0 && pose != agreed)
                return Fail(error, "pose \"" + name + "\" is a different pose number in set " + set_name);
            agreed = pose;
        }
        *out = agreed;
        return true;
    }

    const PoseTable& poses_;
    std::string where_;
    int own_set_ = -1;
    int groups_ = -1;
};

// Follows the reading from (script, pair) up to a frame or a stop; false on a cycle.
bool ReachesFrame(const std::vector<Script>& scripts, int script, int pair) {
    std::set<std::pair<int, int>> seen;
    for (;;) {
        while (scripts[script].same_as >= 0) script = scripts[script].same_as;
        const std::vector<Pair>& p = scripts[script].pairs;
        if (pair >= static_cast<int>(p.size())) return true;  // reads as a stop
        if (!seen.insert({script, pair}).second) return false;
        const Pair& at = p[pair];
        if (at.a <= ANIM_MAX_TICKS || at.a == ANIM_STOP) return true;
        if (at.a == ANIM_GOTO) {
            script = at.b;
            pair = 0;
        } else if (at.a == ANIM_BACK) {
            pair -= at.b;
        } else {
            ++pair;
        }
    }
}

}  // namespace

bool ParsePoseTable(const std::string& text, PoseTable& out, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    PoseSet* set = nullptr;
    int next = 0, number = 0;
    while (std::getline(lines, line)) {
        ++number;
        const std::vector<std::string> w = Words(line.substr(0, line.find('#')));
        if (w.empty()) continue;
        if (w[0] == "set") {
            if (w.size() < 2) {
                error = "pose table line " + std::to_string(number) + ": set needs a name";
                return false;
            }
            set = &out.sets[w[1]];
            next = 0;
        } else if (w[0] == "block") {
            long views, groups;
            if (!set || w.size() < 4 || !Number(w[2], 1, 8, &views) || !Number(w[3], 1, 255, &groups)) {
                error = "pose table line " + std::to_string(number) + ": expected \"block <label> <views> <frames>\"";
                return false;
            }
            set->blocks.push_back({w[1], static_cast<int>(views), static_cast<int>(groups), next});
            next += static_cast<int>(views * groups);
        }
    }
    return true;
}

bool Assemble(const std::string& source, const PoseTable& poses, std::vector<Script>& out, std::string& error) {
    out.assign(ANIM_SCRIPTS, Script{});
    std::vector<bool> defined(ANIM_SCRIPTS, false);
    std::istringstream lines(source);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        const std::vector<std::string> w = Words(line.substr(0, line.find('#')));
        if (w.empty()) continue;
        const std::string where = "line " + std::to_string(number);
        long n;
        if (w[0].back() != ':' || !Number(w[0].substr(0, w[0].size() - 1), 0, ANIM_SCRIPTS - 1, &n)) {
            error = where + ": a line starts with the animation number and a colon (0..130)";
            return false;
        }
        if (defined[n]) {
            error = where + ": animation " + std::to_string(n) + " is given twice";
            return false;
        }
        defined[n] = true;
        Script& s = out[n];
        s.line = number;
        Line assembler(poses, where + " (animation " + std::to_string(n) + ")");
        if (!assembler.Run(w, 1, s, error)) return false;
        if (s.same_as >= 0 && !s.pairs.empty()) {
            error = where + ": a script that plays another's pairs has none of its own";
            return false;
        }
        if (s.same_as < 0 && (s.pairs.empty() || !Ending(s.pairs.back().a))) {
            error = where + ": the script does not end with stop, back or goto";
            return false;
        }
    }
    for (int i = 0; i < ANIM_SCRIPTS; ++i) {
        if (!defined[i]) {
            error = "animation " + std::to_string(i) + " is missing";
            return false;
        }
        std::set<int> chain;
        for (int s = i; out[s].same_as >= 0; s = out[s].same_as) {
            if (!chain.insert(s).second) {
                error = "animation " + std::to_string(i) + ": its \"same\" scripts form a ring";
                return false;
            }
        }
    }
    for (int i = 0; i < ANIM_SCRIPTS; ++i) {
        const Script& s = out[i];
        // Reading starts at pair 0 and after every frame pair.
        for (int p = -1; p < static_cast<int>(s.pairs.size()); ++p) {
            if (p >= 0 && s.pairs[p].a > ANIM_MAX_TICKS) continue;
            if (!ReachesFrame(out, i, p + 1)) {
                error = "line " + std::to_string(s.line) + " (animation " + std::to_string(i) +
                        "): a cycle without a frame pair";
                return false;
            }
        }
    }
    return true;
}

std::string EmitTable(const std::vector<Script>& scripts, const std::string& source_name) {
    std::ostringstream o;
    o << "// The animation scripts, assembled by animasm from " << source_name << ". Generated: do not edit.\n"
      << "#include \"onfield/animfile.h\"\n\n"
      << "const uint8_t anim_script_pairs[][2] = {\n";
    std::vector<int> first(scripts.size(), 0);
    int at = 0;
    for (size_t i = 0; i < scripts.size(); ++i) {
        if (scripts[i].same_as >= 0) continue;
        first[i] = at;
        o << "    // " << i << "\n   ";
        for (const Pair& p : scripts[i].pairs) o << " {" << int(p.a) << ", " << int(p.b) << "},";
        o << "\n";
        at += static_cast<int>(scripts[i].pairs.size());
    }
    o << "};\n\nconst AnimScriptSpan anim_scripts[ANIM_SCRIPTS] = {\n";
    for (size_t i = 0; i < scripts.size(); ++i) {
        size_t s = i;
        while (scripts[s].same_as >= 0) s = static_cast<size_t>(scripts[s].same_as);
        o << "    {" << first[s] << ", " << scripts[s].pairs.size() << "},  // " << i << "\n";
    }
    o << "};\n";
    return o.str();
}

std::string EmitListing(const std::vector<Script>& scripts) {
    static const std::map<uint8_t, std::string> names = {
        {ANIM_POST, "post"},      {ANIM_LOOP_END, "loop-end"}, {ANIM_LOOP_START, "loop"},
        {ANIM_RETURN, "return"},  {ANIM_POST_BOTH, "post-both"}, {ANIM_GROUPS, "groups"},
        {ANIM_OPCODE, "opcode"},  {ANIM_STOP, "stop"},         {ANIM_GOTO, "goto"},
        {ANIM_BACK, "back"},      {ANIM_MARK, "mark"},         {ANIM_SET, "set"},
    };
    std::ostringstream o;
    for (size_t i = 0; i < scripts.size(); ++i) {
        const Script& s = scripts[i];
        o << i << ":";
        if (s.same_as >= 0) {
            o << " the pairs of " << s.same_as << "\n";
            continue;
        }
        int frames = 0, ticks = 0;
        std::ostringstream events;
        for (const Pair& p : s.pairs) {
            if (p.a <= ANIM_MAX_TICKS) {
                o << " " << int(p.a) << ":" << int(p.b);
                ++frames;
                ticks += p.a;
                continue;
            }
            const std::string& name = names.at(p.a);
            o << " " << name;
            if (p.a != ANIM_STOP && p.a != ANIM_LOOP_START && p.a != ANIM_LOOP_END && p.a != ANIM_MARK)
                o << " " << int(p.b);
            if (p.a == ANIM_POST || p.a == ANIM_POST_BOTH || p.a == ANIM_RETURN)
                events << " " << name << " " << int(p.b) << "@" << ticks;
            if (p.a == ANIM_LOOP_START || p.a == ANIM_LOOP_END) events << " " << name << "@" << ticks;
        }
        o << "\n    " << frames << " frames, " << ticks << " ticks;" << events.str() << "\n";
    }
    return o.str();
}

}  // namespace animasm
