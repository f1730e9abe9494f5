// Play-by-play commentary: the per-match counters the announcer's scripts read.
#pragma once
#include <cstdint>

extern uint32_t game_counters[7];  // six counters and the word after them
extern uint16_t match_hit_count;
extern uint32_t match_run_count;

// Pitching changes in this half.
extern uint32_t pitching_change_count;

void inc_game_counter(int index);
// Clears the six counters, the word after them and the pitching-change count.
void reset_game_counters();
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
// The players with name clips, ascending, ended by -1 (made with the clips).
constexpr int NAME_CLIP_PLAYERS = 125;
extern const int16_t name_clip_players[NAME_CLIP_PLAYERS + 1];

// The ambient crowd clips 2650..2659.
constexpr int32_t AMBIENT_FIRST_CLIP = 2650;
constexpr int16_t AMBIENT_CLIPS = 10;

// What the commentary keeps between calls.
struct CommentaryState {
    uint8_t last_list_ambient = 0;
    uint8_t base_running = 0;       // the base-running commentary runs every frame
    uint32_t ambience_counter = 0;  // ticks between pitches without speech or a held button
    uint32_t ambience_threshold = 120;
    int16_t last_ambient = 0;       // 0..9
    int32_t topic = 0;              // remembered by built-in 26
    int32_t announced[5] = {-1, -1, -1, -1, -1};  // the runner announced for each base
};
extern CommentaryState commentary_state;
void reset_commentary_state();

// The clip saying n (0..1000; -1 above); hundreds add their digit's clip to the ring first.
int32_t spoken_number(int32_t n);
// The offset of a score pair (lower, higher, each 0..10) into the score phrases.
uint8_t score_phrase_offset(int low, int high);
// The clip a symbolic phrase code (-32710..-32679) stands for now; others unchanged.
int32_t audio_code_to_phrase(int32_t code);
// The crowd's reaction for the side that is not favoured.
int32_t alternate_phrase(int32_t clip);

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
