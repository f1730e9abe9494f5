/*
 * Turns what happens in each play into the match's score, its player lines and finally the
 * season's pitching credits. A play gathers in play_record: score_run adds runs to it and to the
 * inning cells at once, record_play_statistics posts the rest to the lines in team_game_records,
 * and reset_play_record empties it. Beside this, pitcher_of_record follows the lead through runs
 * and pitching changes until credit_pitcher_records settles wins, losses, saves and shutouts.
 * Sides are 0 and 1, and the fielding side is the batting side with its low bit flipped.
 */
#include "league/match_stats.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "engine/platform/memory.h"
#include "foundation/fatal.h"
#include "foundation/options.h"
#include "league/players.h"
#include "league/record_book.h"
#include "league/season.h"
#include "match/commentary.h"
#include "match/match_queries.h"
#include "match/match_setup.h"
#include "match/match_state.h"
#include "onfield/actors.h"
#include "onfield/base_running.h"
#include "onfield/batting.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/play_flow.h"

TeamGameRecord team_game_records[2];
PlayRecord play_record;
PitcherOfRecord pitcher_of_record;

namespace {

// pitching_record_for_player hands this one object to every such player, so a value written
// through it shows up for all of them.
PitchingLine shared_empty_line;  // for a player without a season pitching line

int team_of_side(int side) { return side ? game_options.team2 : game_options.team1; }

int runs_of(int side) {
    int r = 0;
    for (uint8_t v : team_game_records[side & 1].runs_by_inning) r += v;
    return r;
}

// The member pointer chooses the row, letting runs, hits and errors share one loop over all ten
// inning cells.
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
    // Both sides take this step; the flags below then depend on which side is batting, so
    // batting_side must still be the side that scored.
    for (TeamGameRecord& r : team_game_records) r.change.w918 = r.change.w920 = r.change.w922;
    PitchingChangeBlock& b = team_game_records[bat].change;
    if (b.b925) b.b932 = 1;
    PitchingChangeBlock& f = team_game_records[field].change;
    if (f.b925) f.b927 = f.b931 = f.b933 = f.b937 = 0;
}

void add_u8(uint8_t& counter, uint32_t n) { counter = add_u8_saturating(counter, n); }
void add_u16(uint16_t& counter, uint32_t n) { counter = add_u16_saturating(counter, n); }

// Only the id bits are compared, so flags carried above them make no difference.
bool same_player(uint16_t a, uint16_t b) { return (a & PLAYER_ID_MASK) == (b & PLAYER_ID_MASK); }

// The base code of the batter now running the bases, -1 when he is not on them.
int batter_runner_base_code(uint16_t batter) {
    // A runner who is done is passed over, so a batter whose running has ended yields -1 and,
    // through base_of_code, base 0.
    for (const Actor* r : runner_slots)
        if (r && !runner_is_done(r) && same_player(r->motion->player_id, batter)) return r->motion->base_code;
    return -1;
}

// The base 1..3 that a base code stands on or runs from, 0 for none.
int base_of_code(int code) { return code >= 2 && code <= 7 ? code / 2 : 0; }

bool is_sacrifice(const PlayRecord& p) {
    // Without the batter out there is no sacrifice. A bunt is then decided by its own rule alone
    // and never reaches the fly-ball rule, even when it was caught.
    if (!p.batter_outs) return false;
    if (p.bunt) return p.runner_outs == 0 && p.runner_advanced;
    if (!p.caught_fly) return false;
    // A fly ball caught, and a run scored by a runner who did not steal home.
    for (uint16_t scorer : p.scorers) {
        if (scorer == NO_PLAYER) continue;
        bool stole = false;
        for (uint16_t s : p.stealers) stole = stole || (s != NO_PLAYER && same_player(s, scorer));
        if (!stole) return true;
    }
    return false;
}

// Later tests overwrite earlier ones, so the order is the priority. A single that drives in one
// run starts as PR_SINGLE and ends as PR_ONE_RUN, while a two-run homer ends as PR_HOME_RUN. Three
// runs without a homer or walk keep the code found before the run tests.
uint8_t result_code(const PlayRecord& p, int base) {
    uint8_t code = PR_OTHER;
    if (p.bunt && !p.in_play) code = PR_BUNT_FOUL;
    else if (p.caught_fly) code = PR_CAUGHT;
    else if (p.batter_outs) code = PR_OUT;
    // The hit codes follow each other by base: base 2 gives PR_SINGLE + 1. Base 0 keeps the
    // earlier code.
    if (!p.error && p.batter_reached && base) code = static_cast<uint8_t>(PR_SINGLE + base - 1);
    if (p.strikeout) code = batter_offered ? PR_STRIKEOUT_SWINGING : PR_STRIKEOUT;
    if (hit_by_pitch) code = PR_HIT_BY_PITCH;
    if (p.runs == 1) code = PR_ONE_RUN;
    if (p.runs == 2) code = PR_TWO_RUNS;
    if (p.walk) code = PR_WALK;
    if (p.home_run) code = PR_HOME_RUN;
    return code;
}

// The batter's part of a finished plate appearance.
void post_batter(BattingLine& b, PitchingLine* pitcher, int side, int base) {
    const PlayRecord& p = play_record;
    const bool sacrifice = is_sacrifice(p);
    add_u8(b.hit_by_pitch, hit_by_pitch);
    if (p.walk) add_u8(b.walks, 1);
    if (p.walk || hit_by_pitch) inc_game_counter(2);
    if (p.home_run) add_u8(b.home_runs, 1);
    add_u8(b.rbi, p.runs);
    add_u16(b.plate_appearances, 1);
    // Each call counts a plate appearance, but a sacrifice, a walk or a hit batsman is no at-bat
    // and so leaves the batting average's divisor alone.
    if (!sacrifice && !p.walk && !hit_by_pitch) add_u16(b.at_bats, 1);
    if (sacrifice) add_u8(b.sacrifices, 1);
    // Reaching base is not enough: no_hit, an error, a sacrifice or a caught fly each deny the
    // hit, and the pitcher's and the inning's hit counts are then skipped too.
    const bool hit = !p.no_hit && !sacrifice && !p.error && p.in_play && p.batter_reached && !p.caught_fly;
    if (!hit) return;
    // The total rises even for base 0, for which none of the counters by kind below is raised.
    add_u16(b.hits, 1);
    if (pitcher && pitcher->hits < 255) ++pitcher->hits;
    add_u8(team_game_records[side].hits_by_inning[inning_slot()], 1);
    inc_game_counter(2);
    add_u16(match_hit_count, 1);
    if (game_counters[4] == 2) set_game_counter(1, 1);
    if (outs == 2) set_game_counter(3, 1);
    // The kind of hit by the base he reached; only a credited hit counts as one.
    if (base == 1) add_u16(b.singles, 1);
    else if (base == 2) add_u8(b.doubles, 1);
    else if (base == 3) add_u8(b.triples, 1);
}

enum Credit { WIN, LOSS, SAVE, SHUTOUT };

// Season credits count only for a season game of a club whose regular season is running.
void credit_season(uint16_t id, int team, Credit what) {
    if (game_mode != GM_SEASON || team_season_done(team) || id == NO_PLAYER || !is_player_id(id)) return;
    const uint16_t index = player_of(id).pitching_index;
    // An index at or past PITCHER_LIMIT means the player has no season pitching line; the credit
    // is dropped without an error.
    if (index >= PITCHER_LIMIT) return;
    PitchingLine& s = season_record.season_pitching_lines[index];
    uint8_t* field = what == WIN ? &s.wins : what == LOSS ? &s.losses : what == SAVE ? &s.saves : &s.shutouts;
    *field = add_u8_saturating(*field, 1);
}

}  // namespace

// Stops at the top instead of wrapping: 65530 + 10 gives 65535. The sum itself is 32 bits wide, so
// b must stay clear of that limit.
uint16_t add_u16_saturating(uint16_t a, uint32_t b) {
    const uint32_t s = a + b;
    return static_cast<uint16_t>(s > 0xFFFF ? 0xFFFF : s);
}

// The 8-bit form: 250 + 10 gives 255, not 4.
uint8_t add_u8_saturating(uint8_t a, uint32_t b) {
    const uint32_t s = a + b;
    return static_cast<uint8_t>(s > 0xFF ? 0xFF : s);
}

// Null when the player is not on that side's roster. The result points into team_game_records, so
// writes change the match directly.
BattingLine* batting_line_for_player(uint16_t id, int side) {
    const int slot = find_roster_slot(team_of_side(side & 1), id, side & 1);
    return slot < 0 ? nullptr : &team_game_records[side & 1].batting[slot];
}

// Can be null for a rostered player too, since alloc_pitching_lines leaves the slot of a
// non-pitcher empty. Callers must test the result.
PitchingLine* roster_slot_record(uint16_t id, int side) {
    const int slot = find_roster_slot(team_of_side(side & 1), id, side & 1);
    return slot < 0 ? nullptr : team_game_records[side & 1].pitching[slot];
}

// Gives the season line, unlike roster_slot_record, which gives the line of this match. It never
// returns null.
PitchingLine* pitching_record_for_player(uint16_t id) {
    if (is_player_id(id)) {
        const uint16_t index = player_of(id).pitching_index;
        if (index < PITCHER_LIMIT) return &season_record.season_pitching_lines[index];
    }
    return &shared_empty_line;
}

PitchingLine* current_pitcher_record() {
    if (!pitcher_actor || !pitcher_actor->motion) return nullptr;
    // The pitcher belongs to the fielding side, hence the flipped batting side.
    return roster_slot_record(pitcher_actor->motion->player_id, (batting_side & 1) ^ 1);
}

void score_run(uint16_t unearned, uint16_t pitcher) {
    // A run arriving once the third out is made does not count.
    if (outs >= 3) return;
    // The id and the unearned flag share one word; record_play_statistics takes them apart again
    // when it charges the pitcher.
    uint16_t charged = pitcher & PLAYER_ID_MASK;
    if (unearned) charged |= UNEARNED_RUN;
    else play_record.earned_runs = add_u8_saturating(play_record.earned_runs, 1);
    // The first free entry is taken. If none is free the run still scores, but no pitcher is
    // charged with it.
    for (uint16_t& c : play_record.charged)
        if (c == NO_PLAYER) {
            c = charged;
            break;
        }
    play_record.runs = add_u16_saturating(play_record.runs, 1);
    post_event_next(162);
    // The inning cell must rise before the two steps below, because both work out the lead from
    // these cells.
    uint8_t& cell = team_game_records[batting_side & 1].runs_by_inning[inning_slot()];
    cell = add_u8_saturating(cell, 1);
    track_pitcher_of_record();
    if (runs_of(0) == runs_of(1)) bookkeeping_for_tie();
}

void get_runs_both_teams(uint16_t* side0, uint16_t* side1) { sums(&TeamGameRecord::runs_by_inning, side0, side1); }
void get_hits_both_teams(uint16_t* side0, uint16_t* side1) { sums(&TeamGameRecord::hits_by_inning, side0, side1); }
void get_errors_both_teams(uint16_t* side0, uint16_t* side1) { sums(&TeamGameRecord::errors_by_inning, side0, side1); }

void get_runs_by_side(uint16_t* runs_home, uint16_t* runs_visitor, uint16_t* hits_home, uint16_t* hits_visitor,
                      uint16_t* errors_home, uint16_t* errors_visitor) {
    uint16_t runs[2], hits[2], errors[2];
    get_runs_both_teams(&runs[0], &runs[1]);
    get_hits_both_teams(&hits[0], &hits[1]);
    get_errors_both_teams(&errors[0], &errors[1]);
    // Totals are gathered by side, and visiting_side decides which of the two is reported as the
    // visitor.
    const int away = visiting_side & 1, home = away ^ 1;
    *runs_home = runs[home], *runs_visitor = runs[away];
    *hits_home = hits[home], *hits_visitor = hits[away];
    *errors_home = errors[home], *errors_visitor = errors[away];
}

// Positive when the side leads: at 5 to 3 it is 2 for one side and -2 for the other.
int run_lead(int side) { return runs_of(side) - runs_of(side ^ 1); }

void clear_batting_line(BattingLine* line) { std::memset(line, 0, sizeof *line); }

void clear_batting_stat_rows() {
    for (TeamGameRecord& r : team_game_records)
        for (BattingLine& b : r.batting) clear_batting_line(&b);
}

// rest survives the clearing, while reset_pitching_line wipes it as well.
void clear_pitching_line_game_fields(PitchingLine* line) {
    const uint8_t kept12 = line->unused12, rest = line->rest;
    std::memset(line, 0, sizeof *line);
    line->unused12 = kept12;
    line->rest = rest;
}

void reset_pitching_line(PitchingLine* line) { std::memset(line, 0, sizeof *line); }

// Gives each pitcher on the roster his own allocated line and all others null. Old pointers in out
// are overwritten without being freed, so the caller must have released them before. With a file
// the lines come from it and stamina is left as it was.
void alloc_pitching_lines(PitchingLine* out[25], uint16_t* stamina, int team, IoHandle* file, int side) {
    const uint16_t* roster = store_roster(team, side);
    for (int s = 0; s < 25; ++s) {
        out[s] = nullptr;
        if (!roster || !has_pitcher_profile(roster[s])) continue;
        auto* line = static_cast<PitchingLine*>(MEM_Alloc(sizeof(PitchingLine), MEMF_CLEAR));
        if (!line) fatal_error("Couldn't get mem for pitcher struct.", -1);
        out[s] = line;
        if (file) {
            // The file holds one record per pitcher in roster order with no ids, so roster and
            // pitcher profiles must match those it was saved with, or lines land on the wrong
            // players.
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
    // No starter in the lineup, or one without a line, leaves the stamina at 10000 and changes no
    // line.
    const int16_t starter = lineup_player_at_position(team, SLOT_P, side);
    const int slot = starter < 0 ? -1 : find_roster_slot(team, static_cast<uint16_t>(starter), side);
    PitchingLine* line = slot < 0 ? nullptr : out[slot];
    if (!line) return;
    // The divisor is rest + 1, which avoids a division by zero: rest 0 gives 10000, rest 1 gives
    // 5000 and rest 3 gives 2500.
    line->warm_up = 8;
    *stamina = static_cast<uint16_t>(10000 / (line->rest + 1));
    // Comes after the stamina, which is worked out from the rest value overwritten here. A network
    // game reads the season's rest but does not set a new one.
    if (game_mode == GM_SEASON || game_mode == GM_SIMULATED) line->rest = 3;
}

void clear_team_counters(int side) {
    team_game_records[side & 1].runs_against = 0;
    team_game_records[side & 1].pitcher_outs = 0;
}

void count_double_play() {
    // The fielding side gets the credit. outs_on_play is zeroed at the end, so a repeated call
    // does not count the same play twice.
    TeamGameRecord& f = team_game_records[(batting_side & 1) ^ 1];
    if (outs_on_play == 2) f.double_plays = add_u8_saturating(f.double_plays, 1);
    else if (outs_on_play >= 3) f.triple_plays = add_u8_saturating(f.triple_plays, 1);
    outs_on_play = 0;
}

void note_runners_on_base() {
    for (int base = 1; base <= 3; ++base) {
        Actor* r = nullptr;
        // Each base has two codes, standing on it and the next one up: base 2 is looked up as 4
        // and then 5, the reverse of base_of_code.
        const int16_t standing = static_cast<int16_t>(base * 2);
        const bool on = runner_on_base(standing, &r) || runner_on_base(static_cast<int16_t>(standing + 1), &r);
        play_record.on_base[base] = on ? r->motion->player_id : -1;
    }
    for (int32_t& v : play_record.kept100) v = -1;
}

void reset_play_record() {
    PlayRecord& p = play_record;
    p = {};
    // Clearing to zero is not enough for ids, as 0 is itself a player id; an empty entry has to
    // hold NO_PLAYER.
    p.catcher_fielder = p.chance = p.kept56 = p.kept60 = p.kept70 = p.error_fielder = NO_PLAYER;
    std::fill(std::begin(p.scorers), std::end(p.scorers), NO_PLAYER);
    std::fill(std::begin(p.stealers), std::end(p.stealers), NO_PLAYER);
    std::fill(std::begin(p.put_outs), std::end(p.put_outs), NO_PLAYER);
    std::fill(std::begin(p.assists), std::end(p.assists), NO_PLAYER);
    std::fill(std::begin(p.charged), std::end(p.charged), NO_PLAYER);
    std::fill(std::begin(p.on_base), std::end(p.on_base), -1);
    std::fill(std::begin(p.kept100), std::end(p.kept100), -1);
    p.outs_before = outs;
    p.batter = batter_actor && batter_actor->motion ? batter_actor->motion->player_id : NO_PLAYER;
    // This flag lives outside the record, so clearing the record would leave it set for the next
    // batter.
    hit_by_pitch = 0;
}

void record_play_statistics() {
    PlayRecord& p = play_record;
    // posted makes a second call for the same play harmless to the totals. Only the most-pitches
    // record at the end is offered again.
    if (!p.posted) {
        p.posted = 1;
        note_runners_on_base();
        const int bat = batting_side & 1, field = bat ^ 1;
        BattingLine* b = batting_line_for_player(p.batter, bat);
        PitchingLine* pitcher = current_pitcher_record();
        if (b && !at_bat_continues) {
            // After an error the base is taken as 0, so the result code does not claim a hit.
            const int base = p.error ? 0 : base_of_code(batter_runner_base_code(p.batter));
            b->result = result_code(p, base);
            // Without a plate appearance the batter still gets a result code, but none of his
            // counts move.
            if (!p.no_plate_appearance) post_batter(*b, pitcher, bat, base);
        }
        if (pitcher) {
            if (p.strikeout) add_u16(pitcher->strikeouts, 1);
            if (hit_by_pitch) add_u8(pitcher->hit_batsmen, 1);
            if (p.walk) add_u8(pitcher->walks, 1);
        }
        // Each run goes to the pitcher named in its entry, who need not be the one now pitching.
        // Both kinds raise runs; only an entry without the flag raises earned_runs.
        for (uint16_t c : p.charged) {
            if (c == NO_PLAYER) continue;
            PitchingLine* line = roster_slot_record(c & PLAYER_ID_MASK, field);
            if (!line) continue;
            add_u8(line->runs, 1);
            if (!(c & UNEARNED_RUN)) add_u8(line->earned_runs, 1);
        }
        // Runs and steals are looked up on the batting side, put-outs, assists, chances and errors
        // on the fielding side. Empty entries are dropped before the roster search.
        auto line_of = [](uint16_t id, int side) {
            return id == NO_PLAYER ? nullptr : batting_line_for_player(id, side);
        };
        for (uint16_t id : p.scorers)
            if (BattingLine* l = line_of(id, bat)) add_u8(l->runs, 1);
        for (uint16_t id : p.stealers)
            if (BattingLine* l = line_of(id, bat)) add_u8(l->stolen_bases, 1);
        for (uint16_t id : p.put_outs)
            if (BattingLine* l = line_of(id, field)) add_u16(l->put_outs, 1);
        for (uint16_t id : p.assists)
            if (BattingLine* l = line_of(id, field)) add_u8(l->assists, 1);
        if (BattingLine* l = line_of(p.chance, field)) add_u16(l->chances, 1);
        // An error is charged only if the play produced no out at all, and the inning's error
        // count rises only when the fielder's line is found.
        if (p.error && p.batter_outs == 0 && p.runner_outs == 0) {
            if (BattingLine* l = line_of(p.error_fielder, field)) {
                add_u8(l->errors, 1);
                add_u8(team_game_records[field].errors_by_inning[inning_slot()], 1);
            }
        }
        add_u16(team_game_records[field].runs_against, p.runs);
    }
    // Capped before the cast, which would turn 256 pitches into 0.
    record_set_most_pitches(p.batter, static_cast<uint8_t>(p.pitches > 255 ? 255 : p.pitches));
}

// Needs the lineups in place, since the starters come from them. current stays empty until
// note_pitcher_change sees the first pitcher.
void reset_pitchers_of_record() {
    PitcherOfRecord& p = pitcher_of_record;
    for (int s = 0; s < 2; ++s) {
        p.win[s] = p.loss[s] = p.current[s] = NO_PLAYER;
        p.save_lead[s] = p.tying_run[s] = 0;
        const int16_t pitcher = lineup_player_at_position(team_of_side(s), SLOT_P, s);
        p.starter[s] = p.finisher[s] = pitcher < 0 ? NO_PLAYER : static_cast<uint16_t>(pitcher & PLAYER_ID_MASK);
    }
}

// Only a change of lead moves the decision. When a side goes ahead, its current pitcher is set to
// win and the other side's to lose; further runs keep those names, a tie clears both, and the next
// lead goes to whoever is pitching then.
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

void note_pitcher_change() {
    if (!match_in_play() || game_mode == GM_SIMULATED || !pitcher_actor || !pitcher_actor->motion) return;
    const uint16_t id = pitcher_actor->motion->player_id & PLAYER_ID_MASK;
    const int f = (batting_side & 1) ^ 1;
    PitcherOfRecord& p = pitcher_of_record;
    // The pitcher already noted is ignored, so repeated calls change nothing.
    if (!is_player_id(id) || id == p.current[f]) return;
    if (p.current[f] == p.starter[f]) {
        const PitchingLine* line = roster_slot_record(p.starter[f], f);
        // A starter leaving before 15 outs, five innings, gives up a pending win. The empty entry
        // is filled later by track_pitcher_of_record or, at the end, by credit_pitcher_records.
        if (!line || line->outs < 15) p.win[f] = NO_PLAYER;
        // A starter replaced before the first out of the first inning passes on the finisher role,
        // so the newcomer can still earn the shutout.
        if (inning == 1 && outs == 0) p.finisher[f] = id;
    }
    const int lead = run_lead(f);
    // Both flags record the situation at his entry, for the save decision at the end. With two
    // runners on, a lead of 4 sets tying_run, as 4 is not above 2 + 2, while a lead of 5 does not.
    p.save_lead[f] = lead < 4 ? 1 : 0;
    p.tying_run[f] = lead > count_runners_on() + 2 ? 0 : 1;
    // Set last, because the starter test above needs the outgoing pitcher.
    p.current[f] = id;
}

// To be called once per finished game: nothing marks the credits as given, so a second call would
// add them to the season again.
void credit_pitcher_records() {
    if (game_mode == GM_SIMULATED) return;
    PitcherOfRecord& p = pitcher_of_record;
    GameSummary& summary = season_record.last_game_summary;
    for (int s = 0; s < 2; ++s) {
        const int team = team_of_side(s);
        if (run_lead(s) < 1) {
            if (p.loss[s] != NO_PLAYER) {
                credit_season(p.loss[s], team, LOSS);
                // The summary takes the name even when credit_season turns the credit down, as it
                // does outside a season game.
                summary.loser = p.loss[s];
            }
            continue;
        }
        // Fills a win given up by an early-leaving starter and not claimed since; it goes to the
        // pitcher who ended the game.
        if (p.win[s] == NO_PLAYER) p.win[s] = p.current[s];
        const uint16_t c = p.current[s];
        const PitchingLine* line = c == NO_PLAYER ? nullptr : roster_slot_record(c, s);
        // The winner cannot also get the save. A last pitcher needs at least 3 outs after entering
        // with a lead under 4, or the tying_run flag alone, whatever his outs.
        if (c != p.win[s] && line && ((line->outs > 2 && p.save_lead[s]) || p.tying_run[s])) {
            credit_season(c, team, SAVE);
            summary.saver = c;
        }
        // The last pitcher must still be the finisher, so a side that changed pitchers after the
        // start earns no shutout, even if the opponents never scored.
        if (c != NO_PLAYER && c == p.finisher[s] && runs_of(s ^ 1) == 0) credit_season(p.finisher[s], team, SHUTOUT);
        if (p.win[s] != NO_PLAYER) {
            credit_season(p.win[s], team, WIN);
            summary.winner = p.win[s];
        }
    }
}
