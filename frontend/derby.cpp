/*
 * Runs the home-run derby around the match itself: choosing the hitters, drawing the bracket,
 * closing a round and moving on when it ends. open_derby_menu resets the shared state through
 * derby_setup, then leads through the set-up and selection screens or, for the all-star derby,
 * straight to the begin screen, from which derby_begin starts play. derby_round must already count
 * the finished round when run_derby_round is called: it ranks row derby_round - 1 and writes those
 * who go on into row derby_round. draw_derby_table reads the same rows and sets derby_champion,
 * which derby_done uses, so the results must be drawn before DONE can act.
 */
#include "frontend/derby.h"

#include <algorithm>
#include <cstdio>
#include <vector>
#include <cstring>

#include "foundation/options.h"
#include "frontend/calendar.h"
#include "frontend/menu.h"
#include "frontend/options_menu.h"
#include "frontend/park_chooser.h"
#include "frontend/item_helpers.h"
#include "frontend/names.h"
#include "frontend/pictures.h"
#include "frontend/popups.h"
#include "frontend/season_slots.h"
#include "frontend/standings_screen.h"
#include "frontend/surfaces.h"
#include "frontend/text.h"
#include "foundation/pc_input.h"
#include "foundation/sprfile.h"
#include "frontend/main_loop.h"
#include "frontend/main_menu.h"
#include "foundation/loadscreen.h"
#include "foundation/sound.h"
#include "frontend/next_game.h"
#include "frontend/options_menu.h"
#include "match/match_driver.h"
#include "frontend/team_picker.h"
#include "frontend/season_items.h"
#include "league/players.h"
#include "league/season.h"
#include "onfield/random.h"
#include "league/record_book.h"
#include "match/layout.h"

// The fourth row takes the champion of a three-round derby. He bats no further, so the figure
// tables below need just three rows.
uint16_t derby_hitters[4][8];
uint8_t derby_hitter;
uint8_t derby_round;
uint8_t derby_players;
uint8_t derby_players_remembered;
uint8_t derby_rounds;
uint8_t derby_innings;
uint8_t derby_outs;
uint8_t derby_inning;
uint8_t human_hitter[8];
uint8_t derby_home_runs[3][8];
uint16_t derby_longest[3][8];
uint8_t derby_outs_left;
uint16_t derby_distance;
uint8_t round_counts[4];

uint8_t derby_team;
uint8_t derby_kind;
uint16_t derby_candidates[25];
DerbyTotal derby_totals[8];
int32_t derby_champion = -1;
uint8_t derby_tie;

namespace {

constexpr uint16_t NONE = 0xFFFF;
constexpr int TABLE_STYLE = 4;
constexpr int16_t BATTING_COLOUR = 122;

constexpr MenuItemDecl action(MenuAction a, uint8_t param = 0, uint16_t state = 0, const char* text = nullptr) {
    return MenuItemDecl{TYPE_BUILD_ACTION, state, text, a, nullptr, nullptr, 0, 0, param};
}
constexpr MenuItemDecl button(uint16_t type, const char* text, MenuAction a, uint8_t param = 0) {
    return MenuItemDecl{type, NODE_PLAIN, text, a, nullptr, nullptr, 0, 0, param};
}

const MenuItemDecl standings_items[] = {
    action(set_help_id, 1),
    action(play_decl_music, 7),
    button(314, "RESUME", leave_menu),
    action(set_cursor_start, 0, 314),
    {},
};

const MenuItemDecl results_items[] = {
    action(set_help_id, 1),
    action(play_decl_music, 7),
    button(315, "DONE", derby_done),
    action(set_cursor_start, 0, 315),
    {},
};

// Gives an empty string for an empty slot, an id that is no player or a player without a name, so
// callers can format the result without a null check.
const char* name_of(uint16_t id) {
    if (id == NONE || !is_player_id(id)) return "";
    const char* name = player_of(id).name;
    return name ? name : "";
}

// The slot of the player in row r, or -1.
int slot_in_row(int r, uint16_t id) {
    for (int k = 0; k < 8; ++k)
        if (derby_hitters[r][k] == id) return k;
    return -1;
}

}  // namespace

// draw_derby_table compares its argument with this array's address to tell the standings from the
// other two screens, so the standings must be passed as this very array.
const MenuItemDecl* const menu_derby_standings[] = {standings_items, nullptr};
const MenuItemDecl* const menu_derby_results[] = {results_items, nullptr};

// Draws one column for each round reached, left to right, and builds the menu last. Besides
// drawing it updates derby_champion and uses up derby_tie, so a second call after a tie can show
// different figures.
void draw_derby_table(const MenuItemDecl* const* menu) {
    menu_clear_all();
    const int rounds = derby_rounds < 1 ? 1 : derby_rounds > 3 ? 3 : derby_rounds;
    // Stops at the champion's column even if derby_round has run past the number of rounds.
    const int last = derby_round < rounds ? derby_round : rounds;
    // One column for each round and one for the champion. Two rounds give 555 / 3 = 185 pixels,
    // with column centres at 83, 268 and 453.
    const int w = 555 / (rounds + 1);
    const bool standings = menu == menu_derby_standings;
    char name[NAME_BUFFER], line[32];
    int last_count = 0;
    for (int r = 0; r <= last; ++r) {
        // The column after the last round holds the champion alone, whatever round_counts says;
        // other columns are held to the eight slots a row has.
        const int n = r == rounds ? 1 : round_counts[r] > 8 ? 8 : round_counts[r];
        last_count = n;
        const int32_t x = (r + 1) * w - w / 2 - 10;
        for (int k = 0; k < n; ++k) {
            const uint16_t id = derby_hitters[r][k];
            // Rows are 30 pixels apart, and a column starts 10 pixels lower for each hitter fewer
            // than in the first round. With eight players, a column of eight starts at 100 and a
            // column of four at 140.
            const int32_t y = ((k * 3 + derby_players - n) * 20) / 2 + 100;
            fit_name_to_width(name_of(id), name, TABLE_STYLE, static_cast<int16_t>(w - 20));
            const bool batting = r == derby_round && k == derby_hitter;
            draw_text_at(TABLE_STYLE, x, y, batting ? BATTING_COLOUR : COLOUR_OWN, name);
            if (id == NONE) continue;
            int fr = r, fk = k;
            bool known = true;
            // A lone hitter is the champion, who has no figures in his own column. His home runs
            // and distance come from the round he won, where his slot has to be looked up because
            // ranking may have moved him.
            if (n == 1) {
                if (r == 0) continue;
                fr = r - 1;
                fk = slot_in_row(fr, id);
                known = fk >= 0;
            } else if (r == derby_round) {
                // In the round under way just the hitters up to the current one have figures.
                // After a tie derby_round has been stepped back to the round just played, so the
                // whole row is known. The begin and results screens show dashes here.
                known = standings && (derby_tie || k <= derby_hitter);
            }
            if (known && fr < 3)
                std::snprintf(line, sizeof line, "HR:%02d  L:%03d", derby_home_runs[fr][fk], derby_longest[fr][fk]);
            else
                std::snprintf(line, sizeof line, "HR:--  L:---");
            draw_text_at(TABLE_STYLE, x, y + 11, COLOUR_OWN, line);
        }
    }
    const uint16_t top = derby_hitters[last][0];
    // A champion exists only when the last column drawn holds one filled slot; otherwise an
    // earlier champion is wiped.
    derby_champion = last_count == 1 && top != NONE ? top : -1;
    derby_tie = 0;
    build_menu(menu, &menu_nodes);
}

void show_tourney_results() {
    pcx_to_bkgnd("pix\\tourney.pcx", 0);
    draw_derby_table(menu_derby_standings);
}

void show_derby_results() {
    next_action = nullptr;  // the match's end leaves it queued
    // The pointer's saved pixels belong to the standings the match replaced.
    pointer_hidden = 1;
    pcx_to_bkgnd("pix\\tourney.pcx", 0);
    draw_derby_table(menu_derby_results);
}

// Shows the champion's picture if there is one, then leaves by kind: the main menu for kind 0, the
// calendar for the all-star derby.
void derby_done() {
    if (derby_champion >= 0) {
        char name[NAME_BUFFER];
        // str_upper changes its text in place, so it works on a copy and leaves the player's
        // stored name alone.
        std::snprintf(name, sizeof name, "%s", name_of(static_cast<uint16_t>(derby_champion)));
        str_upper(name);
        show_picture_with_text("pix\\ttch.pcx", name, 241, 320 - shell_text_width(name, 3) / 2, scale_h(360), 1);
    }
    if (derby_kind == 0) {
        pcx_to_bkgnd("pix\\qkmow.pcx", 0);
        back_to_main_menu();
    } else {
        open_calendar();
    }
}


// Three rounds with eight players give 8, 4, 2, 1 and two rounds give 8, 2, 1. Two rounds need at
// least three players and three rounds at least five, because otherwise the first round would have
// nobody to drop.
int derby_bracket_count(int rounds, int players, int r) {
    if (rounds < 1 || rounds > 3 || players < 2 || players > 8 || r < 0 || r > rounds) return 0;
    if ((rounds == 2 && players < 3) || (rounds == 3 && players < 5)) return 0;
    if (r == 0) return players;
    return 1 << (rounds - r);  // 4, 2, 1 back from the champion
}

namespace {

// One hitter's result in the round being closed. The human flag travels with him because
// human_hitter is indexed by slot, and sorting changes the slots.
struct Ranked {
    uint16_t id;
    uint8_t home_runs;
    uint16_t longest;
    uint8_t human;
};

// Home runs by the season's batting lines, most first; ties keep the list's order.
void sort_by_home_runs(std::vector<uint16_t>& ids) {
    // Roster entries can carry other bits beside the id, so both are masked before they index the
    // batting lines.
    std::stable_sort(ids.begin(), ids.end(), [](uint16_t a, uint16_t b) {
        return season_record.season_batting_lines[a & PLAYER_ID_MASK].home_runs >
               season_record.season_batting_lines[b & PLAYER_ID_MASK].home_runs;
    });
}

// Puts the best home-run hitter of team1 in the first slot even if he is outside the league's top
// eight, then fills up with the league's leaders. If team1 has no players the leaders take all the
// slots. Slots left over stay empty, as derby_setup cleared them.
void pick_all_star_hitters() {
    std::vector<uint16_t> own, all;
    const int team1 = game_options.team1;
    for (int t = 0; t < CLUB_COUNT; ++t)
        for (uint16_t slot : season_record.season_rosters[t]) {
            if (!is_player_id(slot) || (slot & PLAYER_ID_MASK) == EMPTY_SLOT_ID) continue;
            const uint16_t id = slot & PLAYER_ID_MASK;
            all.push_back(id);
            if (t == team1) own.push_back(id);
        }
    sort_by_home_runs(own);
    sort_by_home_runs(all);
    int k = 0;
    if (!own.empty()) derby_hitters[0][k] = own[0], human_hitter[k++] = 1;
    for (uint16_t id : all) {
        if (k == 8) break;
        // The club's leader is in the league list too and already has slot 0; without this he
        // could bat twice.
        if (!own.empty() && id == own[0]) continue;
        derby_hitters[0][k] = id;
        human_hitter[k++] = team_of_player(id) == team1 ? 1 : 0;
    }
}

}  // namespace

void load_derby_candidates(int team) {
    // Cleared first because neither branch need fill all 25 entries, and a team number outside 0
    // to 29 fills none.
    for (uint16_t& id : derby_candidates) id = NONE;
    int n = 0;
    if (team >= 0 && team < CLUB_COUNT) {
        for (int s = 0; s < 25; ++s) {
            const uint16_t slot = season_record.season_rosters[team][s];
            if (!is_player_id(slot) || (slot & PLAYER_ID_MASK) == EMPTY_SLOT_ID || has_pitcher_profile(slot)) continue;
            // n advances only for hitters, so the list has no gaps where pitchers or empty roster
            // slots were passed over.
            derby_candidates[n++] = slot & PLAYER_ID_MASK;
        }
    } else if (team == 28 || team == 29) {
        for (int s = 0; s < 15; ++s) derby_candidates[s] = all_star_rosters[team - 28][s];
    }
}

// Must run before a derby's first round. The rows are emptied before the all-star hitters are
// picked, and the totals' empty first entry tells run_derby_round to seed them again.
void derby_setup(int kind) {
    derby_champion = -1;
    derby_kind = static_cast<uint8_t>(kind);
    for (DerbyTotal& t : derby_totals) t = {NONE, 0, 0, 0};
    for (auto& row : derby_hitters)
        for (uint16_t& id : row) id = NONE;
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 8; ++k) derby_home_runs[r][k] = 0, derby_longest[r][k] = 0;
    derby_team = 0;
    load_derby_candidates(0);
    derby_hitter = derby_inning = derby_round = 0;
    derby_tie = 0;
    if (kind == 1) {
        // These fixed settings overwrite the set-up screen's values. Eight hitters over two rounds
        // send two into the final.
        derby_players = 8, derby_rounds = 2, derby_innings = 1, derby_outs = 5;
        pick_all_star_hitters();
    }
    // Saved bytes can hold a pair the bracket forbids, which would replay the first round for ever.
    if (derby_players < 2 || derby_players > 8) derby_players = 2;
    if (derby_rounds < 1 || derby_rounds > 3) derby_rounds = 1;
    // These two limits keep the pair within what derby_bracket_count accepts: two players get one
    // round whatever was saved, and four players with three rounds get two.
    if (derby_players == 2) derby_rounds = 1;
    if (derby_players < 5 && derby_rounds == 3) derby_rounds = 2;
    round_counts[0] = derby_players;
}

// Adds the finished round to the totals, ranks its hitters and sends the best on. Returns 1 when a
// champion is found or derby_round is out of range, and 0 when another round, or the same one
// again, has to be played.
int run_derby_round() {
    const int R = derby_round;
    if (R < 1 || R > 3) return 1;
    derby_tie = 0;
    // Seeds the totals on a derby's first call. They keep the first round's order from then on and
    // are searched by id, since later rows are ranked differently.
    if (derby_totals[0].player == NONE)
        for (int k = 0; k < 8; ++k) derby_totals[k] = {derby_hitters[0][k], 0, 0, 0};
    const int count = round_counts[R - 1] > 8 ? 8 : round_counts[R - 1];
    Ranked rows[8];
    for (int k = 0; k < count; ++k) {
        const uint16_t id = derby_hitters[R - 1][k];
        rows[k] = {id, derby_home_runs[R - 1][k], derby_longest[R - 1][k], human_hitter[k]};
        // The test against NONE keeps an empty slot from matching an unused total. Outs are added
        // even for a round that ends in a tie, so a replay lowers the final rate.
        for (DerbyTotal& t : derby_totals)
            if (t.player == id && id != NONE) {
                t.home_runs = static_cast<uint16_t>(t.home_runs + rows[k].home_runs);
                t.outs = static_cast<uint16_t>(t.outs + derby_outs);
                if (rows[k].longest > t.longest) t.longest = rows[k].longest;
                break;
            }
    }
    // Orders by home runs, then by longest drive: 3 home runs at 430 feet pass 3 at 410. Each swap
    // starts again from the top. Full equals are never swapped, which keeps their batting order
    // and lets the loop end.
    for (int k = 0; k + 1 < count;) {
        const Ranked &a = rows[k], &b = rows[k + 1];
        if (b.home_runs > a.home_runs || (b.home_runs == a.home_runs && b.longest > a.longest)) {
            std::swap(rows[k], rows[k + 1]);
            k = 0;
        } else {
            ++k;
        }
    }
    // Nobody goes on without a home run. The rows are sorted, so the first zero marks the end:
    // where four places are open and the home runs are 5, 2, 0, 0, two go on.
    int going = derby_bracket_count(derby_rounds, derby_players, R);
    for (int k = 0; k < going && k < count; ++k)
        if (rows[k].home_runs == 0) going = k;
    if (going > count) going = count;
    for (int k = 0; k < 8; ++k) derby_hitters[R][k] = k < going ? rows[k].id : NONE;
    for (int k = 0; k < 8; ++k) human_hitter[k] = k < going ? rows[k].human : 0;
    round_counts[R] = static_cast<uint8_t>(going);
    // Nobody hit a home run. Stepping derby_round back makes the same row bat again, and derby_tie
    // lets the standings show the full round once.
    if (going == 0) {
        derby_tie = 1;
        --derby_round;
        return 0;
    }
    if (going == 1) {
        const uint16_t id = rows[0].id;
        for (const DerbyTotal& t : derby_totals)
            if (t.player == id) {
                // Home runs for every ten outs counted, in whole numbers: 12 home runs on 10 outs
                // give 12. The result is capped at 255 to fit the record's byte.
                const int rate = t.outs ? t.home_runs * 10 / t.outs : 0;
                const RankedRecord entry{id, t.longest, static_cast<uint8_t>(game_options.park_team),
                                         static_cast<uint8_t>(rate > 255 ? 255 : rate)};
                insert_ranked_record(entry);
                break;
            }
        // A champion can be found early, as when one hitter alone scores in the first of three
        // rounds. Shortening the derby to the rounds played makes the bracket draw him in its last
        // column.
        derby_rounds = static_cast<uint8_t>(R);
        return 1;
    }
    // With two left after the first round the next one is the final, so a three-round derby is cut
    // to two.
    if (going == 2 && R == 1) derby_rounds = 2;
    return 0;
}

void draw_derby_team_name() {
    char city[64];
    get_team_city_upper(city, derby_team);
    const int32_t x = 165 - shell_text_width(city, 0) / 2;
    draw_text_at(0, x + 1, 53, COLOUR_SHADOW, city);
    draw_text_at(0, x, 52, 172, city);
}

// Restores the background first so that old names do not show through, then draws the city and the
// items over it. Does nothing while no menu is built.
void redraw_derby_items() {
    if (!menu_nodes.head) return;
    restore_shell_background();
    draw_derby_team_name();
    menu_redraw(menu_nodes.head);
}

// Puts the chosen candidate in the first free slot, batted by the user. A hitter already in the
// row is refused, because the totals and the bracket look hitters up by id. A full row stays as it
// is.
void add_derby_hitter() {
    const int i = menu_choice;
    if (i >= 25 || derby_candidates[i] == NONE || is_derby_hitter(derby_candidates[i])) return;
    for (int k = 0; k < derby_players && k < 8; ++k)
        if (derby_hitters[0][k] == NONE) {
            derby_hitters[0][k] = derby_candidates[i];
            human_hitter[k] = 1;
            break;
        }
    redraw_derby_items();
}

void remove_derby_hitter() {
    const int n = derby_players > 8 ? 8 : derby_players;
    const int i = menu_choice;
    if (i >= n) return;
    // Closes the gap by moving later hitters up one slot, each with his human flag.
    for (int k = i; k + 1 < n; ++k) derby_hitters[0][k] = derby_hitters[0][k + 1], human_hitter[k] = human_hitter[k + 1];
    derby_hitters[0][n - 1] = NONE;
    human_hitter[n - 1] = 0;
    redraw_derby_items();
}

void toggle_human_hitter() {
    if (menu_choice < 8) human_hitter[menu_choice] ^= 1;
    redraw_derby_items();
}

void clear_derby_hitters() {
    for (uint16_t& id : derby_hitters[0]) id = NONE;
    redraw_derby_items();
}

// Keeps the hitters already chosen and draws random ids for the free slots. Duplicates are drawn
// again; this ends because the 33 ids differ and a derby has at most eight hitters.
void fill_derby_hitters() {
    while (count_derby_hitters() < derby_players) {
        const uint16_t id = derby_fill_ids[rand16() % 33];
        if (is_derby_hitter(id)) continue;
        for (int k = 0; k < derby_players && k < 8; ++k)
            if (derby_hitters[0][k] == NONE) {
                derby_hitters[0][k] = id;
                human_hitter[k] = 1;
                break;
            }
    }
    redraw_derby_items();
}

namespace {

// The arguments run in another order than the fields: next comes last here but before bound in
// MenuItemDecl.
constexpr MenuItemDecl decl(uint16_t type, uint16_t state, const char* text, MenuAction a, uint8_t* bound = nullptr,
                            int16_t pos = 0, uint8_t param = 0, MenuList next = nullptr) {
    return MenuItemDecl{type, state, text, a, next, bound, 0, pos, param};
}
constexpr MenuItemDecl build_action(MenuAction a, uint8_t param = 0, uint16_t state = 0, const char* text = nullptr) {
    return MenuItemDecl{TYPE_BUILD_ACTION, state, text, a, nullptr, nullptr, 0, 0, param};
}

void choose_derby_value() { select_option_choice(); }

constexpr int16_t CHOICE_ROW = 129, ROW_STEP = 13;
// A choice stores its value n as the item's param and points bound at the setting it belongs to,
// so choices sharing a byte form one group.
#define DERBY_CHOICE(type, text, byte, n, row, act) decl(type, NODE_CHOICE, text, act, &byte, row, n)

// OUTS shares item type 14 with ROUNDS and is placed below it: the rounds end at 155, the OUTS
// title is at 175 and its choices run from 191 to 230.
const MenuItemDecl derby_items[] = {
    build_action(load_decl_bkgnd, 0, 0, "pix\\tourney.pcx"),
    build_action(set_help_id, 1),
    build_action(play_decl_music, 7),
    decl(2, 0, nullptr, nullptr),
    decl(2, 0, nullptr, nullptr),
    decl(2, 0, nullptr, nullptr),
    decl(332, NODE_PLAIN, nullptr, open_current_on_main_background, nullptr, 0, 0, menu_main),
    decl(13, NODE_LABEL, "PLAYERS", nullptr, nullptr, CHOICE_ROW - ROW_STEP - 3),
    DERBY_CHOICE(13, "TWO", derby_players, 2, CHOICE_ROW, derby_players_choice),
    DERBY_CHOICE(13, "THREE", derby_players, 3, CHOICE_ROW + ROW_STEP, derby_players_choice),
    DERBY_CHOICE(13, "FOUR", derby_players, 4, CHOICE_ROW + 2 * ROW_STEP, derby_players_choice),
    DERBY_CHOICE(13, "FIVE", derby_players, 5, CHOICE_ROW + 3 * ROW_STEP, derby_players_choice),
    DERBY_CHOICE(13, "SIX", derby_players, 6, CHOICE_ROW + 4 * ROW_STEP, derby_players_choice),
    DERBY_CHOICE(13, "SEVEN", derby_players, 7, CHOICE_ROW + 5 * ROW_STEP, derby_players_choice),
    DERBY_CHOICE(13, "EIGHT", derby_players, 8, CHOICE_ROW + 6 * ROW_STEP, derby_players_choice),
    decl(14, NODE_LABEL, "ROUNDS", nullptr, nullptr, CHOICE_ROW - ROW_STEP - 3),
    DERBY_CHOICE(14, "ONE", derby_rounds, 1, CHOICE_ROW, choose_derby_value),
    DERBY_CHOICE(14, "TWO", derby_rounds, 2, CHOICE_ROW + ROW_STEP, choose_derby_value),
    DERBY_CHOICE(14, "THREE", derby_rounds, 3, CHOICE_ROW + 2 * ROW_STEP, choose_derby_value),
    decl(14, NODE_LABEL, "OUTS", nullptr, nullptr, 175),
    DERBY_CHOICE(14, "ONE", derby_outs, 1, 175 + ROW_STEP + 3, choose_derby_value),
    DERBY_CHOICE(14, "THREE", derby_outs, 3, 175 + 2 * ROW_STEP + 3, choose_derby_value),
    DERBY_CHOICE(14, "FIVE", derby_outs, 5, 175 + 3 * ROW_STEP + 3, choose_derby_value),
    DERBY_CHOICE(14, "TEN", derby_outs, 10, 175 + 4 * ROW_STEP + 3, choose_derby_value),
    decl(15, NODE_LABEL, "INNINGS", nullptr, nullptr, CHOICE_ROW - ROW_STEP - 3),
    DERBY_CHOICE(15, "ONE", derby_innings, 1, CHOICE_ROW, choose_derby_value),
    DERBY_CHOICE(15, "TWO", derby_innings, 2, CHOICE_ROW + ROW_STEP, choose_derby_value),
    DERBY_CHOICE(15, "THREE", derby_innings, 3, CHOICE_ROW + 2 * ROW_STEP, choose_derby_value),
    DERBY_CHOICE(15, "FOUR", derby_innings, 4, CHOICE_ROW + 3 * ROW_STEP, choose_derby_value),
    DERBY_CHOICE(15, "FIVE", derby_innings, 5, CHOICE_ROW + 4 * ROW_STEP, choose_derby_value),
    DERBY_CHOICE(15, "SIX", derby_innings, 6, CHOICE_ROW + 5 * ROW_STEP, choose_derby_value),
    DERBY_CHOICE(15, "SEVEN", derby_innings, 7, CHOICE_ROW + 6 * ROW_STEP, choose_derby_value),
    DERBY_CHOICE(15, "EIGHT", derby_innings, 8, CHOICE_ROW + 7 * ROW_STEP, choose_derby_value),
    DERBY_CHOICE(15, "NINE", derby_innings, 9, CHOICE_ROW + 8 * ROW_STEP, choose_derby_value),
    decl(337, NODE_PLAIN, "START", derby_start, nullptr, 290, 106),
    decl(337, NODE_PLAIN, "STADIUM", show_current_menu, nullptr, 330, 106, menu_park_derby),
    build_action(set_cursor_start, 0, 337),
    {},
};
#undef DERBY_CHOICE

// Lets the space bar fill the row and go straight to the begin screen. The key is cleared so it is
// not handled twice; 0 is returned once the selection has been replaced.
int derby_space_task() {
    if (last_key != ' ') return 1;
    last_key = 0;
    fill_derby_hitters();
    show_derby_begin();
    return 0;
}

// Reads derby_team at each call, so the logo follows the team without the step actions having to
// draw it.
int derby_logo_task() {
    lock_shell_surface(SHELL_BACK);
    draw_frame_ex(165, 345, derby_team, SET_LOGOS, COLOUR_OWN, 32767);
    unlock_shell_surface(SHELL_BACK);
    return 1;
}

int derby_alt_task() {
    if (switch_team_league()) {
        load_derby_candidates(derby_team);
        show_derby_league_picture();
        redraw_derby_items();
    }
    return 1;
}

void add_derby_space_task() { add_frame_task(derby_space_task); }
void add_derby_logo_task() { add_frame_task(derby_logo_task); }
void add_derby_alt_task() {
    // The target is set before the task is added, so that switch_team_league works on the derby's
    // team.
    team_picker_target = &derby_team;
    add_frame_task(derby_alt_task);
}

// Builds N items that differ in their param, the index an action later reads as menu_choice. The
// extra entry stays empty and ends the list.
template <size_t N>
constexpr std::array<MenuItemDecl, N + 1> derby_row(uint16_t type, MenuAction a) {
    std::array<MenuItemDecl, N + 1> out{};
    for (size_t i = 0; i < N; ++i) out[i] = decl(type, NODE_PLAIN, nullptr, a, nullptr, 0, static_cast<uint8_t>(i));
    return out;
}

const MenuItemDecl hitters_items[] = {
    build_action(set_help_id, 2),
    decl(331, NODE_PLAIN, nullptr, derby_hitters_back),
    decl(261, NODE_PLAIN, "CLEAR", clear_derby_hitters),
    decl(260, NODE_PLAIN, "FILL", fill_derby_hitters),
    decl(263, NODE_PLAIN, "BEGIN", show_derby_begin),
    decl(267, NODE_PLAIN, nullptr, derby_team_step, nullptr, 0, 0),
    decl(268, NODE_PLAIN, nullptr, derby_team_step, nullptr, 0, 1),
    build_action(add_derby_space_task),
    build_action(set_cursor_start, 0, 268),
    build_action(add_derby_logo_task),
    build_action(add_derby_alt_task),
    {},
};
// Fifteen candidates can be picked, though derby_candidates has room for 25.
constexpr auto candidate_items = derby_row<15>(269, add_derby_hitter);
constexpr auto hitter_items = derby_row<8>(270, remove_derby_hitter);
constexpr auto human_items = derby_row<8>(271, toggle_human_hitter);

const MenuItemDecl begin_items[] = {
    build_action(set_help_id, 1),
    decl(314, NODE_PLAIN, "BEGIN", derby_begin, nullptr, 0, 4),
    decl(331, NODE_PLAIN, nullptr, derby_start),
    build_action(set_cursor_start, 0, 314),
    {},
};

}  // namespace

const MenuItemDecl* const menu_derby[] = {derby_items, nullptr};
// The last two lists run in parallel: item k of each belongs to slot k of the first round's row,
// one removing the hitter and the other switching who bats for him.
const MenuItemDecl* const menu_derby_hitters[] = {hitters_items, candidate_items.data(), hitter_items.data(),
                                                  human_items.data(), nullptr};
const MenuItemDecl* const menu_derby_begin[] = {begin_items, nullptr};

void open_derby_menu(int kind) {
    game_options.choose_team_step = 4;
    derby_setup(kind);
    // The all-star derby has its settings and hitters from derby_setup, so it skips both choosing
    // screens.
    if (kind == 0) show_menu(menu_derby, 1, 1);
    else show_derby_begin();
}

void show_derby_league_picture() {
    const bool second = (derby_team >= 14 && derby_team <= 27) || derby_team == 29;
    pcx_to_bkgnd(second ? "PIX\\derbyNL.pcx" : "PIX\\derbyAL.pcx", 0);
}

// Opens the selection, and is also the way back from the begin screen. The all-star derby has no
// selection to return to, so there it leads to the calendar.
void derby_start() {
    if (derby_kind != 0) return return_to_calendar();
    // The number of players may have changed on the set-up screen since derby_setup stored it
    // here.
    round_counts[0] = derby_players;
    show_derby_league_picture();
    draw_derby_team_name();
    menu_clear_all();
    build_menu(menu_derby_hitters, &menu_nodes);
}

void derby_hitters_back() {
    if (derby_kind != 0) return return_to_calendar();
    clear_derby_hitters();
    show_menu(menu_derby, 0, 1);
}

// The two step items pass 0 for the previous team and 1 for the next. The background is loaded
// again only when the step crosses between the two league groups.
void derby_team_step() {
    const bool was_second = (derby_team >= 14 && derby_team <= 27) || derby_team == 29;
    derby_team = static_cast<uint8_t>(menu_choice ? next_team(derby_team) : prev_team(derby_team));
    load_derby_candidates(derby_team);
    const bool second = (derby_team >= 14 && derby_team <= 27) || derby_team == 29;
    if (second != was_second) show_derby_league_picture();
    redraw_derby_items();
}

void show_derby_begin() {
    derby_tie = 0;
    pcx_to_bkgnd("pix\\tourney.pcx", 0);
    draw_derby_table(menu_derby_begin);
}

// Kind 0 queues the match with its mode in menu_choice. The all-star derby starts here and control
// comes back afterwards, so skip_all_star_derby is called only if the match was not abandoned.
void derby_begin() {
    if (derby_kind == 0) {
        menu_choice = GM_DERBY;
        queue_next_game();
        return;
    }
    menu_clear_all();
    play_music_track(0);
    fade_from_black(16);
    show_loading_picture(false, false);
    fade_to_black(16);
    start_3d_game(GM_DERBY, NEW_GAME);
    if (!match_abandoned) skip_all_star_derby();
}
