// The pause menus on the field rig: which menu a pause opens from the state of
// the match, the quit confirmation's chain of pending pauses, and the stances
// after a menu.
#include <functional>

#include <gtest/gtest.h>

#include "foundation/options.h"
#include "match/match_driver.h"
#include "match/match_state.h"
#include "match/pause_menu.h"
#include "onfield/ball.h"
#include "onfield/camera.h"
#include "onfield/events.h"
#include "onfield/physics.h"
#include "onfield/play_flow.h"
#include "tests/support/field_rig.h"

namespace {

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
        Still();
        game_mode = r.mode;
        r.set();
        EXPECT_EQ(pause_menu_kind(), r.kind) << r.what;
    }
}

TEST_F(Pause, TheQuitChainByStageAndChoice) {
    struct Row {
        uint8_t stage;
        uint32_t choice;
        uint8_t quit;
        uint32_t leave, abandoned;
        uint8_t pending_player, pending_stage;
    };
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
    const uint16_t actions[] = {90, 91, 92, 97, 126, 39};
    for (uint16_t a : actions) {
        reset_event_lists();
        pitcher_actor->motion->action = a;
        restart_pitcher_set(pitcher_actor, (batting_side ^ 1) & 1);
        swap_event_lists();
        const bool restarted = a != 39;
        EXPECT_EQ(pitcher_actor->motion->action, restarted ? 90 : 39) << a;
        EXPECT_EQ(event_is_set(76) != 0, restarted) << a;
    }
    // Not the human's fielding side, or the human bats: nothing.
    pitcher_actor->motion->action = 97;
    restart_pitcher_set(pitcher_actor, batting_side & 1);
    EXPECT_EQ(pitcher_actor->motion->action, 97);
    program_state = PS_HUMAN_BATS;
    restart_pitcher_set(pitcher_actor, (batting_side ^ 1) & 1);
    EXPECT_EQ(pitcher_actor->motion->action, 97);
}

}  // namespace
