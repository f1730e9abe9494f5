#include "onfield/play_flow.h"

uint8_t at_bat_continues;
int32_t outs_on_play;
