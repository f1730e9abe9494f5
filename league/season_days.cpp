/*
 * Turns the season's progress into game slots and decides whether the automatic run goes on. In
 * the regular season a slot is the club's first missing result; afterwards it comes from
 * current_day alone, so both sides of a series share it. simulation_continues reads the user's
 * choice stored for that slot.
 */
#include "league/season_days.h"

#include "foundation/options.h"
#include "league/season.h"
#include "league/standings.h"

namespace {

constexpr int round_first_slot[3] = {0, 5, 12};
constexpr int round_window[3] = {5, 7, 7};

}  // namespace

uint8_t sim_slot_a, sim_slot_b;

// Returns the season length when the club has no regular game left or the id is no club. In the
// play-offs the team is ignored: with 162 games, day 190 is day 1 of round 1, giving 162 + 1 + 5 =
// 168.
uint8_t next_game_slot(int team) {
    const int length = season_length();
    if (!regular_season_complete()) {
        for (int s = 0; s < length; ++s)
            if (team >= 0 && team < CLUB_COUNT && season_record.season_results[team][s] == NOT_PLAYED)
                return static_cast<uint8_t>(s);
        return static_cast<uint8_t>(length);
    }
    uint8_t round, day;
    playoff_round_of_day(&round, &day);
    return static_cast<uint8_t>(length + day + round_first_slot[round]);
}

void get_series_days(int team, int opponent, uint8_t* slot_a, uint8_t* slot_b) {
    const uint8_t slot = next_game_slot(team);
    *slot_a = *slot_b = slot;
    if (regular_season_complete() || slot >= season_length()) return;
    const int day = schedule_day_entry(team)[slot].day;
    // Clubs number their games separately, so the shared day links the two slots of one meeting.
    const int a = schedule_index_of_day(team, day), b = schedule_index_of_day(opponent, day);
    *slot_a = static_cast<uint8_t>(a < 0 ? slot : a);
    *slot_b = b < 0 ? next_game_slot(opponent) : static_cast<uint8_t>(b);
}

void playoff_day_info(uint8_t* round, uint8_t* day_in_round, uint8_t* calendar_day) {
    refresh_bracket();
    playoff_round_of_day(round, day_in_round);
    *calendar_day = static_cast<uint8_t>(PLAYOFF_FIRST_DAY + playoff_round_offsets[*round] + *day_in_round);
}

int simulation_continues() {
    const PlayoffBracket& b = season_record.playoff_bracket;
    if (b.season_over) return 0;
    if (b.human_out) return 1;
    const int human = human_team();
    if (game_options.season_length == 4) {
        if (season_record.current_day == 99) return game_options.all_star_game_choice == 1 ? 1 : 0;
        if (season_record.current_day == 97) return game_options.all_star_derby_choice == 1 ? 1 : 0;
    }
    if (!regular_season_complete()) {
        const uint8_t slot = next_game_slot(human);
        // Other clubs are still playing, so the days run on.
        if (slot >= season_length()) return 1;
        // 1 asks for a simulation still to come; 0, no choice yet, stops the run.
        return season_record.game_choice_flags[slot] == 1 ? 1 : 0;
    }
    uint8_t round, day;
    playoff_round_of_day(&round, &day);
    const uint8_t opponent = playoff_opponent(human, round);
    if (opponent == NO_TEAM) return 1;
    uint8_t wins_a, wins_b, decided, winner;
    series_result(&wins_a, human, &wins_b, opponent, &decided, &winner, season_length() + round_first_slot[round],
                  round_window[round]);
    if (decided) return 1;
    uint8_t slot_a, slot_b;
    get_series_days(human, opponent, &slot_a, &slot_b);
    return season_record.game_choice_flags[slot_a] == 1 ? 1 : 0;
}
