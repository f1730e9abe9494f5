#include "frontend/season_slots.h"

#include <cstddef>
#include <cstring>

#include "foundation/options.h"
#include "frontend/calendar.h"
#include "frontend/main_menu.h"
#include "frontend/menu.h"
#include "frontend/transitions.h"
#include "frontend/next_game.h"
#include "frontend/preferences.h"
#include "frontend/season_items.h"
#include "league/record_book.h"
#include "league/season.h"

void reset_season_stats() { Init_Stats_For_Season(); }

void setup_new_season() {
    season_unsaved = 0;
    season_record.end_shown = 0;
    std::memset(season_record.game_choice_flags, 0, sizeof season_record.game_choice_flags);
    game_options.human_players = 1;
    game_mode = GM_SEASON;
    program_state = PS_FRONT_END;
    roster_side = 0;
    sync_calendar_month();
    PlayoffBracket& b = season_record.playoff_bracket;
    b.human_out = 0;
    b.season_over = 0;
    season_record.last_offer_day = -4;
    // The slots, champions and final winner undecided; seeds, series, shown and clinched
    // flags cleared, so the new season seeds its bracket afresh.
    auto* bytes = reinterpret_cast<uint8_t*>(&b);
    std::memset(bytes, NO_TEAM, offsetof(PlayoffBracket, human_out));
    std::memset(bytes + offsetof(PlayoffBracket, seed_wins), 0,
                offsetof(PlayoffBracket, unused) - offsetof(PlayoffBracket, seed_wins));
    set_next_opponent();
    fill_category_lists();
    reset_ballot_marks();
    clear_season_leaders();
}

void back_to_main_menu() {
    game_mode = 0;
    menu_player = 1;
    show_menu(menu_main, 0, 1);
}

void back_to_main_menu_zoomed() {
    run_transition(0, 0, 1, ZOOM_OUT, 1, 7);
    back_to_main_menu();
}
