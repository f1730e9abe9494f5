#include "match/match_driver.h"

#include "league/match_stats.h"
#include "match/match_setup.h"
#include "match/match_state.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/play_flow.h"

uint32_t leave_match;
uint32_t match_abandoned;
uint8_t quit_match;
uint8_t tape_state = TAPE_NONE;
const char* demo_name;

namespace {

constexpr GameEvent EV_HOME_RUN_OUT_OF_PARK = 90;

uint32_t runs_of_side(int side) {
    uint32_t runs = 0;
    for (uint8_t r : team_game_records[side].runs_by_inning) runs += r;
    return runs;
}

}  // namespace

uint32_t game_over_test() {
    if (game_over || inning < FIRST_DECIDING_INNING) return 0;
    const int home_side = visiting_side == 1 ? 0 : 1;
    const uint32_t home = runs_of_side(home_side);
    const uint32_t away = runs_of_side(home_side ^ 1);
    if (half_inning == 0) return outs >= 3 && home > away ? 1 : 0;
    if (half_inning == 1) return home > away || (outs >= 3 && away > home) ? 1 : 0;
    return 0;
}

uint32_t game_over_check_a() { return event_is_set(EV_HOME_RUN_OUT_OF_PARK) ? game_over_test() : 0; }

uint32_t game_over_check_b() { return event_is_set(EV_HOME_RUN_OUT_OF_PARK) ? 0 : game_over_test(); }

const CameraView fielding_practice_cameras[2][9] = {
    {
        {-1000, 600, -1000, 15, 45, 0, 45},
        {-1000, 600, -1000, 15, 45, 0, 60},
        {-1000, 600, -1000, 15, 45, 0, 60},
        {-1000, 600, -1000, 15, 45, 0, 60},
        {-1000, 600, -1000, 15, 45, 0, 60},
        {-1000, 600, -1000, 15, 45, 0, 60},
        {400, 350, 150, 10, 75, 0, 60},
        {400, 350, 400, 10, 45, 0, 60},
        {150, 350, 400, 10, 15, 0, 60},
    },
    {
        {-1000, 600, -1000, 15, 45, 0, 45},
        {739, 144, 739, 13, 225, 0, 60},
        {1439, 144, 0, 13, 270, 0, 60},
        {1369, 144, 1369, 13, 225, 0, 60},
        {709, 144, 1413, 13, 207, 0, 60},
        {0, 144, 1439, 13, 180, 0, 60},
        {3810, 144, 972, 13, 246, 0, 60},
        {3102, 144, 3102, 13, 225, 0, 60},
        {920, 144, 3707, 13, 193, 0, 60},
    },
};
