// The controller-sides screen in the game's folder, with a second stick for
// player two: scripted presses of both pads, frame by frame, and what the
// screen hands to the match.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/options.h"
#include "foundation/pc_input.h"
#include "frontend/controller_sides.h"
#include "frontend/roster_book.h"
#include "frontend/main_loop.h"
#include "frontend/menu.h"
#include "frontend/next_game.h"
#include "frontend/popups.h"
#include "frontend/preferences.h"
#include "match/match_setup.h"
#include "sysapi/sysapi_input_test.h"
#include "tests/support/game_run.h"
#include "tests/support/test_env.h"

namespace {

// The values go whole into a pad's pressed field, and 0 in a script means that pad presses
// nothing.
constexpr uint32_t L = ACT_LEFT, R = ACT_RIGHT, OK = ACT_SELECT;

// One scripted frame for both pads: {30, 0, OK} is a confirm by player two alone, and {2, L, R}
// moves both icons on the same frame. If two entries name the same frame, the later one overwrites
// both pads.
struct Press {
    uint32_t frame, one, two;
};

// When commits is false, humans, visiting and swapped are not checked, since run_case returns once
// it has seen that nothing was started.
struct Case {
    const char* what;
    uint32_t entry;  // 0 PLAY BALL, 1 the park chooser
    std::vector<Press> presses;
    bool commits;
    uint8_t humans, visiting;
    bool swapped;
    int32_t one_state, two_state;  // the icons at the end
};

// The latest scripted press comes at frame 90, which leaves 149 more frames for icons to arrive
// and for the confirm to take effect.
constexpr uint32_t FRAMES = 240;

// Opens the screen by one of its two entries, plays the script against the real frame tasks, then
// compares the icons and the options handed on.
void run_case(const Case& c) {
    SCOPED_TRACE(c.what);
    // The start values are chosen to show a change: two different clubs reveal a swap, and 0
    // humans and side 9 match no committed case, so the screen itself must have written what is
    // checked later.
    game_options.team1 = 4;
    game_options.team2 = 19;
    game_options.human_players = 0;
    visiting_side = 9;
    next_action = nullptr;
    program_state = PS_FRONT_END;
    poll_controllers();
    if (c.entry == 0) start_play_ball();
    else exhibition_park_done();
    // ASSERT leaves only this helper, so the caller's loop goes on with the next case.
    ASSERT_NE(player_two_pad, &idle_pad) << "the second stick belongs to player two";
    uint32_t committed_at = 0;
    for (uint32_t frame = 0; frame < FRAMES; ++frame) {
        poll_controllers();
        // Clearing after the poll and before the tasks makes a scripted press last exactly one
        // frame and keeps whatever the poll read out of the script.
        player_one_pad->pressed = player_two_pad->pressed = 0;
        for (const Press& p : c.presses)
            if (p.frame == frame) player_one_pad->pressed = p.one, player_two_pad->pressed = p.two;
        run_frame_tasks();
        if (sides.committed && !committed_at) committed_at = frame;
    }
    EXPECT_EQ(sides.icons[0].state, c.one_state);
    EXPECT_EQ(sides.icons[1].state, c.two_state);
    ASSERT_EQ(sides.committed != 0, c.commits);
    if (!c.commits) {
        EXPECT_EQ(next_action, nullptr);
        return;
    }
    EXPECT_EQ(game_options.human_players, c.humans);
    EXPECT_EQ(visiting_side, c.visiting);
    // A swap exchanges the two club numbers, so team1 goes from 4 to 19 and team2 from 19 to 4;
    // visiting_side alone does not tell which club moved.
    EXPECT_EQ(game_options.team1, c.swapped ? 19 : 4);
    EXPECT_EQ(game_options.team2, c.swapped ? 4 : 19);
    if (c.entry == 1) {
        EXPECT_EQ(program_state, PS_LINEUP) << "the manager's book comes first";
        EXPECT_EQ(roster_side, 0);
        EXPECT_EQ(book_list, menu_pre_match_book);
        EXPECT_EQ(next_action, nullptr) << "the match waits for the book's DONE";
    } else {
        EXPECT_EQ(menu_choice, GM_EXHIBITION);
        EXPECT_EQ(next_action, play_next_game);
        EXPECT_EQ(program_state, PS_FRONT_END);
    }
    EXPECT_EQ(player_one_pad->pressed, 0u);
    // All cases share one running game, so the pending action and the menus are cleared before the
    // next one opens the screen.
    next_action = nullptr;
    menu_clear_all();
}

// The timing the spin keeps: 10 degrees a frame, 30 once confirmed; the
// logos come to rest face up once player one stands at a side. (Before the
// game starts: nothing is drawn.)
TEST(ControllerSides, LogosRestFaceUpAndSpinFasterOnceConfirmed) {
    // The state is built by hand with player one's icon already at the left, so only the logo task
    // has to run.
    sides = SidesScreen{};
    sides.icons[0] = SidesIcon{ICON_LEFT_X, 0, ICON_LEFT};
    sides.icons[1] = SidesIcon{ICON_CENTRE_X, 0, ICON_CENTRE};
    sides.logos[0] = sides.logos[1] = SidesLogo{0, 90, LOGO_TURN_AWAY};
    int frames = 0;
    // The limit of 100 ends the loop if the logo never rests; the count check below then fails
    // instead of the test hanging.
    while (sides.logos[0].state != LOGO_REST && frames < 100) {
        sides_logo_one_task();
        ++frames;
    }
    EXPECT_EQ(frames, 36) << "two half turns at 10 a frame: the back shows after the first";
    EXPECT_EQ(sides.logos[0].face, 0u);
    // With player one's icon back in the centre, a single call of the first logo's task must set
    // both logos turning.
    sides.icons[0].state = ICON_CENTRE;
    sides.logos[1].state = LOGO_REST;
    sides_logo_one_task();
    EXPECT_EQ(sides.logos[0].state, LOGO_TURN_AWAY) << "both turn again once player one is back in the middle";
    EXPECT_EQ(sides.logos[1].state, LOGO_TURN_AWAY);
    sides.confirmed = 1;
    // One step from 90 leaves 60 at the confirmed speed; the ordinary step of 10 would leave 80.
    sides.logos[0] = SidesLogo{0, 90, LOGO_TURN_AWAY};
    sides_logo_one_task();
    EXPECT_EQ(sides.logos[0].angle, 60);
}

TEST(ControllerSides, ScriptedPressesSetTheSidesAndTheRoute) {
    // Most scripts move at frame 2 and confirm at frame 30, when the icon has arrived. Player one
    // on the left gives visiting side 1 and keeps the clubs; on the right it gives 0 and swaps
    // them. An icon left in the centre is not counted as a human.
    const std::vector<Case> cases = {
        {"player one takes the home club", 0, {{2, L, 0}, {30, OK, 0}}, true, 1, 1, false, ICON_LEFT, ICON_CENTRE},
        {"player one takes the visitors: the clubs swap", 0, {{2, R, 0}, {30, OK, 0}}, true, 1, 0, true, ICON_RIGHT,
         ICON_CENTRE},
        {"two players on opposite sides, player two confirms", 0, {{2, L, R}, {30, 0, OK}}, true, 2, 1, false,
         ICON_LEFT, ICON_RIGHT},
        {"from the park chooser the book opens", 1, {{2, R, L}, {30, OK, 0}}, true, 2, 0, true, ICON_RIGHT, ICON_LEFT},
        {"player two cannot take the side player one holds", 0, {{2, L, 0}, {3, 0, L}, {30, OK, 0}}, true, 1, 1,
         false, ICON_LEFT, ICON_CENTRE},
        {"nor the side player one is moving to", 0, {{2, R, R}, {30, OK, 0}}, true, 1, 0, true, ICON_RIGHT,
         ICON_CENTRE},
        {"player two cannot confirm while player one is in the middle", 0, {{2, 0, R}, {30, 0, OK}}, false, 0, 0,
         false, ICON_CENTRE, ICON_RIGHT},
        {"nothing confirmed, nothing starts", 0, {{2, L, 0}}, false, 0, 0, false, ICON_LEFT, ICON_CENTRE},
        {"a confirmed icon stays at its side", 0, {{2, L, 0}, {30, OK, 0}, {32, R, 0}}, true, 1, 1, false,
         ICON_LEFT, ICON_CENTRE},
        {"back to the middle and over before the confirm", 0, {{2, L, 0}, {30, R, 0}, {60, R, 0}, {90, OK, 0}},
         true, 1, 0, true, ICON_RIGHT, ICON_CENTRE},
    };
    sysapi_test::AttachJoystick("Player one's pad", 2, 6, 1);  // headless there is no keyboard
    const int result = gamerun::WithGame(
        testenv::BinaryDir() + "/game",
        [&] {
            // The first poll has to set player_one_pad, because run_case writes through that
            // pointer on each frame.
            poll_controllers();
            ASSERT_NE(player_one_pad, nullptr);
            for (const Case& c : cases) run_case(c);
        },
        true);
    EXPECT_EQ(result, 0);
}

}  // namespace
