/*
 * Turns an actor's animation state and facing into a sprite set, a frame, a mirror flag and a
 * world size. A per-frame step advances the animation, takes the facing relative to the camera,
 * lets the sequence opcode choose a view group, and then copies the position to the shown
 * position. The frame is the group times the frames per group plus the pose. World scaling reads
 * the render's set and frame, so it has to follow the step that chose them. The pose helpers at
 * the end pick an animation from the fielder's state and the ball's, and step it when it is
 * already running.
 */
#include "onfield/sequence.h"

#include "foundation/intmath.h"
#include "foundation/options.h"
#include "foundation/sprites.h"
#include "onfield/actors.h"
#include "onfield/anim.h"
#include "onfield/ball.h"
#include "onfield/bases.h"
#include "onfield/camera.h"
#include "onfield/fielding.h"
#include "onfield/field_tables.h"
#include "onfield/flight.h"
#include "onfield/physics.h"

namespace {
constexpr WorldSize PLAYER = {24, 72};
constexpr WorldSize OVERLAY = {6, 6};
constexpr WorldSize MARKER = {72, 24};
constexpr WorldSize PANEL = {12, 12};
}  // namespace

const WorldSize role_world_size[45] = {
    {0, 0},                                                          // no role
    PLAYER, PLAYER, PLAYER, PLAYER, PLAYER, PLAYER, PLAYER, PLAYER, PLAYER,  // 1-9 fielders
    {4, 4},                                                          // 10 ball
    PLAYER,                                                          // 11 batter
    {6, 6},                                                          // 12 ball shadow
    MARKER, MARKER,                                                  // 13, 14 markers
    OVERLAY, OVERLAY, OVERLAY, OVERLAY, OVERLAY, OVERLAY, OVERLAY, OVERLAY,  // 15-22
    {144, 48},                                                       // 23 banner
    {28, 15},                                                        // 24
    OVERLAY, OVERLAY, OVERLAY,                                       // 25-27
    OVERLAY,                                                         // 28 runner markers
    PLAYER,                                                          // 29 base runner
    OVERLAY, OVERLAY,                                                // 30, 31
    PLAYER, PLAYER, PLAYER, PLAYER,                                  // 32-35 umpires
    PLAYER,                                                          // 36 the mitt
    OVERLAY, OVERLAY,                                                // 37, 38
    {4, 4},                                                          // 39
    PANEL, PANEL, PANEL, PANEL, PANEL,                               // 40-44
};

namespace {

// Animations and sprite sets these steps name.
constexpr uint8_t ANIM_PITCHER_SET_UP = 25;
constexpr uint8_t ANIM_DRIFT_BACK = 21;
constexpr uint8_t ANIM_TURN_LEFT = 46, ANIM_TURN_RIGHT = 47, ANIM_TURN_RIGHT_B = 51, ANIM_TURN_LEFT_B = 52;
constexpr uint8_t ANIM_TURN_BACK_LEFT = 121, ANIM_TURN_BACK_RIGHT = 122;
constexpr uint8_t ANIM_STAND = 57, ANIM_STAND_UP = 58, ANIM_STAND_ON = 59, ANIM_STAND_ALT = 102;
constexpr uint8_t ANIM_RUN_IN = 68, ANIM_RUN_OUT = 69;
// Sets are named in pairs: the first is used when it is loaded, otherwise the second.
constexpr uint8_t SET_FIELD_A = 30, SET_FIELD_B = 31, SET_RUN_A = 35, SET_RUN_B = 34;
constexpr int PITCHING_VIEW = 1;
// Serves as x and z alike: with home plate at (0, 0) and the foul lines along the axes, second
// base lies at (1080, 1080).
constexpr int16_t SECOND_BASE = 1080;

// A role outside the table falls back to entry 0, whose size is zero, so the index stays within
// the 45 entries.
const WorldSize& role_size(uint16_t role) { return role_world_size[role < 45 ? role : 0]; }

// The range test comes first, so a set number past the table is never used as an index.
bool set_loaded(uint8_t set) { return set < SPRITE_SETS && sprite_sets[set].loaded != 0; }

// Opcodes 5, 9 and 10: five views, the far three mirrored. Three turning
// animations show fixed frames instead.
void fold(Actor* a, int r) {
    ActorSequence& s = *a->sequence;
    ActorRender& rr = *a->render;
    a->motion->mirror = 0;
    // Animation 122 has fixed frames from facing 5 up, while 47 and 51 have them at every facing.
    const bool fixed = (s.animation == ANIM_TURN_BACK_RIGHT && r >= 5) || s.animation == ANIM_TURN_RIGHT ||
                       s.animation == ANIM_TURN_RIGHT_B;
    if (!fixed) {
        // Facings 5, 6 and 7 reuse groups 3, 2 and 1 with the mirror flag set, so a set needs art
        // for five views instead of eight.
        if (r >= 5 && r <= 7) {
            a->motion->mirror = 1;
            apply_view_group(a, 8 - r);
        } else {
            apply_view_group(a, r);
        }
        return;
    }
    rr.sprite_set = s.sprite_set;
    struct Remap {
        uint8_t r, pose, frame, mirror;
    };
    static constexpr Remap REMAPS[] = {
        {5, 105, 114, 1}, {5, 106, 117, 0}, {5, 107, 118, 0}, {6, 105, 115, 1}, {6, 106, 114, 1},
        {6, 107, 118, 1}, {7, 105, 106, 0}, {7, 106, 104, 0}, {7, 107, 103, 0},
    };
    // Facing and pose must both match a row. A pair with no row keeps the frame already in the
    // render, with the mirror flag cleared above.
    for (const Remap& m : REMAPS) {
        if (m.r != r || m.pose != s.pose) continue;
        rr.frame = m.frame;
        a->motion->mirror = m.mirror;
    }
}

// Opcode 9's facing: turned for the turning animations, else towards home plate
// or second base for a runner by his base code.
int turned_facing(Actor* a) {
    // Kept because face_point below writes the render's facing. The turn is for display, so the
    // old value goes back before returning. A base code above 7 skips both calls and uses the
    // actor's own facing.
    const int16_t f = a->render->facing;
    switch (a->sequence->animation) {
        case ANIM_TURN_LEFT:
        case ANIM_TURN_LEFT_B:
            return relative_facing(static_cast<int16_t>(f - 2));
        case ANIM_TURN_RIGHT:
        case ANIM_TURN_RIGHT_B:
            return relative_facing(static_cast<int16_t>(f + 2));
        case ANIM_TURN_BACK_LEFT:
            return relative_facing(static_cast<int16_t>(f - 4));
        case ANIM_TURN_BACK_RIGHT:
            return relative_facing(static_cast<int16_t>(f + 4));
        default:
            break;
    }
    const uint8_t code = a->motion->base_code;
    if (code <= 5)
        face_point(a, 0, 0);
    else if (code <= 7)
        face_point(a, SECOND_BASE, SECOND_BASE);
    const int r = relative_facing(a->render->facing);
    a->render->facing = static_cast<uint8_t>(f);
    return r;
}

// Below `limit` in magnitude, on the 8.8 value.
bool below(int16_t i, uint16_t f, int32_t limit) {
    // The fraction adds upwards even to a negative whole part: -4.5 is i = -5 with f = 128, or
    // -1152. With a limit of 5 the bounds are -1280 and 1280, both excluded, so -4.5 passes where
    // a test on i alone would reject it.
    const int32_t v = int32_t{i} * 256 + f;
    return v > -limit * 256 && v < limit * 256;
}

int16_t circular_difference(int16_t a, int16_t b) {
    // The shorter way round the circle: 350 and 10 differ by 340, which becomes 20. Both angles
    // are expected within one turn.
    int d = a - b;
    if (d < 0) d = -d;
    return static_cast<int16_t>(d > 180 ? 360 - d : d);
}

// z / x in 8.8, 0 when either is 0.
int32_t ratio(int16_t x, int16_t z) {
    // Guards the division by x. Callers therefore can't tell a point on either axis from a true
    // ratio of 0.
    if (x == 0 || z == 0) return 0;
    int16_t i;
    uint16_t f;
    fix_div(z, 0, x, 0, &i, &f);
    return int32_t{i} * 256 + f;
}

}  // namespace

// Sectors are 45 degrees wide and centred on their direction: 22 gives 0, 23 gives 46 / 45 = 1 and
// 336 gives 359 / 45 = 7. Without the upper cut-off 337 would give 8. A negative heading gives 0,
// so callers wrap it first.
uint8_t facing_of_heading(int32_t a) { return static_cast<uint8_t>(a >= 23 && a <= 336 ? (a + 23) / 45 : 0); }

uint8_t face_point(Actor* actor, int16_t x, int16_t z) {
    const ActorMotion& m = *actor->motion;
    const int16_t a = fixed_atan2(static_cast<int16_t>(x - m.x), static_cast<int16_t>(z - m.z));
    return actor->render->facing = facing_of_heading(a);
}

uint8_t relative_facing(int16_t facing) {
    const int16_t y = camera_heading();
    // Counts sectors from the camera's own. Facing 1 with the camera at heading 90, sector 2,
    // gives -1 and then 7. The loop and the mask also accept inputs outside 0..7, which
    // turned_facing passes after adding or subtracting a turn.
    int r = facing - facing_of_heading(y);
    while (r < 0) r += 8;
    return static_cast<uint8_t>(r & 7);
}

// The facing is brought into 0..8, not 0..7: -1 becomes 7 and 9 becomes 1, but 8 stays. Many
// opcodes return at once on 8, leaving set, frame and mirror flag as they were. The other paths
// either fold the views or reach apply_view_group at the end with group g.
void apply_sequence_opcode(Actor* actor, int16_t r) {
    while (r < 0) r += 8;
    while (r > 8) r -= 8;
    const ActorSequence& s = *actor->sequence;
    uint8_t& mirror = actor->motion->mirror;
    int g = r;
    switch (s.opcode) {
        case 1:
            // In this state the set-up pose is given up: the pitcher is turned to home plate and
            // started on animation 58. The return matters, as going on would apply a view group
            // for the opcode that was just being handled.
            if (s.animation == ANIM_PITCHER_SET_UP && program_state == PS_HUMAN_FIELDS && game_options.view &&
                !camera_at_preset(PITCHING_VIEW)) {
                if (pitcher_actor) {
                    face_point(pitcher_actor, 0, 0);
                    start_actor_sequence(ANIM_STAND_UP, pitcher_actor, 0);
                }
                return;
            }
            g = 0;
            break;
        case 2:
            if (r == 8) return;
            // Two groups serve the facings 0..7. For example 4 shows group 1 as drawn, and 7 shows
            // group 0 mirrored.
            g = r >= 3 && r <= 6 ? 1 : 0;
            if (r == 3 || r == 7)
                mirror = 1;
            else
                mirror = 0;
            break;
        case 3: case 4: case 6: case 7: case 8: case 17: case 18: case 20:
            g = r;
            break;
        case 5:
        case 10:
            fold(actor, r);
            return;
        case 9:
            fold(actor, turned_facing(actor));
            return;
        case 11:
            g = r == 0 || r == 1 ? r : 0;
            break;
        case 12:
        case 13:
        case 14: {
            if (r == 8) return;
            // One facing has group 1 and the rest share group 0. The mirror flag is left alone
            // here, which is why pose_for_run clears it before starting the runs that use opcodes
            // 11 to 14.
            const int turned = s.opcode == 12 ? 5 : s.opcode == 13 ? 7 : 3;
            g = r == turned ? 1 : 0;
            break;
        }
        case 15:
            if (r == 8) return;
            mirror = 0;
            // Two facings get groups of their own and the rest share group 0. Opcodes 16, 19, 21
            // and 22 follow the same pattern with other facings.
            g = r == 0 ? 1 : r == 1 ? 2 : 0;
            break;
        case 16:
            if (r == 8) return;
            mirror = 0;
            g = r == 3 ? 2 : r == 5 ? 1 : 0;
            break;
        case 19:
            if (r == 8) return;
            mirror = 0;
            g = r == 6 ? 1 : r == 7 ? 2 : 0;
            break;
        case 21:
            if (r == 8) return;
            mirror = 0;
            g = r == 4 ? 1 : r == 5 ? 2 : 0;
            break;
        case 22:
            if (r == 8) return;
            mirror = 0;
            g = r == 1 ? 1 : r == 7 ? 2 : 0;
            break;
        case 23:
            if (r == 8) return;
            mirror = 0;
            g = r >= 3 && r <= 6 ? r - 2 : 0;
            break;
        case 24: {
            // Must precede the table lookup, since 8 would read past its eight entries.
            if (r == 8) return;
            mirror = 0;
            static constexpr uint8_t GROUPS[8] = {0, 1, 2, 2, 3, 3, 3, 4};
            g = GROUPS[r];
            break;
        }
        case 25:
            g = 0;
            // A single group drawn both ways round; opcode 26 differs in leaving facing 4
            // unmirrored. With no early return, a facing of 8 counts as mirrored in both.
            mirror = r <= 3 ? 0 : 1;
            break;
        case 26:
            g = 0;
            mirror = r <= 4 ? 0 : 1;
            break;
        case 27:
            if (r == 8) return;
            g = r == 3 ? 0 : 1;
            break;
        default:
            break;
    }
    apply_view_group(actor, g);
}

void apply_view_group(Actor* actor, int group) {
    actor->render->sprite_set = actor->sequence->sprite_set;
    set_group_frame(actor, actor->sequence->pose, group, actor->sequence->frames_per_group);
}

void set_group_frame(Actor* actor, int pose, int group, int frames_per_group) {
    // With 8 frames per group, group 2 and pose 3 give frame 19. The result is kept in eight bits,
    // so group, count and pose must together stay below 256.
    actor->render->frame = static_cast<uint8_t>(group * frames_per_group + pose);
}

void set_actor_frame(Actor* actor, uint8_t set, uint8_t frame, uint8_t facing, uint8_t single,
                     uint8_t frames_per_group) {
    actor->render->sprite_set = set;
    // A stride of 0 cancels the facing. Otherwise frame 10 with 4 frames per group and a seen
    // facing of 3 becomes 22. The sequence state isn't touched, so a later sequence step replaces
    // this frame.
    const int per_group = single == 1 ? 0 : frames_per_group;
    actor->render->frame = static_cast<uint8_t>(relative_facing(facing) * per_group + frame);
    snapshot_position(actor);
}

int16_t sequence_tick(Actor* actor, int16_t r) {
    // Advancing comes first so that the opcode works from the new pose; the other order would show
    // the frame one step late.
    const int16_t event = anim_advance(actor->sequence);
    apply_sequence_opcode(actor, r);
    return event;
}

int16_t step_sequence(Actor* actor) {
    const int16_t event = sequence_tick(actor, relative_facing(actor->render->facing));
    snapshot_position(actor);
    return event;
}

int16_t step_sequence_by_heading(Actor* actor) {
    const ActorMotion& m = *actor->motion;
    // The camera is subtracted in degrees before rounding to a sector, unlike relative_facing,
    // which rounds both first. Wrapping is needed: 10 minus 100 is -90, which would fall into
    // sector 0, while 270 gives 293 / 45 = 6.
    const int16_t heading = wrap_degrees(fixed_atan2(m.vel_x, m.vel_z) - camera_heading());
    const int16_t event = sequence_tick(actor, facing_of_heading(heading));
    snapshot_position(actor);
    return event;
}

void straight_step_shown(Actor* actor) {
    // The move comes first, so the snapshot shows this step's position and not the previous one.
    straight_step(actor);
    snapshot_position(actor);
}

void snapshot_position(Actor* actor) {
    ActorMotion& m = *actor->motion;
    m.shown_x = m.x;
    m.shown_y = m.y;
    m.shown_z = m.z;
}

void start_sequence_in_set(Actor* actor, uint8_t animation, uint8_t set_a, uint8_t set_b, uint8_t restart) {
    // The fallback set is taken without a check. This field reaches the render when a view group
    // is applied.
    actor->sequence->sprite_set = set_loaded(set_a) ? set_a : set_b;
    start_actor_sequence(animation, actor, restart);
}

void start_sequence_with_opcode(Actor* actor, uint8_t animation, uint8_t opcode_a, uint8_t opcode_b, uint8_t set_a,
                                uint8_t set_b) {
    // The same loaded test picks the opcode here and the set on a start, because each opcode's
    // group layout belongs to its set. Repeated calls with one animation step it instead of
    // restarting it.
    actor->sequence->opcode = set_loaded(set_a) ? opcode_a : opcode_b;
    if (actor->sequence->animation == animation)
        step_sequence(actor);
    else
        start_sequence_in_set(actor, animation, set_a, set_b, 0);
}

void idle_pose(Actor* actor, uint8_t alt) {
    // May be called every frame: a standing animation is stepped and not restarted, so alt matters
    // just when the pose begins.
    const uint8_t a = actor->sequence->animation;
    if (a == ANIM_STAND_UP)
        start_sequence_in_set(actor, ANIM_STAND_ON, SET_FIELD_A, SET_FIELD_B, 0);
    else if (a == ANIM_STAND_ON || a == ANIM_STAND || a == ANIM_STAND_ALT)
        step_sequence(actor);
    else
        start_sequence_in_set(actor, alt ? ANIM_STAND_ALT : ANIM_STAND, SET_FIELD_A, SET_FIELD_B, 0);
}

int sequence_frame_missing(const Actor* actor) {
    const uint8_t set = actor->render->sprite_set;
    if (set >= SPRITE_SETS) return 1;
    // The loaded field doubles as the frame count, so valid frames run from 0 to loaded - 1.
    const uint16_t loaded = sprite_sets[set].loaded;
    return loaded == 0 || actor->render->frame >= loaded ? 1 : 0;
}

void set_actor_world_size(Actor* actor) {
    const WorldSize& size = role_size(actor->motion->role);
    actor->render->world_w = size.w;
    actor->render->world_h = size.h;
}

void set_actor_world_scale(Actor* actor) {
    ActorRender& r = *actor->render;
    const WorldSize& size = role_size(actor->motion->role);
    const uint8_t set = r.sprite_set;
    int32_t ref_w = 0, ref_h = 0;
    const SpriteSet* s = set < SPRITE_SETS ? &sprite_sets[set] : nullptr;
    if (s && game_options.ScreenMode == 1) {
        ref_w = reference_size_640[set].w;
        ref_h = reference_size_640[set].h;
    } else if (s) {
        ref_w = s->nominal_width >> 1;
        ref_h = s->nominal_height >> 1;
    }
    // Sets never drawn in the world have no reference size, and a frame outside
    // the set has no pixel size: the role's size stands.
    if (ref_w == 0 || ref_h == 0 || !s->frames || r.frame >= s->frame_count) {
        r.world_w = size.w;
        r.world_h = size.h;
        return;
    }
    const SpriteImage& image = s->frames[r.frame];
    // Pixels are scaled by the role's size over the reference: an image 50 pixels high, a
    // reference of 100 and a role height of 72 give 36 inches. The check above keeps both divisors
    // from being zero.
    r.world_w = static_cast<float>(image.width) * size.w / static_cast<float>(ref_w);
    r.world_h = static_cast<float>(image.height) * size.h / static_cast<float>(ref_h);
}

int ball_settled() {
    if (!ball_actor) return 0;
    const ActorMotion& b = *ball_actor->motion;
    // In these three states the ball isn't loose, so it doesn't count as settled however slow and
    // low it is.
    if (b.action == BALL_HELD || b.action == BALL_WITH_PITCHER || b.action == BALL_HIDDEN) return 0;
    return below(b.vel_x, b.vel_frac_x, 5) && below(b.vel_y, b.vel_frac_y, 5) && below(b.vel_z, b.vel_frac_z, 5) &&
                   b.y < 12
               ? 1
               : 0;
}

int16_t throw_range(const Actor* actor) { return arm_range_of(actor); }

int32_t ball_ground_speed() {
    const int t = flight_tick;
    // Both t and t - 10 must index the path. The -1 is distinct from 0, which means a ball that
    // hasn't moved along the ground.
    if (t < 10 || t >= BALL_PATH_POINTS) return -1;
    return approx_distance(static_cast<int16_t>(ball_path[t].x - ball_path[t - 10].x),
                           static_cast<int16_t>(ball_path[t].z - ball_path[t - 10].z));
}

void pose_for_run(Actor* actor, uint8_t alt) {
    const ActorMotion& m = *actor->motion;
    // The fielder's velocity and the ball's path over its first 20 points must point the same
    // rough way, each against half its own length. At speed 20, velocity (20, 0) passes the second
    // test for a path of (200, 0), where h is about 100: 20 >= 10, 0 >= -10, 200 >= 100 and 0 >=
    // -100.
    const int32_t s = static_cast<int32_t>(run_speed_of(actor) >> 8);
    const int32_t dx = ball_path[20].x - ball_path[0].x, dz = ball_path[20].z - ball_path[0].z;
    const int32_t h = approx_distance(static_cast<int16_t>(dx), static_cast<int16_t>(dz)) / 2;
    const int32_t vx = m.vel_x, vz = m.vel_z, half = s / 2;
    const bool with_play = (vx >= half && vz >= half && dx >= h && dz >= h) ||
                           (vx >= half && vz >= -half && dx >= h && dz >= -h) ||
                           (vx >= -half && vz >= half && dx >= -h && dz >= h);
    if (!with_play || !ball_actor) {
        idle_pose(actor, alt);
        return;
    }
    const ActorMotion& b = *ball_actor->motion;
    const int32_t ball_d = approx_distance(b.x, b.z), own_d = approx_distance(m.x, m.z);
    const CatchCandidate& c = catch_candidates[0];
    // A running pose is for the first catch candidate while a batted ball is still no farther from
    // home plate than he is. Candidate slots count from 0 and roles from 1, so role 8 matches slot
    // 7.
    if (b.action != BALL_BATTED || ball_settled() || ball_d > own_d || m.role == ROLE_CATCHER ||
        c.slot != m.role - 1) {
        idle_pose(actor, alt);
        return;
    }
    const int32_t catch_d = approx_distance(c.x, c.z);
    if (own_d >= catch_d + 60) {
        idle_pose(actor, alt);
        return;
    }
    const uint8_t anim = actor->sequence->animation;
    // Together with the check above, the catch point lies less than 60 nearer home than he is and
    // less than 120 farther. At 1200 with the catch at 1300 he may drift back; with it at 1330 he
    // runs, and at 1140 he idles. Drifting also needs a standing or drifting animation and a ball
    // within 10 degrees of his line from home.
    if (catch_d - own_d < 120 &&
        (anim == ANIM_DRIFT_BACK || anim == ANIM_STAND_UP || anim == ANIM_STAND || anim == ANIM_STAND_ALT) &&
        circular_difference(fixed_atan2(b.x, b.z), fixed_atan2(m.x, m.z)) < 10) {
        start_sequence_with_opcode(actor, ANIM_DRIFT_BACK, 15, 16, SET_RUN_A, SET_RUN_B);
        return;
    }
    actor->motion->mirror = 0;
    // Compares z / x as seen from home plate to pick the side. A ball at (100, 50) gives 128 and a
    // fielder at (100, 100) gives 256, so animation 68 starts.
    if (ratio(b.x, b.z) < ratio(m.x, m.z))
        start_sequence_with_opcode(actor, ANIM_RUN_IN, 11, 12, SET_RUN_A, SET_RUN_B);
    else
        start_sequence_with_opcode(actor, ANIM_RUN_OUT, 13, 14, SET_RUN_A, SET_RUN_B);
}
