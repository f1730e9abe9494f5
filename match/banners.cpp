#include "match/banners.h"

#include "onfield/actors.h"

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

BannerCall last_banner;
uint32_t banner_calls;

// Seam: the banner overlays show it.
void show_banner(uint8_t kind, int16_t ticks, int16_t x, int16_t y) {
    last_banner = {kind, ticks, x, y};
    ++banner_calls;
}

void hide_all_banners() {
    for (Actor* a = actor_list.head; a; a = a->next)
        if (a->motion->role == ROLE_BANNER && a->motion->action != 100) hide_actor(a);
}
