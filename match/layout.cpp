#include "match/layout.h"

int16_t pbox_max_w, pbox_buf_h;
int16_t lscore_w, lscore_h;
int16_t card_w, card_h;
int16_t pause_panel_w, pause_panel_h;
int16_t posn_panel_w, posn_panel_h;

int16_t count_w, count_h;
int16_t spanel_w, spanel_h;
int16_t dueup_w, dueup_h;
int16_t dist_w, dist_h;
int16_t wind_arrow_size;
