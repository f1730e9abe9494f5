#include "onfield/ball_follow.h"

void follow_play_camera(uint32_t) {}  // the follow comes with the decisions and flow
