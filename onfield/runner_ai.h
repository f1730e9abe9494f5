// The computer's base-running decisions on a ball in play.
#pragma once

// Once a frame after the play flow: tells each computer runner what to do.
void runner_ai_step();
