// Actors: the actor list, its four records, the role table and the actors'
// sprite buffers. Everything that moves or is drawn in a match is an actor.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>

struct Actor;
using ActorUpdate = void (*)(Actor*);

// Drawing state. Native; its saved form is ActorRenderDisk.
struct ActorRender {
    float world_x, world_y, world_z;  // sprite position in inches
    uint32_t after_position[2];       // cleared by the sprite placement
    uint32_t frame_w, frame_h;        // current frame size in pixels
    uint32_t scale_with_distance;     // 1: size and anchor are in inches, else pixels
    float world_w, world_h;  // world size of the current frame in inches
    uint32_t word40[2];
    float anchor_x, anchor_y;  // world offset of the frame's anchor point
    uint32_t projected;  // 1 when the last projection put the sprite in view
    uint32_t word60;
    float screen_x0, screen_y0, screen_x1, screen_y1;  // projected rectangle
    float depth;         // of the projected anchor, 0 near .. 1 far
    uint32_t word84;
    uint8_t* buffer;    // sprite decompression buffer, own or shared; null when none
    uint8_t* decoded;   // the decoded image drawn this frame
    uint8_t* picture;   // the actor's own 8-bit picture (overlays)
    uint32_t buffer_size;
    uint16_t picture_w, picture_h;
    uint16_t shown_w, shown_h;  // the size the picture is drawn at
    uint8_t sprite_set;
    uint8_t decoded_set;  // set and frame last decoded into the buffer
    uint8_t byte114;
    uint8_t frame;
    uint8_t decoded_frame;  // 255: nothing decoded yet
    uint8_t facing;         // 0..7, 45-degree sectors
    uint8_t visible;
    uint8_t render_kind;    // drawing pass; 3 the normal world sprite
    uint8_t shared_buffer;  // 1 while the frame is drawn from another actor's buffer
    uint8_t byte121[3];
};

constexpr uint8_t ACTOR_NO_FRAME = 255;
constexpr uint8_t RENDER_WORLD = 3;

// The saved form of ActorRender: 124 little-endian bytes; the three pointer
// words are written as 0 and read as null.
struct ActorRenderDisk {
    float world[3];
    uint32_t after_position[2];
    uint32_t frame_w, frame_h;
    uint32_t word28;
    float world_w, world_h;
    uint32_t word40[2];
    float anchor[2];
    uint32_t word56[2];
    float screen[4];
    uint32_t word80[2];
    uint32_t buffer, decoded, picture;
    uint32_t buffer_size;
    uint16_t picture_w, picture_h, shown_w, shown_h;
    uint8_t sprite_set, decoded_set, byte114, frame, decoded_frame, facing, visible, render_kind,
        shared_buffer;
    uint8_t byte121[3];
};
static_assert(sizeof(ActorRenderDisk) == 124);
static_assert(offsetof(ActorRenderDisk, frame_w) == 20);
static_assert(offsetof(ActorRenderDisk, world_w) == 32);
static_assert(offsetof(ActorRenderDisk, anchor) == 48);
static_assert(offsetof(ActorRenderDisk, screen) == 64);
static_assert(offsetof(ActorRenderDisk, buffer) == 88);
static_assert(offsetof(ActorRenderDisk, buffer_size) == 100);
static_assert(offsetof(ActorRenderDisk, picture_w) == 104);
static_assert(offsetof(ActorRenderDisk, sprite_set) == 112);
static_assert(offsetof(ActorRenderDisk, frame) == 115);
static_assert(offsetof(ActorRenderDisk, shared_buffer) == 120);
static_assert(std::endian::native == std::endian::little, "saved records are little-endian");

constexpr size_t ACTOR_RENDER_DISK_SIZE = sizeof(ActorRenderDisk);
void actor_render_to_disk(const ActorRender& render, uint8_t out[ACTOR_RENDER_DISK_SIZE]);
void actor_render_from_disk(const uint8_t in[ACTOR_RENDER_DISK_SIZE], ActorRender* render);

// Animation state; byte for byte as saved.
struct ActorSequence {
    uint8_t animation;  // 0..130, ANIM_NONE for none
    uint8_t pair;       // pair index in the script
    uint8_t sprite_set;
    uint8_t pose;
    uint8_t opcode;            // sequence opcode 1..27
    uint8_t frames_per_group;  // frames per view group
    uint8_t ticks_left;
};
static_assert(sizeof(ActorSequence) == 7);
constexpr uint8_t ANIM_NONE = 131;

// Position, movement and game state; byte for byte as saved. Words are inches
// and ticks unless said.
struct ActorMotion {
    uint16_t word0, word2;
    uint16_t move_clock;
    int16_t x, y, z;  // y is the height above the ground
    uint16_t frac_x, frac_y, frac_z;  // 1/256 inch
    int16_t target_x, target_y, target_z;
    int16_t start_x, start_y, start_z;
    int16_t shown_x, shown_y, shown_z;  // where the sprite is drawn
    int16_t vel_x, vel_y, vel_z;        // inches per tick, integer parts
    uint16_t vel_frac_x, vel_frac_y, vel_frac_z;
    uint16_t role;
    uint16_t action;
    uint16_t sub_state;
    uint16_t value;      // used by overlays
    uint16_t player_id;  // 0xFFFF none
    uint16_t word58;     // used by the pitcher
    uint16_t charged_player;   // runner: the player charged with the run
    uint8_t base_code;         // runner: base x 2, + 1 while running on
    uint8_t start_base_code;   // runner: base code when the play began
    uint8_t off_base;          // runner: leading off his base
    uint8_t mirror;            // 1 draws the sprite mirrored left to right
    uint8_t byte66, byte67;
    uint8_t bat_flags[2];
    uint8_t byte70;
    uint8_t out;          // runner: he is out
    uint8_t must_return;  // runner: must go back to his base
    uint8_t shade;        // palette shade 0..7
    uint8_t unearned;     // a run he scores is unearned
    uint8_t byte75;
};
static_assert(sizeof(ActorMotion) == 76);
static_assert(offsetof(ActorMotion, x) == 6);
static_assert(offsetof(ActorMotion, frac_x) == 12);
static_assert(offsetof(ActorMotion, target_x) == 18);
static_assert(offsetof(ActorMotion, start_x) == 24);
static_assert(offsetof(ActorMotion, shown_x) == 30);
static_assert(offsetof(ActorMotion, vel_x) == 36);
static_assert(offsetof(ActorMotion, vel_frac_x) == 42);
static_assert(offsetof(ActorMotion, role) == 48);
static_assert(offsetof(ActorMotion, player_id) == 56);
static_assert(offsetof(ActorMotion, base_code) == 62);
static_assert(offsetof(ActorMotion, mirror) == 65);
static_assert(offsetof(ActorMotion, bat_flags) == 68);
static_assert(offsetof(ActorMotion, out) == 71);
static_assert(offsetof(ActorMotion, shade) == 73);
static_assert(offsetof(ActorMotion, unearned) == 74);

// One node of the actor list; its two links come first, as in every atom.
struct Actor {
    Actor* prev;
    Actor* next;
    ActorUpdate update;
    ActorRender* render;
    ActorSequence* sequence;
    ActorMotion* motion;
};

struct ActorList {
    Actor* head;
    Actor* tail;
};
extern ActorList actor_list;
extern uint8_t actor_count;

// Role codes.
constexpr int ACTOR_ROLES = 44;
enum ActorRole : uint16_t {
    ROLE_CATCHER = 1,
    ROLE_PITCHER = 2,
    ROLE_FIRST_BASE = 3,
    ROLE_LEFT_FIELD = 9,
    ROLE_BALL = 10,
    ROLE_BATTER = 11,
    ROLE_BALL_SHADOW = 12,
    ROLE_FIELDER_MARKER = 13,
    ROLE_CATCH_MARKER = 14,
    ROLE_PITCHER_BOX = 17,
    ROLE_LINE_SCORE = 18,
    ROLE_BANNER = 23,
    ROLE_PAUSE_PANEL = 25,
    ROLE_DERBY_STATUS = 26,
    ROLE_RUNNER_MARKER = 28,
    ROLE_RUNNER = 29,
    ROLE_PITCHING_HELP = 30,
    ROLE_UMPIRE_HOME = 32,
    ROLE_UMPIRE_THIRD = 35,
    ROLE_CATCHER_MITT = 36,
    ROLE_HELP_OVERLAY = 38,
    ROLE_BALL_POINTER = 39,
    ROLE_BATTER_CARD = 40,
};

// The actor globals through which the game reaches its actors.
extern Actor* catcher_actor;
extern Actor* pitcher_actor;
extern Actor* infielder_actors[4];   // roles 3..6: first, second, short, third
extern Actor* outfielder_actors[3];  // roles 7..9: right, centre, left
extern Actor* ball_actor;
extern Actor* batter_actor;
extern Actor* ball_shadow_actor;
extern Actor* fielder_marker_actor;
extern Actor* catch_marker_actor;
extern Actor* pitch_cursor_actor;
extern Actor* pitch_meter_actor;
extern Actor* pitcher_box_actor;
extern Actor* line_score_actor;
extern Actor* count_box_actor;
extern Actor* face_actor;
extern Actor* radar_gun_actor;
extern Actor* diamond_actor;
extern Actor* batting_cursor_actor;
extern Actor* pause_panel_actor;
extern Actor* derby_status_actor;
extern Actor* hidden_overlay_actor;
extern Actor* pitching_help_actor;
extern Actor* signals_actor;
extern Actor* umpire_actors[4];  // roles 32..35: home, first, second, third
extern Actor* catcher_mitt_actor;
extern Actor* swing_gauge_actor;
extern Actor* ball_pointer_actor;
extern Actor* batter_card_actor;
extern Actor* score_panel_actor;
extern Actor* due_up_actor;
extern Actor* wind_panel_actor;
extern Actor* distance_panel_actor;

// Roles with several actors; the role table names the first of each.
extern Actor* runner_slots[4];
extern Actor* banner_slots[3];
extern Actor* marker_slots[5];
extern Actor* help_overlay_slots[4];

// One row per role code 1..44 (index role - 1): the role's actor global and
// its update routine.
struct ActorRoleEntry {
    Actor** global;
    ActorUpdate update;
};
extern const ActorRoleEntry actor_role_table[ACTOR_ROLES];

// The role's row, or null for a code outside 1..44.
const ActorRoleEntry* actor_role(int role);

Actor* add_actor(uint16_t role, uint16_t action, ActorUpdate update);
void remove_actor(Actor* actor);
void destroy_actors();
void reset_actors();
void show_actor(Actor* actor);
void hide_actor(Actor* actor);

// Palette shades: kit base 0 for the home side and 3 for the visitors, plus the
// player's skin offset; 6 for actors without team colours.
constexpr uint8_t SHADE_HOME = 0, SHADE_VISITORS = 3, SHADE_NO_TEAM = 6;
void set_actor_shading();
void set_actor_shade(Actor* actor, uint8_t base);
void home_away_shades(uint8_t* fielding_base, uint8_t* batting_base);

// Roles 17, 18, 25 and 40 draw into the role-26 actor's buffer.
bool shares_panel_buffer(int role);
// Gives every actor its sprite decompression buffer, sized for its role.
void alloc_actor_buffers();
void free_actor_buffers();
