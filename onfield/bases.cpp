#include "onfield/bases.h"

#include "league/players.h"
#include "onfield/actors.h"

const int16_t base_spots_x[4] = {0, 1080, 1080, 0};
const int16_t base_spots_z[4] = {0, 0, 1080, 1080};

const uint32_t run_speed_table[4] = {3072, 3008, 2944, 2848};
const int16_t throw_speed_table[4] = {44, 44, 43, 42};
const int16_t arm_range_table[4] = {2160, 2112, 2076, 2040};

namespace {

constexpr uint8_t ARM_CLASS_MASK = 0x03;

// The actor's player, or none.
bool has_player(const Actor* actor) { return actor && is_player_id(actor->motion->player_id); }

}  // namespace

int player_speed_class(uint16_t player) { return player_of(player).bytes[PB_FLAGS] & PF_SPEED_MASK; }

int player_arm_class(uint16_t player) { return player_of(player).bytes[PB_ARM] & ARM_CLASS_MASK; }

uint32_t run_speed_of(const Actor* actor) {
    return run_speed_table[has_player(actor) ? player_speed_class(actor->motion->player_id) : 0];
}

int16_t throw_speed_of(const Actor* actor) {
    return throw_speed_table[has_player(actor) ? player_arm_class(actor->motion->player_id) : 0];
}

int16_t arm_range_of(const Actor* actor) {
    return arm_range_table[has_player(actor) ? player_arm_class(actor->motion->player_id) : 0];
}
