// The pitcher: his role entry between and during plays, the end-of-play reset
// that brings him and the ball back, the controller pads of the two sides, and
// his stance, fidgets, deliveries and pick-offs.
#pragma once
#include <cstdint>

#include "onfield/actors.h"

struct Pad;

// The pitcher's own fields of his motion record, kept where a saved game stores
// them: the idle-animation flag (+66), the idle frame counter (+58) and the
// practice pattern index (+67).
inline uint8_t& pitcher_idle_flag(ActorMotion& m) { return m.byte66; }
inline uint16_t& pitcher_idle_counter(ActorMotion& m) { return m.word58; }
inline int8_t pitcher_pattern_index(const ActorMotion& m) { return static_cast<int8_t>(m.byte67); }
inline void set_pitcher_pattern_index(ActorMotion& m, int8_t index) { m.byte67 = static_cast<uint8_t>(index); }

// The pitcher's role entry (role 2).
void pitcher_update(Actor* pitcher);
// 1 when a pick-off throw or a steal play was started.
int pickoff_step(Actor* pitcher, Pad* pad);
// 1 while the pitcher throws a pick-off.
int pickoff_throw_running();
// set_up_throw keeping the fielder's drawn set and frame; the pitcher owns the ball.
void throw_keeping_pose(Actor* fielder, int base, uint32_t frame);

// The fielding side's and the batting side's pads, each written when asked for;
// a side without a pad gets null.
void get_player_pads(Pad** fielding, Pad** batting);
// Posts the end of the play into this frame.
void end_play_now();
// Event 152: the ball and the fielders go back for the next pitch.
void end_of_play_reset();
// The pitcher takes the ball back; the play ends unless runners still run.
void ball_to_pitcher();

// 1 while the batter runs to first (action 165) or a runner on the field is
// between bases (odd base code).
int runners_running();

// The stance sets by class and pose (entries 0..11), then the pitching view's.
extern const uint8_t pitcher_stance_sets[16];
uint8_t stance_set(int which);
void pitcher_take_stance(Actor* pitcher);
void set_pitcher_mirror(Actor* pitcher);
// Starts the animation with both the sequence's and the render's set the stance set.
void start_pitcher_sequence(Actor* pitcher, uint8_t animation, int which);
// The stance between pitches with its idle fidgets.
void pitcher_idle_step();
void pitcher_idle_reset();
void pitcher_start_delivery();
void pitcher_ready(Actor* pitcher);
void pitcher_follow_through();
uint8_t pitcher_catch_animation();
int line_score_showing();
// The warm-up levels after a pitch: the current pitcher's, and the relievers'
// of both bullpens once they have started.
void advance_pitcher_counters();
// The view of the next pitch: from behind the mound while the human pitches,
// else from behind home; a move, or at once.
void pitch_camera(uint32_t at_once);
// His height on the mound.
void mound_height(Actor* pitcher);
