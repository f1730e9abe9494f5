// The default sprite folders of the game folder, read through the game's own
// loader: every header, every load file and every frame; the sizes the
// decompression buffer and the face picture rely on; player and umpire frames
// as the generator drew them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <strings.h>
#include <vector>

#include "engine/platform/memory.h"
#include "foundation/decomp.h"
#include "foundation/options.h"
#include "foundation/rle.h"
#include "foundation/sprites.h"
#include "match/layout.h"
#include "onfield/animfile.h"
#include "tests/support/io_env.h"
#include "tests/support/pose_table.h"
#include "tests/support/test_env.h"
#include "tools/sprgen/figures.h"
#include "tools/sprgen/palette.h"
#include "tools/sprsheet/sheet.h"

namespace {

class SpriteData : public ::testing::Test {
protected:
    void SetUp() override {
        game_ = testenv::BinaryDir() + "/game/";
        ASSERT_TRUE(std::filesystem::exists(game_ + "new_spr/sprhdrs.bin")) << "build the game folder first";
        ioenv::Start();
        ioenv::MountHost("PC:", game_.c_str(), 2);
        game_options = {};
    }
    void TearDown() override {
        free_all_sprite_sets();
        decomp_buffer = nullptr;
        decomp_buffer_size = 0;
        ioenv::Stop();
    }
    // Reads the folder's headers; the size of its largest frame.
    uint32_t Headers(bool full) {
        game_options.hi_res = full;
        program_state = full ? PS_FRONT_END : PS_HUMAN_BATS;
        setup_sprite_tables();
        scratch_.assign(largest_sprite_frame(), 0);
        decomp_buffer = scratch_.data();
        decomp_buffer_size = scratch_.size();
        return largest_sprite_frame();
    }
    // Every frame of the list's sets decodes to its whole raster.
    void ExpectFramesDecode(const int16_t* list) {
        for (const int16_t* p = list; *p != SET_LIST_END; ++p) {
            const SpriteSet& s = sprite_sets[*p];
            ASSERT_EQ(s.loaded, s.frame_count) << s.name;
            for (int f = 0; f < s.frame_count; ++f) {
                const SpriteImage& img = s.frames[f];
                ASSERT_GE(img.width, 1) << s.name << " " << f;
                EXPECT_EQ(rle_decode_image(&img, decomp_buffer, nullptr), uint32_t{img.decode_width} * img.decode_height)
                    << s.name << " " << f;
            }
        }
    }
    void LoadEverything() {
        get_shell_sprites(false);
        ExpectFramesDecode(shell_list);
        get_shell_sprites(true);
        ExpectFramesDecode(igshl_list);
        free_all_sprite_sets();
        load_match_base_sprites();
        ExpectFramesDecode(bsk3d_list);
        for (const int16_t* list :
             {batpr_list, tater_list, frout_list, flrin_list, lbata_list, lpita_list, dbtaa_list, pitcher_list}) {
            free_all_sprite_sets();
            load_set_list(list, false);
            ExpectFramesDecode(list);
        }
    }
    std::string game_;
    std::vector<uint8_t> scratch_;
};

// A figure's raster: its shadow (colour 1) lies in the bottom rows; a figure
// wholly inside the frame stands on it (a wide pose may run out at a side,
// feet first); where the face is turned to the viewer, skin shows.
void ExpectFigureOnItsShadow(const std::vector<uint8_t>& px, int w, int h, bool face_shows, const std::string& what) {
    int shadow_top = h, figure_bottom = -1, skin = 0;
    bool at_side = false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t v = px[size_t(y) * size_t(w) + size_t(x)];
            if (v == sprgen::KIT_SHADOW) shadow_top = std::min(shadow_top, y);
            if (v > sprgen::KIT_SHADOW) {
                figure_bottom = y;
                at_side = at_side || x == 0 || x == w - 1;
            }
            if (v >= 64 && v < 128) ++skin;
        }
    ASSERT_LT(shadow_top, h) << what << ": no shadow";
    EXPECT_GE(shadow_top, h - 4 - h / 20) << what << ": the shadow is not at the feet";
    if (!at_side) {
        EXPECT_GE(figure_bottom, shadow_top) << what << ": the figure does not stand on its shadow";
    }
    if (face_shows) {
        EXPECT_GT(skin, 0) << what << ": no face";
    }
}

// The contact sheet draws frame f of the set as the generator drew it,
// colour 0 left untouched (the target is a pixel larger: the blit keeps off
// its last column and row).
void ExpectSheetDraws(int set, int f, const sprw::Frame& drawn, const std::string& what) {
    std::vector<uint16_t> palette(256);  // 16-bit pixels that keep the index
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = uint16_t(0x100 + i);
    constexpr uint16_t BACKGROUND = 0xFFFF;
    const int w = drawn.width, h = drawn.height;
    std::vector<uint16_t> px(size_t(w + 1) * size_t(h + 1), BACKGROUND);
    SpriteImage target{};
    target.width = target.decode_width = uint16_t(w + 1);
    target.height = target.decode_height = uint16_t(h + 1);
    target.pixels = reinterpret_cast<uint8_t*>(px.data());
    target.flags = SPRITE_TARGET16;
    sprsheet::draw_frame(target, 0, 0, set, f, palette.data());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint8_t v = drawn.pixels[size_t(y) * size_t(w) + size_t(x)];
            ASSERT_EQ(px[size_t(y) * size_t(w + 1) + size_t(x)], v ? palette[v] : BACKGROUND)
                << what << " at " << x << ", " << y;
        }
}

TEST_F(SpriteData, BothFoldersAreCompleteAndFitTheBuffer) {
    EXPECT_EQ(std::filesystem::file_size(game_ + "new_spr/sprhdrs.bin"), 138400u);
    EXPECT_EQ(std::filesystem::file_size(game_ + "lo_spr/sprhdrs.bin"), 138400u);
    const uint32_t full = Headers(true);
    EXPECT_GE(full, 11792u);  // a 64-mode report and the 8,976-byte face fit the buffer
    LoadEverything();
    free_all_sprite_sets();
    const uint32_t small = Headers(false);
    EXPECT_LE(small, full);  // the buffer is sized from the full folder
    LoadEverything();
}

TEST_F(SpriteData, FacePictureHasItsPaletteAndPicture) {
    EXPECT_EQ(std::filesystem::file_size(game_ + "faces/pface.bin"), 8976u);
    const std::vector<uint8_t> face = ioenv::ReadFile(game_ + "faces/pface.bin");
    for (size_t i = 0; i < 768; ++i) ASSERT_LT(face[i], 64) << i;  // 6-bit components
}

TEST_F(SpriteData, FontsHaveTheirGlyphsAboutTheBaseline) {
    Headers(true);
    for (int set : {SET_GILL14, SET_GILL12, SET_GILL10, SET_FLOR24, SET_TEK14, SET_GARM14}) {
        const SpriteSet& s = sprite_sets[set];
        const SpriteImage& a = s.frames['A' - '!'];
        const SpriteImage& g = s.frames['g' - '!'];
        EXPECT_GT(a.hot_y, 0) << s.name;                        // capitals stand on the baseline
        EXPECT_GT(g.height - g.hot_y, 0) << s.name;             // descenders reach below it
        EXPECT_GT(s.frames['W' - '!'].width, s.frames['i' - '!'].width) << s.name;
        // The menus' glyphs: the on-mark above the baseline, and the capsule's three
        // pieces of one height, each advancing by half its width, round the capitals.
        const SpriteImage& mark = s.frames['$' - '!'];
        EXPECT_GT(mark.hot_y, 0) << s.name;
        for (char c : {'[', '\\', ']'}) {
            const SpriteImage& p = s.frames[c - '!'];
            EXPECT_EQ(p.hot_x, p.width / 2) << s.name << " " << c;
            EXPECT_EQ(p.height, s.frames['[' - '!'].height) << s.name << " " << c;
            EXPECT_GT(p.hot_y, a.hot_y) << s.name << " " << c;
            EXPECT_GT(p.height - p.hot_y, g.height - g.hot_y) << s.name << " " << c;
        }
    }
}

// Every frame of the player and umpire sets of both folders, read by the
// loader and decoded as an actor's: a figure on its shadow at the generator's
// frame number; some of them pixel for pixel as drawn, also on the sheet.
TEST_F(SpriteData, PlayerFramesAreTheGeneratorsFigures) {
    const sprgen::PoseTable table = testenv::DefaultPoseTable();
    for (const bool full : {true, false}) {
        Headers(full);
        for (const int16_t* list : {frout_list, flrin_list, lpita_list, lbata_list, dbtaa_list, pitcher_list}) {
            free_all_sprite_sets();
            load_set_list(list, false);
            for (const int16_t* p = list; *p != SET_LIST_END; ++p) {
                const SpriteSet& s = sprite_sets[*p];
                ASSERT_EQ(s.loaded, s.frame_count) << s.name;
                const sprgen::SetPoses& poses = table.sets.at(s.name);
                const sprgen::FigureSize size = sprgen::figure_frame_size(*p, !full);
                // Frame first + view group x frames per group + pose of each block.
                for (const sprgen::PoseBlock& b : poses.blocks)
                    for (int g = 0; g < b.views; ++g)
                        for (int i = 0; i < b.frames_per_group; ++i) {
                            const int f = b.first + g * b.frames_per_group + i;
                            const double facing = poses.facing + 45.0 * g;
                            const std::string what = std::string(full ? "new_spr " : "lo_spr ") + s.name + " " +
                                                     b.label + " view " + std::to_string(g) + " pose " +
                                                     std::to_string(i) + " (frame " + std::to_string(f) + ")";
                            ASSERT_LT(f, s.frame_count) << what;
                            const SpriteImage& img = s.frames[f];
                            ASSERT_EQ(img.width, size.w) << what;
                            ASSERT_EQ(img.height, size.h) << what;
                            ASSERT_EQ(img.decode_width, size.w) << what;
                            ASSERT_EQ(img.decode_height, size.h) << what;
                            const std::vector<uint8_t> decoded = sprsheet::decode_as_actor(*p, f);
                            ASSERT_EQ(decoded.size(), size_t(size.w) * size_t(size.h)) << what;
                            const bool face_shows = std::cos(facing * std::numbers::pi / 180) < 0.3;
                            ExpectFigureOnItsShadow(decoded, size.w, size.h, face_shows, what);
                            // The first and last pose of the first and last view: the
                            // generator's figure pixel for pixel, decoded and on the sheet.
                            if ((g != 0 && g != b.views - 1) || (i != 0 && i != b.frames_per_group - 1)) continue;
                            const sprw::Frame drawn =
                                sprgen::draw_figure(b.poses[size_t(i)], poses.umpire, facing, size.w, size.h);
                            EXPECT_EQ(img.hot_x, drawn.hot_x) << what;
                            EXPECT_EQ(img.hot_y, drawn.hot_y) << what;
                            ASSERT_EQ(decoded, drawn.pixels) << what;
                            ExpectSheetDraws(*p, f, drawn, what);
                        }
            }
        }
        free_all_sprite_sets();
    }
}

}  // namespace

namespace {

// The pitcher's sets as the actors use them: the pitching and batting views'
// sets by the first three letters of their names, the catcher's mitt frames
// 10-27 of set 41, the idle fidgets 45-48 and the catches 49 and 55-57 in the
// headers of both folders. Only the lists' sets ship data (the fidgets and
// catches of the other builds are tested as loaded before they are shown);
// those decode whole.
TEST_F(SpriteData, PitcherAndCatcherSetsHaveTheFramesTheActorsUse) {
    for (const bool full : {true, false}) {
        Headers(full);
        const std::string folder = full ? "new_spr " : "lo_spr ";
        for (int set : {SET_DPTAA, SET_DPTBA, SET_DPTCA, SET_DPTDA})
            EXPECT_EQ(strncasecmp(sprite_sets[set].name, "dpt", 3), 0) << folder << sprite_sets[set].name;
        for (int set : {SET_OPTAA, SET_OPTAB, SET_OPTAC, SET_OPTBC, SET_OPTCC, SET_OPTDC, SET_OPTBA, SET_OPTBB,
                        SET_OPTCA, SET_OPTCB, SET_OPTDA, SET_OPTDB})
            EXPECT_EQ(strncasecmp(sprite_sets[set].name, "opt", 3), 0) << folder << sprite_sets[set].name;
        EXPECT_GE(sprite_sets[SET_DCCHA].frame_count, 28) << folder << "the mitt's frames 10-27";
        for (int set : {SET_OPTAC, SET_OPTBC, SET_OPTCC, SET_OPTDC, SET_OPTBA, SET_DPTBA, SET_DPTCA, SET_DPTDA})
            EXPECT_GE(sprite_sets[set].frame_count, 1) << folder << sprite_sets[set].name;
        for (const int16_t* list : {pitcher_list, lpita_list}) {
            free_all_sprite_sets();
            load_set_list(list, false);
            ExpectFramesDecode(list);
        }
        EXPECT_EQ(sprite_sets[SET_DCCHA].loaded, sprite_sets[SET_DCCHA].frame_count) << folder;
        free_all_sprite_sets();
    }
}

}  // namespace

namespace {

// The highest frame an animation shows in any of the five view groups, on
// through its goto; -1 when it shows none before a set of its own.
int HighestFrame(uint8_t animation) {
    int highest = -1, groups = 0;
    for (int hops = 0; hops < 4; ++hops) {
        const AnimScriptSpan& span = anim_scripts[animation];
        int next = -1;
        for (int i = 0; i < span.pairs && next < 0; ++i) {
            const uint8_t a = anim_script_pairs[span.first_pair + i][0], b = anim_script_pairs[span.first_pair + i][1];
            if (a <= ANIM_MAX_TICKS) highest = std::max(highest, b + 4 * groups);
            if (a == ANIM_GROUPS) groups = b;
            if (a == ANIM_SET) return highest;
            if (a == ANIM_GOTO) next = b;
        }
        if (next < 0) break;
        animation = static_cast<uint8_t>(next);
    }
    return highest;
}

// Every animation the fielders start in a pair of sets shows frames both sets
// hold, in both folders: a frame past a set's end never finishes its catch.
TEST_F(SpriteData, FieldersAnimationsFitTheSetsTheyArePlayedIn) {
    struct Start {
        uint8_t animation, set_a, set_b;
    };
    static constexpr Start STARTS[] = {
        {57, SET_DFLDA, SET_OFLDA},  {58, SET_DFLDA, SET_OFLDA},  {59, SET_DFLDA, SET_OFLDA},
        {63, SET_DFLDA, SET_OFLDA},  {64, SET_DFLDA, SET_OFLDA},  {65, SET_DFLDA, SET_OFLDA},
        {102, SET_DFLDA, SET_OFLDA}, {60, SET_DFLDB, SET_OFLDB},  {61, SET_DFLDB, SET_OFLDB},
        {62, SET_DFLDB, SET_OFLDB},  {67, SET_DFLDB, SET_OFLDB},  {124, SET_DFLDB, SET_OFLDB},
        {125, SET_DFLDB, SET_OFLDB}, {21, SET_DFLDC, SET_OFLDC},  {68, SET_DFLDC, SET_OFLDC},
        {69, SET_DFLDC, SET_OFLDC},  {70, SET_DFLDC, SET_OFLDC},  {129, SET_DFLDC, SET_OFLDC},
        {130, SET_DFLDC, SET_OFLDC}, {71, SET_DFLDD, SET_OFLDD},  {72, SET_DFLDD, SET_OFLDD},
        {73, SET_DFLDD, SET_OFLDD},  {76, SET_DFLDD, SET_OFLDD},
    };
    for (const bool full : {true, false}) {
        Headers(full);
        for (const Start& s : STARTS) {
            const int highest = HighestFrame(s.animation);
            EXPECT_GE(highest, 0) << int(s.animation);
            for (const uint8_t set : {s.set_a, s.set_b})
                EXPECT_LT(highest, sprite_sets[set].frame_count)
                    << (full ? "new_spr " : "lo_spr ") << "animation " << int(s.animation) << " in "
                    << sprite_sets[set].name;
        }
    }
}

}  // namespace

namespace {

// A decoded frame of a loaded set, row by row at its decode width.
std::vector<uint8_t> Decoded(int set, int frame) {
    const SpriteImage& f = sprite_sets[set].frames[frame];
    std::vector<uint8_t> px(size_t(f.decode_width) * f.decode_height);
    rle_decode_image(&f, px.data(), nullptr);
    return px;
}

uint8_t PixelAt(int set, int frame, int x, int y) {
    const SpriteImage& f = sprite_sets[set].frames[frame];
    if (x < 0 || y < 0 || x >= f.decode_width || y >= f.decode_height) return 0;
    return Decoded(set, frame)[size_t(y) * f.decode_width + size_t(x)];
}

}  // namespace

// The match overlays' frames in both folders: the dial's ticks and the skills'
// windows under the needle's outer end, the two cursors, the gauge's bar over
// its hot spot, the count boxes' numbers inside them, the face frame's room,
// ten radar digits, the signs' poses and the match font's arrow keys.
TEST_F(SpriteData, MatchOverlayFramesFitTheirOverlays) {
    for (const bool full : {true, false}) {
        SCOPED_TRACE(full ? "full" : "small");
        Headers(full);
        init_3d_game_resolution_dependant_globals();
        load_match_base_sprites();
        const SpriteSet& gico = sprite_sets[SET_GICO];
        ASSERT_EQ(gico.loaded, gico.frame_count);

        const SpriteImage& dial = gico.frames[5];
        const int last = meter_steps - 1;
        const uint8_t face = PixelAt(SET_GICO, 5, dial.hot_x, dial.hot_y + dial.hot_y / 2);
        for (int index : {0, last / 2, last}) {
            const NeedlePoint p = meter_needle_outer[index];
            EXPECT_NE(PixelAt(SET_GICO, 5, dial.hot_x + p.x, dial.hot_y + p.y), face)
                << "a tick under the needle's end " << index;
            const NeedlePoint q = meter_needle_inner[index];
            EXPECT_EQ(PixelAt(SET_GICO, 5, dial.hot_x + q.x, dial.hot_y + q.y), PixelAt(SET_GICO, 5, dial.hot_x, dial.hot_y))
                << "the hub under the needle's inner end " << index;
        }
        struct Window {
            int frame, low, high;
        };
        for (const Window w : {Window{13, 18, 20}, Window{14, 16, 22}, Window{15, 14, 24}}) {
            const SpriteImage& mark = gico.frames[w.frame];
            auto at = [&](int value) {
                const NeedlePoint p = meter_needle_outer[last * value / 100];
                return PixelAt(SET_GICO, w.frame, mark.hot_x + p.x, mark.hot_y + p.y);
            };
            EXPECT_NE(at((w.low + w.high) / 2), 0) << "the window of frame " << w.frame;
            EXPECT_EQ(at(50), 0) << "nothing outside the window of frame " << w.frame;
        }

        EXPECT_EQ(gico.frames[1].width, gico.frames[16].width) << "the cursor in and outside the zone";
        EXPECT_NE(Decoded(SET_GICO, 1), Decoded(SET_GICO, 16));

        const SpriteImage& gauge = gico.frames[17];
        EXPECT_GE(gauge.hot_y - gauge_base - gauge_len, 0);
        EXPECT_LE(gauge.hot_y - gauge_base, gauge.decode_height);
        EXPECT_GE(gauge.hot_x - gauge_w / 2, 0);
        EXPECT_LE(gauge.hot_x - gauge_w / 2 + gauge_w, gauge.width);
        EXPECT_NE(PixelAt(SET_GICO, 17, gauge.hot_x, gauge.hot_y - gauge_base - 1), PixelAt(SET_GICO, 17, 1, 1))
            << "the bar is drawn";

        const SpriteImage& count = gico.frames[29];
        for (int x : {count_balls_x, count_strikes_x, count_outs_x}) EXPECT_LT(x + 12, count.width);
        EXPECT_LT(count_outs_y, count.height);
        const SpriteImage& derby = gico.frames[30];
        for (int x : {derby_num1_x, derby_num2_x, derby_num3_x, derby_num4_x}) EXPECT_LT(x + 16, derby.width);
        EXPECT_LT(derby_num4_y, derby.height);

        EXPECT_GE(gico.frames[12].width, full ? 112 : 108) << "the face at (7, 6) or (3, 3)";
        EXPECT_GE(gico.frames[12].height, full ? 82 : 79);

        ASSERT_EQ(sprite_sets[SET_RADR].frame_count, 10);
        for (int d = 1; d < 10; ++d) EXPECT_NE(Decoded(SET_RADR, d), Decoded(SET_RADR, d - 1)) << d;
        // Each digit, placed by its hot spot on its spot, lies inside the gun.
        const SpriteImage& gun = gico.frames[11];
        const int spots[3][2] = {{radar_d100_x, radar_d100_y}, {radar_d10_x, radar_d10_y}, {radar_d1_x, radar_d1_y}};
        for (int d = 0; d < 10; ++d)
            for (const auto& spot : spots) {
                const SpriteImage& digit = sprite_sets[SET_RADR].frames[d];
                const int x = spot[0] - digit.hot_x, y = spot[1] - digit.hot_y;
                EXPECT_TRUE(x >= 0 && y >= 0 && x + digit.width <= gun.width && y + digit.height <= gun.height)
                    << "digit " << d << " at (" << spot[0] << ", " << spot[1] << ")";
            }

        for (int a = 26; a <= 29; ++a) {
            const AnimScriptSpan& span = anim_scripts[a];
            EXPECT_EQ(anim_script_pairs[span.first_pair][0], ANIM_SET);
            EXPECT_EQ(anim_script_pairs[span.first_pair][1], SET_SIGN);
            for (int i = 1; i < span.pairs; ++i) {
                const uint8_t* pair = anim_script_pairs[span.first_pair + i];
                if (pair[0] <= ANIM_MAX_TICKS) {
                    EXPECT_LT(pair[1], sprite_sets[SET_SIGN].frame_count) << a;
                }
            }
        }

        // Up, right, down and left: the head's half, towards the point, holds the more pixels.
        const SpriteSet& font = sprite_sets[SET_GILL14];
        EXPECT_STREQ(font.name, "logill14");
        const char keys[4] = {'~', '|', '}', '{'};
        for (int k = 0; k < 4; ++k) {
            const int frame = keys[k] - '!';
            const SpriteImage& g = font.frames[frame];
            const std::vector<uint8_t> px = Decoded(SET_GILL14, frame);
            int top = 0, bottom = 0, left = 0, right = 0;
            for (int y = 0; y < g.decode_height; ++y)
                for (int x = 0; x < g.width; ++x) {
                    if (!px[size_t(y) * g.decode_width + size_t(x)]) continue;
                    if (2 * y + 1 < g.decode_height) ++top;
                    if (2 * y + 1 > g.decode_height) ++bottom;
                    if (2 * x + 1 < g.width) ++left;
                    if (2 * x + 1 > g.width) ++right;
                }
            const int towards[4] = {top - bottom, right - left, bottom - top, left - right};
            EXPECT_GT(towards[k], 0) << keys[k];
            EXPECT_EQ(g.hot_y, g.height) << keys[k] << " stands on the baseline";
        }
        free_all_sprite_sets();
    }
}

// The calendar's buttons carry their texts as holes (a button painted in one
// colour, hot or greyed, still shows them) and the play and simulate states
// differ; the July pictures, placed on a cell, stay inside it, below its day
// number and clear of the cell's mark.
TEST_F(SpriteData, CalendarButtonsShowTheirTextsAndTheJulyPicturesFitTheirCells) {
    Headers(true);
    get_shell_sprites(false);
    const SpriteSet& cldr = sprite_sets[SET_CLDR];
    ASSERT_EQ(cldr.loaded, cldr.frame_count);
    ASSERT_GE(cldr.frame_count, 37);
    for (const int frame : {1, 2, 3, 18, 19, 32, 33, 34, 35, 36}) {
        const SpriteImage& f = cldr.frames[frame];
        const std::vector<uint8_t> px = Decoded(SET_CLDR, frame);
        int holes = 0;
        for (int y = 2; y < f.decode_height - 2; ++y)
            for (int x = 4; x < f.decode_width - 4; ++x) {
                const auto at = [&](int u, int v) { return px[size_t(v) * f.decode_width + size_t(u)]; };
                if (!at(x, y) && at(x, 1) && at(x, f.decode_height - 2)) ++holes;
            }
        EXPECT_GT(holes, 20) << "frame " << frame << " has its text cut out";
    }
    for (const auto& [play, simulate] : {std::pair{1, 18}, {2, 19}, {33, 34}, {35, 36}})
        EXPECT_NE(Decoded(SET_CLDR, play), Decoded(SET_CLDR, simulate)) << play << " and " << simulate;

    const SpriteImage& cell = cldr.frames[0];
    const SpriteImage& mark = cldr.frames[6];
    const int mark_left = 66 - mark.hot_x, mark_top = 34 - mark.hot_y;
    const int digits_bottom = 5 + cldr.frames[22].height;
    for (const int frame : {13, 14, 15}) {
        const SpriteImage& f = cldr.frames[frame];
        const int left = -f.hot_x, top = -f.hot_y, right = left + f.width, bottom = top + f.height;
        EXPECT_TRUE(left >= 0 && top >= 0 && right <= cell.width && bottom <= cell.height) << "frame " << frame;
        EXPECT_GE(top, digits_bottom) << "frame " << frame << " leaves the day number";
        EXPECT_TRUE(right <= mark_left || bottom <= mark_top) << "frame " << frame << " leaves the mark";
    }
    free_all_sprite_sets();
}
