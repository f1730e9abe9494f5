// The 3D stadium scene: a park's model database, its parts in the 3D scene,
// and the layers one redraw draws them in.
#pragma once
#include <cstdint>

#include "engine/platform/dv.h"
#include "engine/render/render_data.h"
#include "engine/render/render_modes.h"

// The ten parts, in the order they are added to the scene.
enum StadiumPart : uint8_t {
    PART_HOME_STAND,   // "_sta", behind home plate
    PART_LEFT_STAND,   // "_stl", the left-field wall and stands
    PART_RIGHT_STAND,  // "_str", the right-field wall and stands
    PART_FENCE,        // "_fnc"
    PART_BOARD,        // "_dv"
    PART_FIELD,        // "_fld"
    PART_LINES,        // "_lin"
    PART_BOXES,        // "_box"
    PART_TRACK,        // "_trk"
    PART_SKY,          // "_sky"
    STADIUM_PARTS,
    PART_AXIS_MARKER = STADIUM_PARTS,  // the run-time child of "axis", drawn last
};
extern const char* const stadium_part_suffixes[STADIUM_PARTS];

extern DvDatabase* _AxisDbHandle;
extern uint8_t stadium_loaded;
extern DvObject* axis_root;
extern DvObject* axis_marker;
extern DvObject* stadium_parts[STADIUM_PARTS];  // null where the database lacks the part
extern PixelFormatData stadium_tx3_format;      // the board format as the park's file holds it

constexpr int CLUB_PARKS = 28;
extern const float park_back_colours[CLUB_PARKS][4];
extern const float sky_fill_colour[4];
extern const float ground_fill_colour[4];

// One display-list pass of a redraw: render-mode word 0 bits set and cleared
// before it, and its parts in drawing order.
struct StadiumPass {
    RenderModeWord set, clear;
    uint8_t count;
    uint8_t parts[6];
};
constexpr int STADIUM_MAX_PASSES = 8;

// Whether the stand behind home plate is drawn for a camera at (x, z) with this yaw:
// not from fair ground at x, z >= 300 looking out at yaw 25..70.
bool stadium_shows_home_stand(int16_t x, int16_t z, int16_t yaw);

// The passes of one redraw after the fills: sky, field, track, lines and boxes
// without Z as the options say, the lines again in wireframe with the detail
// flag, then the stands, fence and board with Z as the depth option says.
int plan_stadium_passes(bool detail, int16_t x, int16_t z, int16_t yaw, StadiumPass out[STADIUM_MAX_PASSES]);

// Loads the park's database and adds its parts to the scene, once until
// unload_stadium; each call sets the park's background colour and walls.
void load_stadium();
void unload_stadium();
// One redraw of the stadium into the back buffer: the sky and ground fills
// split at the horizon, then the passes of plan_stadium_passes.
void render_stadium(bool detail);
// The park's asset prefix, for names in its database.
const char* stadium_prefix();

// Does nothing; the actor code calls it before actor sprite buffers change.
int actor_buffers_hook();
