#include "onfield/ball.h"

#include "foundation/intmath.h"
#include "onfield/actors.h"
#include "onfield/physics.h"
#include "onfield/sequence.h"

uint8_t pitch_crossed_plate;
uint8_t ball_has_bounced;
int32_t pitch_ticks;

int32_t ball_speed(const Actor* actor, uint32_t with_vertical) {
    const ActorMotion& m = *actor->motion;
    uint32_t sum = static_cast<uint32_t>(int32_t{m.vel_x} * m.vel_x) + static_cast<uint32_t>(int32_t{m.vel_z} * m.vel_z);
    if (with_vertical) sum += static_cast<uint32_t>(int32_t{m.vel_y} * m.vel_y);
    return static_cast<int32_t>(isqrt(sum));
}

bool pitch_in_flight() {
    if (!ball_actor) return false;
    const uint16_t s = ball_actor->motion->action;
    return s >= BALL_PITCH_FIRST && s <= BALL_PITCH_LAST;
}

// Until the ball's own states are built: the flights move, shown where they are.
void ball_update(Actor* ball) {
    ActorMotion& m = *ball->motion;
    const uint16_t s = m.action;
    const bool pitch = s >= BALL_PITCH_FIRST && s <= BALL_PITCH_LAST;
    if (!pitch && s != BALL_BATTED && s != BALL_THROWN && s != BALL_HOME_RUN) return;
    actor_physics_step(ball);
    if (!pitch) {
        snapshot_position(ball);
        return;
    }
    pitch_shadow_point(ball);
    if (m.shown_x + m.shown_z <= 0) pitch_crossed_plate = 1;
}

void ball_shadow_update(Actor* shadow) { hide_actor(shadow); }

void catch_marker_update(Actor* marker) { hide_actor(marker); }
