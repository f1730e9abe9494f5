/*
 * Carries a finished game from the two sides' match records into the season record and the record
 * book. post_game_results runs the whole job: losses are marked on the match lines first, then
 * those lines are added to the season's, then the summary, the results and the next starters
 * follow, and the record offers come last. The order matters, because the batting post carries the
 * loss marks along and the choice of a starter reads rest counters that the pitching post has just
 * moved. Match lines go by roster slot, season lines by player id or pitching index, so each post
 * translates through the roster.
 */
#include "league/posting.h"

#include "foundation/options.h"
#include "frontend/next_game.h"
#include "league/match_stats.h"
#include "league/players.h"
#include "league/record_book.h"
#include "league/season.h"
#include "league/season_days.h"
#include "match/match_queries.h"
#include "match/match_setup.h"
#include "match/match_state.h"

namespace {

int team_of(int side) { return side == 0 ? game_options.team1 : game_options.team2; }

// The last test refuses ids 868 to 1022, which would index past player_table. Mark bits above the
// low ten do no harm: 0x8005 passes as player 5.
bool holds_player(uint16_t id) { return id != NO_PLAYER && (id & PLAYER_ID_MASK) != EMPTY_SLOT_ID && is_player_id(id); }

// Season totals stop at the top of their type instead of wrapping: 250 plus 10 in a byte stays at
// 255.
void add16(uint16_t& to, uint16_t from) { to = add_u16_saturating(to, from); }
void add8(uint8_t& to, uint8_t from) { to = add_u8_saturating(to, from); }

// s is the season line that grows, g the game's line, which is left as it was. team_losses is
// added like the other counters, so the game's line must hold its mark before this runs.
void add_batting(BattingLine& s, const BattingLine& g) {
    add16(s.plate_appearances, g.plate_appearances);
    add16(s.at_bats, g.at_bats);
    add16(s.hits, g.hits);
    add16(s.singles, g.singles);
    add16(s.put_outs, g.put_outs);
    add16(s.chances, g.chances);
    add8(s.hit_by_pitch, g.hit_by_pitch);
    add8(s.home_runs, g.home_runs);
    add8(s.rbi, g.rbi);
    add8(s.sacrifices, g.sacrifices);
    add8(s.runs, g.runs);
    add8(s.doubles, g.doubles);
    add8(s.triples, g.triples);
    add8(s.walks, g.walks);
    add8(s.result, g.result);
    add8(s.stolen_bases, g.stolen_bases);
    add8(s.assists, g.assists);
    add8(s.errors, g.errors);
    add8(s.team_losses, g.team_losses);
}

}  // namespace

// lines[k] belongs to the player in roster slot k. Empty slots are passed over, and a team whose
// season is done gets nothing added.
void post_batting_lines(const BattingLine lines[25], int team, int side) {
    if (team_season_done(team)) return;
    const uint16_t* roster = store_roster(team, side);
    if (!roster) return;
    for (int k = 0; k < 25; ++k) {
        if (!holds_player(roster[k])) continue;
        // The roster id may carry the line-up mark, so it is masked before it serves as an index.
        add_batting(season_record.season_batting_lines[roster[k] & PLAYER_ID_MASK], lines[k]);
    }
}

// Does two jobs: the totals grow only while the team's season runs, but the rest counters move
// after that too, since the choice of a starter still needs them.
void post_pitching_lines(PitchingLine* const lines[25], int team, int side) {
    const uint16_t* roster = store_roster(team, side);
    if (!roster) return;
    const bool growing = !team_season_done(team);
    for (int k = 0; k < 25; ++k) {
        const PitchingLine* g = lines[k];
        // A slot without a line is skipped whole, so that pitcher's rest counter stands still as
        // well.
        if (!g || !holds_player(roster[k]) || !has_pitcher_profile(roster[k])) continue;
        const uint16_t index = player_of(roster[k]).pitching_index;
        // Catches 0xFFFF, the mark for no pitching line, along with indexes past the season table.
        if (index >= PITCHER_LIMIT) continue;
        PitchingLine& s = season_record.season_pitching_lines[index];
        if (growing) {
            add16(s.outs, g->outs);
            add16(s.hits, g->hits);
            add8(s.earned_runs, g->earned_runs);
            add16(s.strikeouts, g->strikeouts);
            add8(s.hit_batsmen, g->hit_batsmen);
            add8(s.runs, g->runs);
            add8(s.walks, g->walks);
            add8(s.games, g->games);
        }
        // A counter at 0 takes the game's rest value; otherwise it drops by one for this game. A
        // value of 4 taken today reads 3, 2, 1 and 0 after the next four posts.
        if (s.rest == 0) s.rest = g->rest;
        else --s.rest;
    }
}

// Puts the starting pitcher with the lowest rest counter into the season line-up's pitcher entry.
// The counters must already include today's game.
void choose_next_starter(int team, int side) {
    if (team < 0 || team >= CLUB_COUNT) return;
    // A line-up with no pitcher entry has nothing to replace.
    const int16_t entry = lineup_slot_of_position(team, POS_P, side);
    if (entry < 0) return;
    const int k = find_roster_slot(team, team_game_records[side].starting_pitcher, side);
    const uint16_t* roster = season_record.season_rosters[team];
    int best = -1, best_rest = 0;
    for (int n = 1; n <= 25; ++n) {
        // The scan begins one slot after today's starter and reaches him last: from k = 3 it runs
        // 4 to 24, then 0 to 3. The added 25 keeps the remainder from going negative, so k = -1
        // would simply start at slot 0.
        const int slot = (k + n + 25) % 25;
        const uint16_t id = roster[slot];
        if (!holds_player(id) || !is_starting_pitcher(id)) continue;
        const int rest = pitching_record_for_player(id)->rest;
        // The strict comparison lets the first slot of the scan win a tie, which keeps the
        // starters rotating.
        if (best < 0 || rest < best_rest) best = slot, best_rest = rest;
    }
    // Without a candidate the old entry stands. The id is stored without its mark bits.
    if (best >= 0) season_record.season_lineups[team].id[entry] = roster[best] & PLAYER_ID_MASK;
}

// Offers one side's single-game feats to the record book, player by player, then its home run and
// hit totals. The book decides whether an offer beats what it holds.
void post_game_records(const BattingLine lines[25], PitchingLine* const plines[25], int team, int side) {
    const uint16_t* roster = store_roster(team, side);
    if (!roster) return;
    uint8_t home_runs = 0, hits = 0;
    for (int k = 0; k < 25; ++k) {
        if (!holds_player(roster[k])) continue;
        const uint16_t id = roster[k] & PLAYER_ID_MASK;
        record_set_most_rbi(id, lines[k].rbi);
        record_set_most_runs(id, lines[k].runs);
        home_runs = static_cast<uint8_t>(home_runs + lines[k].home_runs);
        hits = static_cast<uint8_t>(hits + lines[k].hits);
        if (const PitchingLine* p = plines[k]) {
            record_set_hit_batsmen(id, p->hit_batsmen);
            // The book keeps strikeouts in a byte. Capping at 255 stops 256 from arriving as 0.
            record_set_most_strikeouts(id, p->strikeouts > 255 ? 255 : static_cast<uint8_t>(p->strikeouts));
        }
    }
    record_set_team_home_runs(static_cast<uint8_t>(team), home_runs);
    record_set_team_hits(static_cast<uint8_t>(team), hits);
}

// Replays the score half-inning by half-inning over ten columns and counts each step into a lead
// from a tie or from the other side's lead. The first lead counts too: 1-0, 1-1, 2-1 gives two
// changes, although the same side led both times.
int count_lead_changes() {
    const int visitors = visiting_side & 1;
    const uint8_t* v = team_game_records[visitors].runs_by_inning;
    const uint8_t* h = team_game_records[visitors ^ 1].runs_by_inning;
    int sum_v = 0, sum_h = 0, state = 0, changes = 0;
    auto compare = [&] {
        const int now = sum_v > sum_h ? 1 : sum_h > sum_v ? 2 : 0;
        if (now != 0 && now != state) ++changes;
        state = now;
    };
    // The visitors' runs are compared before the home side's are added, so a lead held only
    // between the two halves is seen.
    for (int i = 0; i < 10; ++i) {
        sum_v += v[i];
        compare();
        sum_h += h[i];
        compare();
    }
    return changes;
}

void summarise_game(uint8_t mode) {
    GameSummary& summary = season_record.last_game_summary;
    for (int side = 0; side < 2; ++side) {
        uint8_t* out = summary.side[side];
        out[4] = team_game_records[side].left_on_base;
        for (const BattingLine& b : team_game_records[side].batting) {
            out[0] = static_cast<uint8_t>(out[0] + b.doubles);
            out[1] = static_cast<uint8_t>(out[1] + b.triples);
            out[2] = static_cast<uint8_t>(out[2] + b.home_runs);
            out[3] = static_cast<uint8_t>(out[3] + b.rbi);
            out[5] = static_cast<uint8_t>(out[5] + b.stolen_bases);
        }
        // Side 1 offers its steals only when two people play, and a simulated game offers none.
        if (mode != GM_SIMULATED && (side == 0 || game_options.human_players == 2))
            record_set_team_steals(static_cast<uint8_t>(team_of(side)), out[5]);
    }
}

// An all-star game skips the season lines, the results and the starters, but still gets its
// summary and its record offers.
void post_game_results(uint8_t mode) {
    uint16_t r0, r1;
    get_runs_both_teams(&r0, &r1);
    const int team0 = team_of(0), team1 = team_of(1);
    const bool all_star = is_all_star_game(mode, 1) != 0;
    const bool season = mode == GM_SEASON || mode == GM_SIMULATED;
    if (!all_star) {
        credit_pitcher_records();
        if (!regular_season_complete()) {
            // Equal scores fall to side 1, because the test is r1 <= r0. The mark goes into each
            // batting line of the losing side.
            TeamGameRecord& loser = team_game_records[r1 <= r0 ? 1 : 0];
            for (BattingLine& b : loser.batting) b.team_losses = add_u8_saturating(b.team_losses, 1);
        }
        if (season) {
            if (!regular_season_complete()) {
                post_batting_lines(team_game_records[0].batting, team0, 0);
                post_batting_lines(team_game_records[1].batting, team1, 1);
            }
            // Posted even when the regular season is complete, because the rest counters must go
            // on moving.
            post_pitching_lines(team_game_records[0].pitching, team0, 0);
            post_pitching_lines(team_game_records[1].pitching, team1, 1);
        }
    }
    summarise_game(mode);
    if (!all_star && season && team0 < CLUB_COUNT && team1 < CLUB_COUNT) {
        // A simulated game brings its own schedule slots; a played season game looks them up. A
        // slot outside the schedule leaves the result unwritten, yet the game still counts as
        // played.
        uint8_t s0 = sim_slot_a, s1 = sim_slot_b;
        if (mode == GM_SEASON) get_series_days(team0, team1, &s0, &s1);
        if (s0 < GAME_SLOTS) season_record.season_results[team0][s0] = static_cast<uint8_t>(r0);
        if (s1 < GAME_SLOTS) season_record.season_results[team1][s1] = static_cast<uint8_t>(r1);
        season_record.games_played[team0] = add_u8_saturating(season_record.games_played[team0], 1);
        season_record.games_played[team1] = add_u8_saturating(season_record.games_played[team1], 1);
        choose_next_starter(team0, 0);
        choose_next_starter(team1, 1);
    }
    if (mode != GM_SIMULATED) {
        // The high score record holds bytes, so larger scores are capped, not wrapped.
        const uint8_t c0 = r0 > 255 ? 255 : static_cast<uint8_t>(r0);
        const uint8_t c1 = r1 > 255 ? 255 : static_cast<uint8_t>(r1);
        record_set_high_score_game(static_cast<uint8_t>(team0), static_cast<uint8_t>(team1), c0, c1);
        record_set_longest_game(static_cast<uint8_t>(team0), static_cast<uint8_t>(team1), inning);
        post_game_records(team_game_records[0].batting, team_game_records[0].pitching, team0, 0);
        if (game_options.human_players == 2)
            post_game_records(team_game_records[1].batting, team_game_records[1].pitching, team1, 1);
        record_set_lead_changes(static_cast<uint8_t>(team0), static_cast<uint8_t>(team1),
                                static_cast<uint8_t>(count_lead_changes()));
    }
}
