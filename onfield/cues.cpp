/*
 * Chooses commentary for moments of play by running a script into the shared clip ring and then
 * starting playback. The runner-breaks cue instead adds one fixed clip and remembers when it last
 * did so.
 */
#include "onfield/cues.h"

#include "match/commentary.h"
#include "match/game_frame.h"
#include "match/match_queries.h"
#include "onfield/actors.h"
#include "onfield/script_builtins.h"
#include "onfield/scripts.h"

namespace {
constexpr uint8_t SCRIPT_AMBIENT = 15, SCRIPT_BATTER_INTRO = 17, SCRIPT_PITCHER_INTRO = 22, SCRIPT_RUN_SITUATION = 27;
constexpr uint16_t CLIP_RUNNER_BREAKS = 199;
constexpr uint32_t CLIP_SPACING = 60;

bool breaks_clip_used;
uint32_t breaks_clip_tick;
}  // namespace

void cue_commentary(uint8_t event) {
    run_commentary_script(event, &commentary_clip_ring);
    play_commentary_clips();
}

void cue_batter_intro() { cue_commentary(SCRIPT_BATTER_INTRO); }

void cue_runner_situation() {
    if (match_in_play()) run_commentary_script(SCRIPT_RUN_SITUATION, &commentary_clip_ring);
    // Playback is requested even when the script was skipped.
    play_commentary_clips();
}

void cue_pitcher_commentary() {
    if (match_in_play()) {
        const uint16_t player = pitcher_actor ? pitcher_actor->motion->player_id : 0xFFFF;
        run_commentary_script(player_has_name_clip(player) ? SCRIPT_AMBIENT : SCRIPT_PITCHER_INTRO,
                              &commentary_clip_ring);
    }
    play_commentary_clips();
}

void cue_runner_breaks_clip() {
    if (hit_commentary_flag) return;
    // The flag lets the first call through whatever the tick counter holds. After a clip at tick
    // 100, tick 160 is still refused and 161 plays.
    if (breaks_clip_used && match_ticks - breaks_clip_tick <= CLIP_SPACING) return;
    comment_add_clip(CLIP_RUNNER_BREAKS);
    play_commentary_clips();
    breaks_clip_used = true;
    breaks_clip_tick = match_ticks;
}
