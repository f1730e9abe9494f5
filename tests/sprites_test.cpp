// Sprite sets and files: headers, synchronous and background multi-loads,
// set-by-set loads, the free paths, the lists of a screen or mode, fonts, the
// face picture, the actor buffer sizes, and damaged files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/memory.h"
#include "foundation/decomp.h"
#include "foundation/fatal.h"
#include "foundation/options.h"
#include "foundation/rle.h"
#include "foundation/sprites.h"
#include "foundation/stream.h"
#include "foundation/stream_hold.h"
#include "engine/platform/tasks.h"
#include "frontend/text.h"
#include "match/banners.h"
#include "match/help.h"
#include "match/layout.h"
#include "onfield/actors.h"
#include "tests/support/game_files.h"
#include "tests/support/sprite_fixture.h"

namespace {

// Fixture for the sprite tests. Each test starts in the hi-res front end with a generated folder
// on disk, the frame tables filled from its headers and no pixels loaded, so a test sees just the
// loads it makes itself.
class Sprites : public testenv::GameFileTest {
protected:
    void SetUp() override {
        GameFileTest::SetUp();
        // The folder stays in memory as well as on disk: tests compare loaded data with it, and
        // the damage cases rebuild broken files from it.
        folder_ = sprfix::MakeFolder();
        sprfix::WriteFolder(root_ + "new_spr/", folder_);
        game_options = {};
        prefs_head = {};
        game_options.hi_res = 1;
        game_options.ScreenMode = 1;
        program_state = PS_FRONT_END;
        // The order matters from here: the tables need the header files written above, and
        // largest_sprite_frame() needs the tables to size the decompression buffer.
        setup_sprite_tables();
        UseDecompBuffer(largest_sprite_frame());
        reset_actors();
    }
    void TearDown() override {
        // Sets are freed while the base fixture is still up, so its teardown comes last.
        free_all_sprite_sets();
        GameFileTest::TearDown();
    }
    // The frame's pixels decoded from where the loader pointed it.
    static std::vector<uint8_t> Decoded(int set, int frame) {
        // The raster is sized by the decode dimensions, not by the drawn width and height, because
        // the decoder fills the whole decode rectangle.
        const SpriteImage& img = sprite_sets[set].frames[frame];
        std::vector<uint8_t> out(size_t(img.decode_width) * img.decode_height);
        rle_decode_image(&img, out.data(), nullptr);
        return out;
    }
    // Checks a list of set numbers ended by SET_LIST_END. It decodes the first, second and last
    // frame of each set, so a wrong base address or a wrong offset shows up without decoding
    // everything. An ASSERT here leaves this helper only; the calling test goes on.
    void ExpectLoadedAsInFixture(const int16_t* list) {
        for (const int16_t* p = list; *p != SET_LIST_END; ++p) {
            // The loaded count must be right before decoding, since the frames of an unloaded set
            // have no pixels to decode.
            ASSERT_EQ(sprite_sets[*p].loaded, sprite_sets[*p].frame_count) << SPR_SETS[*p].name;
            for (int f : {0, 1, sprite_sets[*p].frame_count - 1})
                EXPECT_EQ(Decoded(*p, f), sprfix::FixtureFrame(*p, f).pixels) << SPR_SETS[*p].name << " " << f;
        }
    }

    sprfix::Folder folder_;
};

// Calls no loader: SetUp alone must have filled the tables. The maxima are recomputed from the
// fixture's frames and compared with what the header reader stored.
TEST_F(Sprites, HeadersFillTheFrameTables) {
    for (int s : {int(SET_BLLT), int(SET_GICO), int(SET_GILL14), int(SET_DRNRA), int(SET_WALK), int(SET_LEAD)}) {
        const SpriteSet& set = sprite_sets[s];
        // Two levels of pointer: the set points at its entry in sprite_frame_cells, and that entry
        // points at the frame array.
        EXPECT_EQ(set.frame_cell, &sprite_frame_cells[s]);
        EXPECT_EQ(*set.frame_cell, set.frames);
        EXPECT_EQ(set.data_size, folder_.encoded[size_t(s)].data.size());
        uint32_t largest = 0;
        uint16_t widest = 0, tallest = 0;
        for (int f = 0; f < set.frame_count; ++f) {
            const sprw::Frame want = sprfix::FixtureFrame(s, f);
            const SpriteImage& img = set.frames[f];
            EXPECT_EQ(img.width, want.width);
            EXPECT_EQ(img.height, want.height);
            EXPECT_EQ(img.hot_x, want.hot_x);
            EXPECT_EQ(img.hot_y, want.hot_y);
            EXPECT_EQ(img.decode_width, want.decode_w);
            EXPECT_EQ(img.decode_height, want.decode_h);
            EXPECT_EQ(img.flags, spr_interface_set(s) ? SPRITE_INTERFACE : SPRITE_PLAYER);
            // The size runs from the frame's offset to the end of the set's data, not to the next
            // frame. With 1000 bytes of data, a frame at offset 300 gets 700.
            EXPECT_EQ(img.pixels_size, set.data_size - sprite_frame_offset(img));
            // The largest frame is an area, while widest and tallest are kept apart and may come
            // from other frames.
            largest = std::max(largest, uint32_t(want.decode_w * want.decode_h));
            widest = std::max(widest, uint16_t(want.decode_w));
            tallest = std::max(tallest, uint16_t(want.decode_h));
        }
        EXPECT_EQ(sprite_frame_offset(set.frames[0]), 0u);
        EXPECT_EQ(set.largest, largest);
        EXPECT_EQ(set.widest, widest);
        EXPECT_EQ(set.tallest, tallest);
        // Headers describe frames but bring no pixels, so no frame counts as loaded yet.
        EXPECT_EQ(set.loaded, 0);
    }
    EXPECT_EQ(sprite_sets[SET_GICO].nominal_height, 10);
    EXPECT_EQ(sprite_sets[SET_OBTAA].nominal_width, 85);
    uint32_t largest = 0;
    // The overall maximum covers all sets, because one decompression buffer serves whichever set
    // is drawn.
    for (const SpriteSet& s : sprite_sets) largest = std::max(largest, s.largest);
    EXPECT_EQ(largest_sprite_frame(), largest);
}

TEST_F(Sprites, SynchronousMultiLoadPointsEveryFrameIntoOneBlock) {
    // With false the read is finished on return, so neither a pending list nor an open file may
    // remain.
    get_multi_load(batpr_list, false);
    EXPECT_EQ(pending_load_list, nullptr);
    EXPECT_EQ(multi_load_file, nullptr);
    uint8_t* block = nullptr;
    // The block is reached through the loaded_lists slot that names the list; a null block
    // afterwards means that the load was not registered.
    for (const LoadedList& slot : loaded_lists)
        if (slot.list == batpr_list) block = slot.block;
    ASSERT_NE(block, nullptr);
    // Bytes taken by the sets earlier in the list. The sets lie back to back in list order, so if
    // the first set has 500 bytes, a frame at offset 20 of the second sits at block + 520.
    size_t before = 0;
    for (const int16_t* p = batpr_list; *p != SET_LIST_END; ++p) {
        const SpriteSet& s = sprite_sets[*p];
        EXPECT_EQ(s.loaded, s.frame_count);
        for (int f = 0; f < s.frame_count; ++f)
            ASSERT_EQ(s.frames[f].pixels, block + before + sprite_frame_offset(s.frames[f])) << s.name << " " << f;
        before += s.data_size;
    }
    ExpectLoadedAsInFixture(batpr_list);
}

// A list already registered must be recognised before any file work. Deleting its file makes a
// second open fatal, and unchanged free memory shows that no second block was allocated.
TEST_F(Sprites, RegisteredListReadsNothing) {
    get_multi_load(tater_list, false);
    const uint8_t* first = sprite_sets[SET_DRNRA].frames[0].pixels;
    const size_t free_after = MEM_GetFree(0);
    std::filesystem::remove(root_ + "new_spr/TATER.BIN");
    get_multi_load(tater_list, false);  // no open, no read, no fatal
    EXPECT_EQ(sprite_sets[SET_DRNRA].frames[0].pixels, first);
    EXPECT_EQ(MEM_GetFree(0), free_after);
}

// pitcher_list has no multi-load file, so each set is read from its own .spr and owns its own
// block, which own_block records for the free path.
TEST_F(Sprites, PitcherListLoadsSetBySet) {
    load_set_list(pitcher_list, false);
    EXPECT_FALSE(is_multi_load_list(pitcher_list));
    ExpectLoadedAsInFixture(pitcher_list);
    EXPECT_TRUE(sprite_sets[SET_OPTAA].own_block);
}

TEST_F(Sprites, FreePathsGiveBackEveryBlock) {
    // The baseline is taken with the headers in place and no pixels loaded. Both rounds below must
    // return to exactly this figure, which a single leaked block would prevent.
    const size_t free_before = MEM_GetFree(0);
    get_shell_sprites(false);
    ExpectLoadedAsInFixture(shell_list);
    free_all_sprite_sets();
    EXPECT_EQ(MEM_GetFree(0), free_before);

    // A multi-load over sets loaded on their own, then the rest set by set.
    load_set_list(pitcher_list, false);
    // SET_OPTAA is in both lists, so it already has a block of its own when the multi-load takes
    // it over. That block has to be released at some point, or the final memory comparison fails.
    get_multi_load(batpr_list, false);
    load_set_list(pitcher_list, false);
    ExpectLoadedAsInFixture(batpr_list);
    ExpectLoadedAsInFixture(pitcher_list);
    // Freeing by list unloads SET_OPTAA although pitcher_list names it too, while SET_OPTAC, which
    // is not in the freed list, keeps its pixels.
    free_sprite_list(batpr_list);
    EXPECT_EQ(sprite_sets[SET_OPTAA].loaded, 0);
    EXPECT_EQ(sprite_sets[SET_OPTAC].loaded, sprite_sets[SET_OPTAC].frame_count);
    free_all_sprite_sets();
    EXPECT_EQ(MEM_GetFree(0), free_before);
    for (const SpriteSet& s : sprite_sets) EXPECT_EQ(s.loaded, 0) << s.name;
}

// The program state picks which side's art is needed: the batter and pitcher lists both change
// when the human moves from batting to fielding. The test then follows the loads through both
// changes of side.
TEST_F(Sprites, BatterAndPitcherListsFollowWhoFields) {
    program_state = PS_HUMAN_BATS;
    EXPECT_EQ(batter_sprite_list(), lbata_list);
    EXPECT_EQ(pitcher_sprite_list(), pitcher_list);
    program_state = PS_HUMAN_FIELDS;
    EXPECT_EQ(batter_sprite_list(), dbtaa_list);
    EXPECT_EQ(pitcher_sprite_list(), lpita_list);

    program_state = PS_HUMAN_BATS;
    load_team_sprite_sets();
    EXPECT_EQ(batter_list_loaded, lbata_list);
    EXPECT_EQ(pitcher_list_loaded, pitcher_list);
    ExpectLoadedAsInFixture(lbata_list);
    ExpectLoadedAsInFixture(pitcher_list);
    const size_t free_after = MEM_GetFree(0);
    load_team_sprite_sets();  // both loaded: nothing happens
    EXPECT_EQ(MEM_GetFree(0), free_after);

    // Changing sides must unload the sets of the earlier pair of lists before or while the new
    // pair comes in; one set from each old list stands for the rest.
    program_state = PS_HUMAN_FIELDS;
    load_team_sprite_sets();
    EXPECT_EQ(sprite_sets[SET_OBTAA].loaded, 0);
    EXPECT_EQ(sprite_sets[SET_OPTAA].loaded, 0);
    ExpectLoadedAsInFixture(dbtaa_list);
    ExpectLoadedAsInFixture(lpita_list);

    program_state = PS_HUMAN_BATS;
    // Loading the batter side alone must also drop the batter list it replaces, here the one
    // holding SET_DBTAA.
    load_batter_sprites(false);
    EXPECT_EQ(batter_list_loaded, lbata_list);
    EXPECT_EQ(sprite_sets[SET_DBTAA].loaded, 0);
}

// Hi-res uses new_spr. In lo-res the folder depends on the screen: the playing states listed use
// lo_spr, while the front end, pause, positioning and lineup screens stay with new_spr.
TEST_F(Sprites, FolderByResolutionAndScreen) {
    struct Case {
        uint8_t hi_res, state;
        const char* folder;
    };
    const Case cases[] = {{1, PS_HUMAN_BATS, "new_spr\\"},  {0, PS_HUMAN_BATS, "lo_spr\\"},
                          {0, PS_HUMAN_FIELDS, "lo_spr\\"}, {0, PS_TWO_HUMANS, "lo_spr\\"},
                          {0, PS_SETTING_UP, "lo_spr\\"},   {0, PS_FRONT_END, "new_spr\\"},
                          {0, PS_POSITIONING, "new_spr\\"}, {0, PS_PAUSE, "new_spr\\"},
                          {0, PS_LINEUP, "new_spr\\"},      {0, PS_PAUSE_LINEUP, "new_spr\\"}};
    for (const Case& c : cases) {
        game_options.hi_res = c.hi_res;
        program_state = c.state;
        // The longest result, new_spr and its backslash, needs 9 bytes with the terminator.
        char out[16];
        sprite_folder(out);
        EXPECT_STREQ(out, c.folder) << int(c.hi_res) << " " << int(c.state);
    }
    char path[64];
    // The last case left hi_res at 0, so it is the front-end state that gives new_spr in the path
    // below.
    program_state = PS_FRONT_END;
    // The return value tells whether the list has a multi-load file: 1 with the path written, 0
    // for a list that is loaded set by set.
    EXPECT_EQ(multi_load_path(path, dbtaa_list), 1);
    EXPECT_STREQ(path, "new_spr\\DBTAA.SPR");
    EXPECT_EQ(multi_load_path(path, pitcher_list), 0);
}

// The match and the shell use the same set numbers for different fonts, so the names, headers and
// pixels of those sets must all change together, and change back when the shell returns.
TEST_F(Sprites, MatchFontsReplaceTheShellFonts) {
    load_match_base_sprites();
    EXPECT_STREQ(sprite_sets[SET_GILL14].name, "logill14");
    EXPECT_STREQ(sprite_sets[SET_FLOR24].name, "loflor24");
    // The match's load file holds the match fonts' pixels.
    const std::vector<uint8_t> glyph = Decoded(SET_GILL14, 3);
    for (uint8_t p : glyph) EXPECT_TRUE(p == 0 || p == 200);
    free_all_sprite_sets();
    // Going back to the shell must restore the shell fonts' headers too; decoding igshl_list
    // against them would otherwise give wrong frames.
    get_shell_sprites(true);
    EXPECT_STREQ(sprite_sets[SET_GILL14].name, "gill14");
    ExpectLoadedAsInFixture(igshl_list);
}

TEST_F(Sprites, FacePictureIsReadInAMatchOnly) {
    std::vector<uint8_t> face(FACE_FILE_BYTES);
    // A pattern that steps by 7 and wraps at 256, so shifted data would not compare equal. Byte
    // 100 is 700 mod 256 = 188.
    for (size_t i = 0; i < face.size(); ++i) face[i] = uint8_t(i * 7);
    ioenv::WriteFile(root_ + "faces/pface.bin", face);
    UseDecompBuffer(FACE_FILE_BYTES);
    program_state = PS_FRONT_END;
    load_faces();
    const SpriteImage& frame = sprite_sets[SET_GICO].frames[6];
    EXPECT_EQ(frame.width, FACE_W);
    EXPECT_EQ(frame.decode_height, FACE_H);
    // Still zero in the front end. Had the file been read, this byte would be 188.
    EXPECT_EQ(decomp_buffer[100], 0);
    program_state = PS_HUMAN_BATS;
    game_mode = GM_BATTING_PRACTICE;
    // In a match state the same call copies the whole file into the decompression buffer
    // unchanged.
    load_faces();
    EXPECT_EQ(std::memcmp(decomp_buffer, face.data(), face.size()), 0);
}

// The sizes a role's buffer gets, from the fixture's frames.
struct Size {
    int16_t w, h;
};
// Largest decode width and largest decode height over all frames of the given sets. The two are
// taken separately: frames of 40x10 and 20x30 give 40x30, which no single frame has. No sets give
// 0x0.
Size ListMax(std::initializer_list<int> sets) {
    Size s{0, 0};
    for (int set : sets)
        for (int f = 0; f < SPR_SETS[set].frames; ++f) {
            const sprw::Frame fr = sprfix::FixtureFrame(set, f);
            s.w = std::max<int16_t>(s.w, int16_t(fr.decode_w));
            s.h = std::max<int16_t>(s.h, int16_t(fr.decode_h));
        }
    return s;
}
// Size of one SET_GICO frame. Aligned, it is the drawn width rounded up to a multiple of 4 with
// the drawn height, so 85 becomes 88; otherwise it is the decode size as it stands.
Size Gico(int frame, bool aligned = true) {
    const sprw::Frame f = sprfix::FixtureFrame(SET_GICO, frame);
    if (!aligned) return {int16_t(f.decode_w), int16_t(f.decode_h)};
    return {int16_t((f.width + 3) & ~3), int16_t(f.height)};
}

// Compares the size reported for each listed role with one worked out from the fixture's frames.
// Several sizes depend on globals, on the program state, on the game mode or on the resolution, so
// these are set first.
TEST_F(Sprites, ActorBufferSizeOfEveryRole) {
    // The panel sizes are globals that the function reads. The values differ from each other, so a
    // role that used another panel's size would fail.
    pbox_max_w = 200, pbox_buf_h = 134, lscore_w = 388, lscore_h = 110, card_w = 328, card_h = 122;
    pause_panel_w = 175, pause_panel_h = 152, posn_panel_w = 460, posn_panel_h = 169;
    game_mode = GM_SEASON;
    program_state = PS_HUMAN_BATS;  // the batting view
    const auto fielders = {30, 31, 32, 33, 34, 35, 36, 37};
    const Size catcher = ListMax({30, 31, 32, 33, 34, 35, 36, 37, 41});
    const Size pitcher = ListMax({21, 28, 45, 49, 50, 46, 51, 52, 47, 53, 54, 48, 30, 31, 32, 33, 34, 35, 36, 37});
    const Size batter = ListMax({23, 24, 25, 58, 59, 60, 61, 62, 63, 64, 65, 66, 70});
    // Must run before help_box_w and help_box_h are copied on the next line, because it computes
    // them.
    measure_help_pages();  // the longest and tallest help page in the fixture's font
    const Size help_box{help_box_w, help_box_h};
    // Takes the larger of each dimension and rounds only the width up to a multiple of 4: 41x9 and
    // 30x12 give 44x12. Calls are nested to cover more than two frames.
    auto larger = [](Size a, Size b) { return Size{int16_t((std::max(a.w, b.w) + 3) & ~3), std::max(a.h, b.h)}; };
    struct Case {
        int role;
        Size size;
    };
    // Role 23 is absent because its size depends on the banner texts; it has a test of its own
    // below.
    const Case cases[] = {
        {1, catcher},           {36, catcher},          {2, pitcher},          {3, ListMax(fielders)},
        {9, ListMax(fielders)}, {10, Gico(0)},           {11, batter},          {12, Gico(2)},
        {13, Gico(4)},          {14, Gico(3)},           {15, larger(Gico(1), Gico(16))},
        {16, Gico(5)},          {17, {200, 134}},        {18, {388, 110}},      {19, Gico(29, false)},
        {20, Gico(12)},         {21, Gico(11)},          {22, Gico(27)},        {24, Gico(8)},
        {25, {175, 152}},       {26, {460, 169}},        {27, ListMax({SET_SICO})}, {28, Gico(10)},
        {29, ListMax({SET_DRNRA, SET_WALK})}, {30, help_box},      {31, ListMax({SET_SIGN})},
        {32, ListMax({38, 40, 39})}, {35, ListMax({38, 40, 39})}, {37, Gico(17, false)},
        {38, larger(larger(Gico(18), Gico(19)), larger(Gico(20), Gico(21)))}, {39, {0, 0}},
        {40, {328, 122}},       {41, Gico(28, false)},   {42, {228, 125}},      {43, Gico(26, false)},
        {44, {100, 36}},
    };
    for (const Case& c : cases) {
        // Starting from -1 makes a role that leaves its outputs unwritten fail, including the role
        // whose expected size is 0x0.
        int16_t w = -1, h = -1;
        const int32_t area = actor_max_frame_size(int16_t(c.role), &w, &h);
        EXPECT_EQ(w, c.size.w) << "role " << c.role;
        EXPECT_EQ(h, c.size.h) << "role " << c.role;
        // An overlay sized by a frame's decode width holds that frame's rows
        // as whole words, as the overlay layers draw them.
        const bool decode_width = c.role == 19 || c.role == 37 || c.role == 41 || c.role == 43;
        // For those four roles the reported width stays unrounded while the area is rounded: a
        // 41x10 frame reports w = 41 but an area of 44 * 10 = 440.
        EXPECT_EQ(area, int32_t(decode_width ? (w + 3) & ~3 : w) * h) << "role " << c.role;
    }
    // Sizing a role also stores its dimensions in globals. These four were written by roles 19,
    // 41, 42 and 44 in the loop above.
    EXPECT_EQ(count_w, Gico(29, false).w);
    EXPECT_EQ(spanel_h, Gico(28, false).h);
    EXPECT_EQ(dueup_w, 228);
    EXPECT_EQ(dist_h, 36);

    // The views from the pitcher's side, the derby's count box, the small display.
    program_state = PS_HUMAN_FIELDS;
    int16_t w, h;
    // With the human fielding, the pitcher and batter roles are measured over other sets than in
    // the batting view.
    actor_max_frame_size(2, &w, &h);
    EXPECT_EQ(w, ListMax({22, 55, 56, 57, 30, 31, 32, 33, 34, 35, 36, 37}).w);
    actor_max_frame_size(11, &w, &h);
    EXPECT_EQ(h, ListMax({26, 67, 68, 69, 70}).h);
    game_mode = GM_DERBY;
    // In the derby the same role takes frame 30 of SET_GICO in place of frame 29.
    actor_max_frame_size(19, &w, &h);
    EXPECT_EQ(w, Gico(30, false).w);
    game_options.hi_res = 0;
    // Without hi-res the fixed sizes shrink: role 42 goes from 228 to 188 wide, role 44 from 36 to
    // 25 high.
    actor_max_frame_size(42, &w, &h);
    EXPECT_EQ(w, 188);
    actor_max_frame_size(44, &w, &h);
    EXPECT_EQ(h, 25);
}

// The banner buffer is allocated once for whichever text is shown, so it must hold every entry of
// banner_texts plus the frame pieces around it.
TEST_F(Sprites, BannerBufferFitsTheLongestText) {
    int16_t w, h;
    actor_max_frame_size(23, &w, &h);
    const SpriteImage* gmnu = sprite_sets[SET_GMNU].frames;
    for (const char* text : banner_texts) {
        int16_t tw, th;
        text_box_size(0, text, &tw, &th);
        // Room for the text plus four times two piece widths: pieces 8 and 6 wide add 4 * 14 = 56.
        // The check is a lower bound, as the buffer may be larger.
        EXPECT_GE(w, tw + 4 * (gmnu[7].width + gmnu[5].width)) << text;
        EXPECT_GE(h, th + 2 * (gmnu[4].height + gmnu[6].height)) << text;
    }
    EXPECT_EQ(w % 4, 0);
}

TEST_F(Sprites, PanelRolesShareTheDerbyPanelsBufferAndPicturesGoWithTheBuffers) {
    posn_panel_w = 460, posn_panel_h = 169;
    // The sharing depends on this pointer being set when the buffers are allocated.
    derby_status_actor = add_actor(ROLE_DERBY_STATUS, 100, nullptr);
    Actor* sharing[] = {add_actor(ROLE_PITCHER_BOX, 82, nullptr), add_actor(ROLE_LINE_SCORE, 100, nullptr),
                        add_actor(ROLE_PAUSE_PANEL, 100, nullptr), add_actor(ROLE_BATTER_CARD, 100, nullptr)};
    Actor* marker = add_actor(ROLE_BALL_POINTER, 201, nullptr);
    Actor* ball = add_actor(ROLE_BALL, 14, nullptr);
    // Taken after the actors exist, so the later comparison measures the buffers alone.
    const size_t free_before = MEM_GetFree(0);
    alloc_actor_buffers();
    ASSERT_NE(derby_status_actor->render->buffer, nullptr);
    // The derby panel's buffer has the positioning panel's size, 460 * 169 = 77740 bytes.
    EXPECT_EQ(derby_status_actor->render->buffer_size, 460u * 169u);
    for (Actor* a : sharing) {
        EXPECT_EQ(a->render->buffer, derby_status_actor->render->buffer);
        EXPECT_EQ(a->render->buffer_size, derby_status_actor->render->buffer_size);
        // No frame may count as decoded in a shared buffer, since another panel may have drawn
        // over it.
        EXPECT_EQ(a->render->decoded_frame, ACTOR_NO_FRAME);
    }
    EXPECT_EQ(marker->render->buffer, nullptr);  // a role without a buffer
    EXPECT_NE(ball->render->buffer, nullptr);
    // Pictures shown from the buffers never outlive them.
    sharing[0]->render->picture = sharing[0]->render->buffer;
    ball->render->picture = ball->render->decoded = ball->render->buffer;
    free_actor_buffers();
    // The shared buffer must be released exactly once, though five actors point at it.
    EXPECT_EQ(MEM_GetFree(0), free_before);
    for (Actor* a : sharing) EXPECT_EQ(a->render->buffer, nullptr);
    EXPECT_EQ(sharing[0]->render->picture, nullptr);
    EXPECT_EQ(ball->render->picture, nullptr);
    EXPECT_EQ(ball->render->decoded, nullptr);
    destroy_actors();
}

// ---- damaged and missing files: each ends the game with its text

using Damage = std::function<void(const std::string& dir, sprfix::Folder&)>;

// One way to break the game's files. damage changes the fixture folder, load makes the failing
// call, and both run in the child process of a death test. text is a regular expression, so a
// doubled backslash in it matches a single one in the message; code is the value passed to the
// exit.
struct DamageCase {
    const char* name;
    Damage damage;
    std::function<void()> load;
    const char* text;
    int code;
};

std::vector<uint8_t> Headers(sprfix::Folder& f) { return sprfix::AllHeaders(f); }

TEST_F(Sprites, DamagedFilesAreFatalWithTheirText) {
    // In this style the child runs the test again from its start, SetUp included, so each case
    // damages freshly written files and cases cannot affect each other.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string dir = root_ + "new_spr/";
    const DamageCase cases[] = {
        {"sprhdrs.bin without its last header",
         [](const std::string& d, sprfix::Folder& f) {
             std::vector<uint8_t> h = Headers(f);
             // Cuts into the last header in the file, which is why the message names lead.
             h.resize(h.size() - 10);
             ioenv::WriteFile(d + "sprhdrs.bin", h);
         },
         [] { load_sprite_headers(); }, "sprhdrs.bin ends inside the header of lead", -1},
        {"a frame count that differs",
         [](const std::string& d, sprfix::Folder& f) {
             std::vector<uint8_t> h = Headers(f);
             // The low byte of the first set's frame count, 16 in the intact file.
             h[0] = 15;
             ioenv::WriteFile(d + "sprhdrs.bin", h);
         },
         [] { load_sprite_headers(); }, "Bad frame count in bllt fldr.\nExpected: 16  Found: 15", -1},
        {"a frame wider than its raster",
         [](const std::string& d, sprfix::Folder& f) {
             std::vector<uint8_t> h = Headers(f);
             h[8 + 4] = 200;  // bllt frame 0 width
             ioenv::WriteFile(d + "sprhdrs.bin", h);
         },
         [] { load_sprite_headers(); }, "Frame 0 of bllt is larger than its data.", -1},
        {"a frame offset outside the data",
         [](const std::string& d, sprfix::Folder& f) {
             std::vector<uint8_t> h = Headers(f);
             // The set's header is 8 bytes, then 16 frame records of 28 bytes, then a table of
             // 4-byte offsets. Byte 8 + 448 + 12 + 2 = 470 is the third byte of entry 3; being
             // little-endian, 0x7F there makes the offset at least 0x7F0000, far beyond the data.
             h[8 + 28 * 16 + 4 * 3 + 2] = 0x7F;  // bllt frame 3's offset
             ioenv::WriteFile(d + "sprhdrs.bin", h);
         },
         [] { load_sprite_headers(); }, "Frame 3 of bllt lies outside the set's data.", -1},
        {"no sprhdrs.bin", [](const std::string& d, sprfix::Folder&) { std::filesystem::remove(d + "sprhdrs.bin"); },
         [] { load_sprite_headers(); }, "IO_Open of sprhdrs.bin failed.", -1},
        {"a short .spr",
         [](const std::string& d, sprfix::Folder& f) {
             std::vector<uint8_t> data = f.encoded[SET_OPTAB].data;
             data.pop_back();
             ioenv::WriteFile(d + "optab.spr", data);
         },
         [] { load_sprite_set_data(SET_OPTAB); }, "IO_Read of file new_spr\\\\optab.spr failed", -1},
        {"no .spr", [](const std::string& d, sprfix::Folder&) { std::filesystem::remove(d + "optac.spr"); },
         [] { load_sprite_set_data(SET_OPTAC); }, "IO_Open of file new_spr\\\\optac.spr failed.", -1},
        {"a multi-load file shorter than its sets",
         [](const std::string& d, sprfix::Folder&) {
             std::vector<uint8_t> data = ioenv::ReadFile(d + "LBATA.BIN");
             // A single missing byte is enough: the file's length must cover the sum of its sets.
             data.resize(data.size() - 1);
             ioenv::WriteFile(d + "LBATA.BIN", data);
         },
         [] { get_multi_load(lbata_list, false); }, "LBATA.BIN holds", -1},
        {"no multi-load file", [](const std::string& d, sprfix::Folder&) { std::filesystem::remove(d + "FROUT.BIN"); },
         [] { get_multi_load(frout_list, false); }, "get_multi_load file open failed.", -1},
        {"a font header cut short",
         [](const std::string& d, sprfix::Folder& f) {
             std::vector<uint8_t> h = f.match_fonts[0].header;
             h.resize(100);
             ioenv::WriteFile(d + "logill14.hdr", h);
         },
         [] { load_match_fonts(); }, "logill14.hdr ends inside the header of logill14", -1},
        {"every loaded-list slot taken", [](const std::string&, sprfix::Folder&) {},
         [] {
             load_match_fonts();  // the match's load file holds the match fonts
             // These eight lists still find slots; the ninth load below is the one that fails.
             for (const int16_t* l : {shell_list, igshl_list, bsk3d_list, batpr_list, tater_list, frout_list,
                                      flrin_list, lbata_list})
                 get_multi_load(l, false);
             get_multi_load(lpita_list, false);
         },
         "No free slot to load new_spr\\\\LPITA.BIN", -1},
        {"no faces file", [](const std::string&, sprfix::Folder&) {},
         [] {
             // Needed for the failure: in the front end load_faces does not open the file.
             program_state = PS_HUMAN_BATS;
             load_faces();
         },
         "Error, couldn't open faces file", -1},
        {"a face larger than the decompression buffer",
         [](const std::string& d, sprfix::Folder&) {
             ioenv::WriteFile(d + "../faces/pface.bin", std::vector<uint8_t>(FACE_FILE_BYTES));
         },
         [] {
             // Lowers only the recorded size, to one byte less than the face needs, to test the
             // exact limit.
             decomp_buffer_size = FACE_FILE_BYTES - 1;
             program_state = PS_HUMAN_BATS;
             load_faces();
         },
         "Attempt to decomp. sprite to a buffer smaller than decomp. size", -1},
        {"a role past the table", [](const std::string&, sprfix::Folder&) {},
         [] {
             // Role 45 is one past the highest role sized above, and the game exits with the role
             // number as its code.
             int16_t w, h;
             actor_max_frame_size(45, &w, &h);
         },
         "No actor max frame size defined.", 45},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Exit status keeps the low eight bits, so -1 is seen as 255. If the load returns instead
        // of ending the game, the child exits with 0 and the case fails.
        EXPECT_EXIT(
            {
                c.damage(dir, folder_);
                c.load();
                std::exit(0);
            },
            ::testing::ExitedWithCode(c.code & 0xFF), c.text);
    }
}

}  // namespace

namespace {

// A device that serves one file from memory and completes its background read
// only when the test says so.
struct GatedFile {
    // The file's contents, then the handle, target buffer and byte count of the queued read, kept
    // until the test completes it.
    std::vector<uint8_t> data;
    IoHandle* reading = nullptr;
    void* buffer = nullptr;
    int32_t count = 0;
};
GatedFile g_gated;
int g_polls;               // controller polls seen by the speech below
int g_polls_at_open = -1;  // how many had run when the load file was opened

EngineResult GatedSetUp(IoDriverInstance* in) {
    in->block_size = 4096;
    return ENG_OK;
}
EngineResult GatedShutDown(IoDriverInstance*) { return ENG_OK; }
EngineResult GatedMount(IoDevice*, const TagWord*) { return ENG_OK; }
void GatedUnmount(IoDevice*) {}
// Serves LBATA.BIN only. For other names it reports not found, so the lookup can go on to the next
// device.
EngineResult GatedOpen(const char* path, IoHandle* h) {
    if (std::string(path).find("LBATA.BIN") == std::string::npos) return ENG_ERR_NOT_FOUND;
    g_polls_at_open = g_polls;
    h->file_size = int32_t(g_gated.data.size());
    return ENG_OK;
}
EngineResult GatedClose(IoHandle*) { return ENG_OK; }
// A plain read copies at once, cut to what is left: 20 bytes asked at position 90 of a 100-byte
// file give 10. A queued read copies nothing; it is noted in g_gated and reported busy until
// CompleteRead.
int32_t GatedRead(IoHandle* h, void* buffer, int32_t count) {
    if (h->async_state != IOA_QUEUED) {
        const int32_t n = std::min<int32_t>(count, int32_t(g_gated.data.size()) - h->position);
        std::memcpy(buffer, g_gated.data.data() + h->position, size_t(n));
        return n;
    }
    g_gated.reading = h;
    g_gated.buffer = buffer;
    g_gated.count = count;
    return IO_ASYNC_BUSY;
}
int32_t GatedWrite(IoHandle*, const void*, int32_t) { return -1; }
// Returns the resulting position: in a 500-byte file, offset -20 from the end gives 480.
int32_t GatedSeek(IoHandle* h, int32_t offset, int32_t whence) {
    const int32_t size = int32_t(g_gated.data.size());
    return whence == IO_SEEK_END ? size + offset : whence == IO_SEEK_SET ? offset : h->position + offset;
}
int32_t GatedUnused() { return 0; }
IoDriverOps g_gated_ops = {nullptr, GatedOpen, GatedClose, GatedRead, GatedWrite, GatedSeek, GatedUnused, nullptr};
IoDriver g_gated_driver = {"gated", 7, {'G', 'A', 'T', 'E'}, IODF_ASYNC | IODF_READ_ONLY, 0, GatedSetUp,
                           GatedShutDown, GatedMount, GatedUnmount, &g_gated_ops};

// Delivers `n` bytes of the pending background read.
void CompleteRead(int32_t n) {
    // Copies from the start of the file and never more than was asked for. n is also the count
    // reported to the stream layer, so a small n plays a short read.
    std::memcpy(g_gated.buffer, g_gated.data.data(), size_t(std::min(n, g_gated.count)));
    IO_DeliverAsync(g_gated.reading, n);
}

// Adds a device ahead of the normal one that holds back the batter file's read, so tests can look
// at the state between the start of a load and its end.
class BackgroundLoad : public Sprites {
protected:
    void SetUp() override {
        Sprites::SetUp();
        // The record is global and outlives a test, so a handle from an earlier one must be
        // cleared.
        g_gated = {};
        g_gated.data = ioenv::ReadFile(root_ + "new_spr/LBATA.BIN");
        IoDriverInstance* in = IO_InstallDriver(&g_gated_driver);
        ASSERT_NE(in, nullptr);
        ASSERT_EQ(IO_CreateDevice("SLOW:", nullptr), ENG_OK);
        ASSERT_EQ(IO_Mount("SLOW:", in, nullptr), ENG_OK);
        ASSERT_EQ(IO_SetPriority("SLOW:", 5), ENG_OK);  // tried before "PC:"
        // This state makes lbata_list the batter list, the one whose file the device serves.
        program_state = PS_HUMAN_BATS;
        game_options.hi_res = 1;
    }
};

TEST_F(BackgroundLoad, SetsArriveWhenTheReadCompletesAndTheLoadIsFinished) {
    load_batter_sprites(true);
    ASSERT_NE(multi_load_file, nullptr);
    EXPECT_EQ(pending_load_list, lbata_list);
    EXPECT_EQ(sprite_sets[SET_OBTAA].loaded, 0);  // nothing touched while the read runs
    ASSERT_NE(g_gated.reading, nullptr);
    // Zero while the device has not delivered.
    EXPECT_EQ(IO_PollAsync(multi_load_file), 0);
    CompleteRead(g_gated.count);
    // Taken before finishing because finish_pending_loads releases the hold; the count must be
    // back to 0 afterwards.
    stream_hold_begin();  // the play flow holds the stream for the load
    finish_pending_loads();
    EXPECT_EQ(stream_hold_count, 0u);
    EXPECT_EQ(multi_load_file, nullptr);
    EXPECT_EQ(pending_load_list, nullptr);
    ExpectLoadedAsInFixture(lbata_list);
    EXPECT_EQ(batter_list_loaded, lbata_list);
    finish_pending_loads();  // nothing pending: nothing happens
}

// A speech stream that plays until the controllers have been polled three times.
AudioStream g_speech;
// Runs as a task, once per poll, and ends the speech on the third by clearing its active flag.
void StopSpeechAfterThreePolls(Task*) {
    if (++g_polls == 3) g_speech.flags &= ~SF_ACTIVE;
}

TEST_F(BackgroundLoad, WaitsForPlayingSpeechBeforeItOpens) {
    g_speech.flags = SF_ACTIVE;
    g_polls = 0;
    // -1 stands for not opened, which differs from an open after zero polls.
    g_polls_at_open = -1;
    Task task;
    TSK_InitTask(&task);
    task.callback = StopSpeechAfterThreePolls;
    TSK_Add(&task);
    AudioStream* saved = speech_stream;
    speech_stream = &g_speech;
    // Nothing else runs tasks here, so the load call itself must keep polling while it waits;
    // otherwise the speech would never end.
    load_batter_sprites(true);
    EXPECT_GE(g_polls_at_open, 3);  // polled while the speech played, then opened the file
    EXPECT_GE(g_polls, g_polls_at_open);
    EXPECT_NE(g_gated.reading, nullptr);
    // The task lives on this function's stack, so it has to leave the task list before the test
    // returns.
    TSK_Remove(&task);
    speech_stream = saved;
    CompleteRead(g_gated.count);
    finish_pending_loads();
    ExpectLoadedAsInFixture(lbata_list);
}

TEST_F(BackgroundLoad, ShortBackgroundReadIsFatalWithItsCount) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Ten bytes are delivered in place of the whole file. The shortfall is noticed when the load
    // is finished, and the message carries the delivered count.
    EXPECT_EXIT(
        {
            load_batter_sprites(true);
            CompleteRead(10);
            finish_pending_loads();
        },
        ::testing::ExitedWithCode(255), "get_multi_load file read failed. Read 10 of");
}

TEST_F(BackgroundLoad, FreeingAPendingListFinishesItsReadFirst) {
    load_batter_sprites(true);
    CompleteRead(g_gated.count);
    // Measured after the load has begun, so the list's block is already taken and freeing it must
    // raise the figure.
    const size_t free_before_load = MEM_GetFree(0);
    // The read has been delivered but not finished, so this call must close the file and settle
    // the pending load before it can release the block.
    free_all_sprite_sets();
    EXPECT_EQ(multi_load_file, nullptr);
    EXPECT_GT(MEM_GetFree(0), free_before_load);
}

}  // namespace
