/*
 * Advances the season by simulating the games that are due. simulate_season repeats
 * simulate_season_day until a pending choice, a button press or the season's end stops it; each
 * pass goes through simulate_day, which has simulate_unplayed_games start the games of the regular
 * season or the open play-off round. Teams are handed over in game_options and slots in sim_slot_a
 * and sim_slot_b, so these are set before start_3d_game, and the user's own teams and park are put
 * back afterwards. The day counter moves after the games.
 */
#include "league/season_sim.h"

#include <cstdio>

#include "foundation/fatal.h"
#include "foundation/options.h"
#include "foundation/pc_input.h"
#include "foundation/sound.h"
#include "foundation/teams.h"
#include "frontend/next_game.h"
#include "foundation/display.h"
#include "frontend/main_loop.h"
#include "frontend/menu.h"
#include "frontend/pictures.h"
#include "frontend/standings_screen.h"
#include "league/leaders.h"
#include "league/season.h"
#include "league/season_days.h"
#include "league/standings.h"
#include "match/match_driver.h"

namespace {

constexpr int round_first_slot[3] = {0, 5, 12};
constexpr int round_window[3] = {5, 7, 7};
constexpr uint8_t ALL_STAR_DERBY_DAY = 97, ALL_STAR_GAME_DAY = 99;
// Includes the 2 bit, which play_series_game takes as already handled.
constexpr uint8_t CHOICE_SIMULATED = 3;
constexpr int32_t SFX_STOPPED = 13;

// The human team while the day step borrows GameOptions' first team.
int human = 0;

bool is_human(int team) { return team == human; }

// Day 98 counts too, though neither event falls on it, so no league game is simulated on these
// three days.
bool all_star_break() {
    const uint8_t day = season_record.current_day;
    return game_options.season_length == 4 && day >= ALL_STAR_DERBY_DAY && day <= ALL_STAR_GAME_DAY;
}

// Gives a club at most one game per call: its earliest unplayed one, if due today or overdue. Both
// clubs are marked as played before the game starts, so the loop does not start a second one for
// the opponent.
void regular_season_games() {
    const int length = season_length();
    bool played[CLUB_COUNT] = {};
    for (int t = 0; t < CLUB_COUNT; ++t) {
        const uint8_t s = next_game_slot(t);
        if (s >= length || played[t]) continue;
        const ScheduleEntry& entry = schedule_day_entry(t)[s];
        if (entry.day > season_record.current_day) continue;
        const int o = entry.opponent & 0x7F;
        game_options.team1 = static_cast<uint8_t>(t);
        game_options.team2 = static_cast<uint8_t>(o);
        if (season_record.season_results[t][s] != NOT_PLAYED || o == NO_TEAM) continue;
        if (o == t) fatal_error("simulate unplayed games error.", -1);
        // Looked up by day, as the opponent's row may number the same game differently.
        const int b = o < CLUB_COUNT ? schedule_index_of_day(o, entry.day) : -1;
        if (b >= 0 && season_record.season_results[o][b] != NOT_PLAYED) {
            char text[128];
            std::snprintf(text, sizeof text, "Game %d got played without partner team %s.", s, team_city_names[o]);
            fatal_error(text, -1);
        }
        if (b < 0) fatal_error("Couldn't find matching opponent's day to sim. against him.", -1);
        // Each club plays at most one game a day, its earliest unplayed one.
        if (played[o]) continue;
        sim_slot_a = s;
        sim_slot_b = static_cast<uint8_t>(b);
        uint8_t* flags = season_record.game_choice_flags;
        // Without a choice the human team's game stays unplayed, while the loop goes on with the
        // other clubs.
        if ((is_human(t) && flags[s] == 0) || (is_human(o) && flags[b] == 0)) continue;
        if (is_human(t)) flags[s] = CHOICE_SIMULATED;
        if (is_human(o)) flags[b] = CHOICE_SIMULATED;
        const int other_day = schedule_day_entry(o)[b].day;
        if (other_day != entry.day) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "Two teams playing each other that aren't on the same day!, %s, %s on day %d and %d  ",
                          team_short_names[t], team_short_names[o], entry.day, other_day);
            fatal_error(text, -1);
        }
        played[t] = played[o] = true;
        start_3d_game(GM_SIMULATED, NEW_GAME);
    }
}

void playoff_games() {
    const PlayoffBracket& b = season_record.playoff_bracket;
    // The next round waits for all four series, so one long series holds up both leagues. A series
    // gets at most one game per call.
    const bool first_round_open = b.round_winner[0][0] == NO_TEAM || b.round_winner[0][1] == NO_TEAM ||
                                  b.round_winner[1][0] == NO_TEAM || b.round_winner[1][1] == NO_TEAM;
    if (first_round_open) {
        play_series_game(b.slots[0][0], b.slots[0][1], b.round_winner[0][0], 0);
        play_series_game(b.slots[0][2], b.slots[0][3], b.round_winner[0][1], 0);
        play_series_game(b.slots[1][2], b.slots[1][3], b.round_winner[1][1], 0);
        play_series_game(b.slots[1][0], b.slots[1][1], b.round_winner[1][0], 0);
    } else if (b.champion[0] == NO_TEAM || b.champion[1] == NO_TEAM) {
        play_series_game(b.round_winner[0][0], b.round_winner[0][1], b.champion[0], 1);
        play_series_game(b.round_winner[1][0], b.round_winner[1][1], b.champion[1], 1);
    } else {
        play_series_game(b.champion[0], b.champion[1], b.final_winner, 2);
    }
}

// Judged by the winners, not the calendar, so it can run ahead of playoff_round_of_day when a
// round ends early.
int current_round() {
    const PlayoffBracket& b = season_record.playoff_bracket;
    if (b.round_winner[0][0] == NO_TEAM || b.round_winner[0][1] == NO_TEAM || b.round_winner[1][0] == NO_TEAM ||
        b.round_winner[1][1] == NO_TEAM)
        return 0;
    if (b.champion[0] == NO_TEAM || b.champion[1] == NO_TEAM) return 1;
    return 2;
}

}  // namespace

void simulate_unplayed_games() {
    const uint8_t team1 = game_options.team1, team2 = game_options.team2, park = game_options.park_team;
    // Kept before team1 is borrowed, or is_human would compare with the wrong club.
    human = team1;
    if (all_star_break()) {
        if (season_record.current_day == ALL_STAR_DERBY_DAY) game_options.all_star_derby_choice |= 3;
        if (season_record.current_day == ALL_STAR_GAME_DAY) game_options.all_star_game_choice |= 3;
    } else if (!regular_season_complete()) {
        regular_season_games();
    } else {
        playoff_games();
    }
    game_options.team1 = team1;
    game_options.team2 = team2;
    game_options.park_team = park;
}

void play_series_game(int team_a, int team_b, uint8_t winner, int round) {
    // An undecided side is 127 and is turned away here.
    if (team_a >= CLUB_COUNT || team_b >= CLUB_COUNT || round < 0 || round > 2) return;
    human = game_options.team1;
    const int length = season_length();
    const bool human_series = is_human(team_a) || is_human(team_b);
    if (human_series) {
        uint8_t r, d, day;
        playoff_day_info(&r, &d, &day);
        if (r > round) return;
        // Needs a choice with the 2 bit clear: 0 means the user has not decided, and 3 that the
        // game was simulated.
        const uint8_t flag = season_record.game_choice_flags[next_game_slot(human)];
        if ((flag & 2) || flag == 0) return;
    }
    if (winner != NO_TEAM) return;
    const int first = length + round_first_slot[round];
    int slot = -1;
    // The first empty slot of the window is the next game; round 1 of a 162-game season searches
    // 167 to 173.
    for (int s = first; s < first + round_window[round] && s < GAME_SLOTS; ++s)
        if (season_record.season_results[team_a][s] == NOT_PLAYED) {
            slot = s;
            break;
        }
    if (slot < 0) return;
    sim_slot_a = sim_slot_b = static_cast<uint8_t>(slot);
    if (human_series) season_record.game_choice_flags[slot] = CHOICE_SIMULATED;
    const uint8_t team1 = game_options.team1;
    game_options.team1 = static_cast<uint8_t>(team_a);
    game_options.team2 = static_cast<uint8_t>(team_b);
    start_3d_game(GM_SIMULATED, NEW_GAME);
    game_options.team1 = team1;
}

// An open season moves on one day, and the step that completes it prepares the play-offs. During
// the play-offs, days run until the human team has a game to play or is out, even with simulate at
// 0. The state is read into done before simulating, to tell the completing step from later ones.
void simulate_day(int simulate, const char* picture, int show) {
    const bool done = regular_season_complete() != 0;
    if (simulate && !done) simulate_unplayed_games();
    PlayoffBracket& b = season_record.playoff_bracket;
    if (!regular_season_complete()) {
        ++season_record.current_day;
    } else if (b.final_winner == NO_TEAM) {
        if (!done) {
            update_season_leaders();
            refresh_bracket();
            // Jumps ahead from whatever day the season ended, since play-off slots are derived
            // from this day.
            season_record.current_day = PLAYOFF_FIRST_DAY;
            set_next_opponent();
            return;
        }
        for (;;) {
            refresh_bracket();
            simulate_unplayed_games();
            refresh_bracket();
            // update_playoff_picture stands first so that it runs even when show is 0.
            if (update_playoff_picture() && show) show_bkgnd_pcx(picture, 0);
            ++season_record.current_day;
            if (b.human_out) {
                refresh_bracket();
                return;
            }
            const int round = current_round();
            uint8_t own[3], opp[3];
            human_series_wins(&own[0], &opp[0], &own[1], &opp[1], &own[2], &opp[2]);
            // Three wins take the first round and four a later one. The human team then waits
            // while the loop plays the other series to their end.
            if (own[round] > (round == 0 ? 2 : 3)) continue;
            if (round >= 1 && own[round] == 0 && opp[round] == 0) {
                const int first_day = PLAYOFF_FIRST_DAY + playoff_round_offsets[round];
                // A round must not begin before its first calendar day, or next_game_slot would
                // still point into the previous one. If round 0 ends with current_day at 186, it
                // moves up to 189.
                if (season_record.current_day < first_day) season_record.current_day = static_cast<uint8_t>(first_day);
            }
            break;
        }
    }
    set_next_opponent();
}

// Stops on the day of the human team's next game without playing it, or on an all-star day whose
// choice is open. If the team has no games left, the last loop finishes the season for the others.
void simulate_until_human_game(const char* picture) {
    const int length = season_length();
    const int team = human_team();
    if (regular_season_complete()) {
        simulate_day(1, picture, 1);
        return;
    }
    for (;;) {
        const uint8_t s = next_game_slot(team);
        if (s >= length || regular_season_complete()) break;
        const uint8_t day = season_record.current_day;
        if (day >= schedule_day_entry(team)[s].day) return;
        if (game_options.season_length == 4 && ((day == ALL_STAR_GAME_DAY && game_options.all_star_game_choice == 0) ||
                                                (day == ALL_STAR_DERBY_DAY && game_options.all_star_derby_choice == 0)))
            return;
        simulate_day(1, picture, 1);
    }
    while (!regular_season_complete()) simulate_day(1, picture, 1);
}

namespace {
const char* const SIMULATION_PICTURE = "pix\\simulatn.pcx";
}

int simulate_season_day(int interactive) {
    simulate_day(1, SIMULATION_PICTURE, 0);
    update_playoff_picture();
    const int c = simulation_continues();
    // The stop may fall days before the human team's next game, so the days up to it are run at
    // once.
    if (c == 0 && !regular_season_complete() && next_game_slot(human_team()) < season_length())
        simulate_until_human_game(SIMULATION_PICTURE);
    if (c == 1 && interactive) {
        pcx_to_bkgnd(SIMULATION_PICTURE, 0);
        draw_standings();
        if (menu_nodes.head) menu_redraw(menu_nodes.head);
        present_frame();
    }
    return c;
}

void simulate_season(int interactive) {
    season_unsaved = 1;
    // Each simulated game polls the controllers too, so a press shows as newly
    // pressed mostly at a game's poll: the loop takes a button held now and not
    // at its previous look as newly pressed as well.
    auto held = [] {
        return (player_one_pad ? player_one_pad->current : 0u) | (player_two_pad ? player_two_pad->current : 0u);
    };
    // A button still down from before the run is not taken as a press.
    uint32_t held_before = held();
    int c;
    do {
        c = simulate_season_day(interactive);
        // Once human_out is set the buttons are not read, and the run lasts until season_over ends
        // it.
        if (!season_record.playoff_bracket.human_out) {
            poll_controllers();
            const uint32_t now = held();
            const bool pressed = (now & ~held_before) || (player_one_pad && player_one_pad->pressed) ||
                                 (player_two_pad && player_two_pad->pressed);
            held_before = now;
            if (pressed) {
                // Overrides the wish to go on, so the run ends with the day's step completed.
                c = 0;
                play_sfx(SFX_STOPPED, 0, 0);
            }
        }
    } while (c != 0);
    if (!interactive) return;
    menu_clear_all();
    next_action = nullptr;
    pcx_to_bkgnd(SIMULATION_PICTURE, 0);
    show_standings();
}
