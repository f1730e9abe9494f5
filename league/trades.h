// Trades: the roster arithmetic that tells whether a club is still complete after a
// trade, and the carrying out of a trade on the two season rosters and line-ups.
#pragma once
#include <cstdint>

#include "league/season_record.h"

// Position classes.
constexpr int CLASS_STARTER = 3, CLASS_RELIEF = 4, CLASS_CLOSER = 5, CLASS_C = 6, CLASS_1B = 7, CLASS_2B = 8,
              CLASS_3B = 9, CLASS_SS = 10, CLASS_LF = 11, CLASS_CF = 12, CLASS_RF = 13, CLASS_DH = 14,
              CLASS_NON_PITCHER = 15, CLASS_OF = 16, CLASS_IF = 17, CLASS_UT = 18, CLASS_ACTIVE_BLOCK = 19,
              CLASS_LATE_ENTRY = 20, CLASS_ANY = 0;

// nth_of_class flags.
constexpr int TF_NOT_IN_LINEUP = 2, TF_IN_LINEUP = 4, TF_TRADE_FLAG = 8;

constexpr int ROSTER_WORK = 50;

int position_class_of(int code);
int slot_class_of(int fielding_slot);

// The n-th lowest (order 0) or highest (order 1) rated eligible player of a class in a
// list; the player id, -1 when there are fewer.
int nth_of_class(const uint16_t* list, int cls, int flags, int order, int n);
int best_player_for_position(const uint16_t* list, int cls, int flags, int n);

void get_team_roster(int team, uint16_t out[34]);
int find_in_trade_list(uint16_t id, const uint16_t* list);
int team_position_rating(int team, int n);

int rebuild_after_trade(int team, const uint16_t* outgoing, const uint16_t* incoming, uint16_t roster[ROSTER_WORK],
                        uint16_t lineup[10]);
int finish_roster_after_trade(int team, const uint16_t* outgoing, const uint16_t* incoming,
                              uint16_t roster[ROSTER_WORK], uint16_t lineup[10], uint16_t released[ROSTER_WORK]);
int trade_keeps_team_valid(int team, const uint16_t* outgoing, const uint16_t* incoming);
int execute_trade(int team_a, int team_b, const uint16_t* list_a, const uint16_t* list_b);
