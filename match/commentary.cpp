/*
 * Chooses and plays the spoken comments and crowd sounds of a match. For each occasion a function
 * runs the commentary script with an event number and the shared commentary_clip_ring, then
 * play_commentary_clips turns the ring into one clip list and empties it. audio_code_to_phrase
 * resolves special codes into clip numbers from the current state of the match. A phrase that
 * takes two clips queues the first with comment_add_clip and returns the second, so the returned
 * clip has to be queued after it. commentary_state carries what must last between calls.
 */
#include "match/commentary.h"

#include <algorithm>

#include "engine/platform/pads.h"
#include "foundation/options.h"
#include "foundation/pc_input.h"
#include "foundation/stream.h"
#include "frontend/next_game.h"
#include "league/match_stats.h"
#include "league/players.h"
#include "match/game_frame.h"
#include "match/match_queries.h"
#include "match/match_setup.h"
#include "match/match_state.h"
#include "onfield/actors.h"
#include "onfield/ball.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/play_flow.h"
#include "onfield/random.h"
#include "onfield/script_builtins.h"
#include "onfield/scripts.h"

uint32_t game_counters[7];
uint16_t match_hit_count;
uint32_t match_run_count;

void inc_game_counter(int index) {
    // An index outside 0 to 5 is ignored, here and in set_game_counter.
    if (index >= 0 && index < 6) ++game_counters[index];
}

void set_game_counter(int index, uint32_t value) {
    if (index >= 0 && index < 6) game_counters[index] = value;
}

uint32_t pitching_change_count;

void reset_game_counters() {
    for (uint32_t& c : game_counters) c = 0;
    pitching_change_count = 0;
}

CommentaryClipRing commentary_clip_ring;
uint8_t hit_commentary_flag;
CommentaryState commentary_state;

namespace {

constexpr uint8_t EV_AMBIENT = 15, EV_BASERUN = 16, EV_BETWEEN_INNINGS = 18, EV_POSTGAME = 23,
                  EV_STAT_ANNOUNCER = 28;
constexpr uint8_t PHASE_IN_PLAY = 11, PHASE_WITH_PITCHER = 2;
constexpr uint16_t OUT_OF_GAME = 100;
constexpr int16_t BETWEEN_PITCHES = 23;
constexpr GameEvent EV_PITCH_SETUP = 152;
constexpr int32_t NOTHING_FOUND = 400;
constexpr int ALL_STAR_TEAM = 28;

bool crowd_clip(uint32_t clip) { return (clip >= 2650 && clip <= 2666) || (clip >= 21 && clip <= 25); }
bool ambient_clip(uint32_t clip) { return clip >= AMBIENT_FIRST_CLIP && clip < AMBIENT_FIRST_CLIP + AMBIENT_CLIPS; }

int side_team(int side) { return side == 0 ? game_options.team1 : game_options.team2; }
int home_side() { return (visiting_side ^ 1) & 1; }
// The low ten bits of the id are the player number; without an actor the result is 0xFFFF, which
// matches no entry in the name clip list.
uint16_t player_of_actor(const Actor* a) { return a ? static_cast<uint16_t>(a->motion->player_id & 0x3FF) : 0xFFFF; }

int32_t club_city(int side) {
    const int team = side_team(side);
    // Team 5 gives clip 377. Teams from ALL_STAR_TEAM up have no city clip and give NOTHING_FOUND.
    return team < ALL_STAR_TEAM ? 372 + team : NOTHING_FOUND;
}

bool speech_busy() { return speech_stream && (stream_is_playing(speech_stream) || stream_is_active(speech_stream)); }

bool button_held() {
    return (player_one_pad && player_one_pad->current) || (player_two_pad && player_two_pad->current);
}

// Offsets of the score pairs into the phrase clips: three clips a pair with a
// lower score of 0, two from 1-1 on.
struct ScorePhrases {
    uint8_t at[11][11] = {};
    constexpr ScorePhrases() {
        // The shutouts 1-0 to 10-0 take offsets 0 to 27 in steps of 3, and 0-0 shares those of
        // 1-0. The rest go on from 30: 1-1 is 30, 1-2 is 32, 2-2 is 50 and 10-10 is 138, which
        // still fits a byte. Only entries with the lower score first are filled.
        for (int high = 1; high <= 10; ++high) at[0][high] = static_cast<uint8_t>(3 * (high - 1));
        at[0][0] = at[0][1];
        int next = 30;
        for (int low = 1; low <= 10; ++low)
            for (int high = low; high <= 10; ++high, next += 2) at[low][high] = static_cast<uint8_t>(next);
    }
};
constexpr ScorePhrases score_phrases;

int32_t score_phrase(uint16_t a, uint16_t b) {
    const int high = std::max(a, b), low = std::min(a, b);
    // Up to 10 runs one clip says the whole score, picked at random among its variants: 3-2 has
    // offset 52 and gives 453 or 454.
    if (high < 11) return score_phrases.at[low][high] + 401 + commentary_random.range(low == 0 ? 2 : 1);
    if (high > 100) return -1;
    // Higher scores are spoken as two numbers: 12-4 queues 81 and returns 62. Above 100 the result
    // is -1, and the caller then keeps its code.
    comment_add_clip(69 + high);
    return low > 10 ? 69 + low : 58 + low;
}

}  // namespace

uint8_t score_phrase_offset(int low, int high) {
    return low >= 0 && high >= 0 && low <= 10 && high <= 10 ? score_phrases.at[low][high] : 0;
}

// Returns the last clip of the number and queues the one before it where two are needed. 42 gives
// 111 and 300 gives 171 alone; 305 queues 72 and returns 183, while 342 queues 72 and returns 111.
// Numbers outside 0 to 1000 give -1.
int32_t spoken_number(int32_t n) {
    if (n < 0 || n > 1000) return -1;
    if (n == 0) return 69;
    if (n < 100) return 69 + n;
    if (n == 1000) {
        comment_add_clip(70);
        return 178;
    }
    if (n % 100 == 0) return 168 + n / 100;
    comment_add_clip(69 + n / 100);
    const int32_t r = n % 100;
    return r < 10 ? 178 + r : 69 + r;
}

int32_t audio_code_to_phrase(int32_t code) {
    // The special codes are the 16-bit values -32710 to -32679, which become 0 to 31 here.
    // Anything else is taken as a plain clip number and returned unchanged.
    const int32_t k = static_cast<int16_t>(code) + 32710;
    if (k < 0 || k > 31) return code;
    switch (k) {
        case 0:
            return batter_actor ? 1551 + player_of_actor(batter_actor) : NOTHING_FOUND;
        case 1:
            return spoken_number(play_record.kept74);
        case 2: {
            uint16_t at_bats, hits, average;
            batter_average(&at_bats, &hits, &average);
            return spoken_number(average);
        }
        case 3:
            return club_city(visiting_side & 1);
        case 4:
            return club_city(home_side());
        case 5: {
            uint16_t runs[2];
            get_runs_both_teams(&runs[0], &runs[1]);
            const int32_t clip = score_phrase(runs[0], runs[1]);
            return clip < 0 ? code : clip;
        }
        case 17: {
            const uint16_t role = play_record.kept56;
            // Only roles 1 to 9 are looked up, and a missing entry or actor leaves the code as it
            // came.
            const ActorRoleEntry* e = role >= 1 && role <= 9 ? actor_role(role) : nullptr;
            const Actor* fielder = e && e->global ? *e->global : nullptr;
            return fielder ? 1551 + player_of_actor(fielder) : code;
        }
        case 18:
            return 613 + side_team(visiting_side & 1);
        case 19:
            return 2419 + side_team(home_side());
        case 20:
            return pitcher_actor ? 683 + player_of_actor(pitcher_actor) : NOTHING_FOUND;
        case 24: {
            const uint16_t id = current_batter_id();
            return id == NO_PLAYER ? NOTHING_FOUND : 1551 + (id & 0x3FF);
        }
        case 25:
            // The clips are ordered by balls and then strikes, three to each ball count: 2 balls
            // and 1 strike give 2574.
            return 2567 + 3 * balls + strikes;
        case 26:
            return 613 + side_team(batting_side & 1);
        case 31:
            return batter_actor ? 683 + player_of_actor(batter_actor) : NOTHING_FOUND;
        default:
            return code;
    }
}

int32_t alternate_phrase(int32_t clip) {
    static constexpr int32_t pairs[][2] = {{558, 2632}, {559, 2633}, {561, 2635}, {562, 2636}, {564, 2640},
                                           {565, 2639}, {570, 2641}, {572, 2643}, {573, 2644}, {599, 2631},
                                           {2492, 2642}, {2493, 2638}, {2496, 2637}, {2498, 2630}};
    // Clips are exchanged only during a match and only when the batting side is not favoured; a
    // clip without a pair passes through.
    if (!match_in_play() || batting_side_favoured()) return clip;
    for (const auto& p : pairs)
        if (p[0] == clip) return p[1];
    return clip;
}

uint32_t batting_side_favoured() {
    if ((batting_side & 1) == home_side()) return 1;
    if (is_all_star_game(game_mode, 0) == 1) return 1;
    if (game_options.team1 >= ALL_STAR_TEAM && game_options.team2 >= ALL_STAR_TEAM) return 1;
    if (game_mode == GM_EXHIBITION && (program_state == PS_TWO_HUMANS || program_state == PS_HUMAN_BATS)) return 1;
    return 0;
}

uint32_t player_has_name_clip(uint16_t player) {
    // The list must be in ascending order and end with a negative number: the search gives up at
    // the first larger id, and the negative entry is what stops it.
    for (const int16_t* p = name_clip_players; *p >= 0; ++p) {
        if (*p == player) return 1;
        if (*p > player) return 0;
    }
    return 0;
}

void play_commentary_clips() {
    CommentaryClipRing& ring = commentary_clip_ring;
    // The two extra places are for CLIPS_BEGIN and CLIPS_END round a full ring.
    uint32_t list[COMMENTARY_RING_CLIPS + 2];
    int n = 0;
    bool keep = ring.count > 0;
    list[n++] = CLIPS_BEGIN;
    for (int i = 0; keep && i < ring.count && i < COMMENTARY_RING_CLIPS; ++i) {
        const int16_t clip = static_cast<int16_t>(ring.clips[((ring.start & 15) + i) % COMMENTARY_RING_CLIPS]);
        if (clip < 0) continue;
        // With commentary switched off, a single clip that is not a crowd sound drops the whole
        // list, not just that clip.
        if (!prefs_head.commentary && !crowd_clip(static_cast<uint32_t>(clip))) keep = false;
        list[n++] = static_cast<uint32_t>(clip);
    }
    if (keep) {
        // The last clip decides whether the list counts as ambient; n > 1 makes sure there is a
        // clip after CLIPS_BEGIN.
        const bool ambient = n > 1 && ambient_clip(list[n - 1]);
        list[n++] = CLIPS_END;
        // A comment cuts off ambience that is still playing. Speech from an earlier comment is not
        // stopped here.
        if (!ambient && commentary_state.last_list_ambient && speech_busy()) stream_stop(speech_stream);
        commentary_state.last_list_ambient = ambient;
        play_clip_list(list);
    }
    // The ring is emptied even when nothing was played, so dropped clips cannot turn up in the
    // next list.
    ring.count = ring.start = 0;
    ring.overflow = 0;
}

void announce_batter() {
    if (game_counters[4] == 1)
        game_counters[4] = 2;
    else if (game_counters[4] == 2)
        game_counters[4] = 0;
    // A batter without a name clip, or no batter at all, gets the EV_STAT_ANNOUNCER script
    // instead.
    run_commentary_script(player_has_name_clip(player_of_actor(batter_actor)) ? EV_AMBIENT : EV_STAT_ANNOUNCER,
                          &commentary_clip_ring);
    play_commentary_clips();
}

void comment_between_innings() {
    run_commentary_script(EV_BETWEEN_INNINGS, &commentary_clip_ring);
    play_commentary_clips();
}

void comment_postgame() {
    run_commentary_script(EV_POSTGAME, &commentary_clip_ring);
    play_commentary_clips();
}

void comment_base_running() {
    // base_running is a latch: it is set while the ball is in play and holds through other phases
    // until the ball is with the pitcher and the batter is not out of the game. The announced
    // entries are reset to -1 only as it turns on, so they last for one whole play.
    if (ball_phase == PHASE_IN_PLAY) {
        if (!commentary_state.base_running) std::fill(std::begin(commentary_state.announced), std::end(commentary_state.announced), -1);
        commentary_state.base_running = 1;
    }
    else if (ball_phase == PHASE_WITH_PITCHER && !(batter_actor && batter_actor->motion->action == OUT_OF_GAME))
        commentary_state.base_running = 0;
    if (!commentary_state.base_running) return;
    run_commentary_script(EV_BASERUN, &commentary_clip_ring);
    play_commentary_clips();
}

void crowd_ambience_step() {
    CommentaryState& s = commentary_state;
    if (button_held() || speech_busy()) {
        s.ambience_counter = 0;
        return;
    }
    if (play_state != BETWEEN_PITCHES || event_is_set(EV_PITCH_SETUP)) {
        s.ambience_counter = 0;
        return;
    }
    // The counter adds up only quiet time, since a held button, speech or another play state has
    // set it back to 0 above. Negative ticks count as 0.
    s.ambience_counter += std::max<int16_t>(frame_ticks(), 0);
    if (s.ambience_counter <= s.ambience_threshold) return;
    s.ambience_counter = 0;
    s.ambience_threshold = static_cast<uint32_t>(120 + commentary_random.range(120));
    int16_t r = commentary_random.range(AMBIENT_CLIPS - 1);
    // Draws again, at most nine times, to avoid repeating the last sound; the limit keeps the loop
    // from running on when the same number keeps coming.
    for (int draws = 1; r == s.last_ambient && draws < 10; ++draws) r = commentary_random.range(AMBIENT_CLIPS - 1);
    comment_add_clip(AMBIENT_FIRST_CLIP + r);
    s.last_ambient = r;
    play_commentary_clips();
}

void reset_commentary_state() { commentary_state = CommentaryState{}; }

void ComputeLLCommentaryTables() {}
