// Play-by-play commentary: the per-match counters the announcer's scripts read.
#pragma once
#include <cstdint>

extern uint32_t game_counters[7];  // six counters and the word after them
extern uint16_t match_hit_count;
extern uint32_t match_run_count;

void inc_game_counter(int index);
void set_game_counter(int index, uint32_t value);

// The clips a commentary script chose, waiting to be spoken.
constexpr int COMMENTARY_RING_CLIPS = 16;
struct CommentaryClipRing {
    int16_t count, start;
    uint16_t clips[COMMENTARY_RING_CLIPS];
    uint32_t overflow;
};
extern CommentaryClipRing commentary_clip_ring;

// Hands the clips of the ring to the speech player.
void play_commentary_clips();

// Set by the commentary step while a batted ball is new (the batting side had
// the ball last), cleared once the pitcher has it with the batter on the field.
extern uint8_t hit_commentary_flag;

// 1 when the announcer can say the player's name.
uint32_t player_has_name_clip(uint16_t player);

// The announcer's lines at a batter's walk-up, between innings, after the
// game and on the base running; the crowd's ambience step.
void announce_batter();
void comment_between_innings();
void comment_postgame();
void comment_base_running();
void crowd_ambience_step();
// 1 when the crowd favours the side now batting.
uint32_t batting_side_favoured();
// Left from an older commentary: does nothing.
void ComputeLLCommentaryTables();
