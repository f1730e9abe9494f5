/*
 * Runs the roster screen on which the human club promotes, releases, signs and trades players. The
 * menu's toggles set bytes in left_marks and right_marks, and each action turns those marks into
 * changes of season_record, then redraws. Releases and trades go through a dialog that shares one
 * confirm button, with moves_release_dialog telling the two apart. game_options.trade_partner
 * selects the right-hand list, and trade_screen_state tells whether the dialog shows the
 * computer's offer or the player's own. open_moves_from_book is the entry that may create a
 * computer offer before the screen appears.
 */
#include "frontend/player_moves.h"

#include <cstdio>
#include <cstring>

#include "foundation/display.h"
#include "foundation/options.h"
#include "foundation/sprfile.h"
#include "foundation/teams.h"
#include "frontend/item_draw.h"
#include "frontend/item_helpers.h"
#include "frontend/main_loop.h"
#include "frontend/menu_frame.h"
#include "frontend/names.h"
#include "frontend/pictures.h"
#include "frontend/popups.h"
#include "frontend/preferences.h"
#include "frontend/roster_book.h"
#include "frontend/roster_items.h"
#include "frontend/standings_screen.h"
#include "frontend/surfaces.h"
#include "frontend/text.h"
#include "league/players.h"
#include "league/season.h"
#include "league/trade_scripts.h"
#include "league/trades.h"
#include "onfield/random.h"

uint8_t left_marks[LEFT_MARKS];
uint8_t right_marks[RIGHT_MARKS];
uint8_t moves_release_dialog;
const char* trade_message;

namespace {

// Flag kept in a roster entry beside the player id. It has to be masked off before an id is
// compared or stored in another list.
constexpr uint16_t IN_LINEUP = 0x8000;
constexpr int NAME_STYLE = 4;
constexpr const char* POOL_FULL_TEXT = "The free-agent list is full.\rRelease fewer players.";

uint16_t* human_roster() { return season_record.season_rosters[game_options.team1 % TEAM_COUNT]; }
// Any value below 0x80 is a club; with that bit set the right list is the free agents, while the
// low bits still remember the club.
bool partner_is_club() { return game_options.trade_partner < FREE_AGENTS; }
int partner() { return game_options.trade_partner; }

int count(const uint8_t* marks, int from, int to) {
    int n = 0;
    for (int i = from; i < to; ++i) n += marks[i] != 0;
    return n;
}

void clear_marks() {
    std::memset(left_marks, 0, sizeof left_marks);
    std::memset(right_marks, 0, sizeof right_marks);
}

void draw_logos() {
    draw_team_logo(65, 39, game_options.team1);
    if (partner_is_club()) {
        draw_team_logo(425, 39, partner());
        lock_shell_surface(SHELL_BACK);
        draw_frame(316, 287, 20, SET_PLMV);
        unlock_shell_surface(SHELL_BACK);
    }
}

void redraw_moves() {
    refresh_shell_screen();
    draw_logos();
    menu_redraw(menu_nodes.head);
}

void toggle_mark() {
    if (menu_value) *menu_value = *menu_value ? 0 : 1;
    redraw_moves();
}

// Steps to the next or previous club of the partner's league, never the human club.
void step_partner(int direction) {
    int p = partner() & 0x7F;
    if (p >= CLUB_COUNT) p = 0;
    for (int tries = 0; tries < 2; ++tries) {
        if (direction > 0) p = p == 13 ? 0 : p == 27 ? 14 : p + 1;
        else p = p == 0 ? 13 : p == 14 ? 27 : p - 1;
        if (p != game_options.team1) break;
    }
    game_options.trade_partner = static_cast<uint8_t>(p);
}

// Right marks are slot numbers in the old partner's list and would point at other players in the
// new one. The left marks still fit and are kept.
void partner_changed() {
    std::memset(right_marks, 0, sizeof right_marks);
    open_player_moves(0);
}

void text(int32_t x, int32_t y, const char* s) { draw_text_at(NAME_STYLE, x, y, 1, s); }

// Only names that are drawn move y down by 17, so marked empty slots leave no gaps. A null roster
// draws nothing.
void list_names(const uint8_t* marks, int n, const uint16_t* roster, int32_t x, bool abbreviate) {
    int32_t y = 130;
    for (int i = 0; i < n; ++i) {
        if (!marks[i] || !roster || !usable_player_id(roster[i])) continue;
        char name[NAME_BUFFER];
        if (abbreviate) abbreviate_first_name(player_of(roster[i]).name, name);
        else std::snprintf(name, sizeof name, "%s", player_of(roster[i]).name);
        text(x, y, name);
        y += 17;
    }
}

const char* const RATING_NAMES[19] = {
    "CATCHER",        "PITCHER",       "FIRST BASEMAN", "SECOND BASEMAN", "SHORT STOP",     "THIRD BASEMAN",
    "RIGHT FIELDER",  "CENTER FIELDER", "LEFT FIELDER", "DESIGNATED HITTER", "OUTFIELDER",  "INFIELDER",
    "UTILITY PLAYER", "RS PITCHER",    "LS PITCHER",    "RR PITCHER",     "LR PITCHER",     "RC PITCHER",
    "LC PITCHER",
};
const char* rating_name(int code) { return code >= 0 && code < 19 ? RATING_NAMES[code] : ""; }

// The format must hold exactly one %s, which receives the city in capitals. A team outside the
// table gives an empty city.
void city_upper(char* out, size_t n, const char* format, int team) {
    char city[40];
    std::snprintf(city, sizeof city, "%s", team >= 0 && team < TEAM_COUNT ? team_city_names[size_t(team)] : "");
    str_upper(city);
    std::snprintf(out, n, format, city);
}

// Without a computer offer on show, it hints at up to two positions the partner lacks, where -1
// means none and a repeated position is named once. With one, showing it moves offer_state to 1,
// which stops the VIEW button blinking.
void show_offer_dialog() {
    moves_release_dialog = 0;
    overlay_pcx("pix\\tel_offr.pcx", 0, 0);
    char line[80];
    if (!offer_on_show()) {
        const int first = team_position_rating(partner(), 0);
        if (first != -1) {
            city_upper(line, sizeof line, "%s MAY NEED A GOOD", partner());
            text(163, 249, line);
            const int second = team_position_rating(partner(), 1);
            if (second != -1 && second != first)
                std::snprintf(line, sizeof line, "%s OR %s...", rating_name(first), rating_name(second));
            else std::snprintf(line, sizeof line, "%s...", rating_name(first));
            text(163, 266, line);
        }
    } else {
        season_record.offer_state = 1;
        text(163, 249, "YOU HAVE AN OFFER");
        city_upper(line, sizeof line, "FROM %s.", static_cast<int>(season_record.offer_cpu_team));
        text(163, 266, line);
    }
    list_names(left_marks, LEFT_MARKS, human_roster(), 163, true);
    // Only 33 marks are read, since a club's roster has no slots 33-35; those exist just in the
    // pool.
    list_names(right_marks, 33, right_roster(), 345, true);
    show_menu_items(menu_trade_confirm);
}

// Fills a trade list from the marks over a 33-slot roster: ids with their marks
// cleared, ended by the end mark.
int build_list(const uint8_t* marks, const uint16_t* roster, uint16_t out[6]) {
    int n = 0;
    for (int s = 0; s < 33 && n < 5; ++s)
        if (marks[s] && roster[s] != NO_PLAYER) out[n++] = roster[s] & PLAYER_ID_MASK;
    out[n] = TRADE_LIST_END;
    return n;
}

bool list_on_roster(const uint16_t* list, int team) {
    for (int i = 0; i < 6 && list[i] != TRADE_LIST_END; ++i)
        if (list[i] != NO_PLAYER && !player_on_season_roster(list[i], team)) return false;
    return true;
}

// The computer's offer may still be carried out: it stands, it was made to this
// club, and every player in it is still where the offer found him.
bool offer_is_live() {
    const SeasonRecord& r = season_record;
    return r.offer_state != 0 && r.offer_human_team == game_options.team1 && r.offer_cpu_team < CLUB_COUNT &&
           list_on_roster(r.offer_human_list, game_options.team1) &&
           list_on_roster(r.offer_cpu_list, static_cast<int>(r.offer_cpu_team));
}

// Shows the text at once and holds it for 60 frames or until a press. Callers redraw the screen
// afterwards, which would wipe the message if it came first.
void show_message(const char* message) {
    trade_message = message;
    text(163, 283, message);
    present_frame();
    wait_frames_or_press(60);
}

void item(MenuItemDecl* d, uint16_t type, MenuAction a, uint16_t state = NODE_PLAIN, uint8_t* bound = nullptr) {
    *d = MenuItemDecl{type, state, nullptr, a, nullptr, bound, 0, 0, 0};
}

// The VIEW button (the last type-131 item) redrawn each frame unless hot: its own
// colours while an offer was seen, blinking every 8 frames while one is new, else grey.
int blink_item_task() {
    static uint32_t frames;
    ++frames;
    MenuNode* view = nullptr;
    for (MenuNode* n = menu_nodes.head; n; n = n->next)
        if (n->decl->type == 131) view = n;
    // The confirm menu has no item of type 131, so while a dialog is up nothing is found and
    // nothing is drawn.
    if (!view || view == hot_node) return 1;
    const uint32_t state = season_record.offer_state;
    const int16_t colour = state == 1 ? -1 : state == 2 ? ((frames / 8) % 2 ? 238 : -1) : COLOUR_GREY;
    draw_menu_item(view, colour);
    return 1;
}
void add_blink_item_task() { add_frame_task(blink_item_task); }

MenuItemDecl moves_items[17 + LEFT_MARKS + RIGHT_MARKS];
MenuItemDecl confirm_items[8];

void back_to_book() { open_roster(); }

// Fills both menu arrays during static initialization. Left slots take types 132-164 and right
// slots 167-202, just below the dialog's 203-208, so larger mark arrays would run into the next
// range. The confirm list uses all eight of its places, so another item there needs a bigger
// array.
const bool lists_built = [] {
    MenuItemDecl* d = moves_items;
    *d++ = MenuItemDecl{TYPE_BUILD_ACTION, 0, nullptr, set_help_id, nullptr, nullptr, 0, 0, 3};
    *d = MenuItemDecl{331, NODE_PLAIN, nullptr, back_to_book, nullptr, nullptr, 0, 0, 2};
    ++d;
    item(d++, 296, other_league_partner);
    item(d++, 298, previous_partner);
    item(d++, 299, next_partner);
    item(d++, 297, toggle_free_agents);
    item(d++, 128, promote_demote);
    item(d++, 129, confirm_release_dialog);
    item(d++, 130, offer_or_sign);
    item(d++, 131, view_offer);
    for (int i = 0; i < LEFT_MARKS; ++i) item(d++, static_cast<uint16_t>(132 + i), toggle_mark, NODE_TOGGLE, &left_marks[i]);
    for (int i = 0; i < RIGHT_MARKS; ++i)
        item(d++, static_cast<uint16_t>(167 + i), toggle_mark, NODE_TOGGLE, &right_marks[i]);
    *d++ = MenuItemDecl{TYPE_BUILD_ACTION, 132, nullptr, set_cursor_start, nullptr, nullptr, 0, 0, 0};
    *d++ = MenuItemDecl{TYPE_BUILD_ACTION, 0, nullptr, add_blink_item_task, nullptr, nullptr, 0, 0, 0};
    *d = {};
    MenuItemDecl* c = confirm_items;
    *c++ = MenuItemDecl{TYPE_BUILD_ACTION, 0, nullptr, set_help_id, nullptr, nullptr, 0, 0, 0};
    item(c++, 203, confirm_trade_dialog);
    item(c++, 204, back_from_dialog);
    item(c++, 205, decline_offer);
    item(c++, 206, nullptr);
    item(c++, 207, nullptr);
    item(c++, 208, nullptr);
    *c = {};
    return true;
}();

}  // namespace

const MenuItemDecl* const menu_player_moves[] = {moves_items, nullptr};
const MenuItemDecl* const menu_trade_confirm[] = {confirm_items, nullptr};

int left_active_marked() { return count(left_marks, 0, FIRST_RESERVE); }
int left_reserve_marked() { return count(left_marks, FIRST_RESERVE, LEFT_MARKS); }
int right_active_marked() { return count(right_marks, 0, FIRST_RESERVE); }
int right_reserve_marked() { return count(right_marks, FIRST_RESERVE, 33); }
int right_marked() { return count(right_marks, 0, RIGHT_MARKS); }
int offer_on_show() { return season_record.trade_screen_state != 0; }

int filled_reserve_slots() {
    const uint16_t* r = human_roster();
    int n = 0;
    for (int s = FIRST_RESERVE; s < LEFT_MARKS; ++s) n += r[s] != NO_PLAYER;
    return n;
}

// Null when the partner number lies between TEAM_COUNT and 127, so callers have to test before
// reading.
uint16_t* right_roster() {
    if (!partner_is_club()) return season_record.free_agent_list;
    return partner() < TEAM_COUNT ? season_record.season_rosters[partner()] : nullptr;
}

void open_moves_from_book() {
    (void)lists_built;
    clear_marks();
    SeasonRecord& r = season_record;
    const int today = r.current_day;
    // After an offer on day 10, day 13 is still too early and day 14 is the first to try again.
    if (today - r.last_offer_day > 3) {
        for (int attempt = 0; attempt < 10; ++attempt) {
            int club;
            do club = rand_range(27);
            while (club == game_options.team1);
            // Both teams go into the record before the call, because cpu_trade_offer takes no
            // arguments.
            r.offer_cpu_team = static_cast<uint32_t>(club);
            r.offer_human_team = game_options.team1;
            if (cpu_trade_offer()) {
                r.offer_state = 2;
                r.last_offer_day = today;
                break;
            }
            // A failed try also wipes an older offer. last_offer_day is left alone, so if all ten
            // tries fail the next visit tries again.
            r.offer_state = 0;
        }
    }
    open_player_moves(1);
}

void open_player_moves(int load_picture) {
    if (load_picture) pcx_to_bkgnd("pix\\playmov.pcx", 0);
    else refresh_shell_screen();
    // Returning to the main screen ends the display of an offer, so a later confirm is judged as
    // the player's own proposal.
    season_record.trade_screen_state = 0;
    // The partner can equal the human club, for instance after the free-agent bit is switched off,
    // so it is moved on before logos and menu use it.
    if (partner() == game_options.team1) step_partner(1);
    draw_logos();
    show_menu_items(menu_player_moves);
}

void previous_partner() {
    step_partner(-1);
    partner_changed();
}

void next_partner() {
    step_partner(1);
    partner_changed();
}

// Goes to the first club of the other league: 5 leads to 14 and 20 leads to 0. From the free
// agents, whose value is at least 128, it goes to 0.
void other_league_partner() {
    game_options.trade_partner = partner() < 14 ? 14 : 0;
    if (partner() == game_options.team1) step_partner(1);
    partner_changed();
}

void toggle_free_agents() {
    game_options.trade_partner ^= FREE_AGENTS;
    partner_changed();
}

// Swaps the first marked active slot with the first marked reserve slot; further marks stay for
// the next press. Without a mark on each side nothing happens.
void promote_demote() {
    int a = -1, b = -1;
    for (int s = 0; s < FIRST_RESERVE && a < 0; ++s)
        if (left_marks[s]) a = s;
    for (int s = FIRST_RESERVE; s < LEFT_MARKS && b < 0; ++s)
        if (left_marks[s]) b = s;
    if (a < 0 || b < 0) return;
    // Cleared before the pitcher checks, so a refused pair is unmarked too.
    left_marks[a] = left_marks[b] = 0;
    uint16_t* roster = human_roster();
    const uint16_t active = roster[a], reserve = roster[b];
    // An empty slot counts as no pitcher, so a pitcher cannot be swapped with one in either
    // direction.
    const bool active_pitches = usable_player_id(active) && player_of(active).profile;
    const bool reserve_pitches = usable_player_id(reserve) && player_of(reserve).profile;
    if (active_pitches && !reserve_pitches) {
        redraw_moves();
        popup_message = "A demoted pitcher must\rbe replaced by a pitcher.";
        return;
    }
    if (reserve_pitches && !active_pitches) {
        redraw_moves();
        popup_message = "A promoted pitcher must\rbe replaced by a pitcher.";
        return;
    }
    // The lineup flag belongs to the place, not the player, so both entries lose it here. If the
    // demoted player is found in the lineup, the promoted one takes over his entry and gets the
    // flag: 0x8005 and 0x0009 end as 0x8009 and 0x0005.
    roster[a] = static_cast<uint16_t>(reserve & ~IN_LINEUP);
    roster[b] = static_cast<uint16_t>(active & ~IN_LINEUP);
    int32_t entry;
    if (usable_player_id(active) && find_lineup_slot(game_options.team1, active, &entry, 0) && reserve != NO_PLAYER) {
        season_record.season_lineups[game_options.team1].id[entry] = reserve & PLAYER_ID_MASK;
        roster[a] |= IN_LINEUP;
    }
    redraw_moves();
}

void confirm_release_dialog() {
    moves_release_dialog = 1;
    overlay_pcx("pix\\tel_rels.pcx", 0, 0);
    list_names(left_marks, LEFT_MARKS, human_roster(), 163, false);
    show_menu_items(menu_trade_confirm);
}

// With a club as partner this opens the offer dialog. With the pool it signs marked agents in list
// order into the lowest empty slots, so active places fill before reserve ones. Each pass clears
// one mark, which ends the loop; agents left over when the roster is full keep their marks.
void offer_or_sign() {
    if (partner_is_club()) return show_offer_dialog();
    uint16_t* roster = human_roster();
    for (;;) {
        int agent = -1, slot = -1;
        for (int i = 0; i < RIGHT_MARKS && agent < 0; ++i)
            if (right_marks[i]) agent = i;
        for (int s = 0; s < LEFT_MARKS && slot < 0; ++s)
            if (roster[s] == NO_PLAYER) slot = s;
        if (agent < 0 || slot < 0) break;
        right_marks[agent] = 0;
        roster[slot] = season_record.free_agent_list[agent];
        season_record.free_agent_list[agent] = NO_PLAYER;
    }
    redraw_moves();
}

void view_offer() {
    SeasonRecord& r = season_record;
    r.trade_screen_state = 1;
    // The logos, the right-hand names and the later trade all use the partner, so it has to become
    // the offering club. The assignment also drops the free-agent bit.
    if (r.offer_cpu_team < CLUB_COUNT) game_options.trade_partner = static_cast<uint8_t>(r.offer_cpu_team);
    clear_marks();
    // Marks are rebuilt from the offer's id lists, because the dialog and the confirm step read
    // marks, not those lists.
    uint16_t roster[34];
    get_team_roster(static_cast<int>(r.offer_human_team % TEAM_COUNT), roster);
    for (int s = 0; s < 33; ++s)
        if (roster[s] != NO_PLAYER && find_in_trade_list(roster[s] & PLAYER_ID_MASK, r.offer_human_list) >= 0)
            left_marks[s] = 1;
    get_team_roster(static_cast<int>(r.offer_cpu_team % TEAM_COUNT), roster);
    for (int s = 0; s < 33; ++s)
        if (roster[s] != NO_PLAYER && find_in_trade_list(roster[s] & PLAYER_ID_MASK, r.offer_cpu_list) >= 0)
            right_marks[s] = 1;
    refresh_shell_screen();
    draw_logos();
    show_offer_dialog();
}

void confirm_trade_dialog() {
    SeasonRecord& r = season_record;
    if (moves_release_dialog) {
        uint16_t* roster = human_roster();
        int empty = 0;
        for (uint16_t id : r.free_agent_list) empty += id == NO_PLAYER;
        // Room is checked before anyone moves, so a release is not left half done. With 3 reserves
        // marked and 2 free places, no player leaves and the marks are cleared.
        if (empty < left_reserve_marked()) {
            clear_marks();
            open_player_moves(0);
            popup_message = POOL_FULL_TEXT;
            return;
        }
        // Only slots 25-32 are released; a mark on an active slot moves nobody.
        for (int s = FIRST_RESERVE; s < LEFT_MARKS; ++s) {
            if (!left_marks[s]) continue;
            left_marks[s] = 0;
            for (uint16_t& entry : r.free_agent_list)
                if (entry == NO_PLAYER) {
                    entry = roster[s] & PLAYER_ID_MASK;
                    roster[s] = NO_PLAYER;
                    break;
                }
        }
        r.offer_state = 0;
        return open_player_moves(0);
    }
    const bool computer_offer = offer_on_show();
    const char* message = "OFFER REJECTED.";
    const int left = left_active_marked() + left_reserve_marked();
    // Six or more players on a side are refused outright, since a trade list holds five. The marks
    // survive this refusal, so the player can take some off and offer again.
    const bool too_many = (!computer_offer && left >= 6) || right_marked() >= 6;
    if (!too_many) {
        uint16_t give[6], take[6];
        const uint16_t* theirs = right_roster();
        build_list(left_marks, human_roster(), give);
        if (theirs) build_list(right_marks, theirs, take);
        else take[0] = TRADE_LIST_END;
        // Cleared only after both lists are built from them, as slots may hold other players once
        // the trade is done.
        clear_marks();
        if (computer_offer) {
            message = "SORRY, THEY CHANGED THEIR MINDS.";
            // The computer's own offer skips the evaluation and needs only to be still valid. It
            // is used up either way, even when the trade fails.
            if (offer_is_live() && execute_trade(game_options.team1, partner(), give, take)) message = "OFFER ACCEPTED.";
            r.offer_state = 0;
        } else if (run_trade_evaluation(game_options.team1, partner(), give, take) &&
                   execute_trade(game_options.team1, partner(), give, take)) {
            message = "OFFER ACCEPTED.";
            // A completed trade may have moved players named in a standing computer offer, so that
            // offer is dropped. A rejected proposal leaves it in place.
            r.offer_state = 0;
        }
    }
    show_message(message);
    open_player_moves(0);
}

// Keeps the marks, unlike decline_offer, so the player can go back and change the selection.
void back_from_dialog() { open_player_moves(0); }

// Declining does not delete the offer: its state stays nonzero, so it can be viewed again until
// something else clears it.
void decline_offer() {
    if (season_record.offer_state == 2 && offer_on_show()) season_record.offer_state = 1;
    clear_marks();
    open_player_moves(0);
}
