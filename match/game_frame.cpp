#include "match/game_frame.h"

#include "foundation/actor_draw.h"
#include "foundation/frame.h"
#include "foundation/intmath.h"
#include "foundation/match_frame.h"
#include "foundation/options.h"
#include "frontend/surfaces.h"
#include "onfield/camera.h"

PhysicsStep physics_step = {1, 0, 1, 0};

void reset_sim_steps() { physics_step = {1, 0, 1, 0}; }

int16_t frame_ticks() {
    int16_t whole;
    uint16_t fraction;
    fix_add(physics_step.ticks, physics_step.fraction, 0, physics_step.prev_fraction, &whole, &fraction);
    return whole;
}

// Seam: the match frame's own drawing comes with the match frame.
void camera_move_render_loop() {
    do {
        frame_start();
        camera_update();
        if (prefs_head.hardware_3d) {
            lock_shell_surface(SHELL_BACK);
            update_video_board();
            unlock_shell_surface(SHELL_BACK);
        }
        end_frame(true);
        wait_frame(2);
    } while (camera_moving);
}
