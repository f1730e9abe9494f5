// The play and half-inning flow: the state that strings pitches, plays and at-bats together.
#pragma once
#include <cstdint>

extern int16_t play_state;             // 1..24
extern int16_t play_state_timer;       // ticks, counting as the state says
extern uint32_t half_inning_over;      // the half inning (or the game) is done and shown
extern uint32_t game_over;
extern uint8_t at_bat_continues;       // the finished play left the same batter at the plate
extern uint32_t pitcher_intro_pending; // a new pitcher is introduced at the next batter
extern uint16_t pitch_count;           // pitches thrown to the current batter
extern uint8_t batter_choice_armed;    // the batter has his per-pitch choice still to make
extern uint8_t manual_fielding;        // the human fields by hand (AUTO FIELDING off)
extern uint16_t ball_view_state;       // ball follow: 1 waiting, 2 following, 3 holding, 4 to the end of the play
extern int32_t outs_on_play;           // outs made on the current play
// 0 between pitches, 1 bases awarded, 2 runners moving before the ball is in play,
// 3 the ball in play and not yet held, 4 a fielder has held it, 5 a home run, 6 a half's start.
extern int32_t play_phase;

// One step of the play and half-inning flow.
void play_flow_step();
// Settles a play that has ended: the runs show, the next batter or the same one.
void resolve_end_of_play();
// The runs-scored show: line score on, the run commentary, state 6.
void show_runs_scored();
// The break before a half: 90 ticks with two humans, else none.
void set_half_break_timer();
// 1 while the batter walks away after strike three or a runner is still out
// between the bases or at home.
int play_still_moving();
// 0 where a wait on the local speech would make two machines, or a tape and its
// recording, leave a state in different frames: network games and while a tape
// plays or records. The flow then treats speech as absent; the clips still play.
uint32_t play_waits_for_speech();

extern uint8_t board_situation;          // set by the decision built-ins; 3 shows the home-run animation
extern int32_t ball_holder_marker_angle; // degrees 0..359 the ball-holder marker is turned by
