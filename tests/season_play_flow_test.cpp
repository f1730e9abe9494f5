// Seasons played through the real game entry: SIMULATE through the
// announcements to a champion and the bracket, then OPTIONS and the credits'
// pages round to the first again; and a 162-game season's July: the ballot's
// write-in and the all-star derby of its day.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "foundation/fatal.h"
#include "foundation/options.h"
#include "frontend/ballot.h"
#include "frontend/calendar.h"
#include "frontend/credits.h"
#include "frontend/derby.h"
#include "frontend/main_loop.h"
#include "frontend/main_menu.h"
#include "frontend/menu.h"
#include "frontend/options_menu.h"
#include "frontend/season_hub.h"
#include "frontend/season_items.h"
#include "frontend/season_slots.h"
#include "frontend/standings_screen.h"
#include "league/season.h"
#include "league/season_days.h"
#include "league/standings.h"
#include "sysapi/sysapi_test.h"
#include "tests/support/screen_flow.h"

namespace {

using namespace screenflow;

// Drives seasons through the game's own menus with scripts of steps (waits, presses, checks,
// shots) and judges the outcome by the game's globals. Helpers return a step or a list of steps, a
// test lines these up as parts, and RunFlow joins the parts and runs them in a child process. The
// lambdas run there, after the script is built, and a part counts on the screen that the part
// before it left. Both scripts end by setting menu_quit, since the flow passes only when the game
// exits. Key codes and menu item types are separate numbers: 40 is Enter here but SIMULATE in
// Find(40).
constexpr int KEY_ENTER = 40, KEY_ESC = 41, KEY_RIGHT = 79;

Step Settle() {
    return WaitFor("two frames", [] { return Frames() >= 2; }, 5);
}

// A greyed item is still found but has no box, so this holds whether or not SIMULATE can be
// pressed; callers add HasBox(40) or its negation to tell the two apart.
bool OnStandings() { return Find(40) && Find(295) && Calm(); }
bool OnHub() { return OnScreen(menu_season_hub) && Calm(); }
// True for whichever month is shown; callers that need a certain one test calendar_month as well.
bool OnCalendar() { return Find(332) && Find(26) && Calm(); }

// From the main menu to the hub of a new season of that length code for club 0;
// with `simulated` every game is set to simulate.
std::vector<Step> NewSeason(int code, bool simulated) {
    return {WaitFor("the main menu is up and calm", [] { return OnScreen(menu_main) && Calm() && hot_node; }),
            Do("a new season for club 0",
               [=] {
                   // The length is a code, not a count of games: code 1 gives 13 games. Both
                   // options are set before setup_new_season(), which takes no arguments, and the
                   // hub is opened only when the season is ready.
                   game_options.season_length = uint8_t(code);
                   game_options.team1 = 0;
                   setup_new_season();
                   // Flag 0 leaves a game to the user and 1 simulates it; a slot holding 2 is
                   // neither and must keep its value.
                   if (simulated)
                       for (uint8_t& f : season_record.game_choice_flags)
                           if (f != 2) f = 1;
                   show_menu(menu_season_hub, 0, 1);
               }),
            WaitFor("the hub", OnHub, 60)};
}

// The script's parts in turn, as a flow that must end with the game.
void RunFlow(const char* name, std::vector<std::vector<Step>> parts) {
    // The threadsafe style starts the test binary afresh for the child instead of only forking, so
    // the flag must be set before EXPECT_EXIT.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<Step> script;
    for (auto& part : parts) script.insert(script.end(), part.begin(), part.end());
    // The game runs in the child, so its globals never reach the parent process. Exit code 0 is
    // not enough: the child's error output must also contain "complete after".
    EXPECT_EXIT(screenflow::Run(name, std::move(script)), testing::ExitedWithCode(0), "complete after");
}
bool HaveChampion() { return season_record.playoff_bracket.final_winner != NO_TEAM; }

// Enter pressed and let go every four frames: it passes each announcement and,
// on the standings with the pointer on SIMULATE, starts the next run, until
// the season is over (set as the last announcement is passed). The first
// announcement is photographed.
Step SimulateToTheSeasonsEnd() {
    // Steps are copied when the parts are joined, so the counter is shared by pointer and all
    // copies of the lambda count on the same number.
    auto frame = std::make_shared<int>(0);
    return WaitFor("SIMULATE through the announcements to the season's end", [frame] {
        static bool shot = false;
        // The shot's action is called directly because this wait is itself the running step; the
        // static flag keeps it to one picture.
        if (!shot && !show_picture_with_text_calls.empty()) shot = true, Shot("02_announcement").action();
        // Four looks make one key press: down at 0, up at 2, down again at 4.
        const int phase = (*frame)++ % 4;
        // Tested before the press below, so no new Enter goes down once the season is over. The
        // key is released and the wait lasts until phase 0: an end first seen at phase 1 takes
        // three more looks.
        if (season_record.playoff_bracket.season_over) {
            sysapi_test::InjectKey(KEY_ENTER, false);
            return phase == 0;
        }
        if (phase == 0) sysapi_test::InjectKey(KEY_ENTER, true);
        if (phase == 2) sysapi_test::InjectKey(KEY_ENTER, false);
        return false;
    }, 6000);
}

// Each club of both leagues played the 13 games, and the league's wins are its losses.
bool TablesHoldTheWholeSeason() {
    for (int league = 0; league < 2; ++league) {
        int32_t wins = 0, losses = 0;
        for (int d = 0; d < 3; ++d) {
            // The first division of each league has 4 clubs and the other two have 5, so a league
            // has 14.
            const int n = d == 0 ? 4 : 5;
            StandingsRow rows[5];
            uint8_t order[5];
            compute_standings(division_team_lists[league][d], n, rows, order);
            for (int k = 0; k < n; ++k) {
                // Over 13 games the 14 clubs must show 182 results in all. The rows are read by
                // index, so the sorted order is not needed.
                if (rows[k].wins + rows[k].losses != season_length()) return false;
                wins += rows[k].wins, losses += rows[k].losses;
            }
        }
        // Equal sums, here 91 and 91, hold only while clubs meet opponents of their own league.
        if (wins != losses) return false;
    }
    return true;
}

// SIMULATE is pressed once with the pointer before the Enter loop takes over, because Enter
// restarts the run only while the pointer rests on that item. The pause after the loop lets the
// released key settle before the final standings are checked.
TEST(SeasonPlayFlow, SimulateToAChampionAndTheCredits) {
    std::vector<std::vector<Step>> parts = {
        NewSeason(1, true),
        Press("STANDINGS", 303, "STANDINGS"),
        {WaitFor("the standings", OnStandings, 60)},
        {Settle()},
        {Shot("01_standings_april")},
        Press("SIMULATE", 40),
        {SimulateToTheSeasonsEnd()},
        {Check("announcements were shown", [] { return !show_picture_with_text_calls.empty(); })},
        {Check("the season ran into October", [] { return season_record.current_day >= 183; })},
        {Check("the tables hold every game", TablesHoldTheWholeSeason)},
        {Pause("the keys let go", 4)},
        {Check("a champion, the bracket open and SIMULATE greyed",
               [] { return HaveChampion() && OnStandings() && HasBox(287) && !HasBox(40); })},
        {Shot("03_standings_final")},
        Press("the bracket", 287),
        {WaitFor("the bracket", [] { return OnScreen(menu_playoff_bracket) && Calm(); }, 60)},
        {Settle()},
        {Shot("04_bracket")},
        {Key("Esc: back to the standings", KEY_ESC)},
        {WaitFor("the standings again", OnStandings, 60)},
        {Key("Esc: back to the hub", KEY_ESC)},
        {WaitFor("the hub again", OnHub, 60)},
        {Do("the main menu", [] { back_to_main_menu(); })},
        {WaitFor("the main menu again", [] { return OnScreen(menu_main) && Calm() && hot_node; }, 60)},
        Press("OPTIONS", 303, "OPTIONS"),
        {WaitFor("the options", [] { return Find(303, "CREDITS") && Calm(); }, 60)},
        Press("CREDITS", 303, "CREDITS"),
        {WaitFor("the credits' first page", [] { return Find(337, "DONE") && credits_page == 0 && Calm(); }, 200)},
        {Settle()},
        {Shot("05_credits_0")},
    };
    // The credits have pages 0 to 9. The tenth press gives 10 % 10 = 0, which proves that the last
    // page leads round to the first.
    for (int page = 1; page <= 10; ++page) {
        parts.push_back({Key("right", KEY_RIGHT)});
        // The page is captured by value, as the lambda runs long after this loop has ended.
        parts.push_back({WaitFor("page " + std::to_string(page % 10), [page] { return credits_page == page % 10; }, 20)});
        if (page == 9) parts.push_back({Settle(), Shot("06_credits_9")});
    }
    // The loop has come back to page 0, the page on which DONE was found before.
    parts.push_back(Press("DONE", 337, "DONE"));
    parts.push_back({WaitFor("the options again", [] { return Find(303, "CREDITS") && Calm(); }, 120)});
    parts.push_back({Settle(), Shot("07_options_after")});
    parts.push_back({Do("quit", [] { menu_quit = 1; })});
    parts.push_back({UntilExit("the game ends", [] {})});
    RunFlow("seasplay", std::move(parts));
}

// The month of the current day (0 April .. 6 October).
int CurrentMonth() {
    uint16_t dom, month;
    season_day_to_date(season_record.current_day, &dom, &month);
    return month;
}
bool MonthSimulates(int month) {
    int from, to;
    month_slot_range(month, &from, &to);
    // The range is half open: the slot at `to` is not part of the month.
    for (int g = from; g < to; ++g)
        if (season_record.game_choice_flags[g] != 1) return false;
    // A month without games counts as not simulating, so an empty range cannot pass a check by
    // accident. The negated call for July shows only that not all of its games are set to 1.
    return to > from;
}

// April to June are set to simulate and July is left alone, so the first SIMULATE halts at the
// user's first July game. After the ballot, July's games before day 97 are set to simulate too,
// and the second run halts on the derby's day, where NEXT GAME opens the derby instead of a game.
TEST(SeasonPlayFlow, JulyBallotWriteInAndTheAllStarDerby) {
    std::vector<std::vector<Step>> parts = {
        NewSeason(4, false),
        Press("CALENDAR", 303, "CALENDAR"),
        {WaitFor("April", [] { return OnCalendar() && calendar_month == 0; }, 60)},
        Press("April's toggle", 22),
        Press("next month", 26),
        {WaitFor("May", [] { return calendar_month == 1 && Calm(); }, 10)},
        Press("May's toggle", 22),
        Press("next month", 26),
        {WaitFor("June", [] { return calendar_month == 2 && Calm(); }, 10)},
        Press("June's toggle", 22),
        {Check("April to June simulate, July is played",
               [] { return MonthSimulates(0) && MonthSimulates(1) && MonthSimulates(2) && !MonthSimulates(3); })},
        {Key("Esc: back to the hub", KEY_ESC)},
        {WaitFor("the hub again", OnHub, 60)},
        Press("STANDINGS", 303, "STANDINGS"),
        {WaitFor("the standings", OnStandings, 60)},
        Press("SIMULATE", 40),
        {WaitFor("SIMULATE stops on the first July game", [] { return OnStandings() && !HasBox(40); }, 600)},
        {Check("it is July, the user's game to play", [] {
            // One slot number indexes both the choice flags and the club's schedule row. Comparing
            // that slot's day with the current day shows that the run halted on the game's day and
            // not past it.
            const uint8_t slot = next_game_slot(human_team());
            return CurrentMonth() == 3 && season_record.game_choice_flags[slot] == 0 &&
                   schedule_day_entry(human_team())[slot].day == season_record.current_day;
        })},
        {Settle()},
        {Shot("11_standings_july")},
        {Key("Esc: back to the hub", KEY_ESC)},
        {WaitFor("the hub in July", OnHub, 60)},
        Press("CALENDAR", 303, "CALENDAR"),
        {WaitFor("July's calendar", [] { return OnCalendar() && calendar_month == 3; }, 60)},
        {Settle()},
        {Shot("12_calendar_july")},
        Press("the ballot", 274),
        {WaitFor("the ballot", [] { return Find(279) && Find(277) && Calm(); }, 60)},
        {Settle()},
        {Shot("13_ballot")},
        Press("the first category's write-in", 279, nullptr, 14),
        {WaitFor("a club's roster", [] { return Find(284) && Calm(); }, 60)},
        {Settle()},
        {Shot("14_write_in")},
        Press("a player who may be written in", [] {
            // Takes the first roster entry that has a box; one without a box is greyed and cannot
            // be chosen.
            for (MenuNode* m = menu_nodes.head; m; m = m->next)
                if (m->decl->type == 284 && m->right != NO_BOX) return m;
            // The cast gives both returns the type MenuNode*, without which the lambda's return
            // type could not be deduced.
            return static_cast<MenuNode*>(nullptr);
        }),
        {WaitFor("the ballot again", [] { return Find(279) && !Find(284) && Calm(); }, 60)},
        {Check("the write-in is the first category's pick", [] {
            // Place 14 is the one the write-in button was pressed with; 0xFFFF there would mean
            // that no player was entered.
            return ballot_state.ballot_picks[0] == 14 && ballot_state.ballot_candidates[0][14] != 0xFFFF;
        })},
        {Settle()},
        {Shot("15_ballot_written_in")},
        {Key("Esc: back to the calendar", KEY_ESC)},
        {WaitFor("the calendar after the ballot", OnCalendar, 60)},
        {Do("July's games before the derby's day to simulate", [] {
            const ScheduleEntry* row = schedule_day_entry(human_team());
            // Starts at the next game, so slots already played are not touched, and stops at the
            // first slot of day 97 or later, which relies on the row being in day order. The
            // length is tested first to keep row[s] within the season.
            for (int s = next_game_slot(human_team()); s < season_length() && row[s].day < 97; ++s)
                season_record.game_choice_flags[s] = 1;
        })},
        {Key("Esc: back to the hub", KEY_ESC)},
        {WaitFor("the hub before the derby", OnHub, 60)},
        Press("STANDINGS", 303, "STANDINGS"),
        {WaitFor("the standings in July", OnStandings, 60)},
        Press("SIMULATE", 40),
        {WaitFor("SIMULATE stops on the derby's day", [] { return OnStandings() && !HasBox(40); }, 600)},
        {Check("day 97", [] { return season_record.current_day == 97; })},
        {Key("Esc: back to the hub", KEY_ESC)},
        {WaitFor("the hub on the derby's day", OnHub, 60)},
        Press("NEXT GAME", 334, "NEXT GAME"),
        {WaitFor("the all-star derby's begin screen", [] { return OnScreen(menu_derby_begin) && Calm(); }, 120)},
        {Check("eight hitters, none twice", [] {
            // A set drops duplicates, so 8 entries must leave 8 ids. The empty mark 0xFFFF would
            // count as one id, hence its own test.
            std::set<uint16_t> ids(derby_hitters[0], derby_hitters[0] + 8);
            return derby_kind == 1 && derby_players == 8 && count_derby_hitters() == 8 && ids.size() == 8 &&
                   !ids.count(0xFFFF);
        })},
        {Settle()},
        {Shot("16_all_star_derby")},
        {Do("quit", [] { menu_quit = 1; })},
        {UntilExit("the game ends", [] {})},
    };
    RunFlow("july", std::move(parts));
}

}  // namespace
