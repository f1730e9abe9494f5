#include "match/game_frame.h"

#include "foundation/actor_draw.h"
#include "foundation/frame.h"
#include "foundation/intmath.h"
#include "foundation/match_frame.h"
#include "foundation/options.h"
#include "frontend/surfaces.h"
#include "match/match_driver.h"
#include "onfield/camera.h"

PhysicsStep physics_step = {1, 0, 1, 0};
uint32_t match_ticks;

void reset_sim_steps() { physics_step = {1, 0, 1, 0}; }

int16_t frame_ticks() {
    int16_t whole;
    uint16_t fraction;
    fix_add(physics_step.ticks, physics_step.fraction, 0, physics_step.prev_fraction, &whole, &fraction);
    return whole;
}

uint8_t net_role;

void set_sim_step(int32_t elapsed_ms) {
    physics_step.prev_ticks = physics_step.ticks;
    physics_step.prev_fraction = physics_step.fraction;
    if (tape_state == TAPE_PLAYING) return;
    constexpr int32_t FRAME_MS = 34;
    constexpr int16_t LARGEST_STEP = 7;
    if (elapsed_ms <= FRAME_MS) {
        physics_step.ticks = 1;
        physics_step.fraction = 0;
        return;
    }
    int16_t whole;
    uint16_t fraction;
    fix_div(static_cast<int16_t>(elapsed_ms > INT16_MAX ? INT16_MAX : elapsed_ms), 0, FRAME_MS, 0, &whole, &fraction);
    if (whole >= LARGEST_STEP || whole < 1) {
        whole = LARGEST_STEP;
        fraction = 0;
    }
    physics_step.ticks = whole;
    physics_step.fraction = fraction;
}

int render_frame_with_overlays() {
    end_frame(true);
    return 0;
}

void camera_move_render_loop() {
    do {
        frame_start();
        camera_update();
        if (prefs_head.hardware_3d) {
            lock_shell_surface(SHELL_BACK);
            update_video_board();
            unlock_shell_surface(SHELL_BACK);
        }
        render_frame_with_overlays();
        wait_frame(2);
    } while (camera_moving);
}
