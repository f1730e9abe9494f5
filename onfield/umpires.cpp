/*
 * Moves each umpire through three actions: taking his post, standing, and signalling. While he
 * stands, the frame's events and the ball's position choose a call, which starts an animation and
 * puts him into signalling until the signal-done event returns him to standing. The plate umpire
 * differs: he changes sides with the batter, and from the pitching view he uses a sprite set of
 * his own and calls the pitches before anything else.
 */
#include "onfield/umpires.h"

#include "foundation/sprites.h"
#include "onfield/actors.h"
#include "onfield/camera.h"
#include "onfield/catcher.h"
#include "onfield/events.h"
#include "onfield/fielding.h"
#include "onfield/helpers.h"
#include "onfield/interception.h"
#include "onfield/physics.h"
#include "onfield/sequence.h"

namespace {

constexpr uint8_t SET_UMPIRE = 38, SET_UMPIRE_B = 39, SET_PLATE = 40;
constexpr uint8_t ANIM_STAND = 78, ANIM_PLATE_STAND = 79, ANIM_SAFE = 80, ANIM_OUT = 81, ANIM_FOUL = 82,
                  ANIM_FAIR = 83, ANIM_PLATE_SET = 84, ANIM_STRIKE = 85, ANIM_STRIKE_THREE = 86,
                  ANIM_BALL = 87;
constexpr GameEvent EV_BALL = 56, EV_FOUL = 88, EV_STRIKE_THREE = 109, EV_SIGNAL_DONE = 136, EV_STRIKE = 138,
                    EV_FAIR = 139, EV_CLOSE_PLAY = 140, EV_END_OF_PLAY = 152, EV_OUT_AT_FIRST = 171;
constexpr uint16_t PITCHER_SET = 97;
constexpr int16_t MOUND = 513, NEAR_BASE = 360, LINE = 119, PAST_LINE = 361;
constexpr int PITCHING_VIEW = 1;

// A ground point in field units, with home at the origin and the bases 1080 apart.
struct Post {
    int16_t x, z;
};
// By role 32..35.
constexpr Post POSTS[4] = {{-84, -102}, {1128, -48}, {1212, 1080}, {-48, 1128}};
// The base each umpire watches: home, first, second, third.
constexpr Post BASES[4] = {{0, 0}, {1080, 0}, {1080, 1080}, {0, 1080}};

bool plate_set_loaded() { return sprite_sets[SET_PLATE].loaded != 0; }

// 0 home, 1 first, 2 second, 3 third. It indexes POSTS and BASES unchecked, so the role must be
// 32..35.
int index_of(const Actor* u) { return u->motion->role - ROLE_UMPIRE_HOME; }

// The change of action also keeps a second call from being picked while this one runs.
void signal(Actor* u, uint8_t animation) {
    start_sequence_in_set(u, animation, SET_UMPIRE, SET_UMPIRE_B, 1);
    u->motion->action = UMPIRE_SIGNALLING;
}

void plate_signal(Actor* u, uint8_t animation) {
    start_sequence_in_set(u, animation, SET_PLATE, SET_UMPIRE, 1);
    u->motion->action = UMPIRE_SIGNALLING;
}

// The plate umpire's post while standing: on the batter's side.
Post plate_post() {
    // With no batter the right-handed post is used. The two posts mirror each other across the
    // line from home to the mound.
    const bool right = !batter_actor || bats_left_of(batter_actor) == 0;
    return right ? Post{-102, -84} : Post{-84, -102};
}

void take_post(Actor* u) {
    const Post p = POSTS[index_of(u)];
    ActorMotion& m = *u->motion;
    // The target equals the post, so he is placed there outright and has nowhere left to go.
    m.target_x = p.x;
    m.target_y = 0;
    m.target_z = p.z;
    set_actor_position(u, p.x, 0, p.z);
    snapshot_position(u);
    face_point(u, MOUND, MOUND);
    m.action = UMPIRE_STANDING;
    if (index_of(u) == 0 && plate_set_loaded())
        start_sequence_in_set(u, ANIM_PLATE_STAND, SET_PLATE, SET_UMPIRE, 1);
    else
        start_sequence_in_set(u, ANIM_STAND, SET_UMPIRE, SET_UMPIRE_B, 1);
}

// The plate umpire behind the catcher seen from the pitching view; 1 when he
// started a signal.
bool plate_calls_pitch(Actor* u) {
    const uint8_t set = u->render->sprite_set;
    // One change for each call: coming from the ordinary set he first stands in the plate set, and
    // he gets set for the pitch on a later call, once the pitcher is set.
    if (set == SET_UMPIRE) {
        start_sequence_in_set(u, ANIM_PLATE_STAND, SET_PLATE, SET_UMPIRE, 1);
    } else if (u->sequence->animation == ANIM_PLATE_STAND && pitcher_actor &&
               pitcher_actor->motion->action == PITCHER_SET) {
        start_sequence_in_set(u, ANIM_PLATE_SET, SET_PLATE, SET_UMPIRE, 1);
    }
    static constexpr struct {
        GameEvent event;
        uint8_t animation;
    } CALLS[] = {{EV_STRIKE, ANIM_STRIKE}, {EV_STRIKE_THREE, ANIM_STRIKE_THREE}, {EV_BALL, ANIM_BALL}};
    // The first event set, in table order, gives the signal.
    for (const auto& c : CALLS) {
        if (!event_is_set(c.event)) continue;
        plate_signal(u, c.animation);
        return true;
    }
    return false;
}

void plate_stands(Actor* u) {
    if (!camera_at_preset(PITCHING_VIEW)) {
        // Away from the pitching view the plate set is dropped for the ordinary one, which
        // plate_calls_pitch swaps back later.
        if (u->render->sprite_set == SET_PLATE) start_sequence_in_set(u, ANIM_STAND, SET_UMPIRE, SET_UMPIRE_B, 1);
        if (runner_at_base(3, nullptr))
            face_point(u, 0, 1080);
        else if (event_is_set(EV_END_OF_PLAY))
            face_point(u, MOUND, MOUND);
    } else if (plate_set_loaded() && plate_calls_pitch(u)) {
        // A pitch signal has just begun, and umpire_pick_call could replace it.
        return;
    }
    umpire_pick_call(u);
}

}  // namespace

// The tests run in order of priority, foul, fair, safe, out, and the first that holds ends the
// search.
void umpire_pick_call(Actor* u) {
    const int i = index_of(u);
    const ActorMotion* b = ball_actor ? ball_actor->motion : nullptr;
    if (b && event_is_set(EV_FOUL) && ((i == 1 && b->x >= 1) || (i == 3 && b->z >= 1))) {
        signal(u, ANIM_FOUL);
        return;
    }
    // The fair call needs the ball within 119 of the umpire's own line or across it, and at least
    // 361 along it from home.
    if (b && event_is_set(EV_FAIR) &&
        ((i == 1 && b->z <= LINE && b->x >= PAST_LINE) || (i == 3 && b->x <= LINE && b->z >= PAST_LINE))) {
        signal(u, ANIM_FAIR);
        return;
    }
    if (b && event_is_set(EV_CLOSE_PLAY)) {
        // Judged by where the ball is heading, not where it is: within 360 of his base he signals
        // safe.
        const int32_t dx = b->target_x - BASES[i].x, dz = b->target_z - BASES[i].z;
        if (distance_2d(dx, dz) < NEAR_BASE) {
            signal(u, ANIM_SAFE);
            return;
        }
    }
    // The out calls by base: first, second, third, home.
    const int base_event = i == 0 ? 3 : i - 1;
    if (event_is_set(static_cast<GameEvent>(EV_OUT_AT_FIRST + base_event))) signal(u, ANIM_OUT);
}

void umpire_update(Actor* u) {
    ActorMotion& m = *u->motion;
    switch (m.action) {
        case UMPIRE_TAKE_POST:
            take_post(u);
            break;
        case UMPIRE_STANDING:
            if (index_of(u) == 0) {
                // Repeated on each standing update, so he follows a change of batter.
                const Post p = plate_post();
                set_actor_position(u, p.x, 0, p.z);
                m.target_x = p.x;
                m.target_z = p.z;
            }
            step_sequence(u);
            if (index_of(u) == 0)
                plate_stands(u);
            else
                umpire_pick_call(u);
            break;
        case UMPIRE_SIGNALLING:
            // Back to standing, but a new call can come no sooner than the next update.
            if (event_is_set(EV_SIGNAL_DONE)) m.action = UMPIRE_STANDING;
            step_sequence(u);
            break;
        default:
            break;
    }
    set_actor_world_scale(u);
    cull_actor_near_camera(u);
}
