// The screen flow into matches and back: the pickers, the park chooser and
// the controller-sides screen of an exhibition, PLAY BALL with two pads,
// batting practice and back, and a season game from the hub reached through
// the season menu, through the real game entry on the stepped clock. The
// pad's presses and the ends of the halves are scripted; each match is a
// real one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "foundation/options.h"
#include "foundation/pc_input.h"
#include "frontend/controller_sides.h"
#include "frontend/main_loop.h"
#include "frontend/main_menu.h"
#include "frontend/menu.h"
#include "frontend/roster_book.h"
#include "frontend/next_game.h"
#include "frontend/park_chooser.h"
#include "frontend/pictures.h"
#include "frontend/practice.h"
#include "frontend/preferences.h"
#include "frontend/season_hub.h"
#include "frontend/season_slots.h"
#include "frontend/team_picker.h"
#include "frontend/transitions.h"
#include "league/match_stats.h"
#include "league/season.h"
#include "league/season_days.h"
#include "league/season_sim.h"
#include "match/match_driver.h"
#include "match/match_queries.h"
#include "match/match_setup.h"
#include "match/match_state.h"
#include "onfield/count.h"
#include "onfield/play_flow.h"
#include "sysapi/sysapi_input_test.h"
#include "sysapi/sysapi_test.h"
#include "foundation/fatal.h"
#include "tools/scriptpad/scriptpad.h"
#include "tests/support/screen_flow.h"

namespace {

using namespace screenflow;

constexpr int KEY_ENTER = 40, KEY_RIGHT = 79, KEY_LEFT = 80, KEY_DOWN = 81;

// True only while a half is being played. The test on half_inning keeps out values above 1, which
// it has before the first half.
bool InMatch() { return program_state != PS_FRONT_END && program_state != PS_SETTING_UP && half_inning <= 1; }

// Ends each half a few frames in, a run to the side batting first in the
// first halves, so that every match is decided after the deciding inning;
// or, with leave_after, the pad's leave bit once that inning is over.
struct Halves {
    // Calls of Step counted in the current half; back to 0 when the half is ended.
    uint32_t frames = 0;
    // The last inning to be played by the script. 0 means that the match is never left early.
    uint8_t leave_after = 0;
    // Called once per poll of the waiting step. The result is not whether a half ended but whether
    // the pad should now press its leave bit.
    bool Step() {
        // While half_inning_over is still set, the game has not taken up the end of the last half.
        // Going on here would end the same half twice and could add a second run.
        if (!InMatch() || half_inning_over) return false;
        // With leave_after 3 this is first true in the fourth inning, so three whole innings have
        // been played by then.
        if (leave_after && inning > leave_after) return true;
        // The first three calls only count. The fourth ends the half, which gives the match a few
        // real frames in each one.
        if (++frames < 4) return false;
        // Only the top half adds a run, so the script alone puts the first batting side one ahead
        // per inning and the score cannot stay level through it. The mask keeps the index to the
        // two records.
        if (half_inning == 0) team_game_records[batting_side & 1].runs_by_inning[inning_slot()] += 1;
        outs = 3;
        half_inning_over = 1;
        frames = 0;
        return false;
    }
};

// The scripted pad on player one's controller: it presses the leave bit while
// asked to and, in play, pitches and bats for its side.
bool leave_wanted;
// At most one driver is attached at a time, since AttachDriver detaches the former one before it
// attaches the next.
scriptpad::Driver* pad_driver;
// Replaces the driver to change its behaviour: play is fixed in the script a driver is built from,
// so switching from menus to playing takes a new one.
void AttachDriver(bool play) {
    if (pad_driver) pad_driver->Detach();
    scriptpad::Script s;
    s.play = play;
    pad_driver = new scriptpad::Driver(s);
    // The flag is read again at each poll, so a step can press or release the leave bit by setting
    // leave_wanted, without access to the driver.
    pad_driver->on_poll = [](uint32_t) { return leave_wanted ? scriptpad::BIT_LEAVE : 0u; };
    pad_driver->Attach();
}
// With play off the pad presses nothing but the leave bit, so it does not interfere with the keys
// that drive the menus.
Step AttachPad() {
    return Do("the scripted pad on player one's controller", [] { AttachDriver(false); });
}

// The whole match played by the pad against the computer, to its last out.
bool reached_game_over;
// Notes game_over at every poll and keeps it in reached_game_over, because the flag is only asked
// for after the front end is back, when the match's own state may have moved on. The step ends
// when both the front end and the caller's screen are there; the limit is large enough for a match
// at real length.
Step PlayWholeMatchUntil(const std::string& what, std::function<bool()> back) {
    return WaitFor(
        what,
        [back] {
            if (game_over) reached_game_over = true;
            return program_state == PS_FRONT_END && back();
        },
        400000);
}
// Clears the note of an earlier match before the playing driver takes over, so that
// CheckPlayedToItsEnd can only see this match's end. It belongs after the match has come up, since
// a playing pad would also press its buttons in the menus.
Step PadPlays() {
    return Do("the pad plays the match", [] {
        reached_game_over = false;
        AttachDriver(true);
    });
}
// Both conditions are needed: the match must have reached its game over, and it must not have got
// back to the front end by being abandoned.
Step CheckPlayedToItsEnd() {
    return Check("played to its end, not abandoned", [] { return reached_game_over && !match_abandoned; });
}

// Tests labelled long run only in `make test-long`.
bool LongRun() { return std::getenv("QM_LONG_FLOWS") != nullptr; }

// Plays the match in progress until the front end is back: halves ended by
// the script, the pad's leave bit once the inning asked for is over.
Step PlayMatchUntil(const std::string& what, std::function<bool()> back, uint8_t leave_after = 0) {
    // The step runs long after this function has returned, and std::function may copy its lambda.
    // The shared pointer keeps one Halves alive, and all copies count in it.
    auto halves = std::make_shared<Halves>();
    halves->leave_after = leave_after;
    return WaitFor(
        what,
        [halves, back] {
            // The flag is latched, not set to Step's result: once leaving is asked for, the bit
            // stays pressed until the front end is back. There it is released, so that it cannot
            // act on the menus.
            if (halves->Step()) leave_wanted = true;
            if (program_state == PS_FRONT_END) leave_wanted = false;
            return program_state == PS_FRONT_END && back();
        },
        60000);
}

// The state before a match, compared with the state after it.
struct Snapshot {
    uint8_t team1, team2;
    std::unique_ptr<SeasonRecord> season;
};
// A global, because the steps that fill it and the steps that read it are separate lambdas run
// later.
Snapshot snap;

// Copies the whole season record, not a pointer to it, so later changes in the match cannot reach
// the copy. It has to run before the controller sides are confirmed, because the clubs may be
// swapped there.
void Take() {
    snap.team1 = game_options.team1;
    snap.team2 = game_options.team2;
    snap.season = std::make_unique<SeasonRecord>(season_record);
}

// From the main menu through EXHIBITION, START and both pickers to CHOOSE PARK.
void ExhibitionRoad(std::vector<Step>& script) {
    // Appends steps and runs none of them. The lambdas are called later by the flow, so they may
    // use globals but must not capture locals of this function by reference. The clubs start at 1
    // and 16, so one press to the right must give 2 and 17. The park starts at 9, so finding 2 at
    // the end shows that it followed the home club and was not simply left alone.
    script.insert(script.end(), {
        Do("the clubs the pickers start from", [] {
            game_options.team1 = 1;
            game_options.team2 = 16;
            game_options.park_team = 9;
        }),
    });
    DownTo(script, 1, "EXHIBITION");
    // Each Enter comes after a wait for the right screen, a calm state and the expected hot item,
    // so a key is not sent into a transition or to another entry.
    script.insert(script.end(), {
        Key("EXHIBITION", KEY_ENTER),
        WaitFor("the exhibition menu on START", [] { return OnScreen(menu_exhibition) && Calm() && HotIs("START"); }, 60),
        Key("START", KEY_ENTER),
        WaitFor("CHOOSE HOME", [] { return OnScreen(menu_choose_home) && Calm() && HotIs("DONE"); }, 60),
        Key("right", KEY_RIGHT),
        Check("the home club", [] { return game_options.team1 == 2; }),
        Key("DONE", KEY_ENTER),
        WaitFor("CHOOSE AWAY", [] { return OnScreen(menu_choose_away) && Calm() && HotIs("DONE"); }, 60),
        Key("right", KEY_RIGHT),
        Check("the away club", [] { return game_options.team2 == 17; }),
        Key("DONE", KEY_ENTER),
        WaitFor("CHOOSE PARK is up on DONE", [] { return OnScreen(menu_park_exhibition) && HotIs("DONE"); }, 60),
        Check("in the home club's park", [] { return game_options.park_team == 2; }),
    });
}

// From CHOOSE PARK's DONE through the controller sides and the book to the match.
void SidesAndBook(std::vector<Step>& script) {
    // Entry 1 is the way in from an exhibition; PLAY BALL comes in with entry 0. Moving player one
    // to the right makes him the visitor, and the match then has the two clubs exchanged: with 2
    // and 17 picked, team1 is 17 and team2 is 2. The snapshot is taken on this screen, before the
    // exchange, and so serves both this check and the one after the match.
    script.insert(script.end(), {
        Key("Enter on DONE", KEY_ENTER),
        WaitFor("the controller sides", [] { return OnScreen(menu_controller_sides) && sides.entry == 1; }, 30),
        Shot("04_controller_sides"),
        Do("remember the clubs and the season", Take),
        Key("player one's icon right", KEY_RIGHT),
        WaitFor("at the right", [] { return sides.icons[0].state == ICON_RIGHT; }, 30),
        Shot("05_player_one_right"),
        Key("confirm", KEY_ENTER),
        WaitFor("the pre-match book with DONE hot", [] {
            // The order matters: hot_node may be null while the book is coming up, so it is tested
            // before its declaration is read.
            return book_list == menu_pre_match_book && hot_node && hot_node->decl->type == 337;
        }, 600),
        Shot("05b_pre_match_book"),
        Key("DONE", KEY_ENTER),
        WaitFor("the match's first frame", [] { return program_state == PS_SETTING_UP || InMatch(); }, 600),
        Check("an exhibition for one player, player one visiting with the clubs swapped", [] {
            return game_mode == GM_EXHIBITION && game_options.human_players == 1 && visiting_side == 0 &&
                   game_options.team1 == snap.team2 && game_options.team2 == snap.team1;
        }),
    });
}

// Back on the main menu after the exhibition.
void AfterExhibition(std::vector<Step>& script) {
    // Expects Take to have run before the match, since both checks compare with the snapshot.
    // Waiting for a calm menu first gives the way back time to finish.
    script.insert(script.end(), {
        WaitFor("the main menu calm", [] { return Calm(); }, 60),
        Shot("06_main_menu_after"),
        Check("the clubs swapped back", [] { return game_options.team1 == snap.team1 && game_options.team2 == snap.team2; }),
        Check("the season record as it was but the last game's summary, which every posted match writes", [] {
            // Works on a copy of the snapshot. The one field that is allowed to change is taken
            // over from the live record, so the comparison of all bytes fails on a difference
            // anywhere else.
            SeasonRecord then = *snap.season;
            then.last_game_summary = season_record.last_game_summary;
            return std::memcmp(&season_record, &then, sizeof season_record) == 0;
        }),
        Do("quit", [] { menu_quit = 1; }),
        UntilExit("the game ends", [] {}),
    });
}

TEST(MatchStartFlow, ExhibitionThroughTheParkAndTheSides) {
    // In this style the child process starts the test program anew and runs the test up to the
    // EXPECT_EXIT, so the script is built again there and does not depend on state inherited from
    // the parent.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<Step> script = {
        WaitFor("the main menu is up and calm", [] { return OnScreen(menu_main) && Calm(); }),
        AttachPad(),
    };
    ExhibitionRoad(script);
    // The limits follow from the picture's delay: it needs 30 idle frames, so 34 leaves a few to
    // spare. Going left from park 0 must give 27, the last club. A stored 29 is an all-star number
    // without a park of its own and has to be replaced by 12 when its picture comes up.
    script.insert(script.end(), {
        WaitFor("the first picture shows", [] { return park_picture_shown == 1; }, 40),
        Shot("01_choose_park"),
        Key("right", KEY_RIGHT),
        Check("the next park, its picture waits", [] { return game_options.park_team == 3 && !park_picture_shown; }),
        Shot("02_the_logo_while_it_waits"),
        WaitFor("30 idle frames on, the picture", [] { return park_picture_shown == 1; }, 34),
        Check("not sooner", [] { return Frames() > 0 && park_picture_delay == 0; }),
        Shot("03_the_next_park"),
        Do("from the first park", [] { game_options.park_team = 0; }),
        Key("left", KEY_LEFT),
        Check("left wraps to the last club's park", [] { return game_options.park_team == 27; }),
        Do("an all-star park stored", [] { game_options.park_team = 29; }),
        WaitFor("its picture", [] { return park_picture_shown == 1; }, 34),
        Check("is park 12's", [] { return game_options.park_team == 12; }),
        Do("a wide picture at the right edge and above the top is clipped",
           [] { overlay_pcx("pix\\ASHG.pcx", 500, -100); }),
    });
    SidesAndBook(script);
    // With 3 as the last inning, the halves are ended by the script up to the third, and in the
    // fourth the pad leaves. This covers the way back from a match that is broken off.
    script.push_back(
        PlayMatchUntil("the match played, then left after the third inning", [] { return OnScreen(menu_main); }, 3));
    AfterExhibition(script);
    // The flow runs in a child process and ends by exiting it. The exit code and the completion
    // message are both checked, so an exit before the last step does not pass. What the flow does
    // to the globals stays in the child.
    EXPECT_EXIT(screenflow::Run("exhib", std::move(script)), testing::ExitedWithCode(0), "complete after [0-9]+ frames");
}

TEST(LongFlow, AnExhibitionPlayedWholeByThePad) {
    // The test comes first, before the script is built, so an ordinary run reports the test as
    // skipped and spends no time on it.
    if (!LongRun()) GTEST_SKIP() << "make test-long plays it";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<Step> script = {
        WaitFor("the main menu is up and calm", [] { return OnScreen(menu_main) && Calm(); }),
        AttachPad(),
    };
    ExhibitionRoad(script);
    SidesAndBook(script);
    // The pad plays only from here. Up to the match's first frame the idle driver is attached and
    // the keys alone work the screens. No half is ended by the script in this test, so the game
    // has to reach its last out by itself.
    script.insert(script.end(), {
        PadPlays(),
        PlayWholeMatchUntil("the whole match, then the main menu", [] { return OnScreen(menu_main); }),
        CheckPlayedToItsEnd(),
    });
    AfterExhibition(script);
    EXPECT_EXIT(screenflow::Run("lexhib", std::move(script)), testing::ExitedWithCode(0), "complete after [0-9]+ frames");
}

// Player two's stick: its hat moves his icon and its first button confirms.
constexpr int STICK_TWO = 1;

TEST(MatchStartFlow, PlayBallWithTwoPads) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Player two's confirmation alone must leave the screen as it is; player one's then starts the
    // match. The hat and the button are let go after use, because an injected state stays until it
    // is changed and would otherwise count as held. Entry 0 shows that the screen was reached by
    // PLAY BALL.
    std::vector<Step> script = {
        WaitFor("the main menu is up on PLAY BALL", [] { return OnScreen(menu_main) && Calm() && HotIs("PLAY BALL"); }),
        Do("the second stick for player two", [] {
            // The controller kind is a local of this step, passed by address for the one call.
            uint8_t kind = KIND_SIX_BUTTON;
            assign_controller(&kind, 2);
        }),
        Key("PLAY BALL", KEY_ENTER),
        WaitFor("the controller sides", [] { return OnScreen(menu_controller_sides) && sides.entry == 0; }, 30),
        Do("remember the clubs", Take),
        Do("player two's hat left", [] { sysapi_test::SetJoystickHat(STICK_TWO, 0, sysapi_test::kHatLeft); }),
        WaitFor("his icon at the left", [] { return sides.icons[1].state == ICON_LEFT; }, 30),
        Do("the hat let go", [] { sysapi_test::SetJoystickHat(STICK_TWO, 0, 0); }),
        Do("player two confirms alone", [] { sysapi_test::SetJoystickButton(STICK_TWO, 0, true); }),
        WaitFor("a frame later", [] { return true; }, 2),
        Do("the button let go", [] { sysapi_test::SetJoystickButton(STICK_TWO, 0, false); }),
        Check("nothing happens", [] { return !sides.confirmed && OnScreen(menu_controller_sides); }),
        Key("player one's icon right", KEY_RIGHT),
        WaitFor("at the right", [] { return sides.icons[0].state == ICON_RIGHT; }, 30),
        Shot("01_both_sides"),
        Key("player one confirms", KEY_ENTER),
        WaitFor("the match's first frame", [] { return program_state == PS_SETTING_UP; }, 200),
        Check("two humans, player one visiting with the clubs swapped", [] {
            return game_options.human_players == 2 && visiting_side == 0 && game_options.team1 == snap.team2;
        }),
        WaitFor("the match under way", InMatch, 600),
        Do("the window's close box", [] { sysapi_test::InjectWindowEvent(main_window, sysapi_test::WinEvent::Close); }),
        UntilExit("the game ends", [] {}),
    };
    // EXPECT_EXIT takes one statement, so the comma operator joins the three calls and the outer
    // parentheses keep the macro from splitting them. Both pads are attached before the flow
    // starts, and the second gets index 1, which is STICK_TWO. The flow ends with the window's
    // close box, which gives exit code 255 and not the 0 of a menu quit.
    EXPECT_EXIT((sysapi_test::AttachJoystick("Flow pad one", 2, 6, 1), sysapi_test::AttachJoystick("Flow pad two", 2, 6, 1),
                 screenflow::Run("twopad", std::move(script))),
                testing::ExitedWithCode(255), "");
}

TEST(MatchStartFlow, BattingPracticeAndBack) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<Step> script = {
        WaitFor("the main menu is up and calm", [] { return OnScreen(menu_main) && Calm(); }),
        AttachPad(),
    };
    // Four steps down the main menu; DownTo appends them to the script, so its place between the
    // two blocks is the place where they are played.
    DownTo(script, 4, "PRACTICE");
    // Two ways out of a practice are covered. quit_match returns to the screen the practice was
    // started from, while the pad's leave bit ends on the main menu. The other two practice
    // screens are opened directly with show_menu to shorten the road. leave_wanted is set by hand
    // here, since no Halves runs in a practice, and so it is also cleared by hand once the main
    // menu is calm.
    script.insert(script.end(), {
        Key("PRACTICE", KEY_ENTER),
        WaitFor("PRACTICE on BATTING", [] { return OnScreen(menu_practice) && Calm() && HotIs("BATTING"); }, 60),
        Shot("01_practice"),
        Key("BATTING", KEY_ENTER),
        WaitFor("the batting practice on START", [] { return OnScreen(menu_batting_practice) && Calm() && HotIs("START"); }, 60),
        Shot("02_batting_practice"),
        Key("START", KEY_ENTER),
        WaitFor("batting practice runs", [] { return game_mode == GM_BATTING_PRACTICE && program_state != PS_FRONT_END; }, 200),
        Pause("a while into it", 60),
        Do("QUIT GAME, as the pause menu ends it", [] { quit_match = 1; }),
        WaitFor("the batting practice screen again",
                [] { return program_state == PS_FRONT_END && OnScreen(menu_batting_practice) && Calm(); }, 600),
        Shot("03_back_on_batting_practice"),
        Key("right to STADIUM", KEY_RIGHT),
        WaitFor("STADIUM is hot", [] { return HotIs("STADIUM"); }, 10),
        Key("STADIUM", KEY_ENTER),
        WaitFor("its park chooser", [] { return OnScreen(menu_park_batting) && Calm(); }, 60),
        WaitFor("the picture", [] { return park_picture_shown == 1; }, 40),
        Shot("04_practice_park"),
        Key("DONE", KEY_ENTER),
        WaitFor("the batting practice screen once more", [] { return OnScreen(menu_batting_practice) && Calm(); }, 60),
        Do("the pitching practice screen", [] { show_menu(menu_pitching_practice, 0, 1); }),
        WaitFor("on START", [] { return OnScreen(menu_pitching_practice) && Calm(); }, 60),
        Shot("05_pitching_practice"),
        Do("the fielding practice screen", [] { show_menu(menu_fielding_practice, 0, 1); }),
        WaitFor("on START", [] { return OnScreen(menu_fielding_practice) && Calm(); }, 60),
        Shot("06_fielding_practice"),
        Key("START", KEY_ENTER),
        WaitFor("fielding practice runs", [] { return game_mode == GM_FIELDING_PRACTICE && program_state != PS_FRONT_END; }, 200),
        Pause("a while into it", 30),
        Do("an option changed since the last write; the pad's leave bit", [] {
            // A value other than the default is needed: a plain reset would give 0, so finding 1
            // afterwards proves that the options were read back from the file.
            game_options.tracer = 1;  // its default is 0
            leave_wanted = true;
        }),
        WaitFor("the quit road ends on the main menu",
                [] { return program_state == PS_FRONT_END && OnScreen(menu_main) && Calm(); }, 600),
        Do("the pad let go", [] { leave_wanted = false; }),
        Check("the change was written before the options were reset, and read back", [] {
            // The size is compared first, which makes the index 88 + 36 = 124 valid before that
            // byte is read. The file and the live option must both hold the 1 set above.
            std::ifstream f("saves/prefs", std::ios::binary);
            const std::vector<char> bytes{std::istreambuf_iterator<char>(f), {}};
            return bytes.size() == PREFS_FILE_SIZE && bytes[88 + 36] == 1 && game_options.tracer == 1;
        }),
        Shot("07_main_menu_after_leaving"),
        Do("quit", [] { menu_quit = 1; }),
        UntilExit("the game ends", [] {}),
    });
    EXPECT_EXIT(screenflow::Run("bat", std::move(script)), testing::ExitedWithCode(0), "complete after [0-9]+ frames");
}

// From the main menu through SEASON, NEW SEASON, the club and "13 GAMES" to the hub.
void SeasonRoad(std::vector<Step>& script) {
    // Starts the picker at club 5, so one press to the right gives club 6, the club that the later
    // checks and schedule look-ups use.
    script.insert(script.end(), {
        Do("the club the season picker starts from", [] { game_options.team1 = 5; }),
    });
    DownTo(script, 2, "SEASON");
    script.insert(script.end(), {
        Key("SEASON", KEY_ENTER),
        WaitFor("the season menu on NEW SEASON", [] { return OnScreen(menu_season) && Calm() && HotIs("NEW SEASON"); }, 60),
        Key("NEW SEASON", KEY_ENTER),
        WaitFor("CHOOSE TEAM", [] { return OnScreen(menu_choose_season_team) && Calm() && HotIs("DONE"); }, 60),
        Key("right", KEY_RIGHT),
        Check("club 6", [] { return game_options.team1 == 6; }),
        Key("DONE", KEY_ENTER),
        WaitFor("the season length", [] { return OnScreen(menu_season_length) && Calm() && HotIs("162 GAMES"); }, 60),
    });
    // Starts from 162 GAMES, where the wait above has found the hot item, and goes two entries
    // down.
    DownTo(script, 2, "13 GAMES");
    // The option season_length is the number of the menu choice, 1 for the 13-game season, not a
    // count of games. The count comes from the function season_length(), which the check after the
    // first game uses.
    script.insert(script.end(), {
        Key("13 GAMES", KEY_ENTER),
        WaitFor("the hub on NEXT GAME", [] { return OnScreen(menu_season_hub) && Calm() && HotIs("NEXT GAME"); }, 60),
        Check("a 13-game season of club 6", [] { return game_options.season_length == 1 && game_options.team1 == 6; }),
        Shot("01_hub"),
    });
}

// The first game's result is posted and the league has played up to the user's next day.
void FirstGamePosted(std::vector<Step>& script) {
    // To be run with the hub back after the first game. It checks the posted result of club 6 and
    // then the games of the whole league.
    script.insert(script.end(), {
        Check("the user's first slot has its result and flag 2",
              [] { return season_record.game_choice_flags[0] == 2 && season_record.season_results[6][0] != 255; }),
        Check("the user's club has one game posted, every club its games before the user's next day", [] {
            // The user's club is held to exactly one game here; the loop below then includes it
            // again with the others.
            if (season_record.games_played[6] != 1) return false;
            for (int t = 0; t < CLUB_COUNT; ++t) {
                int due = 0;
                // Counts the club's games on days before the current one; a game on the current
                // day itself is not yet due. With games on days 1, 2 and 4 and day 4 reached, due
                // is 2 and games_played must be 2 as well.
                for (int g = 0; g < season_length(); ++g) due += schedule_day_entry(t)[g].day < season_record.current_day;
                if (season_record.games_played[t] != due) return false;
            }
            return true;
        }),
    });
}

TEST(MatchStartFlow, ASeasonGameFromTheHub) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<Step> script = {
        WaitFor("the main menu is up and calm", [] { return OnScreen(menu_main) && Calm(); }),
        AttachPad(),
    };
    SeasonRoad(script);
    // No inning is given to PlayMatchUntil, so the match is not left: the script ends half after
    // half until the game is decided, and its result can be posted.
    script.insert(script.end(), {
        Key("NEXT GAME", KEY_ENTER),
        WaitFor("a season game of club 6", [] { return program_state == PS_SETTING_UP; }, 200),
        Check("mode 1", [] { return game_mode == GM_SEASON && game_options.team1 == 6; }),
        PlayMatchUntil("played to its end, the hub back", [] { return OnScreen(menu_season_hub); }),
        WaitFor("calm", [] { return Calm(); }, 60),
        Shot("02_hub_after"),
    });
    FirstGamePosted(script);
    // Choice flag 1 leaves the game to the simulation, which greys NEXT GAME; show_menu is called
    // again to bring the hub up with that state. Enter on the grey entry must start nothing, and
    // five frames are allowed for something to happen. Flag 0 gives the game back to the user.
    // Leaving the hub then leads to SAVE FIRST, because the posted game has left season_unsaved
    // set.
    script.insert(script.end(), {
        Check("the season has changes to save", [] { return season_unsaved == 1; }),
        Do("the next game left to the simulation: the hub again", [] {
            season_record.game_choice_flags[next_game_slot(6)] = 1;
            show_menu(menu_season_hub, 0, 0);
        }),
        WaitFor("the hub on a grey NEXT GAME", [] { return OnScreen(menu_season_hub) && Calm() && HotIs("NEXT GAME"); }, 60),
        Check("greyed", [] { return hot_node->state == NODE_RESTING; }),
        Shot("02b_next_game_grey"),
        Key("NEXT GAME", KEY_ENTER),
        WaitFor("a few frames", [] { return true; }, 5),
        Check("nothing starts", [] { return !next_action && program_state == PS_FRONT_END && OnScreen(menu_season_hub); }),
        Do("the game the user's again", [] { season_record.game_choice_flags[next_game_slot(6)] = 0; }),
        Key("back", 41),
        WaitFor("SAVE FIRST", [] { return OnScreen(menu_save_first) && Calm(); }, 60),
        Shot("03_save_first"),
        Do("quit", [] { menu_quit = 1; }),
        UntilExit("the game ends", [] {}),
    });
    EXPECT_EXIT(screenflow::Run("season", std::move(script)), testing::ExitedWithCode(0), "complete after [0-9]+ frames");
}

TEST(LongFlow, ASeasonGamePlayedWholeByThePad) {
    // Skipped like the exhibition's long test unless the environment asks for it.
    if (!LongRun()) GTEST_SKIP() << "make test-long plays it";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<Step> script = {
        WaitFor("the main menu is up and calm", [] { return OnScreen(menu_main) && Calm(); }),
        AttachPad(),
    };
    SeasonRoad(script);
    // The playing pad is attached as soon as the match is being set up, so it is there for the
    // first pitch. The checks on the league wait until the hub is calm.
    script.insert(script.end(), {
        Key("NEXT GAME", KEY_ENTER),
        WaitFor("a season game of club 6", [] { return program_state == PS_SETTING_UP; }, 200),
        PadPlays(),
        PlayWholeMatchUntil("the whole game, then the hub", [] { return OnScreen(menu_season_hub); }),
        CheckPlayedToItsEnd(),
        WaitFor("calm", [] { return Calm(); }, 60),
        Shot("01_hub_after"),
    });
    FirstGamePosted(script);
    script.insert(script.end(), {
        Do("quit", [] { menu_quit = 1; }),
        UntilExit("the game ends", [] {}),
    });
    // Reaching the completion message means that the game was played to its end and posted, since
    // those checks come before the quit step.
    EXPECT_EXIT(screenflow::Run("lseason", std::move(script)), testing::ExitedWithCode(0), "complete after [0-9]+ frames");
}

}  // namespace
