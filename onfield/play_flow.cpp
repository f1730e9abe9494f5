#include "onfield/play_flow.h"

int16_t play_state;
int16_t play_state_timer;
uint32_t half_inning_over;
uint32_t game_over;
uint8_t at_bat_continues;
uint32_t pitcher_intro_pending;
uint16_t pitch_count;
uint8_t batter_choice_armed;
uint8_t manual_fielding;
uint16_t ball_view_state;
int32_t outs_on_play;
int32_t play_phase;

void play_flow_step() {}  // the flow comes with the decisions and flow

uint8_t board_situation;
int32_t ball_holder_marker_angle;
