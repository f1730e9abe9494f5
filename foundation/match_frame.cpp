/*
 * Finishes a match frame by putting the stadium down, the actors over it, and presenting the
 * result. Two flags link one frame to the next: redraw_all asks for a fresh stadium, and
 * prev_frame_redrew tells the following frame that this happened.
 */
#include "foundation/match_frame.h"

#include <algorithm>

#include "engine/render/device.h"
#include "foundation/actor_draw.h"
#include "foundation/display.h"
#include "foundation/frame.h"
#include "foundation/modes.h"
#include "foundation/options.h"
#include "foundation/projection.h"
#include "frontend/transitions.h"
#include "foundation/stadium.h"
#include "onfield/camera.h"

void request_redraw() { redraw_all = 1; }

void request_redraw_new_view() {
    redraw_all = 1;
    camera_build_view_matrix();
}

int32_t horizon_row() {
    const CameraPose c = active_camera_pose();
    const int32_t f = static_cast<int32_t>(c.fov), v = f * 5 / 8, h = v / 2;
    int32_t p = static_cast<int32_t>(c.pitch);
    // The pitch is held within half the view of level, which keeps the row in 0..400. With fov 64,
    // v is 40 and h is 20: pitch 0 gives a = 20 and row 200, pitch 350 gives a = 10 and row 300.
    p = p < 181 ? std::min(p, h) : std::max(p, 360 - h);
    const int32_t a = ((p + h) % 360 + 360) % 360;
    return v == 0 ? 0 : 400 - (a * 400) / v;
}

void redraw_background() {
    const uint8_t speed = game_options.camera_speed;
    if (redraw_all) {
        bool sky = speed == 0;
        if (!sky && !camera_moving)
            for (int preset : {1, 0, 6, 2, 10, 8})
                if (camera_at_preset(preset)) {
                    sky = true;
                    break;
                }
        render_stadium(sky);
        if (speed == 0) save_background();
    } else if (prev_frame_redrew && speed != 0) {
        // First frame after a redraw: draw once more with the sky and save it, so later frames can
        // restore it.
        render_stadium(true);
        save_background();
    }
}

void end_frame(bool with_actors) {
    // This is the exact opposite of the cases in which redraw_background draws, so a frame either
    // restores or draws.
    if (!redraw_all && (game_options.camera_speed == 0 || !prev_frame_redrew)) restore_background();
    redraw_background();
    if (with_actors) {
        project_visible_actors();
        render_actor_pass();
    }
    present_frame();
    // Both flags change only here at the end, because the restore and redraw tests above read
    // them.
    prev_frame_redrew = redraw_all ? 1 : 0;
    redraw_all = 0;
}

void init_3d(int16_t x, int16_t y, int16_t z, int16_t pitch, int16_t pitch_frac, int16_t yaw, int16_t yaw_frac,
             int16_t roll, int16_t roll_frac, int16_t fov) {
    load_stadium();
    camera_set(x, y, z, pitch, pitch_frac, yaw, yaw_frac, roll, roll_frac, fov, 0);
    request_redraw_new_view();
    camera_apply_projection();
    redraw_background();
}

void close_3d_scene() {
    if (game_options.hi_res) run_transition(1, 5, 0, 0, 0, 0);
    unload_stadium();
    if (gfx_device) IK3d_DeviceFlushCaches(gfx_device);
}
