/*
 * Runs the two trade scripts, one that makes an offer for a computer club and one that judges a
 * proposed trade. cpu_trade_offer and run_trade_evaluation fill trade_state, run their script and
 * return the result it left there. The bi_t_ built-ins are the scripts' access to that state: some
 * answer questions about the lists, others move players from the roster copies into them. The
 * copies exist only during an offer, so the state has to be set up before a built-in is called.
 */
#include "league/trade_scripts.h"

#include "builtins_table.h"
#include "engine/platform/memory.h"
#include "foundation/fatal.h"
#include "foundation/stream_hold.h"
#include "league/players.h"
#include "league/season.h"
#include "league/trades.h"
#include "onfield/script_builtins.h"
#include "onfield/scripts.h"

TradeState trade_state;

namespace {

constexpr int ROSTER_COPY = 34;

uint8_t rating_of(uint16_t id) { return player_of(id).bytes[PB_RATING]; }
uint8_t code_of(uint16_t id) { return player_position_code(player_of(id).bytes); }
bool trade_flagged(uint16_t id) { return (player_of(id).bytes[PB_FLAGS] & PF_TRADE) != 0; }
int32_t answer(bool yes) { return yes ? BI_YES : BI_NO; }

// Calls f(id) for each player of a list up to its end mark (at most 50 entries).
template <typename F>
void each_player(const uint16_t* list, F f) {
    if (!list) return;
    for (int i = 0; i < TRADE_LIST_WALK && list[i] != TRADE_LIST_END; ++i)
        if (list[i] != NO_PLAYER && is_player_id(list[i])) f(static_cast<uint16_t>(list[i] & PLAYER_ID_MASK));
}

int players_in(const uint16_t* list) {
    int n = 0;
    each_player(list, [&](uint16_t) { ++n; });
    return n;
}

int flagged_in(const uint16_t* list) {
    int n = 0;
    each_player(list, [&](uint16_t id) { n += trade_flagged(id); });
    return n;
}

// Places the player in the list: no when it holds five already or he is not in his
// roster copy; else he is taken out of the copy and the list stays ended.
bool place(uint16_t* list, int32_t* count, uint16_t* roster, int id) {
    // Blanking the roster entry keeps a later search from picking the same player again. After a
    // fifth player the end mark goes to index 5, so a list needs room for six entries.
    if (id < 0 || *count >= TRADE_SIDE_MAX || !list || !roster) return false;
    const int at = find_in_trade_list(static_cast<uint16_t>(id), roster);
    if (at < 0) return false;
    roster[at] = NO_PLAYER;
    list[(*count)++] = static_cast<uint16_t>(id & PLAYER_ID_MASK);
    list[*count] = TRADE_LIST_END;
    return true;
}
bool place_a(int id) { return place(trade_state.list_a, &trade_state.count_a, trade_state.roster_a, id); }
bool place_b(int id) { return place(trade_state.list_b, &trade_state.count_b, trade_state.roster_b, id); }

bool rosters_held() { return trade_state.roster_a && trade_state.roster_b; }

// Positions that fill a need: the same code, an infielder for an IF, an outfielder
// for an OF.
bool fills_position(uint8_t need, uint8_t code) {
    // The match runs one way: need 11 accepts code 4, but need 4 does not accept code 11.
    if (code == need) return true;
    if (need == 11) return code >= 2 && code <= 5;
    if (need == 10) return code >= 6 && code <= 8;
    return false;
}

// The stream hold covers only the loading. If loading fails nothing runs, and the caller returns
// the 0 it put in the trade state: no offer, or no acceptance. The scripts are freed in either
// case.
void run_with_scripts(int (*run)()) {
    stream_hold_begin();
    const int loaded = trade_scripts_load();
    stream_hold_end();
    if (loaded) run();
    trade_scripts_free();
}

}  // namespace

int cpu_trade_offer() {
    TradeState& t = trade_state;
    uint16_t* cpu_list = season_record.offer_cpu_list;
    uint16_t* human_list = season_record.offer_human_list;
    cpu_list[0] = human_list[0] = TRADE_LIST_END;
    t = TradeState{};
    t.list_a = cpu_list;
    t.list_b = human_list;
    t.team_a = static_cast<int32_t>(season_record.offer_cpu_team);
    t.team_b = static_cast<int32_t>(season_record.offer_human_team);
    // The copies hold 33 ids and the end mark. They are set to null after the script, which makes
    // the built-ins that need them answer no from then on.
    t.roster_a = static_cast<uint16_t*>(MEM_Alloc(ROSTER_COPY * sizeof(uint16_t), 0));
    t.roster_b = static_cast<uint16_t*>(MEM_Alloc(ROSTER_COPY * sizeof(uint16_t), 0));
    if (!t.roster_a || !t.roster_b) fatal_error("MEM_Alloc failed in cpu_trade_offer", -1);
    get_team_roster(t.team_a, t.roster_a);
    get_team_roster(t.team_b, t.roster_b);
    run_with_scripts(run_trdoffr_script);
    MEM_Free(t.roster_a);
    MEM_Free(t.roster_b);
    t.roster_a = t.roster_b = nullptr;
    return t.offer_made;
}

int run_trade_evaluation(int team_a, int team_b, uint16_t* list_a, uint16_t* list_b) {
    TradeState& t = trade_state;
    // No roster copies are made here, so built-ins that check rosters_held() answer no during an
    // evaluation. accepted starts at 0, so a script that gives no verdict rejects the trade.
    t = TradeState{list_a, list_b, team_a, team_b, 0, 0, nullptr, nullptr, 0, 0};
    t.count_a = players_in(list_a);
    t.count_b = players_in(list_b);
    run_with_scripts(run_trdeval_script);
    return t.accepted;
}

// The built-ins.

int32_t bi_t_no_offer(const int32_t*) {
    trade_state.offer_made = 0;
    return 0;
}

int32_t bi_t_make_offer(const int32_t*) {
    TradeState& t = trade_state;
    t.offer_made = 0;
    // Each side needs 1 to 4 players to reach the roster check; an empty side or one of five
    // leaves offer_made at 0.
    if (t.count_a > 0 && t.count_a < TRADE_SIDE_MAX && t.count_b > 0 && t.count_b < TRADE_SIDE_MAX) {
        t.list_a[t.count_a] = TRADE_LIST_END;
        t.list_b[t.count_b] = TRADE_LIST_END;
        t.offer_made = bi_t_both_complete(nullptr) == BI_YES;
    }
    return 0;
}

int32_t bi_t_reject(const int32_t*) {
    trade_state.accepted = 0;
    return 0;
}

int32_t bi_t_accept(const int32_t*) {
    trade_state.accepted = 1;
    return 0;
}

int32_t bi_t_first_asked_flagged(const int32_t*) {
    const uint16_t* b = trade_state.list_b;
    if (!b || b[0] == NO_PLAYER || b[0] == TRADE_LIST_END || !is_player_id(b[0])) return BI_NO;
    return answer(trade_flagged(b[0]));
}

// Gives the best bench player of the first asked player's class, if he is rated above the weakest
// of that class on the other club's bench. The copies are searched, so players already placed do
// not count.
int32_t bi_t_better_of_class(const int32_t*) {
    TradeState& t = trade_state;
    const uint16_t* b = t.list_b;
    if (!rosters_held() || b[0] == NO_PLAYER || b[0] == TRADE_LIST_END || !is_player_id(b[0])) return BI_NO;
    const int cls = position_class_of(code_of(b[0]));
    const int best = nth_of_class(t.roster_a, cls, TF_NOT_IN_LINEUP, 1, 0);
    const int weakest = nth_of_class(t.roster_b, cls, TF_NOT_IN_LINEUP, 0, 0);
    if (best < 0 || weakest < 0 || rating_of(static_cast<uint16_t>(weakest)) >= rating_of(static_cast<uint16_t>(best)))
        return BI_NO;
    return answer(place_a(best));
}

int32_t bi_t_weakest_above(const int32_t* args) {
    TradeState& t = trade_state;
    if (!rosters_held()) return BI_NO;
    // args[0] counts from 1: 1 takes the lowest-rated bench player, while 0 becomes rank -1, which
    // finds nobody.
    const int u = nth_of_class(t.roster_b, CLASS_ANY, TF_NOT_IN_LINEUP, 0, args[0] - 1);
    if (u < 0) return BI_NO;
    const int cls = position_class_of(code_of(static_cast<uint16_t>(u)));
    const uint8_t floor = rating_of(static_cast<uint16_t>(u));
    const int best = nth_of_class(t.roster_a, cls, 0, 1, 0);
    if (best < 0 || rating_of(static_cast<uint16_t>(best)) < floor) return BI_NO;
    int v = best;
    // Looks upward for the lowest rating strictly above the floor: with floor 60 and ratings 55,
    // 60, 64 and 80 it takes 64. If the best only equals the floor, he is kept.
    for (int n = 0;; ++n) {
        const int id = nth_of_class(t.roster_a, cls, 0, 0, n);
        if (id < 0) break;
        if (rating_of(static_cast<uint16_t>(id)) > floor) {
            v = id;
            break;
        }
    }
    if (trade_flagged(static_cast<uint16_t>(v))) return BI_NO;
    return answer(place_a(v));
}

int32_t bi_t_asked_rated(const int32_t* args) {
    const TradeState& t = trade_state;
    if (!t.list_b) return BI_NO;
    for (int i = 0; i < t.count_b && i < TRADE_LIST_WALK; ++i) {
        const uint16_t id = t.list_b[i];
        if (id == TRADE_LIST_END) break;
        if (id != NO_PLAYER && is_player_id(id) && rating_of(id) >= args[0]) return BI_YES;
    }
    return BI_NO;
}

int32_t bi_t_asked_flagged(const int32_t*) { return answer(flagged_in(trade_state.list_b) > 0); }

int32_t bi_t_never_132(const int32_t*) { return BI_NO; }

int32_t bi_t_given_flagged(const int32_t*) { return answer(flagged_in(trade_state.list_a) > 0); }

int32_t bi_t_counts_close(const int32_t*) {
    // Only the asked side is limited: three asked for one given passes, four for one does not.
    return answer(players_in(trade_state.list_b) <= players_in(trade_state.list_a) + 2);
}

int32_t bi_t_both_complete(const int32_t*) {
    const TradeState& t = trade_state;
    if (!t.list_a || !t.list_b) return BI_NO;
    // What one club gives is what the other gets, so the lists change places between the two
    // calls.
    return answer(trade_keeps_team_valid(t.team_b, t.list_b, t.list_a) &&
                  trade_keeps_team_valid(t.team_a, t.list_a, t.list_b));
}

// Reads the roster afresh because no copies exist during an evaluation. For each of the three
// lowest-rated players, only the first given player who fits the position is compared: with
// args[0] at 5, a weak spot rated 50 needs at least 55.
int32_t bi_t_fills_weak_spot(const int32_t* args) {
    const TradeState& t = trade_state;
    uint16_t roster[34];
    get_team_roster(t.team_b, roster);
    for (int n = 0; n < 3; ++n) {
        const int u = nth_of_class(roster, CLASS_ANY, 0, 0, n);
        if (u < 0) break;
        const uint8_t need = code_of(static_cast<uint16_t>(u));
        int match = -1;
        each_player(t.list_a, [&](uint16_t id) {
            if (match < 0 && fills_position(need, code_of(id))) match = id;
        });
        if (match >= 0 && rating_of(static_cast<uint16_t>(match)) >= rating_of(static_cast<uint16_t>(u)) + args[0])
            return BI_YES;
    }
    return BI_NO;
}

int32_t bi_t_ask_best_of_class(const int32_t* args) {
    TradeState& t = trade_state;
    if (!rosters_held()) return BI_NO;
    const int u = nth_of_class(t.roster_a, CLASS_NON_PITCHER, TF_NOT_IN_LINEUP, 0, args[0] - 1);
    if (u < 0) return BI_NO;
    const int cls = position_class_of(code_of(static_cast<uint16_t>(u)));
    const int v = nth_of_class(t.roster_b, cls, TF_NOT_IN_LINEUP, 1, 0);
    if (v < 0 || rating_of(static_cast<uint16_t>(u)) >= rating_of(static_cast<uint16_t>(v))) return BI_NO;
    return answer(place_b(v));
}

int32_t bi_t_give_reserve(const int32_t* args) {
    TradeState& t = trade_state;
    // Arguments 1 to 8 reach slots 25 to 32, the reserve. Slot 33 is the end mark and is refused.
    const int slot = 24 + args[0];
    if (!rosters_held() || slot < 0 || slot >= 33) return BI_NO;
    const uint16_t id = t.roster_a[slot];
    if (id == NO_PLAYER || !is_player_id(id)) return BI_NO;
    return answer(place_a(id & PLAYER_ID_MASK));
}

int32_t bi_t_given_enough_flagged(const int32_t*) {
    return answer(flagged_in(trade_state.list_a) >= flagged_in(trade_state.list_b));
}
