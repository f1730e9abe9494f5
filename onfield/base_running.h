// Base running: the four runner actors and the questions asked about who is on base.
#pragma once
#include <cstdint>

struct Actor;

// Runner actions after which a runner no longer counts: walking off, off the field,
// out and sliding or stopping.
constexpr uint16_t RUNNER_WALKING_OFF = 66;
constexpr uint16_t RUNNER_OFF_FIELD = 100;
constexpr uint16_t RUNNER_OUT_SLIDING = 213;
constexpr uint16_t RUNNER_OUT_STOPPING = 214;
constexpr uint16_t RUNNER_OUT_ON_SLIDE = 218;

// 1 for a runner who is leaving the field, off it or out.
int runner_is_done(const Actor* runner);
// 1 with the first runner slot's actor (into *out when given) whose base code is the
// code and who is not done; 0 when none, and always in the derby and the practices.
int runner_on_base(int16_t base_code, Actor** out);
// Bases first to third (codes 2 to 7) that hold a runner; after a catch on the fly the
// play's batter is not counted.
int count_runners_on();
