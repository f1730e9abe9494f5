/*
 * Starts matches from the menus, carries their results into the season, and rebuilds the screen to
 * return to. A start function leaves the game mode in menu_choice and queues play_next_game
 * through next_action; play_next_game then prepares the teams, runs the match and, for season
 * games, simulates on to the user's next one. The all-star days interrupt this path: the derby day
 * plays no match here, and the all-star game replaces team1 for its duration. The return functions
 * clear next_action before they show their menu, so that the finished action is not left queued.
 */
#include "frontend/next_game.h"

#include "foundation/loadscreen.h"
#include "foundation/options.h"
#include "foundation/pc_input.h"
#include "foundation/sound.h"
#include "foundation/teams.h"
#include "frontend/attract.h"
#include "frontend/ballot.h"
#include "frontend/derby.h"
#include "frontend/item_draw.h"
#include "frontend/main_loop.h"
#include "frontend/main_menu.h"
#include "frontend/menu.h"
#include "frontend/pictures.h"
#include "frontend/practice.h"
#include "frontend/preferences.h"
#include "frontend/season_hub.h"
#include "frontend/team_picker.h"
#include "frontend/transitions.h"
#include "league/match_stats.h"
#include "league/players.h"
#include "league/season.h"
#include "league/season_days.h"
#include "league/season_sim.h"
#include "league/standings.h"
#include "match/match_driver.h"
#include "match/match_setup.h"

uint32_t season_unsaved;

namespace {

constexpr const char* SIM_PICTURE = "pix\\qkmow.pcx";
constexpr int ALL_STAR_DERBY_DAY = 97;
constexpr int ALL_STAR_PARK = 12;

void reload_menu_background() {
    clear_bkgnd_name();
    pcx_to_bkgnd(SIM_PICTURE, 0);
}

}  // namespace

// The clubs are searched in ascending order, so a player found on two rosters counts for the
// lower-numbered club.
uint8_t team_of_player(uint16_t id) {
    for (int t = 0; t < CLUB_COUNT; ++t)
        if (player_on_season_roster(id, t)) return static_cast<uint8_t>(t);
    return NO_TEAM;
}

// The simulated argument matters only for GM_SIMULATED; a GM_SEASON game on day 99 counts whatever
// it holds.
int is_all_star_game(int mode, int simulated) {
    if (game_options.season_length != 4 || season_record.current_day != 99) return 0;
    return mode == GM_SEASON || (mode == GM_SIMULATED && simulated) ? 1 : 0;
}

void play_season_music() { play_music_track(regular_season_complete() ? 3 : 6); }

void queue_next_game() { next_action = play_next_game; }

void start_batting_practice() {
    menu_choice = GM_BATTING_PRACTICE;
    queue_next_game();
}

void start_pitching_practice() {
    menu_choice = GM_PITCHING_PRACTICE;
    queue_next_game();
}

void start_fielding_practice() {
    menu_choice = GM_FIELDING_PRACTICE;
    queue_next_game();
}

void load_match_rosters() {
    const uint8_t teams[2] = {game_options.team1, game_options.team2};
    for (int side = 0; side < 2; ++side) {
        // An unset team (127) lies past the season tables, so that side's record is left as it
        // was.
        if (teams[side] >= TEAM_COUNT) continue;
        TeamGameRecord& record = team_game_records[side];
        for (int s = 0; s < 25; ++s) record.roster[s] = season_record.season_rosters[teams[side]][s];
        record.lineup = season_record.season_lineups[teams[side]];
    }
}

void clear_controller_presses() {
    if (player_one_pad) player_one_pad->pressed = 0;
    if (player_two_pad) player_two_pad->pressed = 0;
}

void leave_menu() { menu_back = 1; }

void open_main_menu() {
    next_action = nullptr;
    build_menu(menu_main, &menu_nodes);
}

void default_practice_park() {
    if (game_options.park_team == static_cast<int8_t>(NO_TEAM)) game_options.park_team = ALL_STAR_PARK;
}

void build_all_star_team(int team) {
    const BallotState& b = ballot_state;
    uint16_t* roster = season_record.season_rosters[team];
    uint16_t chosen[25];
    bool taken[BALLOT_PICKS] = {};
    // Ids are compared under PLAYER_ID_MASK because the same player may carry a mark in one place
    // and none in another. The filled argument limits how many places are searched.
    auto used = [&](uint16_t id, int filled) {
        for (int s = 0; s < filled; ++s)
            if (chosen[s] != NO_PLAYER && (chosen[s] & PLAYER_ID_MASK) == (id & PLAYER_ID_MASK)) return true;
        return false;
    };
    // Places not filled yet must hold NO_PLAYER, since used searches them too.
    for (uint16_t& id : chosen) id = NO_PLAYER;
    // Good picks first, so that a repaired pick never takes a player a later pick names.
    for (int k = 0; k < BALLOT_PICKS; ++k) {
        const uint8_t pick = b.ballot_picks[k];
        if (pick >= BALLOT_CANDIDATES) continue;
        // The picks pass through the candidate lists more than once: pick k and pick k +
        // BALLOT_CATEGORIES name players from the same list.
        const uint16_t id = b.ballot_candidates[k % BALLOT_CATEGORIES][pick];
        if (id == NO_PLAYER || !is_player_id(id) || used(id, BALLOT_PICKS)) continue;
        chosen[k] = id;
        taken[k] = true;
    }
    // Gives NO_PLAYER when the whole list is used up, so a roster place can stay empty.
    auto first_unused = [&](int list) {
        for (uint16_t id : b.ballot_candidates[list])
            if (id != NO_PLAYER && is_player_id(id) && !used(id, 25)) return id;
        return NO_PLAYER;
    };
    for (int k = 0; k < BALLOT_PICKS; ++k)
        if (!taken[k]) chosen[k] = first_unused(k % BALLOT_CATEGORIES);
    // The spare pitcher: the first of the pitchers' first two not picked.
    constexpr int PITCHERS = 8;
    // j skips a candidate only if a pitcher pick really took him. Picks 0 and 3 give j = 1, picks
    // 1 and 4 give j = 0, and picks 0 and 1 give j = 2, the third candidate.
    int j = 0;
    while (j < 2 && ((b.ballot_picks[PITCHERS] == j && taken[PITCHERS]) ||
                     (b.ballot_picks[PITCHERS + BALLOT_CATEGORIES] == j && taken[PITCHERS + BALLOT_CATEGORIES])))
        ++j;
    const uint16_t spare = b.ballot_candidates[PITCHERS][j];
    // Another list may already have supplied the same player, so the spare is checked against the
    // 24 places before him, and the first unused pitcher steps in if he is taken.
    chosen[24] = spare != NO_PLAYER && is_player_id(spare) && !used(spare, 24) ? spare : first_unused(PITCHERS);
    for (int s = 0; s < 25; ++s) roster[s] = chosen[s];

    static constexpr uint8_t fielding[9] = {2, 3, 4, 5, 0, 6, 7, 8, 1};
    TeamLineup& lineup = season_record.season_lineups[team];
    // The line-up takes the id before LINEUP_MARK is set in the roster, so the line-up holds plain
    // ids and the roster marked ones. Entry 0 gets slot 2, entry 4 slot 0 and entry 8, from the
    // pitchers' list, slot 1.
    for (int e = 0; e < 9; ++e) {
        lineup.id[e] = roster[e];
        lineup.slot[e] = fielding[e];
        if (roster[e] != NO_PLAYER) roster[e] |= LINEUP_MARK;
    }
    lineup.id[9] = NO_PLAYER;
}

void enter_all_star_game() {
    const uint8_t club = game_options.team1;
    // Clubs 0 to 13 play as team 28 and the others as team 29; club 20, for example, gives team1 =
    // 29, team2 = 28 and visiting_side = 0. Only the user's all-star team is built here.
    if (club < 14 || club == ALL_STAR_TEAM_1) {
        build_all_star_team(ALL_STAR_TEAM_1);
        game_options.team1 = ALL_STAR_TEAM_1;
        game_options.team2 = ALL_STAR_TEAM_1 + 1;
        visiting_side = 1;
    } else {
        build_all_star_team(ALL_STAR_TEAM_1 + 1);
        game_options.team1 = ALL_STAR_TEAM_1 + 1;
        game_options.team2 = ALL_STAR_TEAM_1;
        visiting_side = 0;
    }
}

// Two simulated days take the season from day 97 to day 99, the day is_all_star_game looks for.
void skip_all_star_derby() {
    simulate_day(0, SIM_PICTURE, 1);
    simulate_day(0, SIM_PICTURE, 1);
    game_options.all_star_derby_choice |= 2;
}

void play_next_game() {
    const uint8_t mode = menu_choice;
    season_unsaved = 1;
    game_mode = mode;
    tape_state = TAPE_NONE;
    // Taken before the match, while team1 and the season day still describe the game about to be
    // played; the slot is marked as played afterwards.
    const uint8_t slot = next_game_slot(game_options.team1);
    menu_clear_all();

    bool all_star = false;
    uint8_t remembered = game_options.team1;
    if (mode == GM_SEASON) {
        // On the derby day no match starts: the derby menu opens if no choice has been made yet,
        // otherwise both days are skipped. Either way the function ends here.
        if (game_options.season_length == 4 && season_record.current_day == ALL_STAR_DERBY_DAY) {
            next_action = nullptr;
            load_match_rosters();
            if (game_options.all_star_derby_choice == 0)
                open_derby_menu(1);
            else
                skip_all_star_derby();
            return;
        }
        if (is_all_star_game(GM_SEASON, 0) && game_options.all_star_game_choice == 0) {
            // enter_all_star_game overwrites team1, so the user's club is kept for the time after
            // the match.
            remembered = game_options.team1;
            enter_all_star_game();
            game_options.park_team = ALL_STAR_PARK;
            program_state = PS_SETTING_UP;
            all_star = true;
        }
    }
    // An exhibition does not take its rosters from the season tables. For the other modes this
    // must follow the all-star change of teams, or the clubs' rosters would be loaded.
    if (mode != GM_EXHIBITION) load_match_rosters();
    check_team_lineup(game_options.team1, 0);
    check_team_lineup(game_options.team2, 1);
    if (mode != GM_SIMULATED) {
        play_music_track(0);
        fade_from_black(16);
        show_loading_picture(mode == GM_SEASON || mode == GM_EXHIBITION, all_star);
        fade_to_black(16);
    }

    start_3d_game(mode, NEW_GAME);

    if (mode == GM_EXHIBITION) {
        if (visiting_side == 0) std::swap(game_options.team1, game_options.team2);
        init_default_rosters();
    }
    if (all_star) {
        // The user's club goes back into team1 before the season moves on, because
        // simulate_until_human_game would otherwise run with team 28 or 29 there.
        game_options.team1 = remembered;
        if (!match_abandoned) {
            game_options.all_star_game_choice |= 2;
            simulate_day(0, SIM_PICTURE, 1);
            init_all_star_rosters();
            simulate_until_human_game(SIM_PICTURE);
        } else {
            // An abandoned all-star game sets no choice flag and simulates no day, so the season
            // stays on day 99.
            init_all_star_rosters();
        }
    } else if ((mode == GM_SEASON || mode == GM_SIMULATED) && !match_abandoned) {
        // Reached only when the match was not abandoned; an abandoned game keeps its flag and the
        // season does not advance.
        season_record.game_choice_flags[slot] = 2;
        simulate_until_human_game(SIM_PICTURE);
        if (update_playoff_picture()) reload_menu_background();
        const PlayoffBracket& bracket = season_record.playoff_bracket;
        // With the user's club out of the playoffs there is no further game to stop at, so the
        // rest of the season is simulated.
        if (!bracket.season_over && bracket.human_out) {
            simulate_season(0);
            reload_menu_background();
        }
    }
    // GM_SIMULATED applies to the match alone; the season screens that follow run in GM_SEASON.
    if (mode == GM_SIMULATED) game_mode = GM_SEASON;
}

void toggle_practice_pitch() {
    if (!menu_value) return;
    int on = 0;
    for (uint8_t v : game_options.practice_pitch_set) on += v != 0;
    // Only switching on is refused: with four pitches on, an item whose byte is 0 stays off, while
    // one that is on can still be cleared.
    if (*menu_value == 0 && on >= 4) return;
    toggle_option();
}

void return_to_season_menu() {
    next_action = nullptr;
    show_menu(menu_season_hub, 1, 1);
}

void return_to_main_menu() {
    next_action = nullptr;
    fix_team_defaults();
    // A missing opponent is replaced by team 28, so the main menu does not start with team2 at
    // 127.
    if (game_options.team2 == NO_TEAM) game_options.team2 = ALL_STAR_TEAM_1;
    show_menu(menu_main, 0, 1);
}

void return_to_main_menu_after_quit() {
    next_action = nullptr;
    fix_team_defaults();
    if (game_options.team2 == NO_TEAM) game_options.team2 = ALL_STAR_TEAM_1;
    // What changed since the last write goes to the file before the reset.
    save_prefs();
    set_default_options();
    run_attract_sequence();
    init_defaults();
    // The volumes are applied again because the options have just been reset.
    apply_volume_levels();
    build_menu(menu_main, &menu_nodes);
    fade_to_black(16);
}

void return_to_batting_practice() {
    next_action = nullptr;
    default_practice_park();
    show_menu(menu_batting_practice, 0, 1);
}

void return_to_pitching_practice() {
    next_action = nullptr;
    refresh_shell_screen();
    default_practice_park();
    show_menu(menu_pitching_practice, 0, 1);
}

void return_to_fielding_practice() {
    next_action = nullptr;
    refresh_shell_screen();
    default_practice_park();
    show_menu(menu_fielding_practice, 0, 1);
}
