#include "tools/schedule/schedule_gen.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "league/divisions.h"
#include "tools/schedule/schedule_check.h"

namespace {

constexpr int CLUBS = 28;
constexpr int ROUNDS = 45;
constexpr int SHORT_ROUNDS = 4;     // rounds 0-3 are three days long, the rest four
constexpr int BREAK_ROUND = 25;     // first round after the all-star break (days 97-99)

// A small generator of our own, so the output is the same with every library.
struct Rng {
    uint64_t s;
    explicit Rng(uint32_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint32_t next() {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return static_cast<uint32_t>(s >> 16);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }
};

int round_start(int r) {
    static const int starts[SHORT_ROUNDS] = {0, 3, 6, 10};  // day 9 is free
    if (r < SHORT_ROUNDS) return starts[r];
    if (r < BREAK_ROUND) return 13 + 4 * (r - SHORT_ROUNDS);
    return 100 + 4 * (r - BREAK_ROUND);
}
int round_length(int r) { return r < SHORT_ROUNDS ? 3 : 4; }

using Grid = std::array<std::array<int, CLUBS>, CLUBS>;

struct Pairs {
    Grid games{};     // games the two clubs play each other
    Grid meetings{};  // series they play
};

void set_pair(Grid& g, int a, int b, int v) { g[a][b] = g[b][a] = v; }

// Games by relation: 12 against a division rival, 11 against the other league clubs,
// 4 (West) or 3 against each club of the other league's division of the same name.
// Series: three each, four for the pairs below, so that every club has 45.
Pairs league_pairs() {
    Pairs p;
    for (int a = 0; a < CLUBS; ++a)
        for (int b = a + 1; b < CLUBS; ++b) {
            const int la = league_of_club(a), lb = league_of_club(b);
            const int da = division_of_club(a), db = division_of_club(b);
            if (la == lb) {
                set_pair(p.games, a, b, da == db ? 12 : 11);
                set_pair(p.meetings, a, b, 3);
            } else if (da == db) {
                set_pair(p.games, a, b, da == DIV_WEST ? 4 : 3);
                set_pair(p.meetings, a, b, 1);
            }
        }
    static const int four[][2] = {{0, 7},   {0, 9},   {1, 2},   {2, 3},   {1, 3},   {4, 5},   {12, 6},
                                  {10, 11}, {13, 8},  {14, 15}, {16, 17}, {14, 16}, {15, 17}, {19, 20},
                                  {21, 22}, {24, 25}, {26, 27}, {23, 18}};
    for (const auto& f : four) set_pair(p.meetings, f[0], f[1], 4);
    return p;
}

// Club 0's first series, fixed: (club, opponent, games, club at home).
struct Fixed { int round, opponent, games; bool home; };
constexpr Fixed club0_start[SHORT_ROUNDS] = {{0, 7, 2, true}, {1, 9, 3, true}, {2, 12, 3, true}, {3, 9, 3, false}};

using Matching = std::array<int, CLUBS>;

// A pair may meet in a three-day round when its games still fit: a single series of
// three, any pair with four series, or one of the three series of an 11-game pair.
bool fits_short_round(const Pairs& p, const Grid& short_used, int a, int b) {
    const int g = p.games[a][b], m = p.meetings[a][b];
    if (m == 4 || g == 3) return true;
    return g == 11 && m == 3 && short_used[a][b] == 0;
}

// A perfect matching over the pairs allowed, most remaining series first; backtracks
// within a step budget.
bool find_matching(const Grid& left, const std::array<std::array<bool, CLUBS>, CLUBS>& allowed, Matching& mate,
                   Rng& rng, int& budget) {
    int best = -1, best_count = CLUBS + 1;
    for (int v = 0; v < CLUBS; ++v) {
        if (mate[v] >= 0) continue;
        int count = 0;
        for (int u = 0; u < CLUBS; ++u)
            if (u != v && mate[u] < 0 && left[v][u] > 0 && allowed[v][u]) ++count;
        if (count < best_count) best = v, best_count = count;
    }
    if (best < 0) return true;
    if (best_count == 0 || --budget < 0) return false;
    std::vector<std::pair<int, int>> options;
    for (int u = 0; u < CLUBS; ++u)
        if (u != best && mate[u] < 0 && left[best][u] > 0 && allowed[best][u])
            options.push_back({left[best][u] * 1000 + rng.below(1000), u});
    std::sort(options.rbegin(), options.rend());
    for (const auto& o : options) {
        const int u = o.second;
        mate[best] = u, mate[u] = best;
        if (find_matching(left, allowed, mate, rng, budget)) return true;
        mate[best] = -1, mate[u] = -1;
    }
    return false;
}

bool build_rounds(const Pairs& p, Rng& rng, std::vector<Matching>& rounds) {
    Grid left = p.meetings;
    Grid short_used{};
    rounds.clear();
    std::array<std::array<bool, CLUBS>, CLUBS> allowed{};
    for (int r = 0; r < SHORT_ROUNDS; ++r) {
        for (int a = 0; a < CLUBS; ++a)
            for (int b = 0; b < CLUBS; ++b) allowed[a][b] = a != b && a != 0 && b != 0 && fits_short_round(p, short_used, a, b);
        Matching mate;
        mate.fill(-1);
        const int opp = club0_start[r].opponent;
        if (left[0][opp] <= 0) return false;
        mate[0] = opp, mate[opp] = 0;
        int budget = 20000;
        if (!find_matching(left, allowed, mate, rng, budget)) return false;
        for (int a = 0; a < CLUBS; ++a)
            if (a < mate[a]) {
                --left[a][mate[a]], --left[mate[a]][a];
                short_used[a][mate[a]] = short_used[mate[a]][a] = 1;
            }
        rounds.push_back(mate);
    }
    for (int a = 0; a < CLUBS; ++a)
        for (int b = 0; b < CLUBS; ++b) allowed[a][b] = a != b;
    for (int r = SHORT_ROUNDS; r < ROUNDS; ++r) {
        Matching mate;
        mate.fill(-1);
        int budget = 20000;
        if (!find_matching(left, allowed, mate, rng, budget)) return false;
        for (int a = 0; a < CLUBS; ++a)
            if (a < mate[a]) --left[a][mate[a]], --left[mate[a]][a];
        rounds.push_back(mate);
    }
    return true;
}

bool shares_pair(const Matching& x, const Matching& y) {
    for (int a = 0; a < CLUBS; ++a)
        if (x[a] == y[a]) return true;
    return false;
}

// Shuffles the four-day rounds so that no pair meets in two rounds in a row (two
// series back to back in one park would read as one long series).
bool order_rounds(std::vector<Matching>& rounds, Rng& rng) {
    for (int i = ROUNDS - 1; i > SHORT_ROUNDS; --i)
        std::swap(rounds[i], rounds[SHORT_ROUNDS + rng.below(i - SHORT_ROUNDS + 1)]);
    for (int pass = 0; pass < 20000; ++pass) {
        int bad = -1;
        for (int i = SHORT_ROUNDS; i < ROUNDS && bad < 0; ++i)
            if (shares_pair(rounds[i - 1], rounds[i])) bad = i;
        if (bad < 0) return true;
        const int j = SHORT_ROUNDS + rng.below(ROUNDS - SHORT_ROUNDS);
        std::swap(rounds[bad], rounds[j]);
    }
    return false;
}

struct Series {
    int round, a, b, games;
    bool a_home;
    bool fixed;
};

// Game counts per series: at least two (three in the round before the break, so that
// no club waits more than four days), at most the round's length, adding up to the
// pair's games.
bool size_series(const Pairs& p, const std::vector<Matching>& rounds, Rng& rng, std::vector<Series>& out) {
    out.clear();
    for (int a = 0; a < CLUBS; ++a)
        for (int b = a + 1; b < CLUBS; ++b) {
            if (p.games[a][b] == 0) continue;
            std::vector<Series> mine;
            for (int r = 0; r < ROUNDS; ++r)
                if (rounds[r][a] == b) mine.push_back({r, a, b, r == BREAK_ROUND - 1 ? 3 : 2, false, false});
            int left = p.games[a][b];
            for (Series& s : mine) {
                if (a == 0 && s.round < SHORT_ROUNDS) {
                    s.games = club0_start[s.round].games;
                    s.a_home = club0_start[s.round].home;
                    s.fixed = true;
                }
                left -= s.games;
            }
            while (left > 0) {
                std::vector<int> open;
                for (size_t i = 0; i < mine.size(); ++i)
                    if (!mine[i].fixed && mine[i].games < round_length(mine[i].round)) open.push_back(static_cast<int>(i));
                if (open.empty()) return false;
                ++mine[open[rng.below(static_cast<int>(open.size()))]].games;
                --left;
            }
            if (left < 0) return false;
            // Parks alternate within a pair, from a random side.
            bool home = rng.below(2) == 0;
            for (Series& s : mine) {
                if (!s.fixed) s.a_home = home;
                home = !s.a_home;
            }
            out.insert(out.end(), mine.begin(), mine.end());
        }
    return true;
}

// Flips parks until every club has 81 home games: annealing over single flips and
// pairs of flips that share a club.
bool balance_parks(std::vector<Series>& series, Rng& rng) {
    std::array<int, CLUBS> home{};
    std::array<std::vector<int>, CLUBS> of;
    for (size_t i = 0; i < series.size(); ++i) {
        const Series& s = series[i];
        home[s.a_home ? s.a : s.b] += s.games;
        if (!s.fixed) of[s.a].push_back(static_cast<int>(i)), of[s.b].push_back(static_cast<int>(i));
    }
    auto total = [&] {
        int c = 0;
        for (int h : home) c += (h - 81) * (h - 81);
        return c;
    };
    auto flip = [&](Series& s) {
        const int h = s.a_home ? s.a : s.b, v = s.a_home ? s.b : s.a;
        home[h] -= s.games;
        home[v] += s.games;
        s.a_home = !s.a_home;
    };
    int cost = total();
    const long steps = 3000000;
    for (long step = 0; step < steps && cost > 0; ++step) {
        const int level = static_cast<int>(1 + step * 8 / steps);  // colder as it goes
        const int club = rng.below(CLUBS);
        if (of[club].empty()) continue;
        Series& x = series[of[club][rng.below(static_cast<int>(of[club].size()))]];
        Series* y = rng.below(2) ? &series[of[club][rng.below(static_cast<int>(of[club].size()))]] : nullptr;
        if (y == &x) y = nullptr;
        flip(x);
        if (y) flip(*y);
        const int next = total();
        const int delta = next - cost;
        const int shift = std::min(30, delta * level);
        if (delta <= 0 || (rng.next() & ((1u << shift) - 1)) == 0) {
            cost = next;
        } else {
            if (y) flip(*y);
            flip(x);
        }
    }
    return cost == 0;
}

void write_rows(const std::vector<Series>& series, Rows162& rows) {
    std::array<int, CLUBS> used{};
    std::vector<const Series*> order;
    for (const Series& s : series) order.push_back(&s);
    std::sort(order.begin(), order.end(), [](const Series* x, const Series* y) { return x->round < y->round; });
    for (const Series* s : order)
        for (int g = 0; g < s->games; ++g) {
            const uint8_t day = static_cast<uint8_t>(round_start(s->round) + g);
            rows[s->a][used[s->a]++] = {day, static_cast<uint8_t>(s->b | (s->a_home ? 0 : SCHED_AWAY))};
            rows[s->b][used[s->b]++] = {day, static_cast<uint8_t>(s->a | (s->a_home ? SCHED_AWAY : 0))};
        }
}

}  // namespace

bool generate_schedule_162(uint32_t seed, Rows162& rows, std::string& error) {
    const Pairs pairs = league_pairs();
    for (int c = 0; c < CLUBS; ++c) {
        int games = 0, meetings = 0;
        for (int o = 0; o < CLUBS; ++o) games += pairs.games[c][o], meetings += pairs.meetings[c][o];
        if (games != 162 || meetings != ROUNDS) {
            error = "club " + std::to_string(c) + " has " + std::to_string(games) + " games in " +
                    std::to_string(meetings) + " series";
            return false;
        }
    }
    Rng rng(seed);
    std::vector<Matching> rounds;
    std::vector<Series> series;
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (!build_rounds(pairs, rng, rounds) || !order_rounds(rounds, rng)) continue;
        if (!size_series(pairs, rounds, rng, series) || !balance_parks(series, rng)) continue;
        write_rows(series, rows);
        const ScheduleEntry* view[28];
        for (int c = 0; c < CLUBS; ++c) view[c] = rows[c].data();
        const std::vector<std::string> findings = validate_schedule(3, view);
        if (findings.empty()) return true;
        error = findings.front();
    }
    if (error.empty()) error = "no schedule found";
    return false;
}

std::string schedule_162_source(const Rows162& rows, uint32_t seed) {
    std::string out =
        "// The 162-game schedule, written by tools/schedule/schedgen --seed " + std::to_string(seed) +
        ". Do not edit:\n// rebuild it with the schedule162 target.\n#include \"league/schedule.h\"\n\n"
        "const ScheduleEntry schedule_162[28][ROW_162] = {\n";
    char buf[32];
    for (int c = 0; c < CLUBS; ++c) {
        out += "    {";
        for (int i = 0; i < 162; ++i) {
            out += i % 12 == 0 ? "\n        " : " ";
            std::snprintf(buf, sizeof buf, "{%u, 0x%02X},", rows[c][i].day, rows[c][i].opponent);
            out += buf;
        }
        out += "\n        {0, 0}, {0, 0}},\n";
    }
    out += "};\n";
    return out;
}
