#include "match/commentary.h"

uint32_t game_counters[7];
uint16_t match_hit_count;
uint32_t match_run_count;

void inc_game_counter(int index) {
    if (index >= 0 && index < 6) ++game_counters[index];
}

void set_game_counter(int index, uint32_t value) {
    if (index >= 0 && index < 6) game_counters[index] = value;
}

CommentaryClipRing commentary_clip_ring;

void play_commentary_clips() {}  // the speech comes with the commentary

uint8_t hit_commentary_flag;

uint32_t player_has_name_clip(uint16_t) { return 0; }  // the name list comes with the commentary

void ComputeLLCommentaryTables() {}
