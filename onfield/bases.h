// Bases, coverage and force situations: where the bases and the back-up spots
// are, which fielder is where, the assignment codes and the coverage set when
// runners move, the runners' force and blocked rules, and the time a throw or a
// runner takes. Distances are approx_distance unless said otherwise.
#pragma once
#include <cstdint>

struct Actor;
struct RunnersByBase;

// Base numbers: 0 the pitcher's spot (a throw back to him), 1..3 the bases, 4 home.
constexpr int BASE_PITCHER = 0, BASE_FIRST = 1, BASE_SECOND = 2, BASE_THIRD = 3, BASE_HOME = 4;
// The fielder slot (role - 1) that stands for no fielder.
constexpr int NO_FIELDER = 19;

// Home, first, second and third base, x then z.
extern const int16_t base_spots_x[4];
extern const int16_t base_spots_z[4];

// By speed class: 8.8 inches per tick (12.0, 11.75, 11.5, 11.125).
extern const uint32_t run_speed_table[4];
// By arm class: whole inches per tick, and the longest throw without penalty in inches.
extern const int16_t throw_speed_table[4];
extern const int16_t arm_range_table[4];

// The two-bit classes of a player (low 10 bits of the id index the table).
int player_speed_class(uint16_t player);
int player_arm_class(uint16_t player);

// The entries of an actor's player; an actor without a player has class 0.
uint32_t run_speed_of(const Actor* actor);
int16_t throw_speed_of(const Actor* actor);
int16_t arm_range_of(const Actor* actor);

// Who last took the ball: 2 the pitcher, 11 the batting side right after
// contact, 1..9 a fielder, 0 none.
extern uint8_t ball_owner_role;
// The runner the defence plays on in a rundown.
extern uint16_t played_runner_id;

// Assignment codes by fielder slot: what each does when the ball is put in play,
// and what the others do when one of them takes it.
extern uint32_t fielder_assignment[9];
extern uint32_t fielder_alt_assignment[9];
enum AssignmentCode : uint32_t {
    ASSIGN_HOLD = 0,
    ASSIGN_COVER_FIRST = 1,    // 1..4 cover base 1..4
    ASSIGN_COVER_HOME = 4,
    ASSIGN_CHASING_RUNNER = 5,
    ASSIGN_BACK_UP_FIRST = 7,  // 7..10 back up base 1..4
    ASSIGN_BACK_UP_HOME = 10,
    ASSIGN_RELAY_FIRST = 11,   // 11..15 a relay position
    ASSIGN_RELAY_LAST = 15,
    ASSIGN_COME_IN = 16,
    ASSIGN_GO_FOR_BALL = 17,
    ASSIGN_MEET_PATH = 18,
    ASSIGN_NO_FIELDER = 19,
    ASSIGN_KEEP = 20,
    ASSIGN_NOTHING = 21,
};

// Geometry. Base numbers outside 0..3 are home plate.
void base_position(int base, int16_t* x, int16_t* z);
// The point `offset` inches past base 1..3 towards the next; else the pitcher's spot.
void base_path_point(int base, int16_t offset, int16_t* x, int16_t* z);
// Where a fielder backs up base 1..4; else the pitcher's spot.
void base_backup_spot(int base, int16_t* x, int16_t* z);
int16_t distance_to_base_spot(const Actor* actor, int base);

// Finding fielders; absent fielders are never returned.
Actor* fielder_by_index(int index);
Actor* ball_owner_actor();
// The first slot from `first` up to 8 whose fielder shows the action; 19 when none.
int fielder_with_action(int first, uint16_t action);
Actor* nearest_fielder_to_base(int base);
// The base nearest the fielder (1..3, 4 home), or -1 when a team-mate stands
// strictly nearer to it.
int fielder_base(const Actor* fielder);
int is_ball_owner_receiving(const Actor* actor);
// 0 when the fielder is needed at another base than `base`.
int fielder_free_for_base(const Actor* fielder, int base, uint32_t use_position);
// The free fielder nearest the base, slots in order, a later one only when
// strictly nearer; his distance (0 when none) into *distance.
Actor* nearest_free_fielder_to_base(int base, int32_t* distance, uint32_t use_position);

// The code a fielder slot carries out in the current play phase.
uint32_t assignment_for_phase(int index);
uint32_t assignment_of_fielder(const Actor* fielder);
int assignment_in_range(const Actor* fielder, uint32_t lo, uint32_t hi);
// Base 1..4: the cover code (cover set) or the back-up code; 0 otherwise.
uint32_t base_assignment_code(int base, uint32_t cover);
// Runners start to move before the ball is in play (1 from base running and
// the pick-off, 19 from the throw decision): the coverage is set and applied.
void set_base_coverage(uint32_t mode);
void fielder_hold(Actor* fielder);
void cover_base(Actor* fielder, int base, uint32_t check);
void back_up_base(Actor* fielder, int base);
void run_ball_to_base(Actor* fielder, int base);

// The runners' rules on a picture of the runners by base (slot k: the runner
// who started from base k).
int runner_is_free(const RunnersByBase* runners, int k, uint32_t check_ahead, uint32_t check_force);
int play_at_base(const RunnersByBase* runners, int base, uint32_t* returning, uint32_t* force);
// The base the runner of slot k makes for, and his ticks to it.
int runner_choice(const RunnersByBase* runners, int k, int32_t* ticks);
int32_t runner_time_to_base(const Actor* actor, int base);
int32_t throw_time(const Actor* fielder, int32_t distance);
