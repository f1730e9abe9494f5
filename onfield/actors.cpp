/*
 * Owns the actors of the match: the list they are linked in, the globals and slots that point to
 * them, and their picture buffers. add_actor builds an actor from four separate blocks and
 * remove_actor takes it apart again. Buffers have their own cycle: alloc_actor_buffers walks the
 * finished list, and free_actor_buffers must run before it is called again or the actors are
 * removed. The rest sets team and skin shades and converts render records to and from their saved
 * layout.
 */
#include "onfield/actors.h"

#include <cstring>

#include "engine/platform/memory.h"
#include "foundation/atom.h"
#include "onfield/ball.h"
#include "onfield/base_running.h"
#include "onfield/batting.h"
#include "onfield/sequence.h"
#include "onfield/catcher.h"
#include "onfield/fielder.h"
#include "onfield/pitcher.h"
#include "onfield/umpires.h"
#include "onfield/side_change.h"
#include "foundation/fatal.h"
#include "foundation/sprites.h"
#include "match/overlays.h"
#include "frontend/text.h"
#include "league/players.h"
#include "match/match_state.h"

ActorList actor_list;
// Kept in step with the list by add_actor, remove_actor and reset_actors.
uint8_t actor_count;

// These single pointers each have a row in actor_role_table, and reset_actors clears them through
// it. A new one needs a row there too.
Actor* catcher_actor;
Actor* pitcher_actor;
Actor* infielder_actors[4];
Actor* outfielder_actors[3];
Actor* ball_actor;
Actor* batter_actor;
Actor* ball_shadow_actor;
Actor* fielder_marker_actor;
Actor* catch_marker_actor;
Actor* pitch_cursor_actor;
Actor* pitch_meter_actor;
Actor* pitcher_box_actor;
Actor* line_score_actor;
Actor* count_box_actor;
Actor* face_actor;
Actor* radar_gun_actor;
Actor* diamond_actor;
Actor* batting_cursor_actor;
Actor* pause_panel_actor;
Actor* derby_status_actor;
Actor* hidden_overlay_actor;
Actor* pitching_help_actor;
Actor* signals_actor;
Actor* umpire_actors[4];
Actor* catcher_mitt_actor;
Actor* swing_gauge_actor;
Actor* ball_pointer_actor;
Actor* batter_card_actor;
Actor* score_panel_actor;
Actor* due_up_actor;
Actor* wind_panel_actor;
Actor* distance_panel_actor;

// Roles with several actors at once. The role table points only at the first slot of each array,
// so the removing and resetting code must handle the whole arrays itself.
Actor* runner_slots[4];
Actor* banner_slots[3];
Actor* marker_slots[5];
Actor* help_overlay_slots[4];

// The update routines come with the roles' own modules.
const ActorRoleEntry actor_role_table[ACTOR_ROLES] = {
    {&catcher_actor, catcher_update},   // 1
    {&pitcher_actor, pitcher_update},   // 2
    {&infielder_actors[0], first_base_update},   // 3 first base
    {&infielder_actors[1], second_base_update},  // 4 second base
    {&infielder_actors[2], shortstop_update},    // 5 shortstop
    {&infielder_actors[3], third_base_update},   // 6 third base
    {&outfielder_actors[0], outfielder_update},   // 7 right field
    {&outfielder_actors[1], center_field_update}, // 8 centre field
    {&outfielder_actors[2], left_field_update},   // 9 left field
    {&ball_actor, ball_update},             // 10
    {&batter_actor, batter_update},           // 11
    {&ball_shadow_actor, ball_shadow_update},      // 12
    {&fielder_marker_actor, fielder_marker_update},   // 13
    {&catch_marker_actor, catch_marker_update},     // 14
    {&pitch_cursor_actor, pitch_target_cursor_update},     // 15
    {&pitch_meter_actor, pitch_meter_update},      // 16
    {&pitcher_box_actor, pitcher_box_update},      // 17
    {&line_score_actor, line_score_update},       // 18
    {&count_box_actor, count_box_update},        // 19
    {&face_actor, face_picture_update},             // 20
    {&radar_gun_actor, radar_gun_update},        // 21
    {&diamond_actor, diamond_update},          // 22
    {&banner_slots[0], banner_update},        // 23
    {&batting_cursor_actor, batting_cursor_update},   // 24
    {&pause_panel_actor, hidden_actor_update},        // 25
    {&derby_status_actor, derby_status_update},       // 26
    {&hidden_overlay_actor, hidden_overlay_update},   // 27
    {&marker_slots[0], runner_marker_update},        // 28
    {&runner_slots[0], runner_update},        // 29
    {&pitching_help_actor, pitching_help_update},    // 30
    {&signals_actor, signals_update},          // 31
    {&umpire_actors[0], umpire_update},       // 32 home
    {&umpire_actors[1], umpire_update},       // 33 first
    {&umpire_actors[2], umpire_update},       // 34 second
    {&umpire_actors[3], umpire_update},       // 35 third
    {&catcher_mitt_actor, catcher_mitt_update},  // 36
    {&swing_gauge_actor, swing_gauge_update},      // 37
    {&help_overlay_slots[0], zone_corner_update},  // 38
    {&ball_pointer_actor, ball_holder_marker_update},     // 39
    {&batter_card_actor, batter_card_update},      // 40
    {&score_panel_actor, score_panel_update},      // 41
    {&due_up_actor, due_up_update},           // 42
    {&wind_panel_actor, wind_panel_update},       // 43
    {&distance_panel_actor, distance_panel_update},   // 44
};

// Roles count from 1 and the table from 0: role 29 reads entry 28, the first runner slot. A role
// outside the table gives null, so callers with an unchecked role must test for it.
const ActorRoleEntry* actor_role(int role) {
    if (role < 1 || role > ACTOR_ROLES) return nullptr;
    return &actor_role_table[role - 1];
}

namespace {

// The zero fill matters: add_actor sets only a few fields and leaves the rest, such as the buffer
// pointers, at 0.
void* alloc_record(size_t size) {
    void* block = MEM_Alloc(size, 0);
    if (!block) fatal_error("MEM_Alloc failed in add_actor", -1);
    std::memset(block, 0, size);
    return block;
}

template <size_t N>
void clear_slot(Actor* (&slots)[N], const Actor* actor) {
    // The slots are references, so the assignment empties the array entry itself. An actor that is
    // in none of them changes nothing.
    for (Actor*& slot : slots)
        if (slot == actor) slot = nullptr;
}

template <size_t N>
void clear_all(Actor* (&slots)[N]) {
    for (Actor*& slot : slots) slot = nullptr;
}

}  // namespace

// Returns the actor without entering it in its role's global or slot; that is left to the caller.
// It has no picture buffer until alloc_actor_buffers runs.
Actor* add_actor(uint16_t role, uint16_t action, ActorUpdate update) {
    ++actor_count;
    auto* render = static_cast<ActorRender*>(alloc_record(sizeof(ActorRender)));
    auto* sequence = static_cast<ActorSequence*>(alloc_record(sizeof(ActorSequence)));
    auto* motion = static_cast<ActorMotion*>(alloc_record(sizeof(ActorMotion)));
    Actor* actor = my_AddAtom(&actor_list.head, &actor_list.tail, sizeof(Actor));
    motion->role = role;
    motion->action = action;
    actor->update = update;
    actor->render = render;
    actor->sequence = sequence;
    actor->motion = motion;
    render->frame = static_cast<uint8_t>(role);
    render->render_kind = RENDER_WORLD;
    render->visible = 1;
    sequence->animation = ANIM_NONE;
    // Called last, when the role and all three records are attached to the actor.
    set_actor_world_size(actor);
    return actor;
}

// Frees the actor's three records and its list entry. The picture buffer is not freed here; it
// belongs to alloc_actor_buffers and free_actor_buffers.
void remove_actor(Actor* actor) {
    clear_slot(marker_slots, actor);
    clear_slot(runner_slots, actor);
    clear_slot(banner_slots, actor);
    clear_slot(help_overlay_slots, actor);
    --actor_count;
    // With the only actor gone nothing may stay pointed at, so the list ends, slots and role
    // globals are all cleared together.
    if (actor_list.head == actor && actor_list.tail == actor) reset_actors();
    MEM_Free(actor->motion);
    MEM_Free(actor->render);
    MEM_Free(actor->sequence);
    remove_atom(actor);
}

void destroy_actors() {
    for (Actor* a = actor_list.head; a;) {
        // Read first, since remove_actor frees the entry that holds the link.
        Actor* next = a->next;
        remove_actor(a);
        a = next;
    }
    // Also covers a list that was empty from the start, where the loop clears nothing.
    reset_actors();
}

// Forgets the actors without freeing them, so their memory must be released separately.
// Infielders, outfielders and umpires need no clear_all, as each of their slots has its own row in
// the role table.
void reset_actors() {
    actor_list = {};
    actor_count = 0;
    clear_all(runner_slots);
    clear_all(banner_slots);
    clear_all(marker_slots);
    clear_all(help_overlay_slots);
    for (const ActorRoleEntry& entry : actor_role_table) *entry.global = nullptr;
}

// A null actor is accepted here and in hide_actor, so callers may pass a role's global that is not
// filled.
void show_actor(Actor* actor) {
    if (actor && actor->render) actor->render->visible = 1;
}

void hide_actor(Actor* actor) {
    if (actor && actor->render) actor->render->visible = 0;
}

// Gives each actor a buffer large enough for the biggest frame of its role. Old pointers are
// overwritten without being freed, so earlier buffers must already have been released.
void alloc_actor_buffers() {
    for (Actor* a = actor_list.head; a; a = a->next) {
        ActorRender* r = a->render;
        r->decoded_frame = ACTOR_NO_FRAME;
        int role = a->motion->role;
        if (shares_panel_buffer(role)) {
            // The sharing roles use the derby status actor's buffer, which is allocated in this
            // same pass. That actor must therefore come before them in the list, or the pointer is
            // still null and the fatal error follows.
            r->buffer = derby_status_actor ? derby_status_actor->render->buffer : nullptr;
            r->buffer_size = r->buffer ? derby_status_actor->render->buffer_size : 0;
            if (!r->buffer) fatal_error("Couldn't get decomp buff for an actor", -1);
            continue;
        }
        int16_t w = 0, h = 0;
        // The frame size is multiplied by colour_mode, so 1000 with a mode of 2 takes 2000 bytes.
        // A change of mode needs new buffers.
        uint32_t size = static_cast<uint32_t>(actor_max_frame_size(static_cast<int16_t>(role), &w, &h)) *
                        colour_mode;
        r->buffer = nullptr;
        r->buffer_size = size;
        // A role without frames of its own keeps a null buffer; that is not an error.
        if (size == 0) continue;
        r->buffer = static_cast<uint8_t*>(MEM_Alloc(size, 0));
        if (!r->buffer) fatal_error("Couldn't init mem. for actor.", -1);
        std::memset(r->buffer, 0, size);
    }
}

void free_actor_buffers() {
    for (Actor* a = actor_list.head; a; a = a->next) {
        ActorRender* r = a->render;
        // A sharing actor only borrows the panel's buffer.
        if (!shares_panel_buffer(a->motion->role) && r->buffer) MEM_Free(r->buffer);
        // An overlay's picture and a decoded frame lie in the buffer: they go with it.
        if (r->picture == r->buffer) r->picture = nullptr;
        // Only pointers into the buffer are dropped; a frame decoded elsewhere stays. The
        // comparison needs the old address, so the buffer pointer is cleared after it.
        if (r->decoded == r->buffer) r->decoded = nullptr;
        r->buffer = nullptr;
        r->buffer_size = 0;
    }
}

void home_away_shades(uint8_t* fielding_base, uint8_t* batting_base) {
    // The visitors bat in the top half, so the fielders then wear the home shade and the batting
    // side the visitors'.
    const bool top = half_inning == 0;
    *fielding_base = top ? SHADE_HOME : SHADE_VISITORS;
    *batting_base = top ? SHADE_VISITORS : SHADE_HOME;
}

// Stores a shade in every actor according to the half inning, so it has to run again when the
// sides change or actors are added.
void set_actor_shading() {
    uint8_t fielding, batting;
    home_away_shades(&fielding, &batting);
    for (Actor* a = actor_list.head; a; a = a->next) {
        const uint16_t role = a->motion->role;
        // The mitt is an actor of its own and must match the catcher's shade.
        if ((role >= ROLE_CATCHER && role <= ROLE_LEFT_FIELD) || role == ROLE_CATCHER_MITT)
            set_actor_shade(a, fielding);
        else if (role == ROLE_BATTER || role == ROLE_RUNNER)
            set_actor_shade(a, batting);
        else if (role >= 31 && role <= ROLE_UMPIRE_THIRD)
            set_actor_shade(a, SHADE_HOME);
        else
            a->motion->shade = SHADE_NO_TEAM;
    }
}

void set_actor_shade(Actor* actor, uint8_t base) {
    // Skin codes 0..3 (bits 6-7 of the body byte) give offsets 0, 2, 1, 1; an actor
    // without a player has code 0.
    static constexpr uint8_t SKIN_OFFSET[4] = {0, 2, 1, 1};
    // The id is tested first because actors such as umpires may have no player to look up.
    const uint16_t id = actor->motion->player_id;
    // The shift drops the lower six bits: a body byte of 0x40 gives code 1 and offset 2, 0x80
    // gives code 2 and offset 1.
    const int skin = is_player_id(id) ? player_of(id).bytes[PB_BODY] >> 6 : 0;
    actor->motion->shade = static_cast<uint8_t>(base + SKIN_OFFSET[skin]);
}

// Allocation and freeing both rely on this one list. If they disagreed, a borrowed buffer would be
// freed twice or an own one not at all.
bool shares_panel_buffer(int role) {
    return role == ROLE_PITCHER_BOX || role == ROLE_LINE_SCORE || role == ROLE_PAUSE_PANEL ||
           role == ROLE_BATTER_CARD;
}

// The native record has the saved layout around its three pointers.
static_assert(offsetof(ActorRender, buffer) == offsetof(ActorRenderDisk, buffer));
// Everything from buffer_size to the third byte counted from byte121 must be as long as the saved
// tail, because both converters copy it as one block. A field added there breaks the saved layout
// and stops the build here.
static_assert(offsetof(ActorRender, byte121) + 3 - offsetof(ActorRender, buffer_size) ==
              ACTOR_RENDER_DISK_SIZE - offsetof(ActorRenderDisk, buffer_size));
// The record is copied in two parts, before and after the pointers, since pointer sizes may differ
// between the native and the saved record.
constexpr size_t RENDER_HEAD = offsetof(ActorRender, buffer);
constexpr size_t RENDER_TAIL = ACTOR_RENDER_DISK_SIZE - offsetof(ActorRenderDisk, buffer_size);

void actor_render_to_disk(const ActorRender& r, uint8_t out[ACTOR_RENDER_DISK_SIZE]) {
    std::memcpy(out, &r, RENDER_HEAD);
    // The pointer fields are saved as zeros: addresses mean nothing once the record is loaded
    // again.
    std::memset(out + RENDER_HEAD, 0, offsetof(ActorRenderDisk, buffer_size) - RENDER_HEAD);
    std::memcpy(out + offsetof(ActorRenderDisk, buffer_size), &r.buffer_size, RENDER_TAIL);
}

// The loaded record has its old buffer_size but no buffer, so the two agree only after
// alloc_actor_buffers has set both.
void actor_render_from_disk(const uint8_t in[ACTOR_RENDER_DISK_SIZE], ActorRender* r) {
    std::memcpy(r, in, RENDER_HEAD);
    r->buffer = r->decoded = r->picture = nullptr;
    std::memcpy(&r->buffer_size, in + offsetof(ActorRenderDisk, buffer_size), RENDER_TAIL);
}
