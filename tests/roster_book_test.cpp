// The manager's book: the line-up rules its items follow, the drop rules of a
// drag, and the start of a drag.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/memory.h"
#include "foundation/display.h"
#include "foundation/modes.h"
#include "foundation/options.h"
#include "foundation/teams.h"
#include "foundation/sprites.h"
#include "frontend/menu.h"
#include "frontend/main_loop.h"
#include "frontend/menu_frame.h"
#include "frontend/next_game.h"
#include "frontend/pictures.h"
#include "frontend/preferences.h"
#include "frontend/roster_book.h"
#include "frontend/roster_items.h"
#include "frontend/surfaces.h"
#include "league/match_stats.h"
#include "match/match_state.h"
#include "onfield/actors.h"
#include "onfield/count.h"
#include "tests/support/book_flow.h"
#include "tests/support/game_display.h"
#include "tests/support/league_env.h"
#include "tests/support/test_fonts.h"

namespace {

// Tests the manager's book by building menu nodes with the item numbers of its lines and passing
// them to the drop, drag and selection rules. The line-up and roster they change are global
// records, in the season or in side 0's match record, and a roster entry carries MARK in its top
// bit while its player is in the line-up. Many cases set program_state, since the same drag or
// choice can have another result during a match than in the front end. The last tests follow the
// DONE items of the pre-match books and look at the pixels of a drawn club name.
constexpr uint16_t MARK = 0x8000;

class Book : public testenv::LeagueTest {
protected:
    void SetUp() override {
        LeagueTest::SetUp();
        game_options.park_team = 14;  // a season game in a park without the designated hitter
        roster_side = 0;
        roster_page = 1;
        prefs_head.dh_rule = 0;
        // Runs after the park and the rule are set, so the line-up is checked under those
        // settings.
        check_team_lineup(0, 0);
        for (auto& line : lines_) line = {};
    }
    // Clears the globals that can point into a test: batter_actor may hold the address of a test's
    // local actor, and the pitching pointers lead into lines_, which goes away with the fixture.
    void TearDown() override {
        batter_actor = nullptr;
        balls = strikes = 0;
        for (auto*& p : team_game_records[0].pitching) p = nullptr;
        LeagueTest::TearDown();
    }

public:
    // Fetched anew on each call. A test that needs the earlier state must copy the record, because
    // the reference shows later changes.
    TeamLineup& lineup() { return *store_lineup(0, 0); }
    uint16_t* roster() { return store_roster(0, 0); }
    // The book's records as the match's: the season's roster and line-up in side 0's record.
    void into_match(uint8_t state) {
        TeamGameRecord& r = team_game_records[0];
        for (int s = 0; s < 25; ++s) r.roster[s] = season_record.season_rosters[0][s];
        r.lineup = season_record.season_lineups[0];
        for (int s = 0; s < 25; ++s) r.pitching[s] = player_of(r.roster[s]).profile ? &lines_[s] : nullptr;
        program_state = state;
    }
    MenuNode node(uint16_t type) {
        // The declaration is allocated on its own and owned by the fixture, so the pointer in the
        // returned node stays good when decls_ grows and until the test ends.
        decls_.push_back(std::make_unique<MenuItemDecl>());
        decls_.back()->type = type;
        MenuNode n{};
        n.decl = decls_.back().get();
        n.state = NODE_PLAIN;
        return n;
    }
    // The list item of the n-th pitcher or position player not in the line-up.
    uint16_t bench_item(bool pitchers) {
        for (int n = 1;; ++n) {
            const int slot = nth_roster_player(n, pitchers);
            if (slot < 0) return 0;
            if (!(store_roster(0, roster_side)[slot] & MARK)) return uint16_t((pitchers ? 114 : 98) + n);
        }
    }
    // Gives the batting place, 0 to 8, of the player with this fielding slot, or -1. Callers add
    // 79 to get the item number of his line.
    int entry_with_slot(uint8_t fielding) {
        for (int e = 0; e < 9; ++e)
            if (lineup().slot[e] == fielding) return e;
        return -1;
    }
    PitchingLine lines_[25];
    std::vector<std::unique_ptr<MenuItemDecl>> decls_;
};

TEST_F(Book, TheRosterSplitsIntoPitchersAndPositionPlayersInSlotOrder) {
    int pitchers = 0, fielders = 0, last = -1;
    for (int n = 1; nth_roster_player(n, 1) >= 0; ++n) {
        const int slot = nth_roster_player(n, 1);
        // Slots must rise strictly, which also rules out the same player being listed twice.
        EXPECT_GT(slot, last);
        last = slot;
        EXPECT_NE(player_of(roster()[slot]).profile, nullptr);
        ++pitchers;
    }
    for (int n = 1; nth_roster_player(n, 0) >= 0; ++n) ++fielders;
    // The two lists together cover the roster of 25, so no player is missed.
    EXPECT_EQ(pitchers + fielders, 25);
    // Counting starts at 1, so 0 is as far out of range as 26.
    EXPECT_EQ(nth_roster_player(26, 0), -1);
    EXPECT_EQ(nth_roster_player(0, 1), -1);
}

// (program state, page, dragged item, target, DH) -> the line-up and roster after.
TEST_F(Book, DropRules) {
    struct Case {
        const char* what;
        uint8_t state, page;
        // Functions rather than numbers, because some items depend on the line-up, which is
        // rebuilt for each case.
        std::function<uint16_t(Book&)> dragged, target;
        DropRule rule;
        std::function<void(Book&, const TeamLineup& before, const uint16_t* roster_before)> check;
    };
    auto fixed = [](uint16_t t) { return [t](Book&) { return t; }; };
    // Line-up items are 79 plus the batting place, so 81 and 85 are places 2 and 6, counted from
    // 0. Position items are 89 plus the place, so 89 and 92 are places 0 and 3.
    const Case cases[] = {
        {"entries 3 and 7 swap players and keep positions", PS_FRONT_END, 1, fixed(81), fixed(85), DropRule::Fielders,
         [](Book& b, const TeamLineup& l0, const uint16_t*) {
             EXPECT_EQ(b.lineup().id[2], l0.id[6]);
             EXPECT_EQ(b.lineup().id[6], l0.id[2]);
             // The slots move along with the ids, so each man bats in the other's place but still
             // fields his own position.
             EXPECT_EQ(b.lineup().slot[2], l0.slot[6]);
             EXPECT_EQ(b.lineup().slot[6], l0.slot[2]);
         }},
        {"the same drag in the pause menu is no swap", PS_PAUSE_LINEUP, 1, fixed(81), fixed(85), DropRule::Fielders,
         [](Book& b, const TeamLineup& l0, const uint16_t*) {
             EXPECT_EQ(0, std::memcmp(&b.lineup(), &l0, sizeof l0));
         }},
        {"a bench player onto entry 4 takes it", PS_FRONT_END, 1, [](Book& b) { return b.bench_item(false); },
         fixed(82), DropRule::Fielders,
         [](Book& b, const TeamLineup& l0, const uint16_t* r0) {
             EXPECT_NE(b.lineup().id[3], l0.id[3]);
             EXPECT_EQ(b.lineup().slot[3], l0.slot[3]) << "he takes the position of the one he replaces";
             // The mark has to follow the change: the man taken out loses it and the newcomer, who
             // had none before, gains it. Otherwise the list would offer a player who is already
             // in the line-up.
             const int old_slot = find_roster_slot(0, l0.id[3], 0);
             ASSERT_GE(old_slot, 0);
             EXPECT_FALSE(b.roster()[old_slot] & MARK);
             const int new_slot = find_roster_slot(0, b.lineup().id[3], 0);
             EXPECT_TRUE(b.roster()[new_slot] & MARK);
             EXPECT_FALSE(r0[new_slot] & MARK);
         }},
        {"a position player onto the pitcher's entry is refused", PS_FRONT_END, 1,
         [](Book& b) { return b.bench_item(false); },
         [](Book& b) { return uint16_t(79 + b.entry_with_slot(SLOT_P)); }, DropRule::Fielders,
         [](Book& b, const TeamLineup& l0, const uint16_t*) {
             EXPECT_EQ(0, std::memcmp(&b.lineup(), &l0, sizeof l0));
         }},
        {"a bench pitcher onto the pitcher's entry replaces him", PS_FRONT_END, 0,
         [](Book& b) { return b.bench_item(true); },
         [](Book& b) { return uint16_t(79 + b.entry_with_slot(SLOT_P)); }, DropRule::Staff,
         [](Book& b, const TeamLineup& l0, const uint16_t*) {
             const int e = b.entry_with_slot(SLOT_P);
             // Comparing the same place before and after works because the pitcher's entry keeps
             // its fielding slot when the man in it changes.
             EXPECT_NE(b.lineup().id[e], l0.id[e]);
             EXPECT_NE(player_of(b.lineup().id[e]).profile, nullptr);
             EXPECT_FALSE(b.roster()[find_roster_slot(0, l0.id[e], 0)] & MARK);
         }},
        {"a pitcher onto the bullpen in the front end does nothing", PS_FRONT_END, 0,
         [](Book& b) { return b.bench_item(true); }, fixed(302), DropRule::Staff,
         [](Book& b, const TeamLineup& l0, const uint16_t*) {
             EXPECT_EQ(0, std::memcmp(&b.lineup(), &l0, sizeof l0));
         }},
        {"a drop on nothing changes nothing", PS_FRONT_END, 1, fixed(81), fixed(0), DropRule::Fielders,
         [](Book& b, const TeamLineup& l0, const uint16_t*) {
             EXPECT_EQ(0, std::memcmp(&b.lineup(), &l0, sizeof l0));
         }},
        {"two position entries swap their fielding slots", PS_FRONT_END, 1, fixed(89), fixed(92), DropRule::Position,
         [](Book& b, const TeamLineup& l0, const uint16_t*) {
             EXPECT_EQ(b.lineup().slot[0], l0.slot[3]);
             EXPECT_EQ(b.lineup().slot[3], l0.slot[0]);
             // The batting order stays as it was; the fielding slots alone change hands.
             EXPECT_EQ(b.lineup().id[0], l0.id[0]);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Builds the season records and the line-up again, so that no case starts from the drop of
        // the one before.
        Init_Stats_For_Season();
        check_team_lineup(0, 0);
        roster_page = c.page;
        if (c.state == PS_FRONT_END) program_state = PS_FRONT_END;
        else into_match(c.state);
        // Copied after into_match, so it is the record in use for this case that gets compared.
        const TeamLineup before = lineup();
        uint16_t roster_before[25];
        std::memcpy(roster_before, roster(), sizeof roster_before);
        const uint16_t dragged_type = c.dragged(*this), target_type = c.target(*this);
        // 0 here means bench_item found nobody, and the case would test nothing.
        ASSERT_NE(dragged_type, 0);
        MenuNode dragged = node(dragged_type), target = node(target_type);
        // A target type of 0 stands for letting go over nothing and is passed as a null node.
        apply_drop(c.rule, &dragged, target_type ? &target : nullptr);
        c.check(*this, before, roster_before);
        program_state = PS_FRONT_END;
    }
}

TEST_F(Book, TheBullpenWarmsAtMostTwoPitchers) {
    into_match(PS_PAUSE_LINEUP);
    roster_page = 0;
    std::vector<uint16_t> bench;
    for (int n = 1; nth_roster_player(n, 1) >= 0; ++n)
        if (!(store_roster(0, 0)[nth_roster_player(n, 1)] & MARK)) bench.push_back(uint16_t(114 + n));
    ASSERT_GE(bench.size(), 3u);
    MenuNode pen = node(302);
    // Goes back from the item number to the pitcher: 114 off gives his place among the pitchers,
    // that gives his roster slot, and the slot's record holds warm_up.
    auto warm = [&](size_t k) {
        return roster_slot_record(store_roster(0, 0)[nth_roster_player(bench[k] - 114, 1)], 0)->warm_up;
    };
    // Three drops in a row: the first two fill the bullpen and the third must leave no trace.
    for (size_t k = 0; k < 3; ++k) {
        MenuNode p = node(bench[k]);
        apply_drop(DropRule::Staff, &p, &pen);
    }
    EXPECT_EQ(warm(0), 1);
    EXPECT_EQ(warm(1), 1);
    EXPECT_EQ(warm(2), 0) << "a third pitcher is ignored";
    MenuNode first = node(bench[0]);
    apply_drop(DropRule::Staff, &first, &pen);
    EXPECT_EQ(warm(0), 0) << "a warming pitcher dropped on the bullpen stops";
}

TEST_F(Book, ADragStartsOnlyOnAPlayer) {
    program_state = PS_FRONT_END;
    roster_page = 1;
    // 83 - 79 = 4, the entry that is emptied and then spoiled below.
    MenuNode entry = node(83);
    hot_node = &entry;
    activation_button = 1;
    lineup().id[4] = NO_PLAYER;
    start_roster_drag();
    EXPECT_EQ(drag_active, 0) << "an empty entry";
    lineup().id[4] = 900;  // past the table: no player
    start_roster_drag();
    EXPECT_EQ(drag_active, 0) << "an id past the table";
    // Puts the line-up right again after the bad ids, so the next drag finds a real player at
    // entry 2.
    check_team_lineup(0, 0);
    Init_Stats_For_Season();
    MenuNode second = node(81);
    hot_node = &second;
    start_roster_drag();
    EXPECT_EQ(drag_active, 1);
    EXPECT_EQ(drag_node, &second);
    // The drag picks the rule for the later drop from the page; page 1 gives the fielders' rule.
    EXPECT_EQ(drop_action, &fielders_drop);
    EXPECT_EQ(second.state, NODE_RESTING);
    ASSERT_NE(drag_label, nullptr);
    EXPECT_STRNE(drag_label, "");
    EXPECT_NE(drag_image.pixels, nullptr);
    MEM_Free(drag_image.pixels);  // the drag's image, from this test's heap
    // These globals would otherwise keep pointing at freed pixels and at nodes local to this test.
    drag_image = {};
    drag_active = 0;
    drop_action = nullptr;
    drag_node = nullptr;
    hot_node = nullptr;
}

// Without memory for the label's image the drag still runs; the pointer code
// then saves and restores nothing under the label, and the end frees nothing.
TEST_F(Book, ADragWithoutMemoryForItsImageStillDrags) {
    program_state = PS_FRONT_END;
    roster_page = 1;
    check_team_lineup(0, 0);
    Init_Stats_For_Season();
    const TeamLineup before = lineup();
    drag_image = {};
    MenuNode entry = node(81);
    hot_node = &entry;
    activation_button = 1;
    std::vector<void*> held;
    // Uses up the heap: blocks from 64 MB down to 16 bytes, each size until it fails, so that no
    // free block of 16 bytes or more is left for the label's image.
    for (size_t size = size_t{1} << 26; size >= 16; size /= 2)
        while (void* block = MEM_Alloc(size, 0)) held.push_back(block);
    start_roster_drag();
    // Given back before the drop, which redraws the book and needs memory again.
    for (void* p : held) MEM_Free(p);
    EXPECT_EQ(drag_active, 1);
    EXPECT_EQ(drop_action, &fielders_drop);
    EXPECT_EQ(drag_image.pixels, nullptr);

    std::vector<uint16_t> screen(64 * 32, 0x1234);
    SpriteImage surface{};
    surface.decode_width = 64;
    surface.decode_height = 32;
    auto* px = reinterpret_cast<uint8_t*>(screen.data());
    // With no pixels to save into, the saved size becomes 0 by 0, and that makes the restore below
    // do nothing.
    save_rect_under(px, 64, 32, 10, 10, 20, 8, &drag_image);
    EXPECT_EQ(drag_image.w, 0);
    EXPECT_EQ(drag_image.h, 0);
    // Column 12, row 11 lies inside the rectangle from 10,10 of 20 by 8, so a restore that did run
    // would overwrite it.
    screen[11 * 64 + 12] = 0x4321;  // the label drawn
    restore_rect(&drag_image, px, &surface);
    EXPECT_EQ(screen[11 * 64 + 12], 0x4321) << "nothing restored from a missing image";

    hot_node = nullptr;  // dropped on nothing
    finish_drag();
    EXPECT_EQ(drag_active, 0);
    EXPECT_EQ(0, std::memcmp(&lineup(), &before, sizeof before));
    drop_action = nullptr;
    drag_node = nullptr;
    menu_clear_all();  // the book the drop redrew
}

TEST_F(Book, PitcherSelectable) {
    // The staff: a rested starter, a tired one, a reliever.
    std::vector<int> starters, relievers;
    for (int s = 0; s < 25; ++s) {
        // The low ten bits are the player's id; the mask removes MARK.
        const uint16_t id = roster()[s] & 0x3FF;
        if (!player_of(id).profile) continue;
        // Codes 13 and 14 count as starters here, any other pitcher as a reliever.
        const uint8_t code = player_position_code(player_of(id).bytes);
        (code == 13 || code == 14 ? starters : relievers).push_back(s);
    }
    ASSERT_GE(starters.size(), 2u);
    ASSERT_GE(relievers.size(), 1u);
    auto rest = [](uint16_t id) -> uint8_t& {
        // Returns a reference into the season's pitching lines, so the test can set a pitcher's
        // rest directly.
        return season_record.season_pitching_lines[player_of(id).pitching_index].rest;
    };
    const uint16_t tired = roster()[starters[0]] & 0x3FF, rested = roster()[starters[1]] & 0x3FF;
    const uint16_t reliever = roster()[relievers[0]] & 0x3FF;
    // Every starter is set to 0, which counts as rested, and then one to 2. The tired man is thus
    // refused while a rested one is there to take his place.
    for (int s : starters) rest(roster()[s] & 0x3FF) = 0;
    rest(tired) = 2;
    uint16_t fielder = NO_PLAYER;
    for (int s = 0; s < 25 && fielder == NO_PLAYER; ++s)
        if (!player_of(roster()[s]).profile) fielder = roster()[s] & 0x3FF;
    struct Case {
        const char* what;
        uint8_t state, mode;
        uint16_t id;
        int expected;
    };
    // The table separates the reasons. The same tired starter is refused in the season and
    // accepted in an exhibition; a reliever is refused in the front end and accepted during a
    // match, where the rested starter is refused instead.
    const Case cases[] = {
        {"an empty id", PS_FRONT_END, GM_SEASON, NO_PLAYER, 0},
        {"an id past the table", PS_FRONT_END, GM_SEASON, 900, 0},
        {"a player in the line-up", PS_FRONT_END, GM_SEASON, uint16_t(rested | MARK), 0},
        {"a position player", PS_FRONT_END, GM_SEASON, fielder, 0},
        {"a rested starter", PS_FRONT_END, GM_SEASON, rested, 1},
        {"a tired starter while another is rested", PS_FRONT_END, GM_SEASON, tired, 0},
        {"a tired starter in an exhibition", PS_FRONT_END, GM_EXHIBITION, tired, 1},
        {"a reliever in the front end", PS_FRONT_END, GM_SEASON, reliever, 0},
        {"a reliever during a match", PS_PAUSE_LINEUP, GM_SEASON, reliever, 1},
        {"a starter during a match while relievers wait", PS_PAUSE_LINEUP, GM_SEASON, rested, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.state == PS_FRONT_END) program_state = PS_FRONT_END;
        else into_match(c.state);
        game_mode = c.mode;
        EXPECT_EQ(pitcher_selectable(0, c.id), c.expected);
        program_state = PS_FRONT_END;
        game_mode = GM_SEASON;
    }
    // The all-star game: day 99 of the long season.
    game_options.season_length = 4;
    season_record.current_day = 99;
    // The tired starter refused in the table is accepted on this day, although others are still
    // rested.
    EXPECT_EQ(pitcher_selectable(0, tired), 1);
}

TEST_F(Book, LineupSlotEditable) {
    const int pitcher = entry_with_slot(SLOT_P);
    ASSERT_GE(pitcher, 0);
    // Any batting place other than the pitcher's will do.
    const int other = pitcher == 0 ? 1 : 0;
    struct Case {
        const char* what;
        uint8_t state, page;
        int slot;
        bool at_bat;
        int expected;
    };
    // Slot 9 lies after the nine batting places 0 to 8 and is the DH line, which cannot be edited
    // here. On page 0 in the front end the pitcher's line alone is open.
    const Case cases[] = {
        {"page 1, a batting slot", PS_FRONT_END, 1, other, false, 1},
        {"page 1, the DH line", PS_FRONT_END, 1, 9, false, 0},
        {"page 0, the pitcher's line", PS_FRONT_END, 0, pitcher, false, 1},
        {"page 0, another line", PS_FRONT_END, 0, other, false, 0},
        {"page 0 in the pause menu, any line", PS_PAUSE_LINEUP, 0, other, false, 1},
        {"the other side's pages", PS_FRONT_END, 3, other, false, 0},
        {"the batter at the plate with a count", PS_PAUSE_LINEUP, 1, other, true, 0},
        {"another batter while one is at the plate", PS_PAUSE_LINEUP, 1, pitcher, true, 1},
    };
    Actor batter{};
    ActorMotion motion{};
    batter.motion = &motion;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.state == PS_FRONT_END) program_state = PS_FRONT_END;
        else into_match(c.state);
        roster_page = c.page;
        batting_side = 0;
        // One ball makes a count, so the turn at bat has begun.
        balls = c.at_bat ? 1 : 0;
        // The man at the plate is always the one in place other. In the last case the slot asked
        // about is the pitcher's, so it stays open.
        motion.player_id = lineup().id[other];
        batter_actor = c.at_bat ? &batter : nullptr;
        EXPECT_EQ(lineup_slot_editable(0, c.slot), c.expected);
        program_state = PS_FRONT_END;
    }
}

// DONE of the pre-match books: the second human's book, then the match.
TEST_F(Book, ThePreMatchBooksPassToTheSecondHumanThenQueueTheMatch) {
    // Finds the action of item 337 in the book's third list, which ends at an item of type 0.
    // Without such an item the result is an empty action, which must not be called.
    auto done_of = [](MenuList book) {
        for (const MenuItemDecl* d = book[2]; d->type; ++d)
            if (d->type == 337) return d->on_select;
        return MenuAction{};
    };
    for (uint8_t humans : {1, 2}) {
        SCOPED_TRACE(humans);
        game_options.human_players = humans;
        // The match rosters have to be filled before the book opens, as the marks counted below
        // are read from them.
        load_match_rosters();
        program_state = PS_LINEUP;
        // Cleared so that a queued match can only come from the DONE items called below.
        next_action = nullptr;
        open_pre_match_book();
        EXPECT_EQ(book_list, menu_pre_match_book);
        EXPECT_EQ(roster_page, 1);
        // Both sides' match rosters mark the batting order, so the book greys it.
        for (int side = 0; side < 2; ++side) {
            const int marked = bookflow::BattingOrderMarks(team_game_records[side]);
            EXPECT_GE(marked, 9) << "side " << side;
            EXPECT_LE(marked, 10) << "side " << side;
        }
        done_of(menu_pre_match_book)();
        // With two humans the first DONE just turns to side 1 and the second player's book; the
        // match is queued by the DONE of that book.
        if (humans == 2) {
            EXPECT_EQ(next_action, nullptr);
            EXPECT_EQ(book_list, menu_pre_match_book_2);
            EXPECT_EQ(roster_side, 1);
            EXPECT_EQ(menu_player, 2);
            done_of(menu_pre_match_book_2)();
        }
        EXPECT_EQ(next_action, play_next_game);
        EXPECT_EQ(menu_choice, GM_EXHIBITION);
        // Side and player are back at their first values with one human and with two, so the next
        // book opens for the first player.
        EXPECT_EQ(roster_side, 0);
        EXPECT_EQ(menu_player, 1);
        menu_clear_all();
        next_action = nullptr;
        program_state = PS_FRONT_END;
    }
}

// A club's short name and its number centred under it, on the surface asked for;
// nothing for no club.
TEST(TeamAbbrev, NameAndNumberCentredOnTheSurfaceAsked) {
    gamedisplay::WithDisplay({}, [](const std::string&) {
        testfonts::RasterFont font(4, 9);
        ASSERT_NE(menu_palette16, nullptr);
        const uint16_t ink = menu_palette16[255];
        // The surfaces are cleared to 0, so ink of the same value could not be told from the
        // background.
        ASSERT_NE(ink, 0);
        gamedisplay::FillRows(gfx_back, 0, 400, 0);
        gamedisplay::FillRows(gfx_back_save, 0, 400, 0);
        // Leftmost and rightmost inked column of a row, -1 when none.
        auto span = [&](DxImageBuffer* b, int y) {
            // Scans the full width of 640, so text drawn in the wrong place is still found and
            // then fails the centring check.
            int left = -1, right = -1;
            for (int x = 0; x < 640; ++x)
                if (gamedisplay::PixelOf(b, x, y) == ink) {
                    if (left < 0) left = x;
                    right = x;
                }
            return std::pair{left, right};
        };
        draw_team_abbrev(NO_TEAM, 3, 320, 100, SHELL_BACK);
        // Row 100 is where the name would be and row 112 the number; both must stay empty,
        // although a number was passed.
        EXPECT_EQ(span(gfx_back, 100).first, -1) << "no club draws nothing";
        EXPECT_EQ(span(gfx_back, 112).first, -1);

        draw_team_abbrev(5, 12, 320, 100, SHELL_BACK);
        const auto [l, r] = span(gfx_back, 100);
        ASSERT_GE(l, 0);
        // The middle may be off by up to 2 pixels, which allows for the integer division and for
        // blank columns at the edge of a letter.
        EXPECT_LE(std::abs((l + r) / 2 - 320), 2) << l << ".." << r;
        const int chars = int(std::strlen(team_short_names[5]));
        EXPECT_GE(r - l + 1, chars * 4);
        const auto [nl, nr] = span(gfx_back, 112);
        EXPECT_LE(std::abs((nl + nr) / 2 - 320), 2) << "the number centred 12 lower";
        // Two digits are narrower than the name, which shows that row 112 holds the number and not
        // the name again.
        EXPECT_LT(nr - nl, r - l);

        draw_team_abbrev(7, -1, 200, 200, SHELL_BACK);
        EXPECT_GE(span(gfx_back, 200).first, 0);
        EXPECT_EQ(span(gfx_back, 212).first, -1) << "no number for -1";

        // Row 300 has not been drawn on before, so ink there shows which of the two surfaces was
        // used.
        draw_team_abbrev(5, 0, 320, 300, SHELL_SAVED);
        EXPECT_EQ(span(gfx_back, 300).first, -1);
        EXPECT_GE(span(gfx_back_save, 300).first, 0);
        EXPECT_GE(span(gfx_back_save, 312).first, 0) << "a count of 0 is drawn";
        // Each lock taken while drawing or reading pixels has been released.
        EXPECT_EQ(lock_count, 0);
    });
}

}  // namespace
