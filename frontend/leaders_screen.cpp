#include "frontend/leaders_screen.h"

#include "foundation/teams.h"
#include "league/match_stats.h"
#include "league/players.h"
#include "league/season.h"

uint8_t leaders_batting = 1;
uint8_t leaders_filter;

namespace {

constexpr int32_t CAP = 1000;
constexpr int32_t ERA_KEY_TOP = 9999;
constexpr int32_t NO_ERA = -10000;

// A player's season counters, or a club's sums over its 33 roster slots.
struct Totals {
    uint32_t at_bats, hits, singles, hit_by_pitch, home_runs, rbi, sacrifices, runs, doubles, triples, walks,
        stolen;
    uint32_t outs, p_hits, earned, p_runs, p_walks, saves, shutouts, wins, losses, games, strikeouts;
};

void add_player(Totals& t, uint16_t id, bool pitching) {
    const BattingLine& b = season_record.season_batting_lines[id & PLAYER_ID_MASK];
    t.at_bats += b.at_bats, t.hits += b.hits, t.singles += b.singles, t.hit_by_pitch += b.hit_by_pitch;
    t.home_runs += b.home_runs, t.rbi += b.rbi, t.sacrifices += b.sacrifices, t.runs += b.runs;
    t.doubles += b.doubles, t.triples += b.triples, t.walks += b.walks, t.stolen += b.stolen_bases;
    if (!pitching) return;
    const PitchingLine& p = *pitching_record_for_player(id);
    t.outs += p.outs, t.p_hits += p.hits, t.earned += p.earned_runs, t.p_runs += p.runs, t.p_walks += p.walks;
    t.saves += p.saves, t.shutouts += p.shutouts, t.wins += p.wins, t.losses += p.losses, t.games += p.games;
    t.strikeouts += p.strikeouts;
}

Totals totals_of(uint16_t id, bool club) {
    Totals t{};
    if (!club) {
        if (is_player_id(id)) add_player(t, id, true);
        return t;
    }
    if (id >= CLUB_COUNT) return t;
    for (uint16_t slot : season_record.season_rosters[id]) {
        if (!is_player_id(slot) || (slot & PLAYER_ID_MASK) == EMPTY_SLOT_ID) continue;
        add_player(t, slot, player_of(slot).pitching_index < PITCHER_LIMIT);
    }
    return t;
}

int32_t capped_ratio(uint32_t num, uint32_t den) {
    if (den == 0) return 0;
    const uint64_t v = static_cast<uint64_t>(num) * 1000 / den;
    return v > CAP ? CAP : static_cast<int32_t>(v);
}

}  // namespace

int32_t stat_value(uint16_t id, int column) {
    const bool club = leaders_filter >= 3 && leaders_filter <= 5;
    const bool qualifying = leaders_filter < 3;
    const Totals t = totals_of(id, club);
    const int32_t games = qualifying ? team_games_to_date(id) : 0;
    if (leaders_batting) {
        const bool short_of_line = qualifying && t.at_bats < 3u * static_cast<uint32_t>(games);
        auto average = [&](int32_t v) { return short_of_line ? -v : v; };
        switch (column) {
            case 0: {
                if (t.at_bats == 0) return 0;
                const uint32_t x = t.hits * 1000;
                const uint32_t v = (x + x % t.at_bats) / t.at_bats;
                return average(v > CAP ? CAP : static_cast<int32_t>(v));
            }
            case 1: return static_cast<int32_t>(t.at_bats);
            case 2: return static_cast<int32_t>(t.hits);
            case 3: return static_cast<int32_t>(t.runs);
            case 4: return static_cast<int32_t>(t.home_runs);
            case 5: return static_cast<int32_t>(t.rbi);
            case 6: return static_cast<int32_t>(t.doubles);
            case 7: return static_cast<int32_t>(t.triples);
            case 8: return static_cast<int32_t>(t.walks);
            case 9: return static_cast<int32_t>(t.stolen);
            case 10:
                if (t.at_bats == 0) return 0;
                return average(
                    capped_ratio(2 * t.doubles + 3 * t.triples + 4 * t.home_runs + t.singles, t.at_bats));
            case 11:
                if (t.at_bats == 0) return 0;
                return average(capped_ratio(t.hits + t.walks + t.hit_by_pitch,
                                            t.at_bats + t.walks + t.hit_by_pitch + t.sacrifices));
            default: return 0;
        }
    }
    switch (column) {
        case 0: {
            if (t.games == 0 || t.outs == 0) return NO_ERA;
            const uint64_t e = static_cast<uint64_t>(t.earned) * 2700 / t.outs;
            const int32_t key = ERA_KEY_TOP - (e > ERA_KEY_TOP ? ERA_KEY_TOP : static_cast<int32_t>(e));
            return qualifying && t.outs / 3 < static_cast<uint32_t>(games) ? -key : key;
        }
        case 1: return static_cast<int32_t>(t.games);
        case 2: return static_cast<int32_t>(t.outs);
        case 3: return static_cast<int32_t>(t.p_hits);
        case 4: return static_cast<int32_t>(t.p_runs);
        case 5: return static_cast<int32_t>(t.earned);
        case 6: return static_cast<int32_t>(t.wins);
        case 7: return static_cast<int32_t>(t.losses);
        case 8: return static_cast<int32_t>(t.saves);
        case 9: return static_cast<int32_t>(t.shutouts);
        case 10: return static_cast<int32_t>(t.strikeouts);
        case 11: return static_cast<int32_t>(t.p_walks);
        default: return 0;
    }
}
