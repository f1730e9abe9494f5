#include "match/match_setup.h"

uint8_t visiting_side;

namespace {
constexpr uint16_t FRESH = 10000;
uint16_t spare_stamina = FRESH;
}  // namespace

uint16_t* stamina_pointer;

void reset_stamina_pointer() {
    spare_stamina = FRESH;
    stamina_pointer = &spare_stamina;
}

uint8_t pitch_repertoire[4] = {1, NO_PITCH, NO_PITCH, NO_PITCH};
uint8_t catcher_sign;
