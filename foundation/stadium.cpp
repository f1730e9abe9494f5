/*
 * Loads one park's 3D model and redraws it in layers. load_stadium fills the part pointers from
 * the park's database and unload_stadium clears them; between the two, render_stadium paints the
 * sky and ground and then draws the passes that plan_stadium_passes lists from the options and the
 * camera. The planner draws nothing itself: it writes part numbers into the caller's array, and
 * the renderer turns them into scene nodes. StadiumPart indexes both the suffix table and the
 * pointer table, so the three must keep the same order.
 */
#include "foundation/stadium.h"

#include <algorithm>
#include <string>

#include "engine/render/object.h"
#include "engine/render/view.h"
#include "foundation/fatal.h"
#include "foundation/flm.h"
#include "foundation/match_frame.h"
#include "foundation/modes.h"
#include "foundation/options.h"
#include "foundation/projection.h"
#include "foundation/teams.h"
#include "league/park.h"
#include "match/layout.h"
#include "onfield/camera.h"
#include "onfield/walls.h"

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

// The four conditions must hold together, with both ends of the yaw range included: at (300, 300)
// a yaw of 25 or 70 hides the stand, while 24 or 71, or an x of 299, shows it.
bool stadium_shows_home_stand(int16_t x, int16_t z, int16_t yaw) {
    return !(x >= 300 && z >= 300 && yaw >= 25 && yaw <= 70);
}

int plan_stadium_passes(bool detail, int16_t x, int16_t z, int16_t yaw, StadiumPass out[STADIUM_MAX_PASSES]) {
    int n = 0;
    // Passes are appended without a bounds check. The most there can be is five ground layers, the
    // wireframe lines and the final pass, 7 in all against STADIUM_MAX_PASSES of 8; the final pass
    // can hold six parts, which just fills StadiumPass::parts.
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
            // Render modes carry over from pass to pass, so it is enough for the first layer shown
            // to switch Z off. That may be the sky, the field, the track or, with those off, the
            // lines.
            add(pass(0, first ? RMODE_ZBUFFER : 0), g.part);
            first = false;
        }
    if (detail) add(pass(RMODE_WIREFRAME, 0), PART_LINES);
    // Wireframe is cleared here because the detail pass before it left it on, and the stands would
    // otherwise be drawn as outlines.
    StadiumPass& last = pass(prefs_head.depth_test ? RMODE_ZBUFFER : 0, detail ? RMODE_WIREFRAME : 0);
    if (stadium_shows_home_stand(x, z, yaw)) add(last, PART_HOME_STAND);
    if (show_fence && !video_board_active) add(last, PART_FENCE);
    if (show_stands_left || video_board_active) add(last, PART_LEFT_STAND);
    if (show_stands_right || video_board_active) add(last, PART_RIGHT_STAND);
    add(last, PART_BOARD);
    // This value equals STADIUM_PARTS, one past the end of stadium_parts, so it must not be used
    // as an index there; render_stadium swaps in axis_marker.
    add(last, PART_AXIS_MARKER);
    return n;
}

const char* stadium_prefix() { return team_asset_prefixes[park_index(game_options.park_team)]; }

void load_stadium() {
    const int park = clamp_park_index();
    if (gfx_view) IK3d_ViewSetBackColour(gfx_view, park_back_colours[park]);
    load_ballpark_walls(static_cast<int8_t>(park));
    // The flag keeps the models already loaded, so changing park needs unload_stadium first.
    if (stadium_loaded) return;
    const std::string prefix = team_asset_prefixes[park];
    _AxisDbHandle = DV_Open(("sgmesh\\" + prefix).c_str());
    if (!_AxisDbHandle) fatal_error("stadium _AxisDbHandle was NULL!", -1);
    axis_root = DV_FindByName(_AxisDbHandle, "axis", 1);
    if (!axis_root) fatal_error("Axis root was NULL!", -1);
    axis_marker = DV_NewChild(axis_root, 0, 1);
    for (int i = 0; i < STADIUM_PARTS; i++) {
        stadium_parts[i] = DV_FindByName(_AxisDbHandle, (prefix + stadium_part_suffixes[i]).c_str(), 1);
        if (stadium_parts[i]) IK3d_SceneAdd(gfx_system, stadium_parts[i]);
    }
    // Reset first, so that a park without a "_tx3" entry does not keep the format of the one
    // before.
    stadium_tx3_format = PixelFormatData{};
    if (DvObject* tx3 = DV_FindByName(_AxisDbHandle, (prefix + "_tx3").c_str(), 8))
        IK3d_NodeGetType8Data(tx3, &stadium_tx3_format);
    stadium_loaded = 1;
}

void unload_stadium() {
    if (!stadium_loaded) return;
    // Parts leave the scene before DV_Close, because the nodes were found in that database.
    for (DvObject*& part : stadium_parts) {
        if (part) IK3d_SceneRemove(gfx_system, part);
        part = nullptr;
    }
    DV_Close(_AxisDbHandle);
    _AxisDbHandle = nullptr;
    axis_root = axis_marker = nullptr;
    stadium_loaded = 0;
}

void render_stadium(bool detail) {
    const int32_t h = horizon_row();
    const CameraPose cam = active_camera_pose();
    IK3d_RenderModeSet(0, RMODE_TEXTURE);
    IK3d_RenderModeClear(0, RMODE_BILINEAR);
    IK3d_DeviceBegin(gfx_device);
    IK3d_ViewBegin(gfx_view);
    int32_t vx = 0, vy = 0, vw = 0, vh = 0;
    IK3d_ViewGetRect(&vx, &vy, &vw, &vh, gfx_view);
    const int32_t left = scale_x(0), width = scale_x(640) - left;
    // The horizon is a row of a 400-row screen. Row 150 gives sky from 0 to 150 and ground below;
    // 0 or less gives ground alone, 400 or more sky alone. Both fills also clear Z, which the
    // depth-tested last pass relies on.
    if (h > 0) {
        const int32_t top = scale_y(0);
        IK3d_ViewClearRect(VW_CLEAR_Z | VW_CLEAR_TARGET, sky_fill_colour, left, top,
                           width, scale_y(static_cast<int16_t>(std::min(h, 400))) - top);
    }
    if (h < 400) {
        const int32_t top = scale_y(static_cast<int16_t>(std::max(h, 0)));
        IK3d_ViewClearRect(VW_CLEAR_Z | VW_CLEAR_TARGET, ground_fill_colour, left, top, width, vh - top);
    }
    StadiumPass passes[STADIUM_MAX_PASSES];
    const int n = plan_stadium_passes(detail, static_cast<int16_t>(cam.x), static_cast<int16_t>(cam.z),
                                      static_cast<int16_t>(cam.yaw), passes);
    for (int i = 0; i < n; i++) {
        const StadiumPass& p = passes[i];
        if (p.clear) IK3d_RenderModeClear(0, p.clear);
        if (p.set) IK3d_RenderModeSet(0, p.set);
        IK3d_DisplayListBegin(gfx_display_list);
        // The same display list serves every pass, so it is emptied before the next parts go in.
        IK3d_DisplayListClear();
        for (int k = 0; k < p.count; k++) {
            DvObject* node = p.parts[k] == PART_AXIS_MARKER ? axis_marker : stadium_parts[p.parts[k]];
            if (node) IK3d_DisplayListAddNode(node);
        }
        IK3d_DisplayListEnd();
        IK3d_ViewDrawDisplayList(gfx_display_list);
    }
    IK3d_ViewEnd();
    IK3d_DeviceEnd();
    projector_update(gfx_view);
}

int actor_buffers_hook() { return 0; }
