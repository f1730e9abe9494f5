/*
 * Steps an actor's sequence record through its animation script, and works out lengths and screen
 * boxes from the same scripts. anim_start selects a script and anim_read performs its command
 * pairs until a frame pair gives a pose and its ticks; anim_advance counts those ticks down and
 * reads on. The playing state is kept in the ActorSequence itself. The duration and box functions
 * scan a script without touching a sequence or posting its events.
 */
#include "onfield/anim.h"

#include <initializer_list>

#include "foundation/fatal.h"
#include "foundation/sprites.h"
#include "match/game_frame.h"
#include "onfield/animfile.h"
#include "onfield/events.h"

namespace {

[[noreturn]] void null_anim() {
    fatal_error("Tried to init an anim. with a NULL_ANIM_HANDLE, didn't you.  Wanker.", -1);
}

// Ends the scan of a script: a stop, a jump, a go-back.
bool ends_script(uint8_t a) { return a == ANIM_STOP || a == ANIM_GOTO || a == ANIM_BACK; }

}  // namespace

// Sprite set, opcode and frames per group keep their earlier values unless the new script's
// opening commands replace them.
int16_t anim_start(uint8_t animation, ActorSequence* seq, uint8_t restart) {
    if (animation >= ANIM_SCRIPTS) null_anim();
    if (seq->animation == animation && !restart) return ANIM_UNCHANGED;
    seq->animation = animation;
    seq->pair = 0;
    return anim_read(seq);
}

int16_t anim_read(ActorSequence* seq) {
    int16_t result = ANIM_READ_NONE;
    for (;;) {
        // Tested on each pass because a goto takes its animation number from the script byte b.
        if (seq->animation >= ANIM_SCRIPTS) null_anim();
        const AnimScriptSpan& span = anim_scripts[seq->animation];
        if (seq->pair >= span.pairs) return ANIM_READ_STOP;
        const uint8_t* p = anim_script_pairs[span.first_pair + seq->pair];
        const uint8_t a = p[0], b = p[1];
        if (a <= ANIM_MAX_TICKS) {
            seq->ticks_left = a;
            seq->pose = b;
            return result;
        }
        switch (a) {
        case ANIM_POST: post_event_now(b); break;
        case ANIM_POST_BOTH: post_event_both(b); break;
        case ANIM_RETURN: result = b; break;
        case ANIM_GROUPS: seq->frames_per_group = b; break;
        case ANIM_OPCODE: seq->opcode = b; break;
        case ANIM_SET: seq->sprite_set = b; break;
        case ANIM_LOOP_END:
        case ANIM_LOOP_START:
        case ANIM_MARK: break;
        case ANIM_GOTO:
            seq->animation = b;
            seq->pair = 0;
            continue;
        case ANIM_BACK:
            // From pair 5 with b = 3, reading resumes at pair 2. Like the goto, this must bypass
            // the ++pair below, which would skip the pair aimed at.
            seq->pair = static_cast<uint8_t>(seq->pair - b);
            continue;
        // A stop yields -5 even if a return command was met earlier in the same read.
        default: return ANIM_READ_STOP;  // a stop, or no command at all
        }
        ++seq->pair;
    }
}

int16_t anim_advance(ActorSequence* seq) {
    int16_t result = ANIM_READ_NONE;
    for (int16_t t = frame_ticks(); t > 0; --t) {
        if (--seq->ticks_left != 0) continue;
        ++seq->pair;
        const int16_t r = anim_read(seq);
        if (r != ANIM_READ_NONE) result = r;
    }
    // As a byte, -6 becomes 250 and a stop's -5 becomes 251.
    return static_cast<uint8_t>(result);
}

int16_t anim_duration(uint8_t animation) {
    if (animation >= ANIM_SCRIPTS) null_anim();
    const AnimScriptSpan& span = anim_scripts[animation];
    int32_t all = 0, looped = 0;
    bool in_loop = false, started = false, ended = false;
    // For loop start, 4 ticks, 6 ticks, loop end, 3 ticks, the total is 13 and the looped part 10,
    // so 10 is returned.
    for (int i = 0; i < span.pairs; ++i) {
        const uint8_t a = anim_script_pairs[span.first_pair + i][0];
        if (ends_script(a)) break;
        if (a == ANIM_LOOP_START) in_loop = started = true;
        if (a == ANIM_LOOP_END) {
            in_loop = false;
            ended = true;
        }
        if (a <= ANIM_MAX_TICKS) {
            all += a;
            if (in_loop) looped += a;
        }
    }
    return static_cast<int16_t>(started && ended ? looped : all);
}

void anim_positions(uint8_t animation, int sprite_set, int16_t x, int16_t y, int16_t* x0, int16_t* y0, int16_t* x1,
                    int16_t* y1) {
    if (animation >= ANIM_SCRIPTS) null_anim();
    *x0 = *x1 = x;
    *y0 = *y1 = y;
    if (sprite_set < 0 || sprite_set >= SPRITE_SETS) return;
    const SpriteSet& set = sprite_sets[sprite_set];
    const AnimScriptSpan& span = anim_scripts[animation];
    bool any = false;
    for (int i = 0; i < span.pairs; ++i) {
        const uint8_t* p = anim_script_pairs[span.first_pair + i];
        if (p[0] == ANIM_BACK) break;
        // Stop and goto codes are above 240 and so are skipped here, and frames after them still
        // widen the box.
        if (p[0] > ANIM_MAX_TICKS || !set.frames || p[1] >= set.frame_count) continue;
        const SpriteImage& f = set.frames[p[1]];
        const int16_t left = static_cast<int16_t>(x - f.hot_x), top = static_cast<int16_t>(y - f.hot_y);
        const int16_t right = static_cast<int16_t>(left + f.width), bottom = static_cast<int16_t>(top + f.height);
        // The first pose replaces the starting point, which need not lie in the box. With x = 100,
        // hot_x = 10 and width = 30 the box runs from 90 to 120.
        if (!any || left < *x0) *x0 = left;
        if (!any || top < *y0) *y0 = top;
        if (!any || right > *x1) *x1 = right;
        if (!any || bottom > *y1) *y1 = bottom;
        any = true;
    }
}

int16_t max_anim_length() {
    int16_t longest = 0;
    for (uint8_t a : {62, 65, 64, 73, 61, 76, 71, 63})
        if (anim_duration(a) > longest) longest = anim_duration(a);
    return longest;
}
