// Batting: the batter at the plate, his choices, contact and the launch of the
// batted ball, the ball holder, and the steps of the actor pass that belong to
// the batter and to contact.
#pragma once
#include <cstdint>

struct Actor;

extern uint8_t batter_offered;  // the batter offered at the current pitch (swing or bunt)
extern uint8_t ball_batted;     // set at contact, cleared when the next pitch is prepared

extern uint32_t swing_tick;     // match_ticks when the current swing started
extern uint32_t contact_tick;   // match_ticks at the last contact
extern uint8_t plate_cross_new; // set with the plate crossing; the batter's hit-by-pitch test clears it
extern uint8_t swing_allowed;   // the human may still swing or bunt at this pitch
extern uint8_t bunt_contact;    // the last contact came from a bunt
extern uint16_t batter_idle_delay;
// Added by the batter script, cleared before each run of it.
extern int32_t batter_contact_bonus;
extern int32_t batter_power_bonus;
// The flags of the batted ball's prediction (FLIGHT_FOUL, FLIGHT_OVER_*).
extern uint32_t flight_flags;

// The fielder now holding the ball, or null, and his role code (45 when none).
constexpr uint8_t NO_HOLDER_ROLE = 45;
// Contact quality of THE SHOW's stride, by swing_ticks (the last entry beyond).
inline constexpr int32_t STRIDE_QUALITY[26] = {20, 30, 40, 50, 60, 70, 80, 90, 100, 100, 95, 90, 85,
                                               80, 75, 70, 65, 60, 55, 50, 45, 40, 35, 30, 25, 20};
constexpr int STRIDE_QUALITY_LAST = 25;

extern Actor* ball_holder;
extern uint8_t ball_holder_role;
void set_ball_holder(Actor* fielder);

// 1 when the last predicted flight comes down or ends in foul territory (a
// negative x or z of its landing or wall-or-rest point).
int ball_off_field();

// 1 while the batter shows one of his adjusting animations and its frame is loaded.
int batter_adjusting();

// The batter's sprite set: the behind-view set of the loaded family when one is
// loaded, else its pitching-view set 0..2.
uint8_t batter_sprite_set(int variant);
// The derby with the computer batting for the current entry.
bool is_derby_mode();
// More than 5 ticks since the last contact.
int contact_settled();
// The batter's sprite mirrored for the side he bats from.
void apply_batter_side(Actor* batter);
// Restarts the stance and draws the next idle delay (120..360 ticks).
void batter_idle_timer();
// The stance, unless an idle animation with a loaded frame runs.
void batter_reset();
// Snaps the batter to his target, stops him and puts him back to ready.
void batter_into_box_ready(Actor* batter);
// The batting or pitching view for the next pitch; event 147. 1.
int camera_to_pitch_view();
// 1 when the pitch was put in play (only in the frame it crosses the plate).
int try_contact(Actor* batter, uint32_t bunt);
// Fills contact_result from the swing; 1 on contact.
int compute_contact(Actor* batter, uint32_t bunt);
// The ball leaves the plate crossing with the contact velocity x 1.5.
void launch_batted_ball(Actor* ball, uint32_t sound);
void hit_ball_into_play(Actor* batter);

// The batter's update routine (role 11).
void batter_update(Actor* batter);
// Event 155: the batter leaves the box as a runner, or is out after a caught fly.
void batter_to_runner();
// Event 163: the batted ball is launched and the fielders react.
void start_play_after_contact();
// Every frame after the update routines: the batter sprite's world scale and view.
void batter_view_step();
// Walks the batter back into his box after a foul.
void batter_back_to_box(Actor* batter);
// The cameras after contact.
void hit_camera_choice();
void frame_hit_camera(uint32_t use_rest_point, uint32_t a, uint32_t b);
void hit_camera_fixed_view();
// The computer batter swings at this pitch: always in the derby, else the batter script's choice.
int batter_script_swings(Actor* batter);
// The batter at his box spot, not at bat yet (16), then ready; events 55 and 81.
void place_batter_in_box();
