// The pitcher between plays, the end of a play, and the controller pads of the
// two sides.
#pragma once

struct Pad;

// The fielding side's and the batting side's pads, each written when asked for;
// a side without a pad gets null.
void get_player_pads(Pad** fielding, Pad** batting);
// Posts the end of the play into this frame.
void end_play_now();
// Event 152: the ball and the fielders go back for the next pitch.
void end_of_play_reset();
