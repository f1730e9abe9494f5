#include "frontend/derby.h"

uint16_t derby_hitters[4][8];
uint8_t derby_hitter;
uint8_t derby_round;
uint8_t derby_players;
uint8_t derby_players_remembered;
uint8_t derby_rounds;
uint8_t derby_innings;
uint8_t derby_outs;
uint8_t derby_inning;
uint8_t human_hitter[8];
uint8_t derby_home_runs[3][8];
uint16_t derby_longest[3][8];
uint8_t derby_outs_left;
uint16_t derby_distance;


uint8_t round_counts[4];
