// Computer trades: the trade state the two trade scripts work on, the computer's
// offer and its judgement of a proposal. The built-ins of the scripts act on it.
#pragma once
#include <cstdint>

struct TradeState {
    uint16_t* list_a;    // what the computer club gives (an offer) or club a's list
    uint16_t* list_b;    // what it asks for, or club b's list
    int32_t team_a, team_b;
    int32_t count_a, count_b;  // players in the lists
    uint16_t* roster_a;  // working copies of the two rosters while an offer is made:
    uint16_t* roster_b;  // 33 ids and the end mark; a placed player is taken out
    int32_t offer_made;
    int32_t accepted;
};
extern TradeState trade_state;

constexpr int TRADE_SIDE_MAX = 5;  // players a side

// The offer of the club in the season's offer block to the club at the offer, by the
// offer script: 1 when an offer was made (its two lists in the block).
int cpu_trade_offer();
// 1 when club b accepts the trade, by the evaluation script.
int run_trade_evaluation(int team_a, int team_b, uint16_t* list_a, uint16_t* list_b);
