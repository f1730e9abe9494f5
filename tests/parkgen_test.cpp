// The park generator on the 28 club park descriptions of data/parks: their
// wall profiles as the game loads them, their stadium databases' parts and
// the video board in the view the board sequence turns to.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>

#include "engine/platform/dv.h"
#include "foundation/intmath.h"
#include "foundation/teams.h"
#include "onfield/walls.h"
#include "tests/dvfixtures/dv_fixture.h"
#include "tools/parkgen/parkgen.h"
#include "tools/toolfiles/toolfiles.h"

namespace {

std::vector<parkg::ParkDesc> Descriptions() {
    std::vector<parkg::ParkDesc> out;
    for (const auto& e : std::filesystem::directory_iterator(QM_DATA_DIR "/parks")) {
        if (e.path().extension() != ".park") continue;
        std::string text, error;
        // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and this
        // function returns a vector. A description that fails to parse is still pushed, so the
        // failure shows here and not in the count of 28.
        EXPECT_TRUE(toolfiles::ReadText(e.path().string(), text));
        parkg::ParkDesc d;
        EXPECT_TRUE(parkg::ParseDesc(text, d, error)) << e.path() << ": " << error;
        out.push_back(d);
    }
    return out;
}

class ParkGen : public DataFileTest {
protected:
    void SetUp() override {
        DataFileTest::SetUp();
        // A failed ASSERT in SetUp keeps gtest from running the test body, so no test goes on
        // without the database system.
        ASSERT_EQ(KvInitialize(), 1);
        reset_ballpark_walls();
    }
    // gtest runs this even when SetUp failed. The base fixture goes last, the reverse of SetUp.
    void TearDown() override {
        DV_ShutDown();
        reset_ballpark_walls();
        DataFileTest::TearDown();
    }
};

TEST_F(ParkGen, EveryClubHasOneParkOfItsOwnFileNumber) {
    const std::vector<parkg::ParkDesc> parks = Descriptions();
    ASSERT_EQ(parks.size(), 28u);
    std::set<int> clubs;
    std::set<uint32_t> files;
    for (const parkg::ParkDesc& d : parks) {
        // Sets drop duplicates: two parks of the same club, or with the same file number, would
        // leave 27 entries.
        clubs.insert(parkg::ParkIndexOf(d.prefix));
        files.insert(d.file);
    }
    EXPECT_EQ(clubs.size(), 28u);
    EXPECT_EQ(files.size(), 28u);
}

TEST_F(ParkGen, WallProfilesHoldTheFieldAndAgreeWithTheDescriptions) {
    // Holds each park's fence distance at bearings 0 and 45, cut to whole units. Parks may share
    // one of the two figures but not both.
    std::set<std::pair<int, int>> shapes;
    for (const parkg::ParkDesc& d : Descriptions()) {
        SCOPED_TRACE(d.prefix);
        std::string error;
        ASSERT_TRUE(parkg::WritePark(d, root_, error)) << error;
        const int park = parkg::ParkIndexOf(d.prefix);
        load_ballpark_walls(static_cast<int8_t>(park));
        // The checks below index point n - 1, so a profile that failed to load has to stop the
        // test here.
        ASSERT_GE(wall_point_count, 3);

        // Angles from 0 up, the last point one circle on, repeating point 0.
        const BndProfile& p = ballpark_walls;
        const int n = wall_point_count;
        EXPECT_EQ(p.angle[0], 0);
        for (int i = 1; i < n; i++) EXPECT_GT(p.angle[i], p.angle[i - 1]);
        EXPECT_EQ(p.angle[n - 1], BND_FULL_CIRCLE);
        EXPECT_EQ(p.x[n - 1], p.x[0]);
        EXPECT_EQ(p.z[n - 1], p.z[0]);

        // Home plate, the plate's surroundings and the foul ground are inside.
        for (auto [x, z] : {std::pair{0, 0}, {-100, -100}, {1080, 0}, {0, 1080}, {1080, 1080}, {513, 513},
                            {2000, -static_cast<int>(d.side) / 2}, {-static_cast<int>(d.side) / 2, 2000},
                            {-static_cast<int>(d.side) / 2, -static_cast<int>(d.side) / 2}})
            EXPECT_FALSE(beyond_wall(static_cast<int16_t>(x), static_cast<int16_t>(z))) << x << ", " << z;

        // The fence lies in its band, and a point a little short of it is inside, a
        // little past it beyond, at every bearing.
        for (int i = 0; i < n; i++) {
            // Bearing 0 runs along +x and 90 along +z, so the fence band applies where neither
            // coordinate is negative; the other points belong to the wall around foul ground.
            if (p.x[i] < 0 || p.z[i] < 0) continue;
            const double r = std::hypot(p.x[i], p.z[i]);
            EXPECT_GE(r, parkg::kFenceMin - 1) << i;
            EXPECT_LE(r, parkg::kFenceMax + 1) << i;
        }
        // Bearings 0.5, 2.0 and so on up to 89.0, which keeps clear of the two foul lines
        // themselves. With the fence at 4000 the points tried lie at 3880, inside, and 4120,
        // beyond.
        for (double b = 0.5; b < 90; b += 1.5) {
            const double r = parkg::FenceDistance(d, b), c = std::cos(b * M_PI / 180), s = std::sin(b * M_PI / 180);
            EXPECT_FALSE(beyond_wall(static_cast<int16_t>(r * 0.97 * c), static_cast<int16_t>(r * 0.97 * s))) << b;
            EXPECT_TRUE(beyond_wall(static_cast<int16_t>(r * 1.03 * c), static_cast<int16_t>(r * 1.03 * s))) << b;
            int16_t wx = 0, wz = 0;
            // The ray through the outer point must meet the wall at the fence distance: for 4120
            // on a fence of 4000, a hit between 3960 and 4040 passes.
            EXPECT_EQ(wall_point_on_ray(static_cast<int16_t>(r * 1.03 * c), static_cast<int16_t>(r * 1.03 * s), &wx, &wz), 1);
            EXPECT_NEAR(std::hypot(wx, wz), r, 40) << b;
        }
        shapes.insert({static_cast<int>(parkg::FenceDistance(d, 0)), static_cast<int>(parkg::FenceDistance(d, 45))});
    }
    EXPECT_EQ(shapes.size(), 28u) << "the parks differ in shape";
}

TEST_F(ParkGen, StadiumDatabasesHoldTheNamedPartsAndTheBoardInItsView) {
    for (const parkg::ParkDesc& d : Descriptions()) {
        SCOPED_TRACE(d.prefix);
        std::string error;
        ASSERT_TRUE(parkg::WritePark(d, root_, error)) << error;
        DvDatabase* db = DV_Open(("sgmesh\\" + d.prefix).c_str());
        ASSERT_NE(db, nullptr);
        EXPECT_EQ(DV_ReadFileNumber(("sgmesh\\" + d.prefix).c_str()), d.file);
        EXPECT_NE(DV_FindByName(db, "axis", 1), nullptr);
        for (const char* part : {"_sky", "_fld", "_trk", "_lin", "_box", "_sta", "_stl", "_str", "_fnc", "_dv"})
            EXPECT_NE(DV_FindByName(db, (d.prefix + part).c_str(), 1), nullptr) << part;
        // The last argument goes with the kind of object wanted: 1 for the parts above, 8 for a
        // pixel format, 9 for an image.
        DvObject* format = DV_FindByName(db, (d.prefix + "_tx3").c_str(), 8);
        DvObject* image = DV_FindByName(db, (d.prefix + "dv#1").c_str(), 9);
        ASSERT_NE(format, nullptr);
        ASSERT_NE(image, nullptr);
        NfPixelFormat f;
        // Copied out instead of cast, so nothing depends on how the raw data is aligned.
        std::memcpy(&f, DV_GetData(format), sizeof f);
        EXPECT_EQ(f.direct, 0u);
        EXPECT_EQ(f.palette_count, 256u);
        EXPECT_EQ(f.entry_size, 4u);
        NfImage img;
        std::memcpy(&img, DV_GetData(image), sizeof img);
        EXPECT_EQ(img.width, 64u);
        EXPECT_EQ(img.height, 64u);
        EXPECT_EQ(img.bits, 8u);
        // img.pixels is an offset from the start of the image's data, not a pointer. At 8 bits a
        // pixel the picture takes 64 * 64 = 4096 bytes from there.
        const uint8_t* px = static_cast<const uint8_t*>(DV_GetData(image)) + img.pixels;
        EXPECT_EQ(std::count(px, px + 64 * 64, 0), 0) << "board pictures never use index 0";
        DV_Close(db);

        // The board's centre lies straight ahead of the camera spot, well inside its 18 degrees.
        std::vector<parkg::WallPoint> loop;
        ASSERT_TRUE(parkg::WallLoop(d, loop, error)) << error;
        parkg::BoardPlace place;
        const BoardCameraSpot& spot = board_camera_spots[parkg::ParkIndexOf(d.prefix)];
        ASSERT_TRUE(parkg::PlaceBoard(loop, spot, place, error)) << error;
        const double dx = place.x - spot.x, dy = place.y - spot.y, dz = place.z - spot.z;
        const double dist = std::sqrt(dx * dx + dy * dy + dz * dz);
        // Angles are in degrees, and a pitch above 180 stands for a negative one: 350 becomes -10.
        const double yaw = spot.yaw * M_PI / 180, pitch = (spot.pitch > 180 ? spot.pitch - 360 : spot.pitch) * M_PI / 180;
        // Unit vector of the view. Yaw 0 looks along +z and yaw 90 along +x; a positive pitch
        // looks down, so the 350 above gives ay of about +0.17, upwards.
        const double ax = std::cos(pitch) * std::sin(yaw), ay = -std::sin(pitch), az = std::cos(pitch) * std::cos(yaw);
        // The dot product divided by the distance is the cosine of the angle between view and
        // board; a larger cosine means a smaller angle, here under half a degree.
        EXPECT_GT((dx * ax + dy * ay + dz * az) / dist, std::cos(0.5 * M_PI / 180));
        // Half the view is 9 degrees, and five eighths of that is 5.625. Twice its tangent is
        // about 0.197, so a board 5000 away must have a side below about 985.
        EXPECT_LT(place.side / dist, 2 * std::tan(9 * M_PI / 180 * 5 / 8)) << "the screen fits the view";
        // The lower edge, half a side below the centre, has to stay above height 0.
        EXPECT_GT(place.y - place.side / 2, 0);
    }
}

TEST_F(ParkGen, BadDescriptionsAreRefusedWithTheirLine) {
    const std::string base =
        "park ASHG\nfile 9\nfence 0 3900 96\nfence 45 4500 96\nfence 90 3900 96\nfoul 700 600 48\n"
        "stands 1200 700\ngrandstand 1800 1100\n";
    parkg::ParkDesc d;
    std::string error;
    ASSERT_TRUE(parkg::ParseDesc(base, d, error)) << error;
    // The short texts stop at their bad line, so the parser must name that line before it
    // complains of what is absent. The cases without a line number fail on the description as a
    // whole.
    const struct {
        std::string text, says;
    } cases[] = {
        {base + "fence 95 4000 96\n", "line 9"},
        {"park ASHG\nfile 9\nfence 0 2900 96\n", "line 3"},
        {"park ASHG\nfile 9\nfence 10 3900 96\nfence 5 3900 96\n", "line 4"},
        {base + "wall 300 0 0\n", "line 9"},
        {base + "board mauve\n", "line 9"},
        {base + "turf 1 2 3\n", "line 9"},
        {"park XXXX\nfile 9\nfence 0 3900 96\nfence 90 3900 96\nfoul 700 600 48\nstands 1200 700\ngrandstand 1800 1100\n",
         "no club"},
        {"park ASHG\nfile 9\nfence 0 3900 96\nfence 45 4000 96\nfoul 700 600 48\nstands 1200 700\ngrandstand 1800 1100\n",
         "bearings 0 and 90"},
        {base + "foul 300 600 48\n", "corner"},
        {base + "foul 1100 600 48\n", "corner"},
    };
    for (const auto& c : cases) {
        // Cleared so that the message of the case before cannot satisfy the search.
        error.clear();
        EXPECT_FALSE(parkg::ParseDesc(c.text, d, error)) << c.text;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

}  // namespace
