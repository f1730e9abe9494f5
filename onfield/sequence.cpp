#include "onfield/sequence.h"

#include "onfield/actors.h"

namespace {
constexpr WorldSize PLAYER = {24, 72};
constexpr WorldSize OVERLAY = {6, 6};
constexpr WorldSize MARKER = {72, 24};
constexpr WorldSize PANEL = {12, 12};
}  // namespace

const WorldSize role_world_size[45] = {
    {0, 0},                                                          // no role
    PLAYER, PLAYER, PLAYER, PLAYER, PLAYER, PLAYER, PLAYER, PLAYER, PLAYER,  // 1-9 fielders
    {4, 4},                                                          // 10 ball
    PLAYER,                                                          // 11 batter
    {6, 6},                                                          // 12 ball shadow
    MARKER, MARKER,                                                  // 13, 14 markers
    OVERLAY, OVERLAY, OVERLAY, OVERLAY, OVERLAY, OVERLAY, OVERLAY, OVERLAY,  // 15-22
    {144, 48},                                                       // 23 banner
    {28, 15},                                                        // 24
    OVERLAY, OVERLAY, OVERLAY,                                       // 25-27
    OVERLAY,                                                         // 28 runner markers
    PLAYER,                                                          // 29 base runner
    OVERLAY, OVERLAY,                                                // 30, 31
    PLAYER, PLAYER, PLAYER, PLAYER,                                  // 32-35 umpires
    PLAYER,                                                          // 36 the mitt
    OVERLAY, OVERLAY,                                                // 37, 38
    {4, 4},                                                          // 39
    PANEL, PANEL, PANEL, PANEL, PANEL,                               // 40-44
};

void set_actor_world_size(Actor* actor) {
    uint16_t role = actor->motion->role;
    const WorldSize& size = role_world_size[role < 45 ? role : 0];
    actor->render->world_w = size.w;
    actor->render->world_h = size.h;
}
