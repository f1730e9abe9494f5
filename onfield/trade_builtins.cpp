// The trade built-ins of the decision scripts. Until the trade scripts' state
// is built, a yes/no one answers no and an action does nothing.
#include "builtins_table.h"
#include "onfield/script_builtins.h"

int32_t bi_t_no_offer(const int32_t*) { return 0; }
int32_t bi_t_make_offer(const int32_t*) { return 0; }
int32_t bi_t_reject(const int32_t*) { return 0; }
int32_t bi_t_accept(const int32_t*) { return 0; }
int32_t bi_t_first_asked_flagged(const int32_t*) { return BI_NO; }
int32_t bi_t_better_of_class(const int32_t*) { return BI_NO; }
int32_t bi_t_weakest_above(const int32_t*) { return BI_NO; }
int32_t bi_t_asked_rated(const int32_t*) { return BI_NO; }
int32_t bi_t_asked_flagged(const int32_t*) { return BI_NO; }
int32_t bi_t_never_132(const int32_t*) { return BI_NO; }
int32_t bi_t_given_flagged(const int32_t*) { return BI_NO; }
int32_t bi_t_counts_close(const int32_t*) { return BI_NO; }
int32_t bi_t_both_complete(const int32_t*) { return BI_NO; }
int32_t bi_t_fills_weak_spot(const int32_t*) { return BI_NO; }
int32_t bi_t_ask_best_of_class(const int32_t*) { return BI_NO; }
int32_t bi_t_give_reserve(const int32_t*) { return BI_NO; }
int32_t bi_t_given_enough_flagged(const int32_t*) { return BI_NO; }
