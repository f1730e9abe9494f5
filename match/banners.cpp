#include "match/banners.h"

const char* const banner_texts[BANNER_KINDS] = {
    "GOOD CATCH!",      "GREAT HIT!",         "STRIKE!",           "BALL!",
    "OUT!",             "SAFE!",              "FOUL BALL!",        "HOMER!!!",
    "ALMOST!",          "TIP BALL!",          "GROUND RULE DOUBLE!", "GET READY!!",
    "BOBBLED!",         "INFIELD FLY RULE!",  "AUTO FIELDING OFF!", "FASTBALL!",
    "CURVE!",           "SLIDER!",            "CUTFAST!",          "FORKBALL!",
    "CHANGEUP!",        "SCREWBALL!",         "SINKER!",           "KNUCKLE!",
    "NEW FIELDER AVAILABLE!",
};

// Seam: the match overlays draw the face.
void blit_overlay_picture(Actor*) {}
