#include "foundation/stadium.h"

#include "foundation/options.h"
#include "onfield/camera.h"
#include "foundation/flm.h"

const char* const stadium_part_suffixes[STADIUM_PARTS] = {"_sta", "_stl", "_str", "_fnc", "_dv",
                                                          "_fld", "_lin", "_box", "_trk", "_sky"};

DvDatabase* _AxisDbHandle = nullptr;
uint8_t stadium_loaded = 0;
DvObject* axis_root = nullptr;
DvObject* axis_marker = nullptr;
DvObject* stadium_parts[STADIUM_PARTS] = {};
PixelFormatData stadium_tx3_format = {};

#define QM_CLUB_SKY {156 / 256.0f, 189 / 256.0f, 222 / 256.0f, 1.0f}
const float park_back_colours[CLUB_PARKS][4] = {
    QM_CLUB_SKY, QM_CLUB_SKY, QM_CLUB_SKY, QM_CLUB_SKY, QM_CLUB_SKY, QM_CLUB_SKY, QM_CLUB_SKY,
    QM_CLUB_SKY, QM_CLUB_SKY, QM_CLUB_SKY, QM_CLUB_SKY, QM_CLUB_SKY, QM_CLUB_SKY, QM_CLUB_SKY,
    QM_CLUB_SKY, QM_CLUB_SKY, QM_CLUB_SKY, QM_CLUB_SKY, QM_CLUB_SKY, QM_CLUB_SKY, QM_CLUB_SKY,
    QM_CLUB_SKY, QM_CLUB_SKY, QM_CLUB_SKY, QM_CLUB_SKY, QM_CLUB_SKY, QM_CLUB_SKY, QM_CLUB_SKY,
};
const float sky_fill_colour[4] = QM_CLUB_SKY;
#undef QM_CLUB_SKY
const float ground_fill_colour[4] = {60 / 256.0f, 92 / 256.0f, 39 / 256.0f, 1.0f};

bool stadium_shows_home_stand(int16_t x, int16_t z, int16_t yaw) {
    return !(x >= 300 && z >= 300 && yaw >= 25 && yaw <= 70);
}

int plan_stadium_passes(bool detail, int16_t x, int16_t z, int16_t yaw, StadiumPass out[STADIUM_MAX_PASSES]) {
    int n = 0;
    auto pass = [&](RenderModeWord set, RenderModeWord clear) -> StadiumPass& {
        out[n] = StadiumPass{set, clear, 0, {}};
        return out[n++];
    };
    auto add = [](StadiumPass& p, uint8_t part) { p.parts[p.count++] = part; };
    // The ground layers lie flat and are drawn in order without Z.
    const struct {
        uint8_t part;
        bool shown;
    } ground[] = {
        {PART_SKY, game_options.clouds != 0 || detail},
        {PART_FIELD, prefs_head.textured_field != 0 || detail},
        {PART_TRACK, prefs_head.track != 0 || detail},
        {PART_LINES, true},
        {PART_BOXES, true},
    };
    bool first = true;
    for (const auto& g : ground)
        if (g.shown) {
            add(pass(0, first ? RMODE_ZBUFFER : 0), g.part);
            first = false;
        }
    if (detail) add(pass(RMODE_WIREFRAME, 0), PART_LINES);
    StadiumPass& last = pass(prefs_head.depth_test ? RMODE_ZBUFFER : 0, detail ? RMODE_WIREFRAME : 0);
    if (stadium_shows_home_stand(x, z, yaw)) add(last, PART_HOME_STAND);
    if (show_fence && !video_board_active) add(last, PART_FENCE);
    if (show_stands_left || video_board_active) add(last, PART_LEFT_STAND);
    if (show_stands_right || video_board_active) add(last, PART_RIGHT_STAND);
    add(last, PART_BOARD);
    add(last, PART_AXIS_MARKER);
    return n;
}

int actor_buffers_hook() { return 0; }
