// The actor drawing pass of a match frame: every visible actor's sprite placed
// in the world, projected, sorted far to near and drawn in render layers, the
// ground markers as dithered triangles, the overlays' own pictures, and the
// video board's live picture of the field.
#pragma once
#include <cstdint>

#include "engine/platform/dv.h"
#include "foundation/sprites.h"

struct Actor;

constexpr int ACTOR_PASS_MAX = 59;  // actors sorted a frame
constexpr int SPAN_ROWS = 110;      // rows of a marker triangle

// Render kinds with a pass of their own.
constexpr uint8_t RENDER_OWN_PICTURE_A = 4, RENDER_BANNERS = 5, RENDER_OWN_PICTURE_B = 6, RENDER_ON_TOP = 7,
                  RENDER_OWN_PICTURE_C = 8, RENDER_AT_HOT_SPOT = 9;

// The left and right x of each row of the triangle being filled.
extern int32_t span_left[SPAN_ROWS];
extern int32_t span_right[SPAN_ROWS];

// The three ground markers' draw counters (roles 39, 13, 14), and the phase and
// angle of roles 13 and 14.
struct MarkerState {
    uint32_t counter[3];
    int32_t phase[2];
    int32_t angle[2];
};
extern MarkerState marker_state;

// The sprite's world position, pixel size and anchor for this frame.
void place_actor_sprite(Actor* actor, int16_t x, int16_t y, int16_t z);

// Inserts the actor into the array of `count` by depth, far first, after the
// actors of equal depth; returns the new count.
int insert_by_depth(Actor** array, int count, Actor* actor);

// The marker triangle of a role-39, 13 or 14 actor this frame: its turn,
// radius and colour; steps the marker's counter, phase and angle.
struct MarkerShape {
    int32_t angle, radius;
    uint8_t colour;
};
MarkerShape step_marker(Actor* marker);

// Where a world sprite is drawn from its projected rectangle: the frame's
// place and size on screen, and whether it is the actor's own picture.
struct SpritePlacement {
    int32_t x, y, w, h;
    bool own_picture;
};
SpritePlacement place_on_screen(const Actor* actor, const SpriteImage* frame);

// Fills rows of the spans into a locked 16-bit target on alternate pixels:
// row r (screen row top + r) from span_left to span_right - 1 where row + x is odd.
void fill_spans_dithered_on(SpriteImage* target, int32_t rows, int32_t top, uint16_t pixel);

// Places every visible world sprite at its actor's shown position.
void project_visible_actors();
// Projects, sorts and draws the actors into the back buffer (locked for the
// pass), with the video board's live picture when hardware 3D is on.
void render_actor_pass();
void draw_actors(Actor** array, int layer, int count);
void draw_actor_layer(uint8_t kind);

// A dithered triangle on the ground round (x, z), turned by angle; nothing
// when a corner lies behind the camera or the top is off the screen.
void draw_shadow_triangle(int16_t x, int16_t y, int16_t z, int32_t angle, uint8_t colour, int32_t radius);
// The spans of the triangle in the menu palette's colour, into the locked back buffer.
void fill_spans_dithered(int32_t rows, int32_t top, uint8_t colour);

// While the stadium is drawn again: a 64 x 64 sample of the back buffer
// becomes the board's picture, in the display's own pixel format.
void update_video_board();

DvObject* find_image_node(DvDatabase* db, const char* name);
DvObject* find_format_node(DvDatabase* db, const char* name);
