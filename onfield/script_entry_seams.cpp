// Until the follow camera's director is built: the SMOOTH camera has none.
#include "onfield/ball_follow.h"

void follow_director() {}
