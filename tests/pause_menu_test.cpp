// The pause menus on the field rig: which menu a pause opens from the state of
// the match, the quit confirmation's chain of pending pauses, and the stances
// after a menu.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "foundation/options.h"
#include "frontend/menu.h"
#include "frontend/text.h"
#include "match/layout.h"
#include "match/match_driver.h"
#include "match/match_state.h"
#include "match/pause_menu.h"
#include "onfield/ball.h"
#include "onfield/camera.h"
#include "onfield/events.h"
#include "onfield/physics.h"
#include "onfield/play_flow.h"
#include "tests/support/field_rig.h"
#include "tests/support/test_fonts.h"

namespace {

// Sets the globals that describe a moment of the match by hand, calls the pause code directly and
// reads back its answer, without running frames. Still() gives the standstill from which a row
// then disturbs one thing. The quit flags and the pending pause are globals as well, so the
// fixture clears them on both sides of a test.
class Pause : public fieldrig::FieldRig {
protected:
    void SetUp() override {
        FieldRig::SetUp();
        CreateMatchActors();
        quit_match = 0;
        leave_match = match_abandoned = 0;
        set_pending_pause(0, 0);
    }
    void TearDown() override {
        quit_match = 0;
        leave_match = match_abandoned = 0;
        set_pending_pause(0, 0);
        FieldRig::TearDown();
    }
    // Ball in the pitcher's hands, the pitcher on the rubber, the camera at a preset.
    void Still(int preset = 0) {
        // Together these are the standstill that gives the full menu in an exhibition; the rows
        // below break them one at a time. Even x = 500 in place of 513 counts as off the rubber.
        ball_actor->motion->action = BALL_WITH_PITCHER;
        set_actor_position(pitcher_actor, 513, 0, 513);
        pitcher_actor->motion->action = 90;
        play_state = 23;
        play_phase = 0;
        View(preset);
    }
};

TEST_F(Pause, TheMenuFollowsTheBallThePitcherAndTheCamera) {
    struct Row {
        const char* what;
        uint8_t mode;
        std::function<void()> set;
        PauseMenuKind kind;
    };
    // Presets 0 and 1 both count as still in a normal game, but in the derby preset 1 already
    // loses the standings. Practice has one menu whatever the state. A play phase other than 0 is
    // not enough to shrink the menu: 3 does, 6 does not.
    const Row rows[] = {
        {"between pitches", GM_EXHIBITION, [] {}, PAUSE_FULL},
        {"a season game from the second preset", GM_SEASON, [] { View(1); }, PAUSE_FULL},
        {"another camera", GM_NETWORK, [] { View(2); }, PAUSE_DURING_PLAY},
        {"the ball in play", GM_EXHIBITION, [] { ball_actor->motion->action = BALL_BATTED; }, PAUSE_DURING_PLAY},
        {"the pitcher off the rubber", GM_EXHIBITION, [] { set_actor_position(pitcher_actor, 500, 0, 513); }, PAUSE_DURING_PLAY},
        {"the pitcher in action 126", GM_EXHIBITION, [] { pitcher_actor->motion->action = 126; }, PAUSE_DURING_PLAY},
        {"play state 7", GM_EXHIBITION, [] { play_state = 7; }, PAUSE_DURING_PLAY},
        {"a play phase of 3", GM_EXHIBITION, [] { play_phase = 3; }, PAUSE_DURING_PLAY},
        {"a half's start", GM_EXHIBITION, [] { play_phase = 6; }, PAUSE_FULL},
        {"the derby, still", GM_DERBY, [] {}, PAUSE_DERBY_STANDINGS},
        {"the derby from preset 1", GM_DERBY, [] { View(1); }, PAUSE_DERBY},
        {"the derby in play", GM_DERBY, [] { ball_actor->motion->action = BALL_BATTED; }, PAUSE_DERBY},
        {"batting practice", GM_BATTING_PRACTICE, [] {}, PAUSE_PRACTICE},
        {"fielding practice", GM_FIELDING_PRACTICE, [] {}, PAUSE_PRACTICE},
    };
    for (const Row& r : rows) {
        // Comes first, so that what the row before changed is undone. game_mode is not part of it
        // and is set by the row itself, before the row's own change.
        Still();
        game_mode = r.mode;
        r.set();
        EXPECT_EQ(pause_menu_kind(), r.kind) << r.what;
    }
}

// The heading and the items that can be chosen (text = param), in list order.
std::string Offered(MenuList list) {
    std::string out;
    // Two levels: the list is an array of pointers that ends with null, and each array it points
    // to ends with an item of type 0.
    for (MenuList l = list; *l; ++l)
        for (const MenuItemDecl* d = *l; d->type; ++d) {
            if (d->type == TYPE_BUILD_ACTION) continue;
            // Labels are put in brackets. Items that are resting or have no on_select cannot be
            // chosen and are left out, so the string shows what a player can really pick.
            if (d->state == NODE_LABEL) out += std::string("[") + d->text + "] ";
            else if (d->on_select && d->state != NODE_RESTING) out += std::string(d->text) + "=" + std::to_string(d->param) + " ";
        }
    return out;
}

TEST_F(Pause, EachMenuOffersItsItems) {
    struct Row {
        uint8_t kind, player;
        const char* offered;
    };
    // The number after = is what the choice hands on. The smaller menus keep the numbers of the
    // larger ones: RESUME GAME is 5 with or without MANAGERS BOOK above it.
    const Row rows[] = {
        {PAUSE_FULL, 1,
         "[PLAYER 1 PAUSED] MANAGERS BOOK=2 FIELDER POSITIONING=3 OPTIONS=4 RESUME GAME=5 INSTANT REPLAY=6 QUIT GAME=7 "},
        {PAUSE_FULL, 2,
         "[PLAYER 2 PAUSED] MANAGERS BOOK=2 FIELDER POSITIONING=3 OPTIONS=4 RESUME GAME=5 INSTANT REPLAY=6 QUIT GAME=7 "},
        {PAUSE_DURING_PLAY, 1, "[PLAYER 1 PAUSED] RESUME GAME=5 INSTANT REPLAY=6 QUIT GAME=7 "},
        {PAUSE_DERBY_STANDINGS, 1, "[DERBY PAUSED] STANDINGS=2 RESUME TOURNEY=3 QUIT TOURNEY=4 "},
        {PAUSE_DERBY, 2, "[DERBY PAUSED] RESUME TOURNEY=3 QUIT TOURNEY=4 "},
        {PAUSE_PRACTICE, 2, "[PLAYER 2 PAUSED] RESUME GAME=2 QUIT GAME=3 "},
    };
    for (const Row& r : rows) EXPECT_EQ(Offered(pause_menu_list(r.kind, r.player)), r.offered) << int(r.kind);
    EXPECT_EQ(Offered(quit_menu_list(0)), "RETURN TO GAME=0 QUIT GAME=1 ");
    EXPECT_EQ(Offered(quit_menu_list(1)), "CONTINUE=0 QUIT=1 ");
    // The heading of the last question follows game_mode at the time of the call, so the mode is
    // set before the list is asked for.
    game_mode = GM_SEASON;
    EXPECT_EQ(Offered(quit_menu_list(2)), "[ABANDON SEASON<] NO=1 YES=2 ");
    game_mode = GM_EXHIBITION;
    EXPECT_EQ(Offered(quit_menu_list(2)), "[ABANDON GAME<] NO=1 YES=2 ");
}

TEST_F(Pause, ThePanelHoldsItsRowsAndItsLongestText) {
    // The resolution has to be chosen before the layout globals are worked out from it, as the
    // expected sizes below use pause_text_x, pause_panel_w and pause_row_h.
    game_options.hi_res = 1;
    init_3d_game_resolution_dependant_globals();
    testfonts::RasterFont font(12, 9);
    struct Row {
        uint8_t kind;
        bool pending;
        uint8_t stage;
        int rows;
    };
    // The menu during play takes seven rows like the full one, though it offers fewer items. With
    // a question pending the count drops to one row at stages 0 and 1 and two at stage 2.
    const Row rows[] = {{PAUSE_FULL, false, 0, 7}, {PAUSE_DURING_PLAY, false, 0, 7}, {PAUSE_DERBY, false, 0, 4},
                        {PAUSE_PRACTICE, false, 0, 3}, {PAUSE_FULL, true, 0, 1},      {PAUSE_DERBY, true, 1, 1},
                        {PAUSE_PRACTICE, true, 2, 2}};
    for (const Row& r : rows) EXPECT_EQ(pause_panel_rows(r.kind, r.pending, r.stage), r.rows);
    int16_t w, h, w0, h0;
    pause_panel_size(7, pause_menu_list(PAUSE_FULL, 1), &w, &h);
    // The longest text plus a margin at both sides, rounded up to a multiple of 4: 201 becomes 204
    // and 204 stays.
    EXPECT_EQ(w, (shell_text_width("FIELDER POSITIONING", 0) + 2 * pause_text_x + 3) & ~3);
    pause_panel_size(1, quit_menu_list(1), &w0, &h0);
    EXPECT_EQ(w0, (pause_panel_w + 3) & ~3) << "short texts keep the layout's width";
    // Seven rows less one. The difference cancels whatever height the panel adds around its rows.
    EXPECT_EQ(h - h0, 6 * pause_row_h);
}

TEST_F(Pause, TheQuitChainByStageAndChoice) {
    struct Row {
        uint8_t stage;
        uint32_t choice;
        uint8_t quit;
        uint32_t leave, abandoned;
        uint8_t pending_player, pending_stage;
    };
    // Choices are the params of the quit menus. At stage 2 they start at 1, so 1 means NO there,
    // while at stages 0 and 1 it means quitting.
    const Row rows[] = {
        {0, 0, 0, 0, 0, 0, 0},  // RETURN TO GAME
        {0, 1, 1, 0, 1, 0, 0},  // QUIT GAME: the match ends without posting
        {1, 0, 0, 0, 0, 0, 0},  // CONTINUE
        {1, 1, 0, 0, 0, 2, 2},  // QUIT: the ABANDON question at the next frame
        {2, 1, 0, 0, 0, 0, 0},  // NO
        {2, 2, 0, 1, 1, 0, 0},  // YES: back to the main menu
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "stage " << int(r.stage) << " choice " << r.choice);
        quit_match = 0;
        leave_match = match_abandoned = 0;
        // Player 2's pause is left pending on purpose: the zeros expected afterwards show that the
        // choice clears it, and QUIT at stage 1 puts stage 2 in its place.
        set_pending_pause(2, r.stage);
        quit_chain_choice(2, r.stage, r.choice);
        EXPECT_EQ(quit_match, r.quit);
        EXPECT_EQ(leave_match, r.leave);
        EXPECT_EQ(match_abandoned, r.abandoned);
        EXPECT_EQ(pending_pause_player, r.pending_player);
        EXPECT_EQ(pending_pause_stage, r.pending_stage);
    }
}

TEST_F(Pause, APitcherMidDeliveryStartsHisSetAgain) {
    program_state = PS_HUMAN_FIELDS;
    // All but 39 belong to the set and the delivery and go back to 90; 39 shows that other actions
    // are left alone.
    const uint16_t actions[] = {90, 91, 92, 97, 126, 39};
    for (uint16_t a : actions) {
        // Clears event 76 of the pass before, which could otherwise pass for a new one.
        reset_event_lists();
        pitcher_actor->motion->action = a;
        // Flipping the low bit of batting_side gives the fielding side: with side 1 at bat this
        // passes 0.
        restart_pitcher_set(pitcher_actor, (batting_side ^ 1) & 1);
        // An event raised during a frame can be read after the swap, so this comes between the
        // call and event_is_set.
        swap_event_lists();
        const bool restarted = a != 39;
        EXPECT_EQ(pitcher_actor->motion->action, restarted ? 90 : 39) << a;
        EXPECT_EQ(event_is_set(76) != 0, restarted) << a;
    }
    // Not the human's fielding side, or the human bats: nothing.
    pitcher_actor->motion->action = 97;
    // Action 97 was restarted in the loop above, so its staying put here is due to the side
    // passed, which is the one at bat.
    restart_pitcher_set(pitcher_actor, batting_side & 1);
    EXPECT_EQ(pitcher_actor->motion->action, 97);
    program_state = PS_HUMAN_BATS;
    // Now the side is right but the human bats, so the program state alone holds the restart back.
    restart_pitcher_set(pitcher_actor, (batting_side ^ 1) & 1);
    EXPECT_EQ(pitcher_actor->motion->action, 97);
}

}  // namespace
