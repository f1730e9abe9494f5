// The stadium on the software rasterizer: generated parks loaded into the
// scene and drawn from camera presets, the fills split at the horizon, the
// layers the options drop, and parts a database lacks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "foundation/board_spots.h"
#include "foundation/flm.h"
#include "foundation/match_frame.h"
#include "foundation/modes.h"
#include "foundation/options.h"
#include "foundation/projection.h"
#include "foundation/stadium.h"
#include "foundation/teams.h"
#include "onfield/camera.h"
#include "onfield/walls.h"
#include "tests/support/io_env.h"
#include "tests/support/match_scene.h"

namespace {

// Draws generated parks with the software rasterizer and checks single pixels, and checks the
// planned drawing passes without rendering at all. In the drawing tests a park is written to disk,
// loaded into the scene, viewed through a camera and rendered, and then the screen is read back as
// 16-bit pixels. The plan tests call the planner directly; its input is the camera position and
// yaw plus global options, which PlanOptions sets and resets. A second fixture without a device
// covers the databases that make loading end the process.
class Stadium : public MatchSceneTest {
protected:
    void Load(int team) { LoadPark(team); }
    void At(int preset) { AtPreset(preset); }
    void Look(int16_t pitch, int16_t fov) {
        camera_set(0, 60, 0, pitch, 0, 45, 0, 0, 0, fov, 0);
    }
    // Compares at five bits a channel and allows one step of difference for rounding: a channel of
    // 0.5 becomes 127, then 15, so 14 to 16 pass.
    static bool Near(uint16_t p, const float rgba[4]) {
        const int r = static_cast<int>(rgba[0] * 255) >> 3, g = static_cast<int>(rgba[1] * 255) >> 3,
                  b = static_cast<int>(rgba[2] * 255) >> 3;
        return std::abs(Red(p) - r) <= 1 && std::abs(Green(p) - g) <= 1 && std::abs(Blue(p) - b) <= 1;
    }
};

TEST_F(Stadium, TheFillsSplitAtTheHorizon) {
    // A database of "axis" alone: nothing but the fills is drawn.
    dvw::Database db(77);
    dvw::AddGroup(db, dvw::kGroup, "axis");
    WriteDatabase("sgmesh/" + std::string(team_asset_prefixes[0]), db);
    WriteClubPark(1);  // walls for park 0 come from another club's profile
    Write("BND/" + std::string(team_asset_prefixes[0]) + ".BND",
          ioenv::ReadFile(root_ + "BND/" + team_asset_prefixes[1] + ".BND"));
    Load(0);
    // Parts the database lacks load as null, and render_stadium has to cope with that below.
    for (int i = 0; i < STADIUM_PARTS; i++) EXPECT_EQ(stadium_parts[i], nullptr);
    const struct {
        int16_t pitch, fov;
        int32_t row;
    } cases[] = {{0, 64, 200}, {0, 40, 208}, {30, 64, 0}, {330, 64, 400}, {10, 64, 100}};
    // The row is the first one of ground: 0 means the ground fills the screen, 400 that the sky
    // does.
    for (const auto& c : cases) {
        Look(c.pitch, c.fov);
        EXPECT_EQ(horizon_row(), c.row);
        render_stadium(false);
        const std::vector<uint16_t> px = Pixels();
        // Samples the screen's top and bottom and both sides of the split. A split at 0 or 400
        // yields row -1 or 400, which is off the screen and skipped.
        for (int y : {0, c.row - 1, c.row, 399}) {
            if (y < 0 || y >= 400) continue;
            EXPECT_TRUE(Near(px[size_t(y) * 640 + 320], y < c.row ? sky_fill_colour : ground_fill_colour))
                << "pitch " << c.pitch << " row " << y;
        }
    }
    Look(0, 0);
    EXPECT_EQ(horizon_row(), 0) << "no field of view";
}

TEST_F(Stadium, AClubParkDrawsFromTheBattingAndTheCentreFieldViews) {
    WriteClubPark(0);
    Load(0);
    for (int i = 0; i < STADIUM_PARTS; i++) EXPECT_NE(stadium_parts[i], nullptr) << stadium_part_suffixes[i];
    EXPECT_EQ(stadium_tx3_format.palette_count, 256u);
    for (int preset : {0, 8}) {
        At(preset);
        render_stadium(true);
        Save("stadium_preset" + std::to_string(preset) + ".ppm");
        const std::vector<uint16_t> px = Pixels();
        // Grass below the middle of the screen: green above red and blue.
        const uint16_t grass = px[size_t(270) * 640 + 320];
        EXPECT_GT(Green(grass), Red(grass)) << preset;
        EXPECT_GT(Green(grass), Blue(grass)) << preset;
        EXPECT_EQ(sprite_projector.view, view) << "the projector follows each draw";
    }
}

TEST_F(Stadium, EveryClubParkLoadsAndDrawsItsBoardInTheBoardView) {
    for (int team = 0; team < CLUB_PARKS; team++) {
        SCOPED_TRACE(team_asset_prefixes[team]);
        WriteClubPark(team);
        Load(team);
        At(0);
        render_stadium(true);
        Save(std::string("park_") + team_asset_prefixes[team] + ".ppm");
        const uint16_t grass = Pixels()[size_t(270) * 640 + 320];
        EXPECT_GT(Green(grass), Red(grass));
        // From the board's camera spot the board fills the middle of the view.
        const BoardCameraSpot& s = board_camera_spots[team];
        camera_set(s.x, s.y, s.z, s.pitch, 0, s.yaw, 0, s.roll, 0, BOARD_VIEW_FOV, 0);
        render_stadium(false);
        Save(std::string("board_") + team_asset_prefixes[team] + ".ppm");
        const std::vector<uint16_t> px = Pixels();
        // The centre pixel matching neither fill shows that some geometry covers it.
        EXPECT_FALSE(Near(px[size_t(200) * 640 + 320], sky_fill_colour));
        EXPECT_FALSE(Near(px[size_t(200) * 640 + 320], ground_fill_colour));
        // Each park is unloaded before the next turn of the loop loads another.
        unload_stadium();
    }
}

TEST_F(Stadium, OptionsDropTheTexturedGround) {
    WriteClubPark(0);
    Load(0);
    At(8);
    prefs_head.textured_field = 0;
    prefs_head.track = 0;
    game_options.clouds = 0;
    render_stadium(false);
    const std::vector<uint16_t> plain = Pixels();
    // Mid-field shows the ground fill: only lines, boxes, stands and board are drawn.
    EXPECT_TRUE(Near(plain[size_t(330) * 640 + 500], ground_fill_colour));
    // Only the field comes back; track and clouds stay off, so the changed pixel is due to the
    // field's texture alone.
    prefs_head.textured_field = 1;
    render_stadium(false);
    EXPECT_FALSE(Near(Pixels()[size_t(330) * 640 + 500], ground_fill_colour));
}

TEST_F(Stadium, ADamagedParkIndexLoadsPark12) {
    WriteClubPark(12);
    // An index outside the parks is replaced by 12, and the replacement is written back to the
    // options, so later readers see the park that was really loaded.
    game_options.park_team = 99;
    load_stadium();
    EXPECT_EQ(stadium_loaded, 1);
    EXPECT_EQ(game_options.park_team, 12);
    EXPECT_NE(DV_FindByName(_AxisDbHandle, (std::string(team_asset_prefixes[12]) + "_dv").c_str(), 1), nullptr);
}

}  // namespace

namespace {

// Flattens the planner's passes into lists of part numbers in drawing order. Only the first count
// entries of a pass are copied, so nothing past them is compared.
std::vector<std::vector<int>> Plan(bool detail, int16_t x, int16_t z, int16_t yaw) {
    StadiumPass passes[STADIUM_MAX_PASSES];
    const int n = plan_stadium_passes(detail, x, z, yaw, passes);
    std::vector<std::vector<int>> out;
    for (int i = 0; i < n; i++) out.emplace_back(passes[i].parts, passes[i].parts + passes[i].count);
    return out;
}

// Gives each plan test known globals whatever ran before it. The destructor resets the options and
// the board flag but leaves the fence and stand flags, which the next constructor sets again.
struct PlanOptions {
    PlanOptions(bool clouds, bool field, bool track) {
        game_options = GameOptions{};
        prefs_head = PrefsHead{};
        game_options.clouds = clouds;
        prefs_head.textured_field = field;
        prefs_head.track = track;
        show_fence = 0, show_stands_left = show_stands_right = 1;
        video_board_active = 0;
    }
    ~PlanOptions() {
        game_options = GameOptions{};
        prefs_head = PrefsHead{};
        video_board_active = 0;
    }
};

TEST(StadiumPlan, GroundLayersInOrderThenTheStandsAndBoardWithZ) {
    PlanOptions o(true, true, true);
    prefs_head.depth_test = 1;
    StadiumPass p[STADIUM_MAX_PASSES];
    // Each ground layer gets a pass of its own, which fixes their order; the stands and the board
    // share the last pass, where the Z buffer sorts them if the depth option is on.
    const int n = plan_stadium_passes(false, -175, -175, 45, p);
    const std::vector<std::vector<int>> want = {{PART_SKY}, {PART_FIELD}, {PART_TRACK}, {PART_LINES}, {PART_BOXES},
        {PART_HOME_STAND, PART_LEFT_STAND, PART_RIGHT_STAND, PART_BOARD, PART_AXIS_MARKER}};
    EXPECT_EQ(Plan(false, -175, -175, 45), want);
    ASSERT_EQ(n, 6);
    EXPECT_EQ(p[0].clear, RMODE_ZBUFFER) << "the ground is drawn without Z";
    EXPECT_EQ(p[5].set, RMODE_ZBUFFER);
    prefs_head.depth_test = 0;
    plan_stadium_passes(false, -175, -175, 45, p);
    EXPECT_EQ(p[5].set, 0u) << "Z stays off without the depth option";
}

TEST(StadiumPlan, OptionsDropLayersUnlessTheDetailFlagIsSet) {
    PlanOptions o(false, false, false);
    const std::vector<std::vector<int>> plain = {{PART_LINES}, {PART_BOXES},
        {PART_HOME_STAND, PART_LEFT_STAND, PART_RIGHT_STAND, PART_BOARD, PART_AXIS_MARKER}};
    EXPECT_EQ(Plan(false, -175, -175, 45), plain);
    StadiumPass p[STADIUM_MAX_PASSES];
    // The detail flag overrides the three options that are off and adds a second pass of lines:
    // six passes become seven.
    const int n = plan_stadium_passes(true, -175, -175, 45, p);
    ASSERT_EQ(n, 7);
    EXPECT_EQ(Plan(true, -175, -175, 45)[5], std::vector<int>{PART_LINES}) << "the lines again";
    EXPECT_EQ(p[5].set, RMODE_WIREFRAME);
    // The pass after the wireframe lines must clear the mode, or the stands and the board would be
    // drawn as wireframe too.
    EXPECT_EQ(p[6].clear, RMODE_WIREFRAME);
    EXPECT_EQ(Plan(true, -175, -175, 45)[0], std::vector<int>{PART_SKY});
}

TEST(StadiumPlan, TheHomeStandIsHiddenFromTheOutfieldLookingOut) {
    PlanOptions o(true, true, true);
    auto has_home = [](int16_t x, int16_t z, int16_t yaw) {
        const std::vector<int> last = Plan(false, x, z, yaw).back();
        return std::find(last.begin(), last.end(), PART_HOME_STAND) != last.end();
    };
    // The stand is hidden only when x and z are both at least 300 and the yaw is from 25 to 70.
    // These cases stand on each side of every limit.
    EXPECT_TRUE(has_home(300, 300, 24));
    EXPECT_FALSE(has_home(300, 300, 25));
    EXPECT_FALSE(has_home(300, 300, 70));
    EXPECT_TRUE(has_home(300, 300, 71));
    EXPECT_TRUE(has_home(299, 300, 45));
    EXPECT_TRUE(has_home(300, 299, 45));
}

TEST(StadiumPlan, TheBoardSequenceShowsBothStandsAndNoFence) {
    PlanOptions o(true, true, true);
    show_stands_left = show_stands_right = 0;
    show_fence = 1;  // as the camera code never sets it
    std::vector<int> last = Plan(false, 2000, 3700, 200).back();
    EXPECT_EQ(last, (std::vector<int>{PART_HOME_STAND, PART_FENCE, PART_BOARD, PART_AXIS_MARKER}));
    // An active board overrides the three flags set above without changing them: both stands
    // appear and the fence goes.
    video_board_active = 1;
    last = Plan(false, 2000, 3700, 200).back();
    EXPECT_EQ(last, (std::vector<int>{PART_HOME_STAND, PART_LEFT_STAND, PART_RIGHT_STAND, PART_BOARD, PART_AXIS_MARKER}));
    // Put back by hand, since the destructor of PlanOptions does not touch this flag.
    show_fence = 0;
}

}  // namespace

namespace {

// Without a device: the child the death test leaves holds nothing the leak check would see.
class StadiumFiles : public DataFileTest {
protected:
    // The base fixture goes first because root_ is used right after it. The walls are reset here
    // and in TearDown, so no profile carries over between tests.
    void SetUp() override {
        DataFileTest::SetUp();
        ASSERT_EQ(KvInitialize(), 1);
        std::filesystem::create_directories(root_ + "sgmesh");
        std::filesystem::create_directories(root_ + "BND");
        reset_ballpark_walls();
    }
    void TearDown() override {
        DV_ShutDown();
        game_options = GameOptions{};
        reset_ballpark_walls();
        DataFileTest::TearDown();
    }
};

TEST_F(StadiumFiles, APrefixWithoutADatabaseOrAxisEndsTheGame) {
    // This style runs the test again from its start in the child process, so the fixture and the
    // files are set up there as well.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string text, error;
    ASSERT_TRUE(toolfiles::ReadText(testenv::SourceDir() + "/data/parks/" + team_asset_prefixes[1] + ".park", text));
    parkg::ParkDesc d;
    ASSERT_TRUE(parkg::ParseDesc(text, d, error)) << error;
    ASSERT_TRUE(parkg::WritePark(d, root_, error)) << error;
    game_options.park_team = 1;
    // Three bytes are no database, so loading stops at the missing handle.
    Write("sgmesh/" + std::string(team_asset_prefixes[1]) + ".dv", {1, 2, 3});
    EXPECT_EXIT(load_stadium(), ::testing::ExitedWithCode(255), "stadium _AxisDbHandle was NULL!");
    dvw::Database db(78);
    // This database can be opened but has no group called "axis", so loading gets past the first
    // check and stops at the second, with its own message.
    dvw::AddGroup(db, dvw::kGroup, "not axis");
    WriteDatabase("sgmesh/" + std::string(team_asset_prefixes[1]), db);
    EXPECT_EXIT(load_stadium(), ::testing::ExitedWithCode(255), "Axis root was NULL!");
}

}  // namespace
