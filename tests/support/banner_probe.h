// What the banner actors show: tests free them first (hide_all_banners), raise
// something and look at the banners that came up.
#pragma once
#include "match/banners.h"
#include "onfield/actors.h"

namespace bannerprobe {

// Banner actors now raised.
inline int Raised() {
    int n = 0;
    for (Actor* a = actor_list.head; a; a = a->next)
        if (a->motion->role == ROLE_BANNER && a->motion->action != 100) ++n;
    return n;
}

// The centre x of a raised banner's box.
inline int CentreX(const Actor* banner) { return banner->motion->x + banner->render->picture_w / 2; }

}  // namespace bannerprobe
