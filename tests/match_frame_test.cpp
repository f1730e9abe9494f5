// The match frame on the game display: a club park brought up at a camera,
// the saved background restored or the stadium drawn again by the camera
// setting, the board sequence, and the scene closed again.
#include <gtest/gtest.h>

#include <filesystem>

#include "sysapi/win_kernel.h"

#include "engine/platform/dl.h"
#include "engine/render/image_buffer.h"
#include "foundation/decomp.h"
#include "foundation/display.h"
#include "foundation/flm.h"
#include "foundation/frame.h"
#include "foundation/match_frame.h"
#include "foundation/modes.h"
#include "foundation/options.h"
#include "foundation/stadium.h"
#include "foundation/teams.h"
#include "match/game_frame.h"
#include "frontend/surfaces.h"
#include "onfield/actors.h"
#include "onfield/play_flow.h"
#include "foundation/actor_draw.h"
#include "onfield/camera.h"
#include "onfield/walls.h"
#include "tests/support/game_display.h"
#include "tests/support/test_env.h"
#include "tools/flmwrite/flmwriter.h"
#include "tools/parkgen/parkgen.h"
#include "tools/toolfiles/toolfiles.h"

namespace {

using gamedisplay::FillRows;
using gamedisplay::PixelOf;

// MarkSaved writes this value and the probes look for it. The checks hold as long as no rendered
// scene has this value at the probed pixel.
constexpr uint16_t kMark = 0x7C1F;

// Builds a club's park files from its description in the source tree, in three steps that each
// need the one before: read the text, parse it, write the result into the folder. A failed ASSERT
// marks the test as failed and returns from this helper only, so it has to stay a void function.
void WriteClubPark(const std::string& folder, int team) {
    std::string text, error;
    ASSERT_TRUE(toolfiles::ReadText(testenv::SourceDir() + "/data/parks/" + team_asset_prefixes[team] + ".park", text));
    parkg::ParkDesc d;
    ASSERT_TRUE(parkg::ParseDesc(text, d, error)) << error;
    ASSERT_TRUE(parkg::WritePark(d, folder, error)) << error;
}

// The match display with a park up at the batting view.
void WithPark(uint8_t camera_speed, const std::function<void(const std::string&)>& body) {
    gamedisplay::Options o;
    o.program_state = PS_HUMAN_BATS;
    gamedisplay::WithDisplay(o, [&](const std::string& folder) {
        // The same team number, 3, goes into park_team below, so the files written here belong to
        // the park that init_3d brings up. They have to be in the folder before that call.
        WriteClubPark(folder, 3);
        ASSERT_EQ(DL_SetUp(nullptr), ENG_OK);
        ASSERT_EQ(DL_BuildTypeTable(), ENG_OK);
        reset_cameras();
        reset_ballpark_walls();
        reset_actors();
        game_options.park_team = 3;
        // The setting the tests vary: 0 is the camera that renders and saves at once, 2 the one
        // that saves only after it has come to rest.
        game_options.camera_speed = camera_speed;
        game_options.ScreenMode = 1;
        prefs_head.textured_field = prefs_head.track = 1;
        // Globals keep their values from one test to the next, so both redraw flags are cleared
        // before the first frame that a body looks at.
        redraw_all = prev_frame_redrew = 0;
        // The bodies later pass the same numbers to camera_set except the sixth, 45 here, so a
        // changed sixth value is what makes the camera move.
        init_3d(-175, 36, -175, 358, 0, 45, 0, 0, 0, 40);
        body(folder);
        // Actors go before the scene and the scene before DL_ShutDown, the reverse of the set-up.
        // The options are put back to their defaults last, for the next test in the process.
        destroy_actors();
        close_3d_scene();
        DL_ShutDown();
        game_options = GameOptions{};
        prefs_head = PrefsHead{};
    });
}

// Marks the saved background; whether the next frame restored it shows in the back buffer.
void MarkSaved() { FillRows(gfx_back_save, 0, 4, kMark); }
// What the frame presented: the flip puts it in the front buffer.
bool ShownMark() { return PixelOf(gfx_front, 5, 1) == kMark; }
// The probed pixel lies in the rows MarkSaved fills. A mark still there means that no save has
// happened since; a save copies a rendered picture over it.
bool SavedShowsMark() { return PixelOf(gfx_back_save, 5, 1) == kMark; }

TEST(MatchFrame, ImmediateCameraRendersAndSavesAtOnceThenRestores) {
    WithPark(0, [](const std::string&) {
        EXPECT_EQ(stadium_loaded, 1);
        EXPECT_FALSE(SavedShowsMark()) << "init_3d saved the first render";
        // A frame that asks for a redraw renders and saves in that frame.
        camera_set(-175, 36, -175, 358, 0, 40, 0, 0, 0, 40, 0);
        // Marking just before the frame separates the outcomes: a restore would carry the mark to
        // the front buffer, and a save would wipe it from the saved background. Here the mark must
        // be missing in both.
        MarkSaved();
        end_frame(false);
        EXPECT_FALSE(ShownMark());
        EXPECT_FALSE(SavedShowsMark());
        EXPECT_EQ(prev_frame_redrew, 1);
        // The next one restores it.
        MarkSaved();
        // No camera_set comes before this frame, so nothing asks for a redraw: the marked
        // background is shown and prev_frame_redrew falls back to 0.
        end_frame(false);
        EXPECT_TRUE(ShownMark());
        EXPECT_EQ(prev_frame_redrew, 0);
    });
}

TEST(MatchFrame, SmoothCameraRendersWhileMovingAndSavesOnceAtRest) {
    WithPark(2, [](const std::string&) {
        // Two frames without a camera move, so that the loop starts from a camera at rest.
        end_frame(false);
        end_frame(false);
        // The sixth value runs 41, 42, 43. It differs from the last one in each pass, so the
        // camera really moves in all three frames.
        for (int f = 0; f < 3; f++) {
            camera_set(-175, 36, -175, 358, 0, static_cast<int16_t>(41 + f), 0, 0, 0, 40, 0);
            MarkSaved();
            end_frame(false);
            EXPECT_FALSE(ShownMark()) << "moving frame " << f << " is rendered";
            EXPECT_TRUE(SavedShowsMark()) << "and not saved";
        }
        MarkSaved();
        end_frame(false);  // at rest: rendered once more and saved
        EXPECT_FALSE(ShownMark());
        EXPECT_FALSE(SavedShowsMark());
        // The save of the frame before wiped the mark, so it is set again to make the restore
        // visible.
        MarkSaved();
        end_frame(false);
        EXPECT_TRUE(ShownMark()) << "from the fifth frame the background is restored";
    });
}

TEST(MatchFrame, TheBoardSequenceTurnsToTheBoardPlaysAndComesBack) {
    WithPark(0, [](const std::string& folder) {
        std::filesystem::create_directories(folder + "flics");
        // Both pictures are red, and only the second has the yellow rectangle from 10, 10. A
        // yellow pixel there proves that the board stopped on the last frame and not the first.
        flmw::Picture a, b;
        a.Fill(flmw::Colour(flmw::kRed, 9));
        b = a;
        b.Rect(10, 10, 20, 20, flmw::Colour(flmw::kYellow, 14));
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(flmw::Encode({a, b}, bytes, error)) << error;
        ASSERT_TRUE(toolfiles::WriteWhole(folder + "flics/dv_e.flm", bytes));
        // The vector owns the memory and the global only borrows it, so the global is set to null
        // at the end of the body, before the vector is destroyed.
        std::vector<uint8_t> scratch(8192);
        decomp_buffer = scratch.data();
        decomp_buffer_size = scratch.size();
        const uint32_t start = timeGetTime();
        // The call returns when the whole sequence is over, which is why the checks can follow
        // directly and the clock can be read around it.
        start_video_board_animation(next_video_board_animation());
        EXPECT_EQ(video_board_active, 0);
        // The board is 64 pixels wide, so 10 * 64 + 10 = 650 is column 10 of row 10, a corner of
        // the yellow rectangle.
        EXPECT_EQ(board_pixels[10 * 64 + 10], flmw::Colour(flmw::kYellow, 14)) << "the last frame stays on the board";
        EXPECT_EQ(board_image.pixels, board_pixels);
        EXPECT_TRUE(camera_at_preset(2)) << "back at the high view behind home";
        // At 15 a second a frame lasts 66.7 ms. Rounded down to 66, two frames give a lower bound
        // of 132 ms.
        EXPECT_GE(timeGetTime() - start, 2 * 66u) << "two animation frames at 15 a second";
        decomp_buffer = nullptr;
        decomp_buffer_size = 0;
    });
}

}  // namespace

namespace {

TEST(MatchFrame, AParkWithoutItsBoardSkipsTheBoardsNodeStepsAndStillPlays) {
    gamedisplay::Options o;
    o.program_state = PS_HUMAN_BATS;
    gamedisplay::WithDisplay(o, [](const std::string& folder) {
        prefs_head.hardware_3d = 1;  // the board's live picture in every camera frame
        ASSERT_EQ(DL_SetUp(nullptr), ENG_OK);
        ASSERT_EQ(DL_BuildTypeTable(), ENG_OK);
        WriteClubPark(folder, 5);
        // Park 5's database holds its parts but no board, board image or board format.
        dvw::Database db(905);
        dvw::AddGroup(db, dvw::kGroup, "axis");
        dvw::AddGroup(db, dvw::kGroup, std::string(team_asset_prefixes[5]) + "_sta");
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(db.Build(bytes, error)) << error;
        // Written after WriteClubPark, so that this reduced database is the one left in the folder
        // under the club's name when init_3d loads the park.
        ASSERT_TRUE(toolfiles::WriteWhole(folder + "sgmesh/" + team_asset_prefixes[5] + ".dv", bytes));
        std::filesystem::create_directories(folder + "flics");
        flmw::Picture a;
        a.Fill(flmw::Colour(flmw::kGreen, 9));
        ASSERT_TRUE(flmw::Encode({a}, bytes, error)) << error;
        ASSERT_TRUE(toolfiles::WriteWhole(folder + "flics/dv_b.flm", bytes));
        std::vector<uint8_t> scratch(8192);
        decomp_buffer = scratch.data();
        decomp_buffer_size = scratch.size();
        reset_cameras();
        reset_ballpark_walls();
        reset_actors();
        game_options.park_team = 5;
        game_options.ScreenMode = 1;
        // Set before the animation is chosen. The green pixel below appears only if the choice
        // falls on dv_b.flm, the one animation written here.
        board_situation = 3;
        init_3d(-175, 36, -175, 358, 0, 45, 0, 0, 0, 40);
        // These two checks establish the case itself: without them the test could pass with a
        // board loaded.
        EXPECT_EQ(stadium_parts[PART_BOARD], nullptr);
        EXPECT_EQ(stadium_tx3_format.entries, nullptr);
        redraw_all = 1;
        lock_shell_surface(SHELL_BACK);
        update_video_board();  // nothing to show the picture on
        unlock_shell_surface(SHELL_BACK);
        start_video_board_animation(next_video_board_animation());
        EXPECT_EQ(board_pixels[0], flmw::Colour(flmw::kGreen, 9)) << "the animation still runs";
        EXPECT_EQ(video_board_active, 0);
        board_situation = 0;
        decomp_buffer = nullptr;
        decomp_buffer_size = 0;
        close_3d_scene();
        DL_ShutDown();
        game_options = GameOptions{};
        prefs_head = PrefsHead{};
    });
}

}  // namespace
