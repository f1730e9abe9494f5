/*
 * Holds two separate things: a consistency check of the season schedules, and the credits screen.
 * The check looks up every game in the opponent's row and reports games that don't agree. The
 * credits build their menu once; turning a page then only loads another background and draws the
 * same nodes over it, with left and right polled by frame tasks.
 */
#include "frontend/credits.h"

#include <cstdio>
#include <cstring>

#include "foundation/teams.h"
#include "foundation/display.h"
#include "foundation/sound.h"
#include "frontend/ballot.h"
#include "frontend/main_loop.h"
#include "frontend/main_menu.h"
#include "frontend/options_menu.h"
#include "frontend/menu.h"
#include "frontend/options_menu.h"
#include "frontend/pictures.h"
#include "frontend/popups.h"
#include "frontend/standings_screen.h"
#include "league/schedule.h"

// An alias of the field in the saved ballot, so a change of page is a change of ballot_state.
uint8_t& ballot_page = ballot_state.ballot_page;
uint8_t ballot_team;

// Returns the number of findings, at most 20, where both loops stop; 20 can therefore mean more.
// When each club has one game a day, a disagreement between two clubs shows up twice, once from
// each row.
int check_schedule_rows(const ScheduleEntry* const rows[28], int length, char* text, size_t size) {
    int findings = 0, against_first = 0;
    size_t used = 0;
    if (size) text[0] = 0;
    auto finding = [&](const char* what, int team, int other, int day) {
        ++findings;
        // snprintf returns the length it wanted, so a cut line pushes used past size. This test
        // then keeps size - used from wrapping round; later findings are counted but not written.
        if (used >= size) return;
        const int n = std::snprintf(text + used, size - used, "%s: %s and %s on day %d of the %d-game schedule\n",
                                    what, team_short_names[team], other < 28 ? team_short_names[other] : "?", day,
                                    length);
        if (n > 0) used += static_cast<size_t>(n);
    };
    for (int t = 0; t < 28 && findings < 20; ++t)
        for (int g = 0; g < length && findings < 20; ++g) {
            const ScheduleEntry& e = rows[t][g];
            const int o = e.opponent & SCHED_TEAM;
            if (o == 0) ++against_first;
            if (o == t) {
                finding("plays itself", t, o, e.day);
                continue;
            }
            // Has to come before the search below, which indexes rows by the opponent.
            if (o >= 28) {
                finding("no such opponent", t, o, e.day);
                continue;
            }
            const ScheduleEntry* match = nullptr;
            for (int h = 0; h < length; ++h)
                if (rows[o][h].day == e.day) {
                    match = &rows[o][h];
                    break;
                }
            if (!match) finding("opponent has no game", t, o, e.day);
            else if ((match->opponent & SCHED_TEAM) != t) finding("opponent plays another club", t, o, e.day);
            else if ((match->opponent & SCHED_AWAY) == (e.opponent & SCHED_AWAY)) finding("same park bit", t, o, e.day);
        }
    (void)against_first;
    return findings;
}

void check_schedule() {
    static char work_text[4096];
    for (int code = 1; code <= 3; ++code) {
        const ScheduleEntry* rows[28];
        for (int t = 0; t < 28; ++t) rows[t] = schedule_row(code, t);
        check_schedule_rows(rows, season_length_of(code), work_text, sizeof work_text);
    }
}

uint8_t credits_page;

namespace {

constexpr int CREDITS_PAGES = 10;

int credits_left_task() { return on_press_call(new_press(ACT_LEFT), previous_credits_page); }
int credits_right_task() { return on_press_call(new_press(ACT_RIGHT), next_credits_page); }
void add_credits_left() { add_frame_task(credits_left_task); }
void add_credits_right() { add_frame_task(credits_right_task); }

constexpr MenuItemDecl action(MenuAction a, uint8_t param = 0, uint16_t state = 0) {
    return MenuItemDecl{TYPE_BUILD_ACTION, state, nullptr, a, nullptr, nullptr, 0, 0, param};
}

const MenuItemDecl credits_items[] = {
    action(add_credits_left),
    action(add_credits_right),
    MenuItemDecl{337, NODE_PLAIN, "DONE", credits_done, nullptr, nullptr, 0, 380, 165},
    MenuItemDecl{332, NODE_RESTING, nullptr, credits_done, nullptr, nullptr, 0, 0, 0},
    action(set_cursor_start, 0, 337),
    action(set_help_id, 6),
    {},
};

const MenuItemDecl* const menu_credits[] = {credits_items, nullptr};

}  // namespace

// The title is presented before the wait, which lasts 60 frames or until a press. The nodes must
// exist before show_credits_page, which lays them out.
void open_credits() {
    pcx_to_bkgnd("pix\\credtitl.pcx", 0);
    present_frame();
    play_music_track(5);
    wait_frames_or_press(60);
    credits_page = 0;
    menu_clear_all();
    build_menu_nodes(menu_credits, &menu_nodes);
    show_credits_page();
}

void show_credits_page() {
    char name[32];
    std::snprintf(name, sizeof name, "pix\\credits%d.pcx", credits_page % CREDITS_PAGES);
    pcx_to_bkgnd(name, 0);
    // The new background covers the buttons, so they are drawn again for each page.
    if (menu_nodes.head) layout_and_draw_menu(menu_nodes.head);
}

void next_credits_page() {
    credits_page = static_cast<uint8_t>((credits_page + 1) % CREDITS_PAGES);
    show_credits_page();
}

void previous_credits_page() {
    // Adding the page count first keeps the sum from going negative: page 0 gives (0 + 10 - 1) %
    // 10 = 9.
    credits_page = static_cast<uint8_t>((credits_page + CREDITS_PAGES - 1) % CREDITS_PAGES);
    show_credits_page();
}

// The credits play their own track, so the mode's music is started again on the way out.
void credits_done() {
    show_menu(menu_options_reload, 0, 0);
    play_mode_music();
}
