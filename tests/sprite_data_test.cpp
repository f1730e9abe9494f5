// The default sprite folders of the game folder, read through the game's own
// loader: every header, every load file and every frame; the sizes the
// decompression buffer and the face picture rely on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/memory.h"
#include "foundation/decomp.h"
#include "foundation/options.h"
#include "foundation/rle.h"
#include "foundation/sprites.h"
#include "tests/support/io_env.h"
#include "tests/support/test_env.h"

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
    }
}

}  // namespace
