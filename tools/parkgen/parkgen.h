// The park generator: a club park's stadium database ("sgmesh\" + prefix) and
// wall profile ("BND\" + prefix + ".BND") from a park description in data/parks.
//
// Description format (one statement a line, '#' starts a comment):
//   park <prefix>                 the club's asset prefix
//   file <1..4095>                the database's file number
//   fence <bearing> <distance> <height>
//                                 the outfield fence: bearing from home plate in
//                                 degrees (0 the right-field line, +x; 90 the
//                                 left-field line, +z), distance from home plate
//                                 and wall height in inches; at least 0 and 90,
//                                 bearings ascending, distances between 3000 and
//                                 4800 (linear by bearing between the points)
//   foul <backstop> <side> <height>
//                                 the backstop's distance from home plate, the
//                                 side walls' distance from the foul lines, and
//                                 the height of these walls
//   stands <depth> <top>          the stands behind every wall: depth and height
//   grandstand <depth> <top>      the stand behind home plate
//   grass|infield|dirt|mound|track|wall|seats|clouds|frame <r> <g> <b>
//                                 colours, 0..255
//   board <hue>                   the colour of the board's own picture: red,
//                                 orange, yellow, lime, green, teal, cyan, sky,
//                                 blue, violet, magenta, pink, brown, gold, navy
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/board_spots.h"
#include "onfield/bndfile.h"
#include "tools/bndwrite/bndwriter.h"
#include "tools/dvwrite/scene.h"
#include "tools/flmwrite/flmwriter.h"

namespace parkg {

struct FencePoint {
    double bearing, distance, height;
};

struct Rgb {
    uint8_t r = 128, g = 128, b = 128;
};

struct ParkDesc {
    std::string prefix;
    uint32_t file = 0;
    std::vector<FencePoint> fence;
    double backstop = 720, side = 600, foul_height = 48;
    double stand_depth = 1200, stand_top = 700;
    double grand_depth = 1800, grand_top = 1100;
    Rgb grass{50, 130, 45}, infield{60, 140, 50}, dirt{170, 120, 70}, mound{160, 110, 65}, track{140, 100, 70},
        wall{30, 80, 50}, seats{120, 40, 40}, clouds{235, 240, 250}, frame{30, 30, 35};
    flmw::Hue board = flmw::kBlue;
};

// Fence distances within this band of home plate.
constexpr double kFenceMin = 3000, kFenceMax = 4800;

bool ParseDesc(const std::string& text, ParkDesc& out, std::string& error);

// The fence's distance from home plate and its height at a bearing 0..90.
double FenceDistance(const ParkDesc& desc, double bearing);
double FenceHeight(const ParkDesc& desc, double bearing);

// Which stadium part a stretch of wall belongs to.
enum class Side { kRight, kLeft, kHome };

// The closed wall loop round the park centre, in ascending profile angle from
// the fence point at angle 0: the outfield fence from the right-field pole to
// the left-field pole and the foul-ground walls back round home plate. Each
// point says which part the wall from it to the next point belongs to.
struct WallPoint {
    int16_t x, z, height;
    Side side;
    bool fence;  // on the outfield fence
};
bool WallLoop(const ParkDesc& desc, std::vector<WallPoint>& loop, std::string& error);

// Whether a ground point lies inside the wall loop.
bool InsideLoop(const std::vector<WallPoint>& loop, double x, double z);

// Where the board stands for a camera spot: its centre and the size of its screen.
struct BoardPlace {
    double x, y, z;
    double side;     // of the square screen, inches
    double facing;   // bearing of the board's face normal (towards the camera), degrees
};
// Just beyond where the camera's line of sight leaves the park.
bool PlaceBoard(const std::vector<WallPoint>& loop, const BoardCameraSpot& spot, BoardPlace& out, std::string& error);

// The stadium database and the wall profile of the park of `park_index`.
bool BuildPark(const ParkDesc& desc, int park_index, dvw::Database& db, BndProfile& bnd, std::string& error);

// Writes <folder>/sgmesh/<prefix>.dv and <folder>/BND/<prefix>.BND.
bool WritePark(const ParkDesc& desc, const std::string& folder, std::string& error);

// The park index of a club's prefix (its team id), or -1.
int ParkIndexOf(const std::string& prefix);

}  // namespace parkg
