// Until the screens are built: the screens still to come open nothing, their
// item families leave their items without a box and draw nothing, and the
// pre-match book starts the exhibition at once.
#include "frontend/frontend_seams.h"

#include "frontend/attract.h"
#include "frontend/calendar.h"
#include "frontend/credits.h"
#include "frontend/derby.h"
#include "frontend/item_draw.h"
#include "frontend/leaders_screen.h"
#include "frontend/main_loop.h"
#include "frontend/main_menu.h"
#include "frontend/menu.h"
#include "frontend/next_game.h"
#include "frontend/overlay_items.h"
#include "frontend/park_chooser.h"
#include "frontend/record_screen.h"
#include "frontend/roster_book.h"
#include "frontend/roster_items.h"
#include "frontend/season_items.h"
#include "frontend/season_slots.h"
#include "frontend/standings_screen.h"

const char* last_front_end_action;
uint32_t front_end_action_calls;

void draw_overlay_item(const ItemDraw& d) { clear_node_box(d.node); }

