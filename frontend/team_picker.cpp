/*
 * Runs the team pickers of the exhibition, the season and the network game, and supplies the order
 * of teams and the wrapped club descriptions they show. An entry function points
 * team_picker_target at a byte of the game options and sets choose_team_step; the left and right
 * tasks then change that byte in place and redraw the page. The step selects the order of teams
 * and where DONE leads. The description text is loaded when a picker opens and stays in memory
 * until the choice is finished.
 */
#include "frontend/team_picker.h"

#include <cstring>

#include "engine/platform/memory.h"
#include "foundation/fatal.h"
#include "foundation/gamefile.h"
#include "foundation/options.h"
#include "foundation/stream_hold.h"
#include "foundation/teams.h"
#include "frontend/network_menu.h"
#include "frontend/item_helpers.h"
#include "frontend/main_loop.h"
#include "frontend/controller_sides.h"
#include "frontend/main_menu.h"
#include "frontend/menu.h"
#include "frontend/park_chooser.h"
#include "frontend/pictures.h"
#include "frontend/popups.h"
#include "frontend/preferences.h"
#include "frontend/season_slots.h"
#include "frontend/text.h"
#include "frontend/transitions.h"
#include "league/park.h"

char* team_descriptions;

namespace {

constexpr uint8_t UNSET_TEAM = 127;
// Neither limit counts the terminator; the buffers in wrap_text are one larger.
constexpr int WORD_MAX = 63;
constexpr int LINE_MAX = 255;
constexpr int TEXT_STYLE = 4;

// The exhibition picker's order: the first league with its all-star team, then the second.
constexpr uint8_t kOrder[TEAM_COUNT] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 28,
                                        14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 29};

// The inverse of kOrder: team 28 has place 14 and team 14 has place 15. A number that is not a
// team gives -1, which the callers turn into team 0.
int order_place(int team) {
    for (int i = 0; i < TEAM_COUNT; ++i)
        if (kOrder[i] == team) return i;
    return -1;
}

bool season_picker() { return game_options.choose_team_step == 3; }

bool line_end(char c) { return c == '\0' || c == '\r' || c == '\n'; }


constexpr MenuItemDecl title(const char* text) {
    return MenuItemDecl{1, NODE_PLAIN, text, nullptr, nullptr, nullptr, 0, 340, 0};
}

// The part shared by all the pickers; each adds a second list with its own title and way back. Two
// items, 337 and 17, lead to choose_team_done.
const MenuItemDecl picker_items[] = {
    build_action(load_decl_bkgnd, 0, 0, "PIX\\TEAMBUS.PCX"),
    build_action(set_help_id, 2),
    MenuItemDecl{337, NODE_PLAIN, "DONE", choose_team_done, nullptr, nullptr, 0, 378, 107},
    MenuItemDecl{17, NODE_PLAIN, nullptr, choose_team_done, nullptr, nullptr, 0, 0, 0},
    build_action(add_team_picker_left),
    build_action(add_team_picker_right),
    build_action(add_team_picker_alt),
    build_action(set_cursor_start, 0, 337),
    {},
};
const MenuItemDecl home_items[] = {title("CHOOSE HOME"), back_item(leave_team_choice, menu_exhibition), {}};
// Back from the away team reopens the home picker instead of leaving the choice.
const MenuItemDecl away_items[] = {title("CHOOSE AWAY"), back_item(choose_home_team), {}};
const MenuItemDecl season_team_items[] = {title("CHOOSE TEAM"), back_item(leave_team_choice, menu_season), {}};
// Esc from the network game's picker keeps the descriptions loaded.
const MenuItemDecl network_team_items[] = {title("CHOOSE TEAM"), back_item(open_current_on_main_background, menu_main),
                                           {}};

}  // namespace

const MenuItemDecl* const menu_choose_home[] = {picker_items, home_items, nullptr};
const MenuItemDecl* const menu_choose_away[] = {picker_items, away_items, nullptr};
const MenuItemDecl* const menu_choose_season_team[] = {picker_items, season_team_items, nullptr};
const MenuItemDecl* const menu_choose_network_team[] = {picker_items, network_team_items, nullptr};

int is_first_league(int team) { return (team >= 0 && team <= 13) || team == ALL_STAR_TEAM_1 ? 1 : 0; }

// In the season the clubs run in a ring, 27 being followed by 0, and 28 moves on to 14. In the
// exhibition 13 is followed by 28, then 14, and 29 by 0.
int next_team(int team) {
    if (season_picker()) {
        if (team == ALL_STAR_TEAM_1) return 14;
        if (team < 0 || team >= CLUB_COUNT) return 0;
        return (team + 1) % CLUB_COUNT;
    }
    const int i = order_place(team);
    return i < 0 ? 0 : kOrder[(i + 1) % TEAM_COUNT];
}

int prev_team(int team) {
    if (season_picker()) {
        if (team == ALL_STAR_TEAM_1) return 13;
        if (team == ALL_STAR_TEAM_2) return CLUB_COUNT - 1;
        if (team < 0 || team >= CLUB_COUNT) return 0;
        // Adding CLUB_COUNT - 1 steps back without a negative remainder: 0 becomes 27 and 5
        // becomes 4.
        return (team + CLUB_COUNT - 1) % CLUB_COUNT;
    }
    const int i = order_place(team);
    return i < 0 ? 0 : kOrder[(i + TEAM_COUNT - 1) % TEAM_COUNT];
}

// Clubs pair up 14 apart, 3 with 17. The all-star teams go to the first club of the other league,
// so a second switch does not return to them.
int other_league_team(int team) {
    if (team == ALL_STAR_TEAM_1) return 14;
    if (team == ALL_STAR_TEAM_2) return 0;
    if (team >= 14 && team < CLUB_COUNT) return team - 14;
    if (team >= 0 && team <= 13) return team + 14;
    return 0;
}

void fix_team_defaults() {
    GameOptions& o = game_options;
    if (o.team1 == UNSET_TEAM) o.team1 = ALL_STAR_TEAM_2;
    if (o.team2 == UNSET_TEAM) o.team2 = ALL_STAR_TEAM_1;
    // The league and the park are derived from team1, so its default must be filled in first.
    o.team1_league = is_first_league(o.team1) ? 0 : 1;
    if (o.park_team == UNSET_TEAM) o.park_team = static_cast<int8_t>(o.team1);
    clamp_park_index();
}

// Later calls return at once while the text is loaded. The stream hold is released on each way
// out, before fatal_error too.
void load_team_descriptions() {
    if (team_descriptions) return;
    stream_hold_begin();
    IoHandle* file = open_game_file(TEAM_DESCRIPTION_FILE, GAME_FILE_READ);
    if (!file) {
        stream_hold_end();
        fatal_error("Couldn't open teamdesc.txt for reading", -1);
    }
    int32_t size = IO_Seek(file, 0, IO_SEEK_END);
    // A failed seek counts as an empty file, which leaves an empty text and so no descriptions,
    // but no error.
    if (size < 0 || IO_Seek(file, 0, IO_SEEK_SET) != 0) size = 0;
    auto* block = static_cast<char*>(MEM_Alloc(size_t(size) + 1, 0));
    if (!block) {
        IO_Close(file);
        stream_hold_end();
        fatal_error("Not enough mem. for the team descriptions.", -1);
    }
    const int32_t got = size > 0 ? IO_Read(file, block, size) : 0;
    // A read that fails or comes up short still leaves a terminated text, because the end is set
    // from the bytes received.
    block[got > 0 ? got : 0] = '\0';  // the lines are read up to here and no further
    IO_Close(file);
    stream_hold_end();
    team_descriptions = block;
}

void free_team_descriptions() {
    if (team_descriptions) MEM_Free(team_descriptions);
    // Null makes a second call harmless and lets load_team_descriptions read the file again.
    team_descriptions = nullptr;
}

// Fills lines greedily: a word is tried on the current line, and if the result is too wide the
// line goes to the sink and the word starts the next one. The sink gets a local buffer that is
// reused, so it must copy a line it wants to keep.
void wrap_text(const char* text, int32_t max_width, WrappedLineSink sink, void* context) {
    char line[LINE_MAX + 1] = "";
    char trial[LINE_MAX + 1];
    int line_len = 0;
    const char* p = text;
    while (p && !line_end(*p)) {
        char word[WORD_MAX + 1];
        int n = 0;
        // Characters past the 63rd are skipped but still consumed, so an overlong word is cut and
        // does not run into the next.
        for (; !line_end(*p) && *p != ' '; ++p)
            if (n < WORD_MAX) word[n++] = *p == '*' ? '"' : *p;
        // The blank stays at the end of its word, which separates the words when they are joined
        // and counts towards the width.
        if (*p == ' ') {
            if (n < WORD_MAX) word[n++] = ' ';
            ++p;
        }
        word[n] = '\0';
        // Keeps the trial line within its buffer: with 250 characters in the line, at most 5 of a
        // longer word are added.
        const int take = n < LINE_MAX - line_len ? n : LINE_MAX - line_len;
        std::memcpy(trial, line, size_t(line_len));
        std::memcpy(trial + line_len, word, size_t(take));
        trial[line_len + take] = '\0';
        // A word wider than the line on its own starts no empty line.
        if (line_len == 0 || shell_text_width(trial, TEXT_STYLE) < max_width) {
            std::memcpy(line, trial, size_t(line_len + take) + 1);
            line_len += take;
        } else {
            sink(context, line);
            std::memcpy(line, word, size_t(n) + 1);
            line_len = n;
        }
    }
    // The last line never met a word that overflowed it, so it is handed over here; an empty text
    // yields no line.
    if (line_len) sink(context, line);
}

void draw_wrapped_text(const char* text, int32_t x, int32_t y, int32_t max_width, int32_t step) {
    // The sink is a plain function pointer and cannot capture, so the position travels through the
    // context pointer and moves down after each line.
    struct Pen {
        int32_t x, y, step;
    } pen{x, y, step};
    wrap_text(text, max_width, [](void* c, const char* line) {
        auto* p = static_cast<Pen*>(c);
        draw_text_at(TEXT_STYLE, p->x, p->y, COLOUR_OWN, line);
        p->y += p->step;
    }, &pen);
}

void show_team_description() {
    if (!team_picker_target) return;
    const int team = *team_picker_target;
    if (team >= TEAM_COUNT) return;
    char name[64];
    std::strncpy(name, team_city_names[size_t(team)], sizeof name - 1);
    // strncpy adds no terminator when the name fills the buffer.
    name[sizeof name - 1] = '\0';
    str_upper(name);
    draw_text_centred(0, 320, 55, 122, name);
    int16_t w = 0, h = 0;
    text_box_size(1, "A", &w, &h);
    // The text starts two lines of style 1 and 4 pixels below 100: with a height of 20 that is
    // 144.
    const int32_t y = 100 + 2 * h + 4;
    if (const char* line = team_description_line(team)) draw_wrapped_text(line, 85, y, 300, 15);
}

// Team n has line n of the file, counted from 0, found by skipping n line feeds. The result points
// into team_descriptions, so it is lost once that is freed, and it runs on past its own line;
// wrap_text stops at the line's end.
const char* team_description_line(int team) {
    if (team < 0 || team >= TEAM_COUNT) return nullptr;
    const char* line = team_descriptions;
    for (int i = 0; line && i < team; ++i) {
        line = std::strchr(line, '\n');
        if (line) ++line;
    }
    return line && *line ? line : nullptr;
}

void setup_team_picker(uint8_t default_team, uint8_t* team, uint8_t step) {
    team_picker_target = team;
    // Only an unset byte takes the default, so a team chosen earlier is still selected when the
    // picker is opened again.
    if (*team == UNSET_TEAM) *team = default_team;
    game_options.choose_team_step = step;
}

// team_picker_target must be set beforehand, as it is read without a test. A byte that is no team
// becomes 0.
void open_team_picker(MenuList list) {
    load_team_descriptions();
    if (*team_picker_target >= TEAM_COUNT) *team_picker_target = 0;
    game_options.team1_league = is_first_league(*team_picker_target) ? 0 : 1;
    refresh_and_rebuild(list);
    draw_team_picker_page();
}

void draw_team_picker_page() {
    show_team_description();
    layout_and_draw_menu(menu_nodes.head);
}

void pick_previous_team() {
    *team_picker_target = static_cast<uint8_t>(prev_team(*team_picker_target));
    // The screen is refreshed before the page is drawn, so the previous team's name and
    // description do not stay beneath the new ones.
    refresh_shell_screen();
    draw_team_picker_page();
}

void pick_next_team() {
    *team_picker_target = static_cast<uint8_t>(next_team(*team_picker_target));
    refresh_shell_screen();
    draw_team_picker_page();
}

void choose_home_team() {
    setup_team_picker(ALL_STAR_TEAM_2, &game_options.team1, 1);
    open_team_picker(menu_choose_home);
}

void choose_away_team() {
    game_options.choose_team_step = 2;
    setup_team_picker(ALL_STAR_TEAM_2, &game_options.team2, 2);
    if (game_options.human_players == 2) menu_player = 1;
    open_team_picker(menu_choose_away);
}

void choose_season_team() {
    run_transition(0, 0, 1, ZOOM_OUT, 1, 7);
    fix_team_defaults();
    // An all-star team cannot play a season. Both become 29 here, from which the season order
    // moves on to 0 or back to 27.
    if (game_options.team1 > CLUB_COUNT - 1) game_options.team1 = ALL_STAR_TEAM_2;
    reset_season_stats();
    game_options.park_team = static_cast<int8_t>(game_options.team1);
    // The target is set directly, because fix_team_defaults has already replaced an unset team.
    team_picker_target = &game_options.team1;
    game_options.choose_team_step = 3;
    open_team_picker(menu_choose_season_team);
}

void choose_network_team() {
    setup_team_picker(ALL_STAR_TEAM_2, &game_options.team1, 6);
    open_team_picker(menu_choose_network_team);
}

void choose_team_done() {
    // The exhibition passes through steps 1 and 2 and then chooses the park. The descriptions stay
    // loaded between those two and are freed where the picker is left.
    switch (game_options.choose_team_step) {
        case 1:
            // The home team's own park is the default, so this waits until that team is final.
            // clamp_park_index then deals with an all-star team, which is not a club.
            game_options.park_team = static_cast<int8_t>(game_options.team1);
            clamp_park_index();
            choose_away_team();
            break;
        case 2:
            menu_player = 1;
            show_menu(menu_park_exhibition, 0, 0);
            free_team_descriptions();
            break;
        case 3:
            open_list_on_main_background(menu_season_length);
            free_team_descriptions();
            break;
        case 6:
            open_list_on_main_background(menu_network);
            free_team_descriptions();
            break;
        default: break;
    }
}

int team_picker_left_task() { return on_press_call(new_press(ACT_LEFT), pick_previous_team); }
int team_picker_right_task() { return on_press_call(new_press(ACT_RIGHT), pick_next_team); }

int team_picker_alt_task() {
    // Redraws only when the league was in fact switched, so a frame without a change costs no
    // drawing.
    if (switch_team_league()) {
        refresh_shell_screen();
        draw_team_picker_page();
    }
    return 1;
}

// These run as build steps of picker_items. Moving to another team redraws the page without
// rebuilding the list, so it does not add the tasks again.
void add_team_picker_left() { add_frame_task(team_picker_left_task); }
void add_team_picker_right() { add_frame_task(team_picker_right_task); }
void add_team_picker_alt() { add_frame_task(team_picker_alt_task); }
