#include "onfield/base_running.h"

#include "league/match_stats.h"
#include "match/match_queries.h"
#include "onfield/actors.h"

int runner_is_done(const Actor* runner) {
    const uint16_t a = runner->motion->action;
    return a == RUNNER_WALKING_OFF || a == RUNNER_OFF_FIELD || a == RUNNER_OUT_SLIDING || a == RUNNER_OUT_STOPPING ||
                   a == RUNNER_OUT_ON_SLIDE
               ? 1
               : 0;
}

int runner_on_base(int16_t base_code, Actor** out) {
    if (is_derby_or_practice()) return 0;
    for (Actor* r : runner_slots) {
        if (!r || runner_is_done(r) || r->motion->base_code != base_code) continue;
        if (out) *out = r;
        return 1;
    }
    return 0;
}

int count_runners_on() {
    int n = 0;
    for (int16_t code = 2; code <= 7; ++code) {
        Actor* r = nullptr;
        if (!runner_on_base(code, &r)) continue;
        const bool batter = (r->motion->player_id & PLAYER_ID_MASK) == (play_record.batter & PLAYER_ID_MASK);
        if (play_record.caught_fly && batter) continue;
        ++n;
    }
    return n;
}
