// The pause menu's 2D screens inside a real exhibition, through the game entry
// on the stepped clock: a pitching change dragged in MANAGERS BOOK during a
// half (the new pitcher announced as play goes on) and between halves (his
// announcement waits for the next half), and FIELDER POSITIONING's pages with
// a choice that moves the infielders. The keyboard is player one's controller;
// the halves are ended by the script.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/fatal.h"
#include "foundation/options.h"
#include "frontend/controller_sides.h"
#include "frontend/main_menu.h"
#include "frontend/menu.h"
#include "frontend/menu_frame.h"
#include "frontend/next_game.h"
#include "frontend/park_chooser.h"
#include "frontend/pictures.h"
#include "frontend/roster_book.h"
#include "frontend/roster_items.h"
#include "league/players.h"
#include "league/roster_file.h"
#include "match/game_frame.h"
#include "match/match_driver.h"
#include "match/match_queries.h"
#include "match/match_state.h"
#include "match/pause_menu.h"
#include "onfield/actors.h"
#include "onfield/count.h"
#include "onfield/cues.h"
#include "onfield/helpers.h"
#include "onfield/play_flow.h"
#include "sysapi/sysapi_test.h"
#include "tests/support/book_flow.h"
#include "tests/support/screen_flow.h"

namespace {

// Every pitcher announcement: the pitcher on the mound then and whether the half was over.
struct Cue {
    // The id without its other bits, or 0xFFFF when there was no pitcher actor at the call.
    uint16_t pitcher;
    bool between_halves;
};
// Grows through the whole run and is not cleared; the script notes its size and compares later
// sizes with that.
std::vector<Cue> cues;

}  // namespace

// The linker's --wrap option sends calls of cue_pitcher_commentary() to the __wrap_ function,
// while the __real_ name reaches the game's own. Both carry the mangled name, so a changed name or
// parameter list must be repeated here. A call from within the object file that defines the
// function is not redirected and would go uncounted.
extern "C" void __real__Z22cue_pitcher_commentaryv();
extern "C" void __wrap__Z22cue_pitcher_commentaryv() {
    // Recorded before the real function runs, so the entry shows the state its caller left.
    cues.push_back({static_cast<uint16_t>(pitcher_actor ? pitcher_actor->motion->player_id & PLAYER_ID_MASK : 0xFFFF),
                    half_inning_over != 0});
    __real__Z22cue_pitcher_commentaryv();
}

namespace {

using namespace screenflow;

constexpr int KEY_ENTER = 40, KEY_ESC = 41, KEY_RIGHT = 79, KEY_UP = 82;

// A paused match counts as in the match. Halves are numbered from 0, so this turns false once a
// third half starts, and PlayUntil then ends no more halves.
bool InMatch() { return program_state != PS_FRONT_END && program_state != PS_SETTING_UP && half_inning <= 1; }
// The low bit of batting_side is the side at bat; side 0 is player one's club in these scripts.
bool SideZeroFields() { return (batting_side & 1) == 1; }

// Gives the first match in list order, or null while no such item is on the screen, which lets the
// waits poll it.
MenuNode* NodeOfType(uint16_t type) {
    for (MenuNode* m = menu_nodes.head; m; m = m->next)
        if (m->decl->type == type) return m;
    return nullptr;
}
// A node that is gone gives -1, so an event lands off the item instead of reading through null.
int CentreX(const MenuNode* n) { return n ? (n->left + n->right) / 2 : -1; }
int CentreY(const MenuNode* n) { return n ? (n->top + n->bottom) / 2 : -1; }

// A click with the mouse on the node that `find` gives: over it, down, held, up.
std::vector<Step> Click(const std::string& what, std::function<MenuNode*()> find) {
    // Holds the finder and not the node: the steps run long after Click has returned, and the menu
    // may have rebuilt its nodes by then. Each event looks the node up again.
    auto at = [find](bool down) {
        MenuNode* n = find();
        sysapi_test::InjectMouseButton(main_window, sysapi_test::MouseButton::Left, down, CentreX(n), CentreY(n));
    };
    // The pointer moves first and the press waits until the item is hot, so the button goes down
    // on an item the menu has already picked up.
    return {Pause(what + ": the screen settles", 4),
            Do(what, [find] { sysapi_test::InjectMouseMove(main_window, CentreX(find()), CentreY(find())); }),
            WaitFor(what + ": hot", [find] { return find() && hot_node == find(); }, 10),
            Do(what + ": down", [at] { at(true); }), Pause(what + ": held", 12), Do(what + ": up", [at] { at(false); })};
}

// Presses up until the hot row is the one named.
Step UpTo(const std::string& text) {
    // On the heap and shared, because the lambda is copied into the step and its copies must go on
    // with one count.
    auto frames = std::make_shared<int>(0);
    return WaitFor("up to " + text, [frames, text] {
        if (HotIs(text.c_str())) return true;
        // A cycle of six polls: key down at 0, up at 2, then a rest, so that each cycle is a
        // separate press and not one long hold.
        const int f = (*frames)++ % 6;
        if (f == 0) sysapi_test::InjectKey(KEY_UP, true);
        if (f == 2) sysapi_test::InjectKey(KEY_UP, false);
        return false;
    }, 40);
}

// Plays on, ending each half a few frames in, until the test holds in a half
// still running for 30 frames with the ball waiting at the mound.
Step PlayUntil(const std::string& what, std::function<bool()> test) {
    auto frames = std::make_shared<uint32_t>(0);
    return WaitFor(what, [frames, test] {
        // Between halves nothing is forced and the count starts over, so the next half gets its
        // full number of frames.
        if (!InMatch() || half_inning_over) {
            *frames = 0;
            return false;
        }
        if (!test()) {
            // The wrong half: three frames pass, and on the fourth the third out and the end of
            // the half are set by hand. The match code then changes sides itself.
            if (++*frames >= 4) outs = 3, half_inning_over = 1, *frames = 0;
            return false;
        }
        // The count goes up just on frames with play_state 23, because && stops before the
        // increment otherwise. Other play states do not reset it, so the 30 frames are a total and
        // need not follow one another.
        return play_state == 23 && ++*frames >= 30;
    }, 6000);
}

// CHOOSE PARK's DONE, player one's icon to a side, the pre-match book's DONE.
std::vector<Step> StartExhibition() {
    std::vector<Step> s = bookflow::ToSidesPlayerOneRight();
    bookflow::Append(s, {
        Key("confirm", KEY_ENTER),
        WaitFor("the pre-match book on DONE",
                [] { return book_list == menu_pre_match_book && hot_node && hot_node->decl->type == 337; }, 600),
        Key("DONE", KEY_ENTER),
        WaitFor("the match under way", InMatch, 600),
    });
    return s;
}

Step OpenPause() {
    return Key("pause", KEY_ESC);
}
Step FullMenuUp() {
    // The cursor is part of the condition because UpTo counts on starting from a settled menu
    // whose hot row is known.
    return WaitFor("the full pause menu on RESUME GAME", [] {
        return program_state == PS_PAUSE && OnScreen(pause_menu_list(PAUSE_FULL, 1)) && HotIs("RESUME GAME");
    }, 30);
}

// From the main menu into an exhibition, paused while player one's club
// fields with the ball at the mound, the cursor on the item named.
std::vector<Step> PausedWhileFielding(const std::string& item) {
    std::vector<Step> s = {WaitFor("the main menu is up and calm", [] { return OnScreen(menu_main) && Calm(); })};
    for (Step& e : StartExhibition()) s.push_back(std::move(e));
    // The pause has to wait for the ball at the mound: during a play a smaller menu opens, without
    // MANAGERS BOOK or FIELDER POSITIONING.
    s.push_back(PlayUntil("player one's club fields, the ball at the mound", SideZeroFields));
    s.push_back(OpenPause());
    s.push_back(FullMenuUp());
    s.push_back(UpTo(item));
    return s;
}

// Read from the line-up and not from the actor, so it changes with the drag in the book, while the
// man on the field is checked separately through pitcher_actor.
int16_t MoundPitcher() { return lineup_player_at_position(game_options.team1, POS_P, 0); }

// The first pitcher of the book's staff out of the line-up who may pitch: his item type, 0 for none.
uint16_t chosen_type;
// match_ticks as noted while the match stands still; a different value later proves that it runs
// again.
uint32_t ticks_in_book;
uint16_t chosen_pitcher;
// Leaves its choice in globals, since the steps that use it run later as separate lambdas. It
// gives false, and so fails its Check, if there is no roster or no pitcher passes.
bool ChooseReliever() {
    const uint16_t* roster = store_roster(game_options.team1, 0);
    for (uint16_t type = 115; roster && type <= 127; ++type) {
        // Item types 115 to 127 stand for the 1st to 13th pitcher of the staff: type 117 asks for
        // the 3rd. A negative slot means that the staff has ended.
        const int slot = nth_roster_player(type - 114, 1);
        if (slot < 0) break;
        const uint16_t id = roster[slot];
        // Both ids are masked first, as they can differ in their other bits and still be the same
        // man.
        if ((id & PLAYER_ID_MASK) == (uint16_t(MoundPitcher()) & PLAYER_ID_MASK)) continue;
        if (!pitcher_selectable(game_options.team1, id)) continue;
        chosen_type = type;
        chosen_pitcher = id & PLAYER_ID_MASK;
        return true;
    }
    return false;
}
// The line-up entry of the pitcher on the mound.
MenuNode* PitcherEntry() {
    // Stays -1 if he is not found, which gives null. Otherwise the item's type is 79 plus the
    // entry: entry 8 is type 87.
    int32_t entry = -1;
    find_lineup_slot(game_options.team1, uint16_t(MoundPitcher()), &entry, 0);
    return entry >= 0 ? NodeOfType(uint16_t(79 + entry)) : nullptr;
}

// MANAGERS BOOK from the pause menu: the staff page, a reliever dragged onto the
// pitcher's entry with the mouse, and back to the match.
std::vector<Step> PitchingChange(const std::string& shots) {
    std::vector<Step> s = {
        Key("MANAGERS BOOK", KEY_ENTER),
        WaitFor("the book inside the match", [] { return program_state == PS_PAUSE_LINEUP && NodeOfType(74) && roster_page == 1; }, 60),
    };
    // The book opens on roster page 1; the item of type 74 turns to page 0, where the staff and
    // the pitcher's entry can be reached together.
    for (Step& c : Click("the staff page", [] { return NodeOfType(74); })) s.push_back(std::move(c));
    s.push_back(WaitFor("the staff page", [] { return roster_page == 0 && PitcherEntry(); }, 30));
    s.push_back(Shot(shots + "_staff"));
    s.push_back(Check("a reliever who may pitch", ChooseReliever));
    s.push_back(Do("to the reliever", [] {
        MenuNode* n = NodeOfType(chosen_type);
        sysapi_test::InjectMouseMove(main_window, CentreX(n), CentreY(n));
    }));
    // hot_node is tested for null first; otherwise no hot item and no such item would compare
    // equal and pass.
    s.push_back(WaitFor("he is hot", [] { return hot_node && hot_node == NodeOfType(chosen_type); }, 10));
    s.push_back(Do("the button down", [] {
        MenuNode* n = NodeOfType(chosen_type);
        sysapi_test::InjectMouseButton(main_window, sysapi_test::MouseButton::Left, true, CentreX(n), CentreY(n));
    }));
    // The pointer may leave the reliever only after the drag has begun, or the button would be
    // held over another item with nothing picked up.
    s.push_back(WaitFor("his drag starts", [] { return drag_active == 1; }, 30));
    s.push_back(Do("onto the pitcher's entry, the button held", [] {
        MenuNode* n = PitcherEntry();
        // The last argument reports the button as still held during the move.
        sysapi_test::InjectMouseMove(main_window, CentreX(n), CentreY(n), 1);
    }));
    s.push_back(WaitFor("the entry is under the pointer", [] { return hot_node && hot_node == PitcherEntry(); }, 10));
    s.push_back(Do("the button up", [] {
        // Looked up before the release takes effect, so this is still the entry of the old
        // pitcher, the place where the reliever is dropped.
        MenuNode* n = PitcherEntry();
        sysapi_test::InjectMouseButton(main_window, sysapi_test::MouseButton::Left, false, CentreX(n), CentreY(n));
    }));
    s.push_back(WaitFor("the drag ends", [] { return drag_active == 0; }, 10));
    s.push_back(Check("he is the line-up's pitcher", [] { return (uint16_t(MoundPitcher()) & PLAYER_ID_MASK) == chosen_pitcher; }));
    s.push_back(Shot(shots + "_changed"));
    s.push_back(Do("the match's clock noted", [] { ticks_in_book = match_ticks; }));
    s.push_back(Key("back (Esc)", KEY_ESC));
    // Leaving both pause states is not enough: the tick count has to move on from the value noted
    // in the book.
    s.push_back(WaitFor("the match plays again", [] {
        return program_state != PS_PAUSE_LINEUP && program_state != PS_PAUSE && match_ticks != ticks_in_book;
    }, 200));
    return s;
}

size_t cues_before;

TEST(PauseFlow, APitchingChangeInTheBookIsAnnouncedInTheHalfOrWhenTheNextHalfStarts) {
    // In this style gtest starts the test program anew for the death test, so the game runs in a
    // process of its own. The child comes through this test again up to EXPECT_EXIT; the lines
    // before it just build the script.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<Step> script = PausedWhileFielding("MANAGERS BOOK");
    script.push_back(Shot("01_pause_on_managers_book"));
    script.push_back(Do("count the announcements", [] { cues_before = cues.size(); }));
    for (Step& s : PitchingChange("02")) script.push_back(std::move(s));
    // Exactly one more announcement, naming the reliever, with nothing left pending, and the actor
    // on the mound already changed, not just the line-up.
    script.push_back(Check("within the half: announced at once, the new man on the mound", [] {
        return cues.size() == cues_before + 1 && cues.back().pitcher == chosen_pitcher && !cues.back().between_halves &&
               !pitcher_intro_pending && (pitcher_actor->motion->player_id & PLAYER_ID_MASK) == chosen_pitcher;
    }));
    script.push_back(Pause("play goes on", 30));
    script.push_back(Shot("03_match_again"));
    // Between halves: the third out falls as the pause opens, while player one's club bats.
    script.push_back(PlayUntil("player one's club bats, the ball at the mound", [] { return !SideZeroFields(); }));
    script.push_back(OpenPause());
    script.push_back(FullMenuUp());
    // Set while the menu is open, so the book is entered with the half already over. The count is
    // noted afresh, as the first change has added to it.
    script.push_back(Do("the third out", [] {
        outs = 3;
        half_inning_over = 1;
        cues_before = cues.size();
    }));
    script.push_back(UpTo("MANAGERS BOOK"));
    for (Step& s : PitchingChange("04")) script.push_back(std::move(s));
    script.push_back(Check("between halves: not yet announced, but due", [] {
        return cues.size() == cues_before && pitcher_intro_pending == 1;
    }));
    script.push_back(WaitFor("the next half starts with his announcement", [] { return cues.size() > cues_before; }, 3000));
    // between_halves was recorded at the call, so false here shows that the announcement came
    // after the new half had begun and not during the change of sides.
    script.push_back(Check("the new man, once the half is under way", [] {
        return cues.size() == cues_before + 1 && cues.back().pitcher == chosen_pitcher && !cues.back().between_halves &&
               !half_inning_over && SideZeroFields() && !pitcher_intro_pending;
    }));
    script.push_back(Do("the window's close box", [] { sysapi_test::InjectWindowEvent(main_window, sysapi_test::WinEvent::Close); }));
    script.push_back(UntilExit("the game ends", [] {}));
    // The child closes its window as the last step and must leave with code 255; the parent checks
    // that code.
    EXPECT_EXIT(screenflow::Run("pbook", std::move(script)), testing::ExitedWithCode(255), "");
}

// Finds an item by type and text together, for types that do not identify one item. Items without
// text are passed over before strcmp.
MenuNode* NodeCalled(uint16_t type, const char* text) {
    for (MenuNode* m = menu_nodes.head; m; m = m->next)
        if (m->decl->type == type && m->decl->text && std::strcmp(m->decl->text, text) == 0) return m;
    return nullptr;
}
int16_t infield_x[4], infield_z[4];
uint8_t depth_before;

TEST(PauseFlow, FielderPositioningMovesTheInfieldAndGivesTheMatchBack) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::vector<Step> script = PausedWhileFielding("FIELDER POSITIONING");
    for (Step& s : std::vector<Step>{
             Do("the infield and the clock noted", [] {
                 // Notes the positions as shown, so the later check is against where the men stood
                 // on the screen.
                 for (int k = 0; k < 4; ++k)
                     infield_x[k] = infielder_actors[k]->motion->shown_x, infield_z[k] = infielder_actors[k]->motion->shown_z;
                 depth_before = game_options.infield_depth;
                 ticks_in_book = match_ticks;
             }),
             Key("FIELDER POSITIONING", KEY_ENTER),
             WaitFor("the infield page", [] {
                 // Page 7 is the infield and page 8, further down, the outfield. Both have an item
                 // DEEP of type 13, so the page number tells them apart.
                 return program_state == PS_POSITIONING && positioning_page == 7 && NodeCalled(13, "DEEP") && HotIs("DONE");
             }, 30),
             Pause("the camera on its way", 70),
             Shot("01_infield"),
         })
        script.push_back(std::move(s));
    for (Step& s : Click("DEEP", [] { return NodeCalled(13, "DEEP"); })) script.push_back(std::move(s));
    script.push_back(WaitFor("the infield plays deep", [] { return game_options.infield_depth == 2; }, 20));
    script.push_back(Check("all four infielders of the fielding side, shown at their new spots at once", [] {
        int moved = 0;
        for (int k = 0; k < 4; ++k) {
            const ActorMotion& m = *infielder_actors[k]->motion;
            // Shown and actual position must agree already in this check, so a man still on his
            // way to the new spot fails it.
            if (fielder_alignment[0][k] != 2 || m.shown_x != m.x || m.shown_z != m.z) return false;
            // Adds 1 for a man who changed in x or z, so four means that all of them moved.
            moved += m.x != infield_x[k] || m.z != infield_z[k];
        }
        // The old depth must have been something other than 2, or the click would have proved
        // nothing.
        return depth_before != 2 && moved == 4;
    }));
    script.push_back(Shot("02_infield_deep"));
    for (Step& s : Click("the other page", [] { return NodeOfType(38); })) script.push_back(std::move(s));
    script.push_back(WaitFor("the outfield page", [] { return positioning_page == 8 && NodeCalled(13, "DEEP"); }, 20));
    script.push_back(Pause("the camera on its way", 70));
    script.push_back(Shot("03_outfield"));
    for (Step& s : Click("DONE", [] { return NodeOfType(10); })) script.push_back(std::move(s));
    // ticks_in_book dates from before the menu item was chosen, so a change means that the match
    // clock runs again.
    script.push_back(WaitFor("the match plays again", [] {
        return program_state == PS_HUMAN_FIELDS && match_ticks != ticks_in_book;
    }, 60));
    script.push_back(Check("the infield still deep", [] { return game_options.infield_depth == 2; }));
    script.push_back(Pause("play goes on", 10));
    script.push_back(Shot("04_match_again"));
    script.push_back(Do("the window's close box", [] { sysapi_test::InjectWindowEvent(main_window, sysapi_test::WinEvent::Close); }));
    script.push_back(UntilExit("the game ends", [] {}));
    EXPECT_EXIT(screenflow::Run("ppos", std::move(script)), testing::ExitedWithCode(255), "");
}

}  // namespace
