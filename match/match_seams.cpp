// Until the batting-side overlays, the pause menus, the replay, the commentary,
// network play and tapes are built: those overlays hide themselves (the batting
// cursor aims at the middle of the zone),
// the menus leave the match as it is, and no peer or tape speaks.
#include "engine/platform/pads.h"
#include "foundation/options.h"
#include "foundation/sprites.h"
#include "match/commentary.h"
#include "match/layout.h"
#include "match/overlays.h"
#include "match/pause_menu.h"
#include "match/replay.h"
#include "frontend/frontend_seams.h"
#include "frontend/main_loop.h"
#include "match/match_queries.h"
#include "onfield/actors.h"
#include "onfield/count.h"
#include "onfield/events.h"
#include "onfield/pitch.h"
#include "onfield/pitcher.h"








