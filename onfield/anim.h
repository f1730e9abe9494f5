// The animation sequence player: plays the built-in scripts in an actor's
// ActorSequence, posting the scripts' events as their frames are reached.
#pragma once
#include <cstdint>

#include "onfield/actors.h"

constexpr int16_t ANIM_READ_NONE = -6;   // no event remembered
constexpr int16_t ANIM_READ_STOP = -5;   // the script stopped
constexpr int16_t ANIM_UNCHANGED = -13;  // already playing, not restarted
constexpr int16_t ANIM_NO_EVENT = 250;   // anim_advance: no read gave a result

// Starts `animation` at its first pair and reads to its first frame; nothing
// (-13) when it already plays and `restart` is 0. Above 130 ends the game.
int16_t anim_start(uint8_t animation, ActorSequence* seq, uint8_t restart);
// Performs commands from the current pair up to a frame pair: the event of a
// return command, -6 without one, -5 at a stop (also for a pair index past the
// script's end, which only a damaged saved game holds).
int16_t anim_read(ActorSequence* seq);
// Advances the script by each whole tick of this frame; the last result of the
// reads made, as a byte (250 when none).
int16_t anim_advance(ActorSequence* seq);
// The ticks of the frame pairs between the script's loop marks; of all its frame
// pairs when it lacks either mark.
int16_t anim_duration(uint8_t animation);
// The screen box of the poses the script shows before its first go-back, each
// pose drawn at (x, y) by its hot spot with the frame sizes of `sprite_set`;
// (x, y, x, y) when it shows none.
void anim_positions(uint8_t animation, int sprite_set, int16_t x, int16_t y, int16_t* x0, int16_t* y0, int16_t* x1,
                    int16_t* y1);
// The longest duration of the fielders' catching animations.
int16_t max_anim_length();
