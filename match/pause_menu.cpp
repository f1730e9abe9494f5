/*
 * Runs the pause of a match: it picks a menu from the game mode and the state of play, draws the
 * panel, loops over frames until the menu ends and acts on the chosen row. Quitting is spread over
 * several calls of pause_menu, with pending_pause_player and pending_pause_stage carrying the next
 * question from one call to the next. Managers book, options and standings leave the 3D view for a
 * shell screen and rebuild the view afterwards. While menus run, program_state holds a pause
 * value, and the match's own value waits in pause_saved_state.
 */
#include "match/pause_menu.h"

#include <algorithm>
#include <cstring>

#include "foundation/blit.h"
#include "foundation/frame.h"
#include "foundation/loadscreen.h"
#include "foundation/match_frame.h"
#include "foundation/options.h"
#include "foundation/panels.h"
#include "foundation/pc_input.h"
#include "foundation/sound.h"
#include "foundation/sprfile.h"
#include "foundation/startup.h"
#include "frontend/derby.h"
#include "frontend/main_loop.h"
#include "frontend/menu.h"
#include "frontend/menu_frame.h"
#include "frontend/next_game.h"
#include "frontend/options_menu.h"
#include "frontend/park_chooser.h"
#include "frontend/pictures.h"
#include "frontend/popups.h"
#include "frontend/preferences.h"
#include "frontend/roster_book.h"
#include "frontend/text.h"
#include "frontend/transitions.h"
#include "league/match_stats.h"
#include "league/roster_file.h"
#include "league/saved_games.h"
#include "match/commentary.h"
#include "match/game_frame.h"
#include "match/layout.h"
#include "match/match_driver.h"
#include "match/match_queries.h"
#include "match/match_setup.h"
#include "match/overlay_draw.h"
#include "match/replay.h"
#include "match/match_state.h"
#include "match/network.h"
#include "onfield/actors.h"
#include "onfield/ball.h"
#include "onfield/batting.h"
#include "onfield/camera.h"
#include "onfield/cues.h"
#include "onfield/helpers.h"
#include "onfield/events.h"
#include "onfield/movement.h"
#include "onfield/pitcher.h"
#include "onfield/physics.h"
#include "onfield/play_flow.h"
#include "onfield/side_change.h"
#include "onfield/sequence.h"


// Zero means no quit menu is waiting; otherwise it is the player whose quit menu pause_menu shows
// next.
uint8_t pending_pause_player;
// Selects the quit question: 0 and 1 are the two short ones, 2 the abandon question. It has
// meaning only while pending_pause_player is not zero.
uint8_t pending_pause_stage;

namespace {

constexpr int16_t RUBBER = 513;
constexpr GameEvent EV_PITCHER_READY = 76;
constexpr int32_t PLAY_PHASE_HALF_START = 6;

// Position alone does not decide it: in actions 126 and 150 the pitcher does not count as being on
// the rubber even when both coordinates match.
bool pitcher_on_rubber() {
    if (!pitcher_actor) return false;
    const ActorMotion& m = *pitcher_actor->motion;
    return m.x == RUBBER && m.z == RUBBER && m.action != 126 && m.action != 150;
}

bool ball_at_mound() { return ball_actor && ball_actor->motion->action == BALL_WITH_PITCHER; }

}  // namespace

void set_pending_pause(uint8_t player, uint8_t stage) {
    pending_pause_player = player;
    pending_pause_stage = stage;
}

// The answer depends on the moment of the pause: while play is moving, the variant whose match
// screens cannot be chosen is returned.
PauseMenuKind pause_menu_kind() {
    if (game_mode == GM_DERBY)
        return ball_at_mound() && pitcher_on_rubber() && camera_at_preset(0) ? PAUSE_DERBY_STANDINGS : PAUSE_DERBY;
    if (game_mode != GM_SEASON && game_mode != GM_EXHIBITION && game_mode != GM_NETWORK) return PAUSE_PRACTICE;
    // One failed condition is enough for PAUSE_DURING_PLAY. The match modes accept camera preset 0
    // or 1, while the derby above accepts preset 0 alone.
    const bool still = ball_at_mound() && pitcher_on_rubber() && play_state != 7 &&
                       (play_phase == 0 || play_phase == 1 || play_phase == PLAY_PHASE_HALF_START) &&
                       (camera_at_preset(0) || camera_at_preset(1));
    return still ? PAUSE_FULL : PAUSE_DURING_PLAY;
}

namespace {

// Over the network both machines run the leaving player's menu: that machine
// leaves, the other ends as the peer's quit message would (posted as finished).
bool peer_left(uint8_t player) {
    // False means the caller carries out the quit itself: either there is no network game or the
    // leaving player is on this machine. True means the match has already been ended here, without
    // match_abandoned being set.
    if (game_mode != GM_NETWORK || player == net_role) return false;
    quit_match = 1;
    net_close();
    return true;
}

}  // namespace

// The choice is the row number of the chosen item in the list for that stage. A menu closed with
// the pause button arrives as 0, which quits at none of the stages.
void quit_chain_choice(uint8_t player, uint8_t stage, uint32_t choice) {
    switch (stage) {
    case 0:
        if (choice == 1 && !peer_left(player)) quit_match = 1, match_abandoned = 1;
        set_pending_pause(0, 0);
        break;
    case 1:
        // QUIT at this stage ends nothing yet; it queues the abandon question for the next
        // pause_menu call.
        if (choice == 1)
            set_pending_pause(player, 2);
        else
            set_pending_pause(0, 0);
        break;
    default:
        // The abandon lists have a heading, so NO is row 1 and YES is row 2, unlike the short
        // lists, where quitting is row 1.
        if (choice == 2 && !peer_left(player)) leave_match = 1, match_abandoned = 1;
        set_pending_pause(0, 0);
        break;
    }
}

// Shell screens free and reload the sprite sets, so a visible player may be left in a sequence
// whose frame no longer exists. Those players are put back into a stance; the others keep their
// pose.
void refresh_fielder_stances() {
    if (batter_actor && batter_actor->render->visible && sequence_frame_missing(batter_actor)) batter_idle_timer();
    for (int role = 1; role <= 9; ++role) {
        const ActorRoleEntry* e = actor_role(role);
        // A role may have no table entry, no global slot or no actor at the moment, and is then
        // skipped.
        Actor* f = e && e->global ? *e->global : nullptr;
        if (!f || !f->render->visible || !sequence_frame_missing(f)) continue;
        if (role == ROLE_PITCHER)
            pitcher_take_stance(f);
        else
            face_the_play(f);
    }
}

// Does nothing for the side at bat, as the pitcher on the field belongs to the other one. Only the
// lowest bit of each number counts: batting_side 3 and side 1 are the same side.
void restart_pitcher_set(Actor* pitcher, int side) {
    if (!pitcher || (batting_side & 1) == (side & 1) || program_state != PS_HUMAN_FIELDS) return;
    const uint16_t a = pitcher->motion->action;
    // From these actions the pitcher starts again at 90 and the ready event is posted; in other
    // actions he is left alone.
    if (a == 90 || a == 91 || a == 92 || a == 97 || a == 126) {
        pitcher->motion->action = 90;
        post_event_next(EV_PITCHER_READY);
    }
}

// The menus, the panel and the frames of a pause.

uint8_t pause_saved_state;
uint32_t substitution_menu_visits;

namespace {

constexpr uint32_t BIT_PAUSE = 1u << 16, BIT_PAUSE_TWO = 1u << 19, BIT_QUIT_ASK = 1u << 31;
constexpr uint16_t TYPE_PAUSE_TEXT = 250, TYPE_POSITIONING = 335, TYPE_REPLAY = 342;
constexpr uint16_t HIDDEN_ACTION = 100, PBOX_PARKED = 98, PBOX_WAITING = 99;
constexpr GameEvent EV_CARD_SHOWN = 83, EV_REFRESH_OVERLAYS = 148, EV_PITCHER_OFF = 95;
constexpr int16_t PANEL_CENTRE_X = 320, PANEL_CENTRE_Y = 200;
constexpr int GMNU_TOP = 4, GMNU_BOTTOM = 6;

constexpr MenuItemDecl heading(const char* text) {
    return MenuItemDecl{TYPE_PAUSE_TEXT, NODE_LABEL, text, nullptr, nullptr, nullptr, 0, 0, 0};
}
// The row is both the place in the menu and the value the choice handlers compare with. A resting
// item gets no action, so it stays visible without being able to leave the menu.
constexpr MenuItemDecl item(const char* text, uint8_t row, uint16_t state = NODE_PLAIN,
                            uint16_t type = TYPE_PAUSE_TEXT) {
    return MenuItemDecl{type, state, text, state == NODE_RESTING ? nullptr : leave_menu, nullptr, nullptr, 0, 0,
                        row};
}
// Not a visible row: it carries set_cursor_start with the starting position in the last field, and
// pause_panel_size leaves it out of the width.
constexpr MenuItemDecl cursor_on(uint8_t nth) {
    return MenuItemDecl{TYPE_BUILD_ACTION, TYPE_PAUSE_TEXT, nullptr, set_cursor_start, nullptr, nullptr, 0, 0, nth};
}

// The items of the full menu; while the ball is in play the first three rest.
#define MATCH_ITEMS(state)                                                                    \
    item("MANAGERS BOOK", 2, state), item("FIELDER POSITIONING", 3, state, TYPE_POSITIONING), \
        item("OPTIONS", 4, state), item("RESUME GAME", 5), item("INSTANT REPLAY", 6, NODE_PLAIN, TYPE_REPLAY), \
        item("QUIT GAME", 7)

// The row numbers here must agree with the cases in match_choice. The empty last entry has type 0,
// which ends the walk in pause_panel_size.
const MenuItemDecl full_1[] = {heading("PLAYER 1 PAUSED"), MATCH_ITEMS(NODE_PLAIN), cursor_on(3), {}};
const MenuItemDecl full_2[] = {heading("PLAYER 2 PAUSED"), MATCH_ITEMS(NODE_PLAIN), cursor_on(3), {}};
const MenuItemDecl in_play_1[] = {heading("PLAYER 1 PAUSED"), MATCH_ITEMS(NODE_RESTING), cursor_on(3), {}};
const MenuItemDecl in_play_2[] = {heading("PLAYER 2 PAUSED"), MATCH_ITEMS(NODE_RESTING), cursor_on(3), {}};
#undef MATCH_ITEMS
const MenuItemDecl derby_standings[] = {heading("DERBY PAUSED"),      item("STANDINGS", 2),
                                        item("RESUME TOURNEY", 3),    item("QUIT TOURNEY", 4),
                                        cursor_on(1),                 {}};
// Keeps the same rows as derby_standings, with the first one resting, so pause_menu can test the
// same choice values for both lists.
const MenuItemDecl derby_plain[] = {heading("DERBY PAUSED"),     item("STANDINGS", 2, NODE_RESTING),
                                    item("RESUME TOURNEY", 3),   item("QUIT TOURNEY", 4),
                                    cursor_on(1),                {}};
const MenuItemDecl practice_1[] = {heading("PLAYER 1 PAUSED"), item("RESUME GAME", 2), item("QUIT GAME", 3),
                                   cursor_on(1), {}};
const MenuItemDecl practice_2[] = {heading("PLAYER 2 PAUSED"), item("RESUME GAME", 2), item("QUIT GAME", 3),
                                   cursor_on(1), {}};
const MenuItemDecl quit_0[] = {item("RETURN TO GAME", 0), item("QUIT GAME", 1), cursor_on(0), {}};
const MenuItemDecl quit_1[] = {item("CONTINUE", 0), item("QUIT", 1), cursor_on(0), {}};
const MenuItemDecl abandon_season[] = {heading("ABANDON SEASON<"), item("NO", 1), item("YES", 2), cursor_on(1), {}};
const MenuItemDecl abandon_game[] = {heading("ABANDON GAME<"), item("NO", 1), item("YES", 2), cursor_on(1), {}};

// Wraps one item array in a null-ended list, the form in which a MenuList is walked.
#define LIST(name)                                        \
    const MenuItemDecl* const name##_list[] = {name, nullptr};
LIST(full_1) LIST(full_2) LIST(in_play_1) LIST(in_play_2) LIST(derby_standings) LIST(derby_plain)
LIST(practice_1) LIST(practice_2) LIST(quit_0) LIST(quit_1) LIST(abandon_season) LIST(abandon_game)
#undef LIST

Actor* role_actor(int role) {
    const ActorRoleEntry* e = actor_role(role);
    return e && e->global ? *e->global : nullptr;
}

void hide_role(int role) { hide_actor(role_actor(role)); }

// Also overwrites the action, so unlike hide_role it loses what the actor was doing; the pause
// does not put it back.
void hide_with_action(Actor* a) {
    if (!a) return;
    a->motion->action = HIDDEN_ACTION;
    hide_actor(a);
}

void hide_banners() {
    for (Actor* b : banner_slots) hide_actor(b);
}

// The match's own state (not the pause menu's), which the 3D view is built again
// for: the batter's and the pitcher's sprite sets follow it.
uint8_t match_state_to_restore() { return program_state == PS_PAUSE ? pause_saved_state : program_state; }

// Player numbers other than 2 fall back to the first pad. The result can be null, which the frame
// loop treats as no buttons pressed.
Pad* menu_player_pad() { return menu_player == 2 ? player_two_pad : player_one_pad; }

// The pause panel's gradient over its whole image, centred on the screen.
void draw_pause_panel(int rows, MenuList list) {
    Actor* panel = pause_panel_actor;
    if (!panel || !panel->render->buffer) return;
    int16_t w, h;
    pause_panel_size(rows, list, &w, &h);
    // A panel too large for the buffer loses height and keeps its width: 320 by 200 in a buffer of
    // 60000 bytes becomes 320 by 187.
    if (uint32_t(w) * uint32_t(h) > panel->render->buffer_size) h = static_cast<int16_t>(panel->render->buffer_size / uint32_t(w));
    sprite_draw_mode = colour_mode;
    std::memset(panel->render->buffer, 0, size_t(w) * size_t(h));
    draw_gradient_panel(0, panel->render->buffer, w, h, 0, 0, w, h, panel_ramp, PANEL_RAMP_BANDS);
    sprite_draw_mode = 2;
    // The centre is scaled from its base coordinates first and half the real panel size taken off
    // after, since the panel itself is not scaled here.
    const int16_t x = static_cast<int16_t>(scale_x(PANEL_CENTRE_X) - w / 2);
    const int16_t y = static_cast<int16_t>(scale_y(PANEL_CENTRE_Y) - h / 2);
    set_overlay_box(panel, panel->render->buffer, static_cast<uint16_t>(w), static_cast<uint16_t>(h),
                    static_cast<uint16_t>(w), static_cast<uint16_t>(h), x, y);
    show_actor(panel);
}

// Returns 1 when a button closed the menu and 0 when the menu itself ended it; menu_choice should
// be read only after 0.
uint32_t run_menu_list(MenuList list, uint32_t back_ends) {
    show_menu_items(list);
    reset_menu_cursor();
    return run_pause_menu_frames(back_ends);
}

void fielder_positioning() {
    for (Actor* a = actor_list.head; a; a = a->next)
        if (a->render->render_kind == 9) a->render->render_kind = RENDER_WORLD;
    // This state makes pause_menu_frame update the camera as well. It is not put back here;
    // pause_menu restores the match's state at its end.
    program_state = PS_POSITIONING;
    hide_actor(pitcher_box_actor);
    hide_banners();
    for (Actor* m : marker_slots) hide_actor(m);
    for (int role : {21, 25, 19, 22, 31, 41, 43}) hide_role(role);
    // The derby status actor is borrowed as the panel of this screen and hidden again afterwards.
    // Its width is rounded up to a multiple of 4, and the clearing stops at the end of the buffer.
    if (Actor* panel = derby_status_actor; panel && panel->render->buffer) {
        const int16_t w = static_cast<int16_t>((posn_panel_w + 3) & ~3);
        std::memset(panel->render->buffer, 0, std::min<size_t>(size_t(w) * size_t(posn_panel_h), panel->render->buffer_size));
        set_overlay_box(panel, panel->render->buffer, static_cast<uint16_t>(w), static_cast<uint16_t>(posn_panel_h),
                        static_cast<uint16_t>(w), static_cast<uint16_t>(posn_panel_h), scale_x(90), scale_y(16));
        show_actor(panel);
    }
    // The camera moves while fielders are being positioned, so its state is saved here and
    // restored once the loop has ended.
    camera_save();
    show_fielder_positioning();
    reset_menu_cursor();
    run_pause_menu_frames(1);
    if (pitcher_actor) {
        const uint16_t a = pitcher_actor->motion->action;
        if (a == 39 || a == 90 || a == 91) post_event_next(EV_PITCHER_OFF);
    }
    hide_actor(hidden_overlay_actor);
    hide_actor(derby_status_actor);
    camera_restore();
    // The loop was allowed to end on menu_quit; left set, the flag would end the next such loop
    // after a single frame.
    menu_quit = 0;
}

// Called after the menu ended by itself. RESUME GAME, row 5, has no case and falls through to the
// default, so the pause simply ends.
void match_choice(uint8_t player) {
    switch (menu_choice) {
        case 2:
            begin_prediction();
            substitution_menu(player);
            end_prediction();
            break;
        case 3: fielder_positioning(); break;
        case 4:
            begin_prediction();
            open_options_from_pause();
            end_prediction();
            break;
        case 6:
            hide_actor(pause_panel_actor);
            run_replay_viewer();
            break;
        // Nothing is quit here: stage 0 is queued, and the next pause_menu call asks the question.
        case 7: set_pending_pause(player, 0); break;
        default: break;
    }
}

}  // namespace

MenuList pause_menu_list(uint8_t kind, uint8_t player) {
    const bool two = player == 2;
    switch (kind) {
        case PAUSE_FULL: return two ? full_2_list : full_1_list;
        case PAUSE_DURING_PLAY: return two ? in_play_2_list : in_play_1_list;
        case PAUSE_DERBY_STANDINGS: return derby_standings_list;
        case PAUSE_DERBY: return derby_plain_list;
        default: return two ? practice_2_list : practice_1_list;
    }
}

MenuList quit_menu_list(uint8_t stage) {
    if (stage == 0) return quit_0_list;
    if (stage == 1) return quit_1_list;
    return game_mode == GM_SEASON ? abandon_season_list : abandon_game_list;
}

// The count equals the highest row number in the matching list: 7 for the match menu, 4 for the
// derby, 3 for practice, 2 for the abandon question and 1 for the short quit lists.
int pause_panel_rows(uint8_t kind, bool pending, uint8_t stage) {
    if (pending) return stage == 2 ? 2 : 1;
    if (kind == PAUSE_DERBY || kind == PAUSE_DERBY_STANDINGS) return 4;
    if (kind == PAUSE_PRACTICE) return 3;
    return 7;
}

// The width never drops below pause_panel_w and is rounded up to a multiple of 4. With a minimum
// of 200, a margin of 10 and a longest text of 185, 205 is needed and 208 is returned.
void pause_panel_size(int rows, MenuList list, int16_t* w, int16_t* h) {
    // Wide enough for the longest text of the menu with the margin on both sides.
    int16_t width = pause_panel_w;
    for (MenuList l = list; l && *l; ++l)
        for (const MenuItemDecl* d = *l; d->type; ++d)
            if (d->type != TYPE_BUILD_ACTION && d->text)
                width = std::max<int16_t>(width, static_cast<int16_t>(shell_text_width(d->text, 0) + 2 * pause_text_x));
    *w = static_cast<int16_t>((width + 3) & ~3);
    *h = static_cast<int16_t>(pause_row_h * rows + set_frame_h(SET_GMNU, GMNU_TOP) + set_frame_h(SET_GMNU, GMNU_BOTTOM) +
                              pause_text_top + 2);
}

void pause_menu_frame() {
    menu_frame();
    if (program_state == PS_POSITIONING) camera_update();
    end_frame(true);
    if (game_options.cursor_mode == 1)
        show_actor(hidden_overlay_actor);
    else
        hide_actor(hidden_overlay_actor);
    wait_frame(2);
}

// Runs frames until something ends the menu, at least one in every case. The result is 1 for the
// pause or quit button and 0 for menu_back, or for menu_quit and next_action when back_ends is
// set.
uint32_t run_pause_menu_frames(uint32_t back_ends) {
    uint32_t result = 0;
    for (;;) {
        pause_menu_frame();
        const Pad* pad = menu_player_pad();
        const uint32_t pressed = pad ? pad->pressed : 0;
        // The second player can close the menu with either of two bits, the first player with one.
        const uint32_t close = menu_player == 2 ? (BIT_PAUSE | BIT_PAUSE_TWO) : BIT_PAUSE;
        if (pressed & close) {
            result = 1;
            break;
        }
        // Ignored while a quit menu is already up, so the chain cannot start over from inside
        // itself. Returning 1 keeps the caller from acting on a choice, while the queued stage 1
        // stays for the next call.
        if (!pending_pause_player && (pressed & BIT_QUIT_ASK)) {
            play_sfx(13, 0, 0);
            set_pending_pause(menu_player, 1);
            result = 1;
            break;
        }
        if (menu_back) break;
        if (back_ends && (menu_quit || next_action)) break;
    }
    // Both results pass through here, so the items are gone before the caller opens another
    // screen.
    menu_clear_all();
    return result;
}

// One call shows one menu, either the pause menu or a waiting quit question. The steps are: save
// the state, hide overlays, run the menu, act on the choice, then restore state and sound.
void pause_menu(uint8_t player) {
    menu_player = player;
    pause_saved_state = program_state;
    // Both values are read before the menu runs, because the choice handlers below overwrite the
    // globals to queue the next question.
    const bool pending = pending_pause_player != 0;
    const uint8_t stage = pending_pause_stage;
    // A quit question follows an earlier menu that already silenced the match, so the sound is
    // stopped just for the first one.
    if (!pending) {
        crowd_loop_stop();
        sound_pause();
        play_sfx(6, 0, 0);
    }

    refresh_ball_holder_code();
    program_state = PS_PAUSE;
    show_actor(pause_panel_actor);
    hide_banners();
    hide_actor(derby_status_actor);
    hide_actor(pitching_help_actor);
    hide_actor(due_up_actor);
    // In fielding and pitching practice the actor of role 24 stays on screen during the pause.
    if (game_mode != GM_FIELDING_PRACTICE && game_mode != GM_PITCHING_PRACTICE) hide_role(24);
    if (Actor* a20 = role_actor(20)) {
        hide_with_action(a20);
        hide_with_action(batter_card_actor);
        clear_event(EV_CARD_SHOWN);
    }
    bool pitcher_ready_after = false;
    // A box that is already parked is left alone. Otherwise it is parked, and whether it was
    // waiting is remembered, so that the ready event can be posted once the pause is over.
    if (game_mode != GM_DERBY && game_mode != GM_BATTING_PRACTICE && game_mode != GM_FIELDING_PRACTICE &&
        pitcher_box_actor && pitcher_box_actor->motion->action != PBOX_PARKED) {
        pitcher_ready_after = pitcher_box_actor->motion->action == PBOX_WAITING;
        hide_actor(pitcher_box_actor);
        pitcher_box_actor->motion->action = PBOX_PARKED;
    }

    const PauseMenuKind kind = pause_menu_kind();
    const MenuList list = pending ? quit_menu_list(stage) : pause_menu_list(kind, player);
    draw_pause_panel(pause_panel_rows(kind, pending, stage), list);

    if (!pending) {
        if (game_mode == GM_SEASON || game_mode == GM_EXHIBITION || game_mode == GM_NETWORK) {
            hide_with_action(line_score_actor);
            // Zero means the menu ended by itself and menu_choice is valid; a menu closed by
            // button changes nothing in the match.
            if (run_menu_list(list, 0) == 0) match_choice(player);
        } else if (game_mode == GM_DERBY) {
            if (run_menu_list(list, 0) == 0) {
                // Row 3, RESUME TOURNEY, matches neither test and just ends the pause. Quitting
                // queues stage 0, as in a match.
                if (menu_choice == 2) show_derby_standings();
                if (menu_choice == 4) set_pending_pause(player, 0);
            }
        } else if (run_menu_list(list, 0) == 0 && menu_choice == 3) {
            set_pending_pause(player, 0);
        }
    } else {
        const uint32_t closed = run_menu_list(list, 0);
        // After a close by button menu_choice may still hold an older value, so 0 is passed
        // instead, which means staying in the game.
        const uint32_t choice = closed ? 0 : menu_choice;
        if (stage == 0 && choice == 1) hide_pointer();
        quit_chain_choice(player, stage, choice);
    }

    refresh_fielder_stances();
    redraw_all = 1;
    program_state = pause_saved_state;
    hide_actor(hidden_overlay_actor);
    hide_actor(pause_panel_actor);
    // The sound stays off when the match is ending or another quit question is queued, since that
    // call expects it to be silent already.
    if (!quit_match && !pending_pause_player) {
        crowd_loop_start();
        sound_resume();
    }
    // Posted after program_state is back to the match's value, not while the pause state is still
    // set.
    if (pitcher_ready_after) post_event_next(EV_PITCHER_READY);
    menu_player = 1;
    // Drops the presses that worked the menu, so the match does not react to them as well.
    clear_controller_presses();
}

// 2D screens inside a match.

void run_shell_screen() {
    int16_t x, y, z, pitch, yaw, roll, fov;
    get_camera_params(&x, &y, &z, &pitch, &yaw, &roll, &fov);
    if (game_options.camera_speed == 2)
        camera_set_main(x, y, z, pitch, 0, yaw, 0, roll, 0, fov, 0);
    else
        camera_set_second(x, y, z, pitch, 0, yaw, 0, roll, 0, fov, 0);
    play_mode_music();
    next_action = nullptr;
    // The pause menu may have ended with this flag set, and the loop below would then not run even
    // once.
    menu_back = 0;
    while (!menu_back) {
        reset_menu_cursor();
        run_menu(1);
        while (next_action) {
            const MenuAction a = next_action;
            // Cleared before the call, so an action can queue a follow-up; clearing it afterwards
            // would lose that one. The loop goes on until nothing more is queued.
            next_action = nullptr;
            a();
        }
    }
    next_action = open_main_menu;
    menu_clear_all();
    play_music_track(0);
}

// Brings the match picture back after a shell screen. The caller must have put program_state back
// first if it changed it, because the sprite sets are chosen by it.
void rebuild_3d_view() {
    init_3d_game_resolution_dependant_globals();
    clear_transition();
    if (leave_match != 2) show_loading_picture(false, false);
    sound_stop_all(1);
    release_plaque_area();
    // Frame pointers obtained from set_frame before this point must not be kept, as the sets are
    // freed and loaded anew.
    free_all_sprite_sets();
    ensure_3d_game_sprite_info();
    int16_t x, y, z, pitch, yaw, roll, fov;
    // The current camera values are read and handed to the new view, so it opens where the old one
    // stood.
    get_camera_params(&x, &y, &z, &pitch, &yaw, &roll, &fov);
    init_3d_with_palettes(x, y, z, pitch, yaw, roll, fov);
    load_match_data();
    redraw_all = 1;
    hide_actor(pause_panel_actor);
}

// Opens the roster screen, then compares the pitchers before and after it to find out what the
// player changed. Records, actors and announcements are brought up to date from that difference.
void substitution_menu(uint8_t player) {
    ++substitution_menu_visits;
    crowd_loop_stop();
    int16_t before[2];
    for (int s = 0; s < 2; ++s) before[s] = lineup_player_at_position(s ? game_options.team2 : game_options.team1, POS_P, s);
    roster_side = static_cast<uint8_t>(player == 2 ? 1 : 0);
    // Called from the pause, where program_state is PS_PAUSE, so the value saved is the match's
    // own state and not the menu's.
    const uint8_t saved = match_state_to_restore();
    hide_pointer();
    return_to_shell_display();
    program_state = PS_PAUSE_LINEUP;
    open_roster();
    // Remembers who was batting; 0xFFFF stands for no batter actor.
    const uint16_t batter = batter_actor ? batter_actor->motion->player_id : 0xFFFF;
    run_shell_screen();
    // Must come before the loop below: restart_pitcher_set does nothing unless program_state is
    // already the match's PS_HUMAN_FIELDS.
    program_state = saved;
    roster_side = 0;

    // The fielding side is the opposite of the lowest bit of batting_side: 0 gives 1 and 1 gives
    // 0.
    const int fielding = (batting_side & 1) ^ 1;
    bool new_fielding_pitcher = false;
    uint16_t runs[2];
    get_runs_both_teams(&runs[0], &runs[1]);
    for (int s = 0; s < 2; ++s) {
        const int16_t now = lineup_player_at_position(s ? game_options.team2 : game_options.team1, POS_P, s);
        if (now == before[s]) continue;
        restart_pitcher_set(pitcher_actor, s);
        // The opponent's runs go first and the side's own second: for side 0 that is runs[1], then
        // runs[0].
        record_pitching_change(runs[s ^ 1], runs[s], s == fielding ? 1 : 0, &team_game_records[s],
                               static_cast<uint16_t>(now), static_cast<uint16_t>(before[s]), s);
        // After a half inning the sides are about to swap, so the side now at bat is the next to
        // pitch. With batting_side 0, a change on side 0 counts then, and a change on side 1
        // counts during play.
        if (s == (half_inning_over ? (batting_side & 1) : fielding)) new_fielding_pitcher = true;
    }

    assign_fielders_to_actors();
    set_batter_side();
    set_actor_shading();
    if (Actor* b = batter_actor) {
        ActorMotion& m = *b->motion;
        // Only a batter standing exactly on one of these two mirrored spots is moved to suit his
        // batting side. The start and shown coordinates get the same values, so the old spot does
        // not linger in them.
        if ((m.x == 26 && m.z == -26) || (m.x == -26 && m.z == 26)) {
            apply_batter_side(b);
            batter_box_offsets(b, &m.x, &m.z);
            m.start_x = m.shown_x = m.x;
            m.start_z = m.shown_z = m.z;
        }
    }
    // Comes after the fielders and the batter's side are settled, so the view is built for the new
    // line-up.
    rebuild_3d_view();
    post_event_next(EV_REFRESH_OVERLAYS);

    // During a half inning a new batter or pitcher is announced at once. Between halves a new
    // pitcher is only flagged, for his introduction later.
    if (!half_inning_over) {
        if (batter_actor && batter_actor->motion->player_id != batter) announce_batter();
        if (new_fielding_pitcher) cue_pitcher_commentary();
    } else if (new_fielding_pitcher) {
        pitcher_intro_pending = 1;
    }
    crowd_loop_start();
}

// Follows the same leave and return steps as substitution_menu, but needs no comparison of
// line-ups afterwards.
void open_options_from_pause() {
    const uint8_t saved = match_state_to_restore();
    hide_pointer();
    return_to_shell_display();
    program_state = PS_PAUSE_LINEUP;
    options_return = 1;
    show_menu_items(menu_options);
    run_shell_screen();
    // Restored before the rebuild, which depends on the match's state.
    program_state = saved;
    rebuild_3d_view();
    post_event_next(EV_REFRESH_OVERLAYS);
}

// Leaves program_state untouched, so it is still the pause value during the rebuild; pause_menu
// restores it when it finishes.
void show_derby_standings() {
    hide_pointer();
    return_to_shell_display();
    show_tourney_results();
    run_shell_screen();
    rebuild_3d_view();
}
