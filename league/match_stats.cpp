#include "league/match_stats.h"

#include <cstring>

#include "engine/platform/memory.h"
#include "foundation/fatal.h"
#include "foundation/options.h"
#include "league/players.h"
#include "league/season.h"
#include "match/commentary.h"
#include "match/match_queries.h"
#include "match/match_state.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/play_flow.h"

TeamGameRecord team_game_records[2];
PlayRecord play_record;
PitcherOfRecord pitcher_of_record;

namespace {

PitchingLine shared_empty_line;  // for a player without a season pitching line

int team_of_side(int side) { return side ? game_options.team2 : game_options.team1; }

int runs_of(int side) {
    int r = 0;
    for (uint8_t v : team_game_records[side & 1].runs_by_inning) r += v;
    return r;
}

void sums(const uint8_t (TeamGameRecord::*row)[10], uint16_t* side0, uint16_t* side1) {
    uint16_t* out[2] = {side0, side1};
    for (int s = 0; s < 2; ++s) {
        uint16_t total = 0;
        for (uint8_t v : team_game_records[s].*row) total = static_cast<uint16_t>(total + v);
        *out[s] = total;
    }
}

// After a run that levels the score, the pitching-change bookkeeping follows the tie.
void bookkeeping_for_tie() {
    const int bat = batting_side & 1, field = bat ^ 1;
    for (TeamGameRecord& r : team_game_records) r.change.w918 = r.change.w920 = r.change.w922;
    PitchingChangeBlock& b = team_game_records[bat].change;
    if (b.b925) b.b932 = 1;
    PitchingChangeBlock& f = team_game_records[field].change;
    if (f.b925) f.b927 = f.b931 = f.b933 = f.b937 = 0;
}

enum Credit { WIN, LOSS, SAVE, SHUTOUT };

// Season credits count only for a season game of a club whose regular season is running.
void credit_season(uint16_t id, int team, Credit what) {
    if (game_mode != GM_SEASON || team_season_done(team) || id == NO_PLAYER || !is_player_id(id)) return;
    const uint16_t index = player_of(id).pitching_index;
    if (index >= PITCHER_LIMIT) return;
    PitchingLine& s = season_record.season_pitching_lines[index];
    uint8_t* field = what == WIN ? &s.wins : what == LOSS ? &s.losses : what == SAVE ? &s.saves : &s.shutouts;
    *field = add_u8_saturating(*field, 1);
}

}  // namespace

uint16_t add_u16_saturating(uint16_t a, uint32_t b) {
    const uint32_t s = a + b;
    return static_cast<uint16_t>(s > 0xFFFF ? 0xFFFF : s);
}

uint8_t add_u8_saturating(uint8_t a, uint32_t b) {
    const uint32_t s = a + b;
    return static_cast<uint8_t>(s > 0xFF ? 0xFF : s);
}

BattingLine* batting_line_for_player(uint16_t id, int side) {
    const int slot = find_roster_slot(team_of_side(side & 1), id, side & 1);
    return slot < 0 ? nullptr : &team_game_records[side & 1].batting[slot];
}

PitchingLine* roster_slot_record(uint16_t id, int side) {
    const int slot = find_roster_slot(team_of_side(side & 1), id, side & 1);
    return slot < 0 ? nullptr : team_game_records[side & 1].pitching[slot];
}

PitchingLine* pitching_record_for_player(uint16_t id) {
    if (is_player_id(id)) {
        const uint16_t index = player_of(id).pitching_index;
        if (index < PITCHER_LIMIT) return &season_record.season_pitching_lines[index];
    }
    return &shared_empty_line;
}

void score_run(uint16_t unearned, uint16_t pitcher) {
    if (outs >= 3) return;
    uint16_t charged = pitcher & PLAYER_ID_MASK;
    if (unearned) charged |= UNEARNED_RUN;
    else play_record.earned_runs = add_u8_saturating(play_record.earned_runs, 1);
    for (uint16_t& c : play_record.charged)
        if (c == NO_PLAYER) {
            c = charged;
            break;
        }
    play_record.runs = add_u16_saturating(play_record.runs, 1);
    post_event_next(162);
    uint8_t& cell = team_game_records[batting_side & 1].runs_by_inning[inning_slot()];
    cell = add_u8_saturating(cell, 1);
    track_pitcher_of_record();
    if (runs_of(0) == runs_of(1)) bookkeeping_for_tie();
}

void get_runs_both_teams(uint16_t* side0, uint16_t* side1) { sums(&TeamGameRecord::runs_by_inning, side0, side1); }
void get_hits_both_teams(uint16_t* side0, uint16_t* side1) { sums(&TeamGameRecord::hits_by_inning, side0, side1); }
void get_errors_both_teams(uint16_t* side0, uint16_t* side1) { sums(&TeamGameRecord::errors_by_inning, side0, side1); }

int run_lead(int side) { return runs_of(side) - runs_of(side ^ 1); }

void clear_batting_line(BattingLine* line) { std::memset(line, 0, sizeof *line); }

void clear_batting_stat_rows() {
    for (TeamGameRecord& r : team_game_records)
        for (BattingLine& b : r.batting) clear_batting_line(&b);
}

void clear_pitching_line_game_fields(PitchingLine* line) {
    const uint8_t kept12 = line->unused12, rest = line->rest;
    std::memset(line, 0, sizeof *line);
    line->unused12 = kept12;
    line->rest = rest;
}

void reset_pitching_line(PitchingLine* line) { std::memset(line, 0, sizeof *line); }

void alloc_pitching_lines(PitchingLine* out[25], uint16_t* stamina, int team, IoHandle* file, int side) {
    const uint16_t* roster = store_roster(team, side);
    for (int s = 0; s < 25; ++s) {
        out[s] = nullptr;
        if (!roster || !has_pitcher_profile(roster[s])) continue;
        auto* line = static_cast<PitchingLine*>(MEM_Alloc(sizeof(PitchingLine), MEMF_CLEAR));
        if (!line) fatal_error("Couldn't get mem for pitcher struct.", -1);
        out[s] = line;
        if (file) {
            if (IO_Read(file, line, sizeof *line) != static_cast<int32_t>(sizeof *line))
                fatal_error("Couldn't read the saved pitching lines.", -1);
            continue;
        }
        clear_pitching_line_game_fields(line);
        const bool carries_rest = game_mode == GM_SEASON || game_mode == GM_SIMULATED || game_mode == GM_NETWORK;
        line->rest = carries_rest ? pitching_record_for_player(roster[s])->rest : 0;
    }
    if (file) return;
    // The starter: warmed up, his stamina by his rest, and in season games three games' rest.
    *stamina = 10000;
    const int16_t starter = lineup_player_at_position(team, SLOT_P, side);
    const int slot = starter < 0 ? -1 : find_roster_slot(team, static_cast<uint16_t>(starter), side);
    PitchingLine* line = slot < 0 ? nullptr : out[slot];
    if (!line) return;
    line->warm_up = 8;
    *stamina = static_cast<uint16_t>(10000 / (line->rest + 1));
    if (game_mode == GM_SEASON || game_mode == GM_SIMULATED) line->rest = 3;
}

void clear_team_counters(int side) {
    team_game_records[side & 1].runs_against = 0;
    team_game_records[side & 1].pitcher_outs = 0;
}

void count_double_play() {
    TeamGameRecord& f = team_game_records[(batting_side & 1) ^ 1];
    if (outs_on_play == 2) f.double_plays = add_u8_saturating(f.double_plays, 1);
    else if (outs_on_play >= 3) f.triple_plays = add_u8_saturating(f.triple_plays, 1);
    outs_on_play = 0;
}

void reset_pitchers_of_record() {
    PitcherOfRecord& p = pitcher_of_record;
    for (int s = 0; s < 2; ++s) {
        p.win[s] = p.loss[s] = p.current[s] = NO_PLAYER;
        p.save_lead[s] = p.tying_run[s] = 0;
        const int16_t pitcher = lineup_player_at_position(team_of_side(s), SLOT_P, s);
        p.starter[s] = p.finisher[s] = pitcher < 0 ? NO_PLAYER : static_cast<uint16_t>(pitcher & PLAYER_ID_MASK);
    }
}

void track_pitcher_of_record() {
    PitcherOfRecord& p = pitcher_of_record;
    for (int s = 0; s < 2; ++s) {
        const int lead = run_lead(s);
        if (lead >= 1) {
            if (p.win[s] == NO_PLAYER) p.win[s] = p.current[s];
            p.loss[s] = NO_PLAYER;
        } else if (lead < 0) {
            if (p.loss[s] == NO_PLAYER) p.loss[s] = p.current[s];
            p.win[s] = NO_PLAYER;
        } else {
            p.win[s] = p.loss[s] = NO_PLAYER;
        }
    }
    ++match_run_count;
}

void credit_pitcher_records() {
    if (game_mode == GM_SIMULATED) return;
    PitcherOfRecord& p = pitcher_of_record;
    GameSummary& summary = season_record.last_game_summary;
    for (int s = 0; s < 2; ++s) {
        const int team = team_of_side(s);
        if (run_lead(s) < 1) {
            if (p.loss[s] != NO_PLAYER) {
                credit_season(p.loss[s], team, LOSS);
                summary.loser = p.loss[s];
            }
            continue;
        }
        if (p.win[s] == NO_PLAYER) p.win[s] = p.current[s];
        const uint16_t c = p.current[s];
        const PitchingLine* line = c == NO_PLAYER ? nullptr : roster_slot_record(c, s);
        if (c != p.win[s] && line && ((line->outs > 2 && p.save_lead[s]) || p.tying_run[s])) {
            credit_season(c, team, SAVE);
            summary.saver = c;
        }
        if (c != NO_PLAYER && c == p.finisher[s] && runs_of(s ^ 1) == 0) credit_season(p.finisher[s], team, SHUTOUT);
        if (p.win[s] != NO_PLAYER) {
            credit_season(p.win[s], team, WIN);
            summary.winner = p.win[s];
        }
    }
}
