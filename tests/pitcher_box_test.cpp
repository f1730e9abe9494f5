// The pitcher box: its lines by repertoire slot, the warm-up word, the name
// and stamina, the caps on its width and height, and its opening and closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "foundation/options.h"
#include "frontend/text.h"
#include "league/match_stats.h"
#include "league/players.h"
#include "match/layout.h"
#include "match/match_setup.h"
#include "match/match_state.h"
#include "match/overlays.h"
#include "match/pitcher_box.h"
#include "onfield/actors.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "match/game_frame.h"
#include "tests/support/test_fonts.h"

namespace {

constexpr uint8_t GLYPH = 9;  // the fonts' own colour
// Differs from GLYPH, so a row can be searched for the name or STAMINA without finding a pitch or
// the warm-up word.
constexpr int16_t NAME_COLOUR = 123;
constexpr uint16_t PITCHER = 77;

// Draws the box into an ordinary memory buffer and looks for text by the colours on chosen rows.
// The match around it is built by hand: a pitcher in roster slot 3 of the fielding side, his
// pitching line in the same slot, and a box actor whose render points at the buffer. Tests change
// those inputs, call Draw or pitcher_box_update, then read the pixels, the box's size or its
// action.
class PitcherBox : public ::testing::Test {
protected:
    void SetUp() override {
        Fonts(4);
        game_options = {};
        game_options.hi_res = 1;
        // Works out the pbox_ measures from hi_res, so it comes after the option is set and before
        // image_ is sized from them below.
        init_3d_game_resolution_dependant_globals();
        game_mode = GM_EXHIBITION;
        program_state = PS_HUMAN_BATS;
        batting_side = 0;  // side 1 fields
        reset_event_lists();
        reset_sim_steps();
        team_game_records[1] = {};
        team_game_records[1].roster[3] = PITCHER;
        line_ = {};
        // The line is found by the roster slot that holds the pitcher's id, so both arrays must
        // use the same index.
        team_game_records[1].pitching[3] = &line_;
        saved_ = player_of(PITCHER).name;
        player_of(PITCHER).name = "Al Pitcher";
        stamina_ = 10000;
        stamina_pointer = &stamina_;
        outs = 0;
        pitcher_motion_.player_id = PITCHER;
        pitcher_ = Actor{nullptr, nullptr, nullptr, nullptr, nullptr, &pitcher_motion_};
        pitcher_actor = &pitcher_;
        // Sized for the widest and tallest box allowed, so a change of width between draws never
        // needs a new buffer.
        image_.assign(size_t(pbox_max_w) * size_t(pbox_buf_h), 0);
        box_ = Actor{&box_, &box_, nullptr, &render_, nullptr, &motion_};
        render_ = {};
        render_.buffer = image_.data();
        render_.buffer_size = uint32_t(image_.size());
        motion_ = {};
    }
    void TearDown() override {
        fonts_.reset();
        player_of(PITCHER).name = saved_;
        // These globals point into the fixture, which is destroyed after each test; cleared, they
        // cannot lead a later test to dead memory.
        pitcher_actor = nullptr;
        stamina_pointer = nullptr;
    }
    void Fonts(uint16_t width) {
        fonts_.reset();
        fonts_.emplace(width, GLYPH);
    }
    void Repertoire(std::array<uint8_t, 4> codes) { std::copy(codes.begin(), codes.end(), pitch_repertoire); }
    void Draw() {
        draw_pitcher_box(&box_, 0);
        draw_pitcher_box(&box_, 1);
    }
    // The colours drawn on text line n's middle row.
    std::vector<uint8_t> Row(int n) const {
        const int y = n * pbox_line_h + pbox_top - 1;
        return {image_.begin() + y * pitcher_box_w, image_.begin() + (y + 1) * pitcher_box_w};
    }
    bool Has(int n, uint8_t colour) const {
        const std::vector<uint8_t> row = Row(n);
        // One pixel of the colour is enough, so this shows that something is written on the line
        // but not what it says.
        return std::find(row.begin(), row.end(), colour) != row.end();
    }

    std::optional<testfonts::RasterFont> fonts_;
    const char* saved_ = nullptr;
    PitchingLine line_{};
    uint16_t stamina_ = 10000;
    ActorMotion pitcher_motion_{};
    Actor pitcher_{};
    std::vector<uint8_t> image_;
    ActorRender render_{};
    ActorMotion motion_{};
    Actor box_{};
};

TEST_F(PitcherBox, LinesBySlotWarmUpAndName) {
    struct Case {
        const char* name;
        std::array<uint8_t, 4> repertoire;
        int warm_up;  // -1: no line for his slot
        bool has_pitcher;
        uint16_t id;
        std::array<bool, 4> pitch_lines;
        const char* word;  // on line n + 1, or none
        int name_line;
        bool name_drawn;
    };
    const Case cases[] = {
        {"three pitches, cold", {1, 2, 3, NO_PITCH}, 2, true, PITCHER, {true, true, true, false}, "COLD", 5, true},
        {"a gap at slot 1, warm", {1, NO_PITCH, 3, 9}, 6, true, PITCHER, {true, false, true, true}, "WARM", 5, true},
        {"fully warmed: no word, the name moves up", {1, 2, 3, 9}, 8, true, PITCHER, {true, true, true, true},
         nullptr, 5, true},
        {"a pitcher without a line", {1, 2, NO_PITCH, NO_PITCH}, -1, true, PITCHER, {true, true, false, false},
         nullptr, 3, true},
        {"no pitcher actor", {1, NO_PITCH, NO_PITCH, NO_PITCH}, 2, false, PITCHER, {true, false, false, false},
         nullptr, 2, false},
        {"the id -1 shows no name (1023 is no player)", {1, 2, NO_PITCH, NO_PITCH}, 2, true, 0xFFFF,
         {true, true, false, false}, nullptr, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Repertoire(c.repertoire);
        // -1 would become 255 in the byte, so the missing record is expressed by the null pointer
        // on the next line instead.
        line_.warm_up = uint8_t(c.warm_up < 0 ? 0 : c.warm_up);
        team_game_records[1].pitching[3] = c.warm_up < 0 ? nullptr : &line_;
        pitcher_actor = c.has_pitcher ? &pitcher_ : nullptr;
        pitcher_motion_.player_id = c.id;
        // The cases share one buffer, and text from the previous case could be found as this
        // one's.
        std::fill(image_.begin(), image_.end(), 0);
        Draw();
        // Counts the pitches, not the highest slot in use.
        const int n = int(std::count(c.pitch_lines.begin(), c.pitch_lines.end(), true));
        for (int slot = 0; slot < 4; ++slot) EXPECT_EQ(Has(slot, GLYPH), c.pitch_lines[size_t(slot)]) << slot;
        EXPECT_EQ(Has(n + 1, GLYPH), c.word != nullptr) << "the warm-up word";
        EXPECT_EQ(Has(c.name_line, NAME_COLOUR), c.name_drawn) << "the name";
        EXPECT_TRUE(Has(c.name_line + 1, NAME_COLOUR)) << "STAMINA";
        EXPECT_EQ(pitcher_box_h, (c.name_line + 1) * pbox_line_h + pbox_line_h / 2 + pbox_top);
        EXPECT_EQ(pitcher_box_w % 4, 0);
    }
}

TEST_F(PitcherBox, TheWordAndItsName) {
    struct Case {
        int level;
        const char* word;
    };
    // The levels at the words' edges; the word stands on line n + 1.
    Repertoire({1, NO_PITCH, NO_PITCH, NO_PITCH});
    for (const Case& c : {Case{0, "COLD"}, Case{4, "COLD"}, Case{5, "WARM"}, Case{7, "WARM"}, Case{8, nullptr}}) {
        line_.warm_up = uint8_t(c.level);
        Draw();
        EXPECT_EQ(Has(2, GLYPH), c.word != nullptr) << c.level;
    }
    // The names are indexed directly by pitch type, with no offset.
    EXPECT_STREQ(pitch_names[1], "FASTBALL");
    EXPECT_STREQ(pitch_names[9], "KNUCKLE");
}

TEST_F(PitcherBox, WidthAndHeightCaps) {
    // Wide glyphs: "~ - SCREWBALL" is wider than the box may be; the long name
    // is cut to the box less its inset.
    Fonts(14);
    // The same pitch in four slots gives four lines of the long text, since repeated types are not
    // merged.
    Repertoire({7, 7, 7, 7});
    line_.warm_up = 6;  // four pitches, WARM, name and STAMINA: 7 x 15 + 25 + 7 rows
    player_of(PITCHER).name = "Bartholomew Longname-Featherstonehaugh";
    Draw();
    EXPECT_EQ(pitcher_box_w, pbox_max_w);
    EXPECT_EQ(pitcher_box_h, pbox_buf_h) << "137 rows capped at the buffer's 134";
    const std::vector<uint8_t> name = Row(6);
    // Searching from the right finds the last name pixel; the distance to rend is its column plus
    // one, the width the name reaches.
    const auto last = std::find(name.rbegin(), name.rend(), uint8_t(NAME_COLOUR));
    ASSERT_NE(last, name.rend());
    EXPECT_LE(int(name.rend() - last), pbox_text_x + pitcher_box_w - pbox_inset);
}

TEST_F(PitcherBox, OpensFromItsCentreAndClosesAtOnceOnTheThirdOut) {
    Repertoire({1, 2, 3, NO_PITCH});
    game_options.ScreenMode = 1;
    motion_.action = 82;
    // Events are posted before the update and swapped out after it, so each lasts for exactly one
    // frame of the box.
    auto frame = [&](std::initializer_list<GameEvent> events) {
        for (GameEvent e : events) post_event_now(e);
        pitcher_box_update(&box_);
        swap_event_lists();
    };
    frame({});
    EXPECT_EQ(motion_.action, 98);
    // Event 76 opens the waiting box, taking it from action 98 to 99.
    frame({76});
    EXPECT_EQ(motion_.action, 99);
    EXPECT_GT(pitcher_box_w, 0);
    // The camera is at neither pitching view in this test: the box waits again.
    frame({});
    EXPECT_EQ(motion_.action, 98);
    EXPECT_EQ(render_.visible, 0);

    const int16_t w = pitcher_box_w;
    std::vector<int> widths, xs;
    for (uint16_t step = 0; step <= 4; ++step) {
        // sub_state is the opening step and alone decides how much of the full width is shown.
        motion_.sub_state = step;
        place_pitcher_box(&box_);
        widths.push_back(render_.shown_w);
        xs.push_back(motion_.x + render_.shown_w / 2);
    }
    // A box 120 wide shows 0, 40, 60, 120 and 120 columns. Its left edge moves out by half of what
    // is shown, so the centre stays on hud_right_x; halving an odd width loses half a pixel, hence
    // the tolerance of 1.
    EXPECT_EQ(widths, (std::vector<int>{0, w / 3, w / 2, w, w}));
    for (int x : xs) EXPECT_NEAR(x, hud_right_x, 1);
    EXPECT_EQ(motion_.y, pbox_y);

    motion_.action = 99;
    motion_.sub_state = 4;
    render_.visible = 1;
    // No event is posted here: the third out alone closes the box, though it was fully open.
    outs = 3;
    frame({});
    EXPECT_EQ(motion_.action, 98) << "closed without its closing steps";
    EXPECT_EQ(render_.visible, 0);
    // With three outs still standing, the box would go straight to 98 again and the closing steps
    // would not be seen.
    outs = 0;
    motion_.action = 99;
    frame({96});  // the pitcher broke off: the closing steps
    EXPECT_EQ(motion_.action, 185);
}

TEST_F(PitcherBox, HiddenInTheDerby) {
    game_mode = GM_DERBY;
    motion_.action = 98;
    render_.visible = 1;
    // The event that opens the box in other modes; here it must neither open it nor leave it
    // visible.
    post_event_now(76);
    pitcher_box_update(&box_);
    EXPECT_EQ(render_.visible, 0);
    EXPECT_EQ(motion_.action, 98);
}

}  // namespace
