// The league leaders screen and its statistic columns: the sortable value of a
// player's or a club's column and its two selectors.
#pragma once
#include <cstdint>

extern uint8_t leaders_batting;  // 1 batting columns, 0 pitching columns
extern uint8_t leaders_filter;   // 0..2 players, 3..5 clubs, 6 + k the players of club k

// Batting: 0 BA, 1 AB, 2 H, 3 R, 4 HR, 5 RBI, 6 2B, 7 3B, 8 BB, 9 SB, 10 SLG, 11 OBP.
// Pitching: 0 the earned-run key, 1 G, 2 IP (outs), 3 H, 4 R, 5 ER, 6 W, 7 L, 8 S,
// 9 SHO, 10 K, 11 BB. Under the player filters 0..2 the averages and the earned-run
// key are negated for a player below the qualifying line.
int32_t stat_value(uint16_t id, int column);

// The screen's sort table: player ids, or club ids under the club filters; allocated
// while the screen is open (and while the all-star derby picks its hitters).
constexpr int LEADERS_TABLE_SIZE = 868;
extern uint16_t* leaders_table;
extern int32_t leaders_count;
extern uint8_t leaders_column;           // the sort column 0..11
extern int16_t leaders_first_row;        // the first entry shown, a multiple of 15
extern uint8_t leaders_previous_filter;  // where a club's players return to

void InitLLSortTable();
void FreeLLSortTable();
// The entries of the filter, in club and roster order; never more than the table holds.
void fill_leaders_list();
// Descending by stat_value, recomputed at every comparison.
void sort_leaders(uint16_t* table, int32_t count, int column);
// The printed forms of a value: the screen's (N/A for the unqualified in the sort
// column) and the manager's book's.
void format_leader_stat(uint16_t id, int column, char* text);
void format_book_stat(uint16_t id, int column, char* text);
// The rows of the page (with a fresh fill and sort when asked).
void draw_leaders(int resort);
// Heading k in the colour, and row k's rank and name: each sets the node's box.
struct MenuNode;
void draw_leaders_heading(MenuNode* node, int k, int16_t colour);
void draw_leaders_row_name(MenuNode* node, int row, int16_t colour);
// LAST 15 (type 300) with no earlier page, NEXT 15 (301) with no later one.
bool leaders_page_disabled(int type);
const char* leaders_group_name();

// The league leaders screen and its actions.
void open_league_leaders();
void toggle_leaders_kind();
void next_leaders_filter();
void choose_leaders_column();
void choose_leaders_row();
void leaders_previous_page();
void leaders_next_page();
void leaders_back();
