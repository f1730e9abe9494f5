/*
 * Runs the league leaders screen: a table of player or club ids is filled for the current filter,
 * sorted by one statistic and shown fifteen rows at a time. The sort and the printed cells both go
 * through stat_value, which reads the shared batting and filter selectors, so those must be set
 * before filling, sorting or drawing. An action changes a selector, returns to the first row and
 * redraws with a new sort, while paging only moves the first row and keeps the order. The table
 * has to be allocated before the first fill and is released on leaving.
 */
#include "frontend/leaders_screen.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "engine/platform/memory.h"
#include "foundation/fatal.h"
#include "frontend/calendar.h"
#include "frontend/item_helpers.h"
#include "frontend/menu.h"
#include "frontend/names.h"
#include "frontend/popups.h"
#include "frontend/pictures.h"
#include "frontend/text.h"
#include "frontend/transitions.h"

#include "foundation/teams.h"
#include "league/match_stats.h"
#include "league/players.h"
#include "league/season.h"

uint8_t leaders_batting = 1;
uint8_t leaders_filter;

namespace {

// Averages are held in thousandths, so 1000 is 1.000 and nothing higher is reported.
constexpr int32_t CAP = 1000;
// A low earned run average must rank high in a descending sort, so the key is this value minus the
// average in hundredths.
constexpr int32_t ERA_KEY_TOP = 9999;
// One below the lowest negated key, -9999, so pitchers with no average sort behind the unqualified
// ones.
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

// An id that is not valid yields all zeros rather than an error. A club is summed afresh from its
// roster on each call; nothing is cached.
Totals totals_of(uint16_t id, bool club) {
    Totals t{};
    if (!club) {
        if (is_player_id(id)) add_player(t, id, true);
        return t;
    }
    if (id >= CLUB_COUNT) return t;
    for (uint16_t slot : season_record.season_rosters[id]) {
        if (!is_player_id(slot) || (slot & PLAYER_ID_MASK) == EMPTY_SLOT_ID) continue;
        // Pitching counters are added only for players whose pitching index is in range; the rest
        // contribute batting alone.
        add_player(t, slot, player_of(slot).pitching_index < PITCHER_LIMIT);
    }
    return t;
}

// The product is widened to 64 bits before the division, which truncates: 2 of 3 gives 666. A zero
// denominator gives 0.
int32_t capped_ratio(uint32_t num, uint32_t den) {
    if (den == 0) return 0;
    const uint64_t v = static_cast<uint64_t>(num) * 1000 / den;
    return v > CAP ? CAP : static_cast<int32_t>(v);
}

}  // namespace

int32_t stat_value(uint16_t id, int column) {
    const bool club = leaders_filter >= 3 && leaders_filter <= 5;
    // Only filters 0 to 2 apply the qualifying line. Clubs, and the players of a single club (6
    // and up), keep positive values.
    const bool qualifying = leaders_filter < 3;
    const Totals t = totals_of(id, club);
    const int32_t games = qualifying ? team_games_to_date(id) : 0;
    if (leaders_batting) {
        // The line is three at-bats per game: after 50 games a player with 149 is short and one
        // with 150 qualifies. Negating the value sorts him below the qualified players yet keeps
        // its magnitude for printing.
        const bool short_of_line = qualifying && t.at_bats < 3u * static_cast<uint32_t>(games);
        auto average = [&](int32_t v) { return short_of_line ? -v : v; };
        switch (column) {
            case 0: {
                if (t.at_bats == 0) return 0;
                const uint32_t x = t.hits * 1000;
                // Adding the remainder before dividing rounds to nearest: 2 hits in 3 at-bats
                // gives (2000 + 2) / 3 = 667, and 1 in 3 gives 1001 / 3 = 333.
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
                // Total bases over at-bats: 20 singles, 5 doubles and 5 home runs in 100 at-bats
                // make 50 bases, hence 500. Slugging above 1.000 is held at 1000 by the cap.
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
            // Nine innings are 27 outs, and the factor 100 keeps two decimals: 10 earned runs in
            // 90 outs give 27000 / 90 = 300, or 3.00, and the key 9699.
            const uint64_t e = static_cast<uint64_t>(t.earned) * 2700 / t.outs;
            const int32_t key = ERA_KEY_TOP - (e > ERA_KEY_TOP ? ERA_KEY_TOP : static_cast<int32_t>(e));
            // The pitching line is one full inning per game; a pitcher below it gets the negated
            // key, such as -9699.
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

uint16_t* leaders_table;
int32_t leaders_count;
uint8_t leaders_column;
int16_t leaders_first_row;
uint8_t leaders_previous_filter;

namespace {

constexpr int ROWS = 15;
constexpr int STYLE = 5;
constexpr int16_t column_x[12] = {178, 218, 257, 296, 335, 374, 413, 452, 491, 530, 569, 608};
const char* const batting_heads[12] = {"BA", "AB", "H", "R", "HR", "RBI", "2B", "3B", "BB", "SB", "SLG", "OBP"};
const char* const pitching_heads[12] = {"ERA", "G", "IP", "H", "R", "ER", "W", "L", "S", "SHO", "K", "BB"};
const char* const group_names[6] = {"Majors", "AL Players", "NL Players", "Teams", "AL Teams", "NL Teams"};

// These three batting columns hold thousandths and may be negative; the other batting columns are
// plain counts.
bool is_average(int column) { return leaders_batting && (column == 0 || column == 10 || column == 11); }

// A value of -305 prints N/A in the screen's sort column but .305 in other columns and in the
// book. Zero also prints N/A in the sort column, since the test is v < 1. The buffer must hold 16
// bytes.
void print_average(int32_t v, bool sorted, bool book, char* text) {
    const int32_t magnitude = std::abs(v);
    if (v >= 1000 || (magnitude >= 1000 && (book || !sorted))) std::snprintf(text, 16, "1.000");
    else if (!book && v < 1 && sorted) std::snprintf(text, 16, "N/A");
    else std::snprintf(text, 16, ".%03d", static_cast<int>(magnitude));
}

// Undoes the key from stat_value: 9699 and -9699 both come back to 300 and print 3.00. The
// literals here must stay in step with NO_ERA and ERA_KEY_TOP.
void print_era(int32_t v, bool sorted, bool book, char* text) {
    if (v == -10000 || (v < 0 && sorted && !book)) {
        std::snprintf(text, 16, "N/A");
        return;
    }
    const int32_t e = v >= 0 ? 9999 - v : v + 9999;
    std::snprintf(text, 16, "%d.%02d", static_cast<int>(e / 100), static_cast<int>(e % 100));
}

void format_stat(uint16_t id, int column, char* text, bool book) {
    const int32_t v = stat_value(id, column);
    const bool sorted = column == leaders_column;
    if (is_average(column)) return print_average(v, sorted, book, text);
    if (!leaders_batting && column == 0) return print_era(v, sorted, book, text);
    if (!leaders_batting && column == 2) {
        // Innings print as whole innings and leftover outs, so 100 outs read 33.1.
        std::snprintf(text, 16, "%d.%d", static_cast<int>(v / 3), static_cast<int>(v % 3));
        return;
    }
    std::snprintf(text, 16, "%d", static_cast<int>(v));
}

// Stops when the table is full and skips empty slots; on the pitching side it also skips players
// without a pitching record in range. Ids are stored masked, so they can index player records
// directly.
void add_club_players(int club) {
    for (uint16_t slot : season_record.season_rosters[club]) {
        if (leaders_count >= LEADERS_TABLE_SIZE) return;
        if (!is_player_id(slot) || (slot & PLAYER_ID_MASK) == EMPTY_SLOT_ID) continue;
        if (!leaders_batting && player_of(slot).pitching_index >= PITCHER_LIMIT) continue;
        leaders_table[leaders_count++] = slot & PLAYER_ID_MASK;
    }
}

// The page's rows, its headings and buttons drawn again over the clean picture.
void redraw_leaders(int resort) {
    refresh_shell_screen();
    draw_leaders(resort);
    // The menu goes last because its row names and headings read the table and column that
    // draw_leaders has just brought up to date.
    if (menu_nodes.head) menu_redraw(menu_nodes.head);
}

}  // namespace

// Calling this again while the table exists keeps the same table and its contents.
void InitLLSortTable() {
    if (leaders_table) return;
    leaders_table = static_cast<uint16_t*>(MEM_Alloc(LEADERS_TABLE_SIZE * sizeof(uint16_t), 0));
    if (!leaders_table) fatal_error("InitLLSortTable MEM_Alloc failed", -1);
}

void FreeLLSortTable() {
    if (leaders_table) MEM_Free(leaders_table);
    // Resetting the pointer makes a second free harmless and lets the next InitLLSortTable
    // allocate again.
    leaders_table = nullptr;
}

void fill_leaders_list() {
    leaders_count = 0;
    if (!leaders_table) return;
    const int f = leaders_filter;
    if (f >= 3 && f <= 5) {
        // Clubs 0 to 13 form the first league and 14 upward the second; filter 3 spans both.
        const int first = f == 5 ? 14 : 0, last = f == 4 ? 14 : CLUB_COUNT;
        for (int t = first; t < last; ++t) leaders_table[leaders_count++] = static_cast<uint16_t>(t);
        return;
    }
    if (f >= 6) {
        if (f - 6 < CLUB_COUNT) add_club_players(f - 6);
        return;
    }
    // The same split applies to players: filter 1 takes the first league's rosters, 2 the second's
    // and 0 both.
    const int first = f == 2 ? 14 : 0, last = f == 1 ? 14 : CLUB_COUNT;
    for (int t = first; t < last; ++t) add_club_players(t);
}

void sort_leaders(uint16_t* table, int32_t count, int column) {
    // A shell sort with gaps 1, 4, 13 and so on: for 100 entries the gap grows to 13, then passes
    // run at 13, 4 and 1. Equal values may change their relative order. The selectors behind
    // stat_value must not change during the sort.
    int32_t h = 1;
    while (h <= count / 9) h = 3 * h + 1;
    for (; h > 0; h /= 3)
        for (int32_t i = h; i < count; ++i) {
            const uint16_t id = table[i];
            const int32_t v = stat_value(id, column);
            int32_t j = i;
            for (; j >= h && stat_value(table[j - h], column) < v; j -= h) table[j] = table[j - h];
            table[j] = id;
        }
}

void format_leader_stat(uint16_t id, int column, char* text) { format_stat(id, column, text, false); }
void format_book_stat(uint16_t id, int column, char* text) { format_stat(id, column, text, true); }

// Passing 0 reuses the present order, which is enough for paging; any change of filter, kind or
// column needs a nonzero value.
void draw_leaders(int resort) {
    if (resort) {
        fill_leaders_list();
        if (leaders_table) sort_leaders(leaders_table, leaders_count, leaders_column);
    }
    char text[16];
    for (int r = 0; r < ROWS && leaders_first_row + r < leaders_count; ++r)
        for (int c = 0; c < 12; ++c) {
            format_leader_stat(leaders_table[leaders_first_row + r], c, text);
            draw_text_centred(STYLE, column_x[c], r * 16 + 98, c == leaders_column ? 1 : COLOUR_GREY, text);
        }
}

void draw_leaders_heading(MenuNode* node, int k, int16_t colour) {
    const char* head = (leaders_batting ? batting_heads : pitching_heads)[k < 12 ? k : 0];
    draw_text_with_box(node, head, colour, column_x[k < 12 ? k : 0] - shell_text_width(head, STYLE) / 2, 83, STYLE);
}

void draw_leaders_row_name(MenuNode* node, int row, int16_t colour) {
    const int32_t entry = leaders_first_row + row;
    // A row past the end of the list loses its box, so a short last page leaves no stale one
    // behind.
    if (row >= ROWS || !leaders_table || entry >= leaders_count) return clear_node_box(node);
    const uint16_t id = leaders_table[entry];
    char name[NAME_BUFFER], text[NAME_BUFFER + 16];
    if (leaders_filter >= 3 && leaders_filter <= 5) {
        std::snprintf(name, sizeof name, "%s", id < CLUB_COUNT ? team_short_names[id] : "");
    } else {
        const char* full = player_of(id).name;
        abbreviate_first_name(full ? full : "", name);
        // Names of 111 pixels or more are cut to 110, which keeps them clear of the first
        // statistic column, centred at 178.
        if (shell_text_width(name, STYLE) >= 111) truncate_to_width(name, STYLE, 110);
    }
    std::snprintf(text, sizeof text, "%d %s", static_cast<int>(entry + 1), name);
    draw_text_with_box(node, text, colour, 10, row * 16 + 98, STYLE);
}

// With 40 entries the next button is live at first row 15 (30 < 40) and disabled at 30 (45 >= 40).
bool leaders_page_disabled(int type) {
    return type == 300 ? leaders_first_row == 0 : leaders_first_row + ROWS >= leaders_count;
}

const char* leaders_group_name() {
    if (leaders_filter < 6) return group_names[leaders_filter];
    return leaders_filter - 6 < CLUB_COUNT ? team_short_names[leaders_filter - 6] : "";
}

// The sort column index is kept across the switch, so column 4 turns from home runs into runs
// allowed.
void toggle_leaders_kind() {
    leaders_batting ^= 1;
    leaders_first_row = 0;
    redraw_leaders(1);
}

void next_leaders_filter() {
    // Filters 0 to 5 cycle and wrap to 0; from a single club's players the button goes back to the
    // club list they were opened from.
    leaders_filter = leaders_filter >= 6 ? leaders_previous_filter : leaders_filter == 5 ? 0 : leaders_filter + 1;
    leaders_first_row = 0;
    redraw_leaders(1);
}

void choose_leaders_column() {
    // Choosing the current sort column again does nothing; the order is never reversed.
    if (menu_choice == leaders_column || menu_choice >= 12) return;
    leaders_column = menu_choice;
    leaders_first_row = 0;
    redraw_leaders(1);
}

void choose_leaders_row() {
    const int32_t entry = leaders_first_row + menu_choice;
    // Only the club filters react, because only then does the table hold club ids that can be
    // opened.
    if (menu_choice >= ROWS || !leaders_table || entry >= leaders_count || leaders_filter < 3 || leaders_filter > 5)
        return;
    leaders_previous_filter = leaders_filter;
    // Club 13 becomes filter 19. The old filter has to be saved first, as this line overwrites it.
    leaders_filter = static_cast<uint8_t>(6 + leaders_table[entry]);
    leaders_first_row = 0;
    redraw_leaders(1);
}

void leaders_previous_page() {
    // Stepping back stops at 0, so the first row never goes negative.
    leaders_first_row = static_cast<int16_t>(leaders_first_row >= ROWS ? leaders_first_row - ROWS : 0);
    redraw_leaders(0);
}

void leaders_next_page() {
    if (leaders_first_row + ROWS < leaders_count) leaders_first_row = static_cast<int16_t>(leaders_first_row + ROWS);
    redraw_leaders(0);
}

namespace {

constexpr MenuItemDecl action(MenuAction a, uint8_t param = 0, uint16_t state = 0) {
    return MenuItemDecl{TYPE_BUILD_ACTION, state, nullptr, a, nullptr, nullptr, 0, 0, param};
}
constexpr MenuItemDecl item(uint16_t type, MenuAction a, uint8_t param = 0, int16_t pos = 0) {
    return MenuItemDecl{type, NODE_PLAIN, nullptr, a, nullptr, nullptr, 0, pos, param};
}

// Twelve headings take types 223 to 234 and fifteen rows 235 to 249. The 28th element stays zeroed
// and ends the list, as the empty entry does in leaders_items.
constexpr std::array<MenuItemDecl, 28> leaders_columns_and_rows() {
    std::array<MenuItemDecl, 28> out{};
    for (int k = 0; k < 12; ++k) out[size_t(k)] = item(static_cast<uint16_t>(223 + k), choose_leaders_column, uint8_t(k));
    for (int k = 0; k < 15; ++k) out[size_t(12 + k)] = item(static_cast<uint16_t>(235 + k), choose_leaders_row, uint8_t(k));
    return out;
}

const MenuItemDecl leaders_items[] = {
    action(set_help_id, 1),
    item(219, toggle_leaders_kind),
    item(220, next_leaders_filter),
    item(332, leaders_back),
    action(set_cursor_start, 0, 219),
    item(300, leaders_previous_page, 0, 370),
    item(301, leaders_next_page, 0, 386),
    {},
};
constexpr auto leaders_cells = leaders_columns_and_rows();

const MenuItemDecl* const menu_leaders[] = {leaders_items, leaders_cells.data(), nullptr};

}  // namespace

// Order matters: the table must exist and the selectors be reset before draw_leaders fills and
// sorts, and the list must be ready before the menu nodes that show it are built.
void open_league_leaders() {
    run_transition(0, 0, 1, ZOOM_OUT, 1, 7);
    InitLLSortTable();
    pcx_to_bkgnd("pix\\lleaders.pcx", 0);
    leaders_batting = 1;
    leaders_filter = leaders_previous_filter = 0;
    leaders_column = 0;
    leaders_first_row = 0;
    draw_leaders(1);
    menu_clear_all();
    build_menu(menu_leaders, &menu_nodes);
}

void leaders_back() {
    // The sort table lives only as long as the screen, so it is released before leaving.
    FreeLLSortTable();
    leave_roster_screen();
}
