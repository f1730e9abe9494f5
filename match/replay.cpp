/*
 * Records plays into a ring of frames and shows them again over the paused match. replay_step
 * drives both sides from one state: a broken sequence or a new launch starts a recording, later
 * calls add a frame each, and the end of play or a home run holds it. In the viewer's states the
 * same call moves the playback slot and writes a frame into the live actors and camera, so
 * replay_viewer_open must save them first and replay_viewer_close put them back. Recorded actors
 * are matched by their place in the actor list, which must not change order between recording and
 * showing.
 */
#include "match/replay.h"

#include <cstring>
#include <new>

#include "foundation/fatal.h"
#include "foundation/frame.h"
#include "foundation/options.h"
#include "foundation/projection.h"
#include "foundation/sound.h"
#include "foundation/sprfile.h"
#include "foundation/match_frame.h"
#include "foundation/pc_input.h"
#include "foundation/sprites.h"
#include "frontend/menu.h"
#include "frontend/menu_frame.h"
#include "frontend/overlay_items.h"
#include "frontend/popups.h"
#include "match/layout.h"
#include "onfield/ball.h"
#include "onfield/batting.h"
#include "onfield/camera.h"
#include "onfield/events.h"
#include "onfield/sequence.h"

ReplayBuffer* replay_buffer;
uint8_t replay_leave_flag;
int16_t replay_bar_x, replay_bar_y;

namespace {

constexpr GameEvent EV_SEQUENCE_BROKEN = 96, EV_END_OF_PLAY = 152, EV_HOME_RUN = 90;
constexpr int32_t PAUSE_SOUND = 6;
// Steps taken by one replay_step call in the fast states, against one in the plain ones.
constexpr int FAST_FRAMES = 4;

// A launched hit starts one recording, not one a frame while the ball is loose.
bool launch_seen;

bool recorded_role(uint16_t role) { return (role >= 1 && role <= 11) || role == ROLE_RUNNER || (role >= 32 && role <= 35); }

// The recorded actors in list order (the ball apart); the count.
int recorded_actors(Actor* out[REPLAY_ACTORS], Actor** ball) {
    // The index in out is the actor's slot in a frame, so a hidden actor still takes one. Actors
    // past the eighteenth are dropped and a second ball is ignored.
    int n = 0;
    *ball = nullptr;
    for (Actor* a = actor_list.head; a; a = a->next) {
        const uint16_t role = a->motion->role;
        if (!recorded_role(role)) continue;
        if (role == ROLE_BALL) {
            if (!*ball) *ball = a;
        } else if (n < REPLAY_ACTORS) {
            out[n++] = a;
        }
    }
    return n;
}

bool smooth_camera() { return game_options.camera_speed == 2; }

// Flattens whichever camera record the speed option selects. write_camera unpacks the words in
// this same order, so the lists must change together.
void read_camera(uint16_t w[CAMERA_WORDS]) {
    int16_t v[CAMERA_WORDS];
    if (smooth_camera()) {
        const SecondCameraRecord& c = camera_second;
        const int16_t s[CAMERA_WORDS] = {c.x, c.y, c.z, c.pitch, c.pitch_frac, c.yaw, c.yaw_frac, c.roll, c.roll_frac, c.fov, c.fov_frac};
        std::memcpy(v, s, sizeof v);
    } else {
        const CameraRecord& c = camera_main;
        const int16_t s[CAMERA_WORDS] = {c.x, c.y, c.z, c.pitch, c.pitch_frac, c.yaw, c.yaw_frac, c.roll, c.roll_frac, c.fov, c.fov_frac};
        std::memcpy(v, s, sizeof v);
    }
    // The cast keeps the bits: -5 is stored as 65531 and write_camera turns it back into -5.
    for (int i = 0; i < CAMERA_WORDS; ++i) w[i] = static_cast<uint16_t>(v[i]);
}

// Writes the words into the active camera; true when they differ from it.
bool write_camera(const uint16_t w[CAMERA_WORDS]) {
    uint16_t before[CAMERA_WORDS];
    read_camera(before);
    const bool changed = std::memcmp(before, w, sizeof before) != 0;
    const auto v = [w](int i) { return static_cast<int16_t>(w[i]); };
    if (smooth_camera()) {
        SecondCameraRecord& c = camera_second;
        c.x = v(0), c.y = v(1), c.z = v(2);
        c.pitch = v(3), c.pitch_frac = v(4), c.yaw = v(5), c.yaw_frac = v(6), c.roll = v(7), c.roll_frac = v(8);
        c.fov = v(9), c.fov_frac = v(10);
    } else {
        CameraRecord& c = camera_main;
        c.x = v(0), c.y = v(1), c.z = v(2);
        c.pitch = v(3), c.pitch_frac = v(4), c.yaw = v(5), c.yaw_frac = v(6), c.roll = v(7), c.roll_frac = v(8);
        c.fov = v(9), c.fov_frac = v(10);
    }
    // Asked for even when the words are unchanged; the result only tells the callers what to put
    // in redraw_all.
    request_redraw();
    request_redraw_new_view();
    camera_apply_projection();
    return changed;
}

// Until the ring wraps, the oldest frame is slot 0 and the newest is the one before write_index.
// Afterwards the slot due to be overwritten is the oldest: with newest_index 39 and write_index
// 40, it is slot 40.
int16_t oldest_slot(const ReplayBuffer& b) { return b.newest_index < 0 ? 0 : b.write_index; }
int16_t newest_slot(const ReplayBuffer& b) { return b.newest_index < 0 ? static_cast<int16_t>(b.write_index - 1) : b.newest_index; }
bool at_oldest(const ReplayBuffer& b) { return b.playback_index == oldest_slot(b); }
bool at_newest(const ReplayBuffer& b) { return b.playback_index == newest_slot(b); }

// Fills the slot apart from its sound, which replay_note_sfx may have put there since the previous
// frame.
void record_frame(ReplayBuffer& b) {
    ReplayFrame& f = b.frames[b.write_index];
    read_camera(f.camera);
    Actor* actors[REPLAY_ACTORS];
    Actor* ball;
    const int n = recorded_actors(actors, &ball);
    for (int i = 0; i < n; ++i) {
        const Actor& a = *actors[i];
        f.x[i] = a.motion->shown_x;
        f.z[i] = a.motion->shown_z;
        if (a.render->visible) {
            f.sprite_set[i] = a.render->sprite_set;
            f.frame[i] = a.render->frame;
            // Four bits for each half: render kind 6 with mirror 1 packs to 97, and show_frame
            // gets them back with >> 4 and & 15.
            f.kind[i] = static_cast<uint8_t>(a.render->render_kind << 4 | (a.motion->mirror & 15));
        } else {
            // The slot's frame and kind keep their old contents here, so a reader has to test for
            // REPLAY_HIDDEN first.
            f.sprite_set[i] = REPLAY_HIDDEN;
        }
    }
    if (ball) {
        f.ball_x = ball->motion->shown_x;
        f.ball_y = ball->motion->shown_y;
        f.ball_z = ball->motion->shown_z;
        f.ball_visible = ball->render->visible;
    }
    if (b.newest_index < 0) {
        // Filling slot 149 wraps the ring: write_index returns to 0 and newest_index becomes 149.
        // From then on both advance together, write_index staying one past the newest.
        if (++b.write_index == REPLAY_FRAMES) {
            b.write_index = 0;
            b.newest_index = REPLAY_FRAMES - 1;
        }
    } else {
        b.write_index = static_cast<int16_t>((b.write_index + 1) % REPLAY_FRAMES);
        b.newest_index = static_cast<int16_t>((b.newest_index + 1) % REPLAY_FRAMES);
    }
    // The next slot may still hold an older frame's effect, which would be heard again if none
    // were noted during the coming frame.
    b.frames[b.write_index].sound = REPLAY_NO_SOUND;
}

// Frames count from 0: with loaded at 12, frame 11 passes and frame 12 does not.
bool set_has_frame(int set, int frame) {
    return set >= 0 && set < SPRITE_SETS && sprite_sets[set].loaded > frame;
}

// Puts the frame into the actors and the camera; true when the camera moved.
bool show_frame(const ReplayFrame& f) {
    const bool moved = write_camera(f.camera);
    // The state is not REPLAY_RECORDING during playback, so replay_note_sfx stores nothing for
    // this effect.
    if (f.sound != REPLAY_NO_SOUND) play_sfx(f.sound, 0, 0);
    Actor* actors[REPLAY_ACTORS];
    Actor* ball;
    const int n = recorded_actors(actors, &ball);
    for (int i = 0; i < n; ++i) {
        Actor* a = actors[i];
        // A set that is no longer loaded, or lacks the frame, gives way to a variant. With none to
        // be had the actor is hidden for this frame, though its position is still written.
        int set = f.sprite_set[i] == REPLAY_HIDDEN ? -1 : replay_substitute_set(f.sprite_set[i], f.frame[i]);
        if (set >= 0) {
            a->render->sprite_set = static_cast<uint8_t>(set);
            a->render->frame = f.frame[i];
            a->motion->mirror = f.kind[i] & 15;
            a->render->render_kind = static_cast<uint8_t>(f.kind[i] >> 4);
            show_actor(a);
        } else {
            hide_actor(a);
        }
        a->motion->shown_x = f.x[i];
        a->motion->shown_z = f.z[i];
        set_actor_world_scale(a);
    }
    // Only the ball's position and visibility were recorded, so it appears with the sprite it has
    // now.
    if (ball) {
        ball->motion->shown_x = f.ball_x;
        ball->motion->shown_y = f.ball_y;
        ball->motion->shown_z = f.ball_z;
        if (f.ball_visible)
            show_actor(ball);
        else
            hide_actor(ball);
    }
    return moved;
}

// Moves first and then shows. It does not test for the oldest frame itself: callers check
// at_oldest or stop on the state set below. Adding 149 modulo 150 avoids a negative index, so slot
// 0 goes to 149.
bool step_back(ReplayBuffer& b) {
    b.playback_index = static_cast<int16_t>((b.playback_index + REPLAY_FRAMES - 1) % REPLAY_FRAMES);
    const bool moved = show_frame(b.frames[b.playback_index]);
    if (at_oldest(b)) b.state = REPLAY_AT_OLDEST;
    return moved;
}

// Shows first and then moves, the reverse of step_back, so turning round shows one frame twice:
// after slot 5 is shown playback_index is 6, and step_back shows 5 again.
bool step_forward(ReplayBuffer& b) {
    if (at_newest(b)) return false;
    const bool moved = show_frame(b.frames[b.playback_index]);
    b.playback_index = static_cast<int16_t>((b.playback_index + 1) % REPLAY_FRAMES);
    if (at_newest(b)) b.state = REPLAY_AT_NEWEST;
    return moved;
}

void start_recording(ReplayBuffer& b) {
    b.state = REPLAY_RECORDING;
    b.write_index = 0;
    b.newest_index = -1;
    // record_frame clears the sound of the slot after the one it writes, so slot 0 has to be
    // cleared here.
    b.frames[0].sound = REPLAY_NO_SOUND;
    record_frame(b);
}

}  // namespace

// A further call keeps the existing buffer and just resets it. The reserved room lets
// replay_viewer_open list up to 256 actors without growing the vector.
void alloc_user_demo() {
    if (!replay_buffer) {
        replay_buffer = new (std::nothrow) ReplayBuffer{};
        if (!replay_buffer) fatal_error("Error, not enough mem. for user demo.", -1);
        replay_buffer->live.visible.reserve(256);
    }
    reset_user_demo();
}

void free_user_demo() {
    delete replay_buffer;
    replay_buffer = nullptr;
}

void reset_user_demo() {
    // With this cleared, a hit still in flight counts as a new launch at the next replay_step.
    launch_seen = false;
    if (!replay_buffer) return;
    replay_buffer->state = REPLAY_EMPTY;
    replay_buffer->write_index = 0;
    replay_buffer->newest_index = -1;
}

void replay_step() {
    if (!replay_buffer) return;
    ReplayBuffer& b = *replay_buffer;
    const bool launched = ball_actor && ball_actor->motion->action == BALL_BATTED && ball_batted;
    const bool launch = launched && !launch_seen;
    // Updated in every state, so a hit already in flight when a play becomes held does not count
    // as new and record over it.
    launch_seen = launched;
    switch (b.state) {
    case REPLAY_EMPTY:
    case REPLAY_HELD:
        if (event_is_set(EV_SEQUENCE_BROKEN) || launch) start_recording(b);
        break;
    case REPLAY_RECORDING:
        // The frame is taken before the events are tested, so the one in which the play ends is
        // kept too.
        record_frame(b);
        if (event_is_set(EV_END_OF_PLAY) || event_is_set(EV_HOME_RUN)) b.state = REPLAY_HELD;
        break;
    case REPLAY_BACKWARDS:
        redraw_all = step_back(b);
        break;
    case REPLAY_FORWARDS:
        redraw_all = step_forward(b);
        break;
    case REPLAY_FAST_BACK:
    case REPLAY_FAST_FORWARD: {
        const uint32_t fast = b.state;
        bool moved = false;
        // The state test ends the run when a step reaches either end: two frames from the oldest,
        // the second step sets REPLAY_AT_OLDEST and the loop quits before step_back could wrap
        // past it. One camera change among the steps is enough to set moved.
        for (int i = 0; i < FAST_FRAMES && b.state == fast; ++i) moved |= fast == REPLAY_FAST_BACK ? step_back(b) : step_forward(b);
        redraw_all = moved;
        break;
    }
    default:
        break;
    }
}

void replay_note_sfx(int32_t id) {
    if (!replay_buffer || replay_buffer->state != REPLAY_RECORDING || id == PAUSE_SOUND) return;
    // This slot's other fields are filled by the next record_frame. It has room for one effect, so
    // a later one in the same frame replaces the earlier.
    replay_buffer->frames[replay_buffer->write_index].sound = static_cast<uint8_t>(id);
}

uint32_t replay_is_ready() { return replay_buffer && replay_buffer->state == REPLAY_HELD; }

void replay_range(uint32_t* position, uint32_t* last) {
    *position = *last = 0;
    if (!replay_buffer) return;
    const ReplayBuffer& b = *replay_buffer;
    // Before the wrap, slots and places agree. Afterwards places count from the oldest slot: with
    // write_index 40, slot 40 is place 0 and slot 39 is (39 - 40 + 150) % 150 = 149, the last.
    if (b.newest_index < 0) {
        *position = static_cast<uint32_t>(b.playback_index);
        *last = static_cast<uint32_t>(b.write_index > 0 ? b.write_index - 1 : 0);
    } else {
        *position = static_cast<uint32_t>((b.playback_index - b.write_index + REPLAY_FRAMES) % REPLAY_FRAMES);
        *last = REPLAY_FRAMES - 1;
    }
}

int replay_substitute_set(int set, int frame) {
    if (set_has_frame(set, frame)) return set;
    struct Table {
        int columns, rows;
        int16_t sets[4][3];
    };
    static constexpr Table tables[] = {
        {3, 4, {{SET_OBTAA, SET_OBTAB, SET_OBTAC}, {SET_OBTBA, SET_OBTBB, SET_OBTBC},
                {SET_OBTCA, SET_OBTCB, SET_OBTCC}, {SET_OBTDA, SET_OBTDB, SET_OBTDC}}},
        {1, 4, {{SET_DBTAA}, {SET_DBTBA}, {SET_DBTCA}, {SET_DBTDA}}},
        {3, 4, {{SET_OPTAA, SET_OPTAB, SET_OPTAC}, {SET_OPTBA, SET_OPTBB, SET_OPTBC},
                {SET_OPTCA, SET_OPTCB, SET_OPTCC}, {SET_OPTDA, SET_OPTDB, SET_OPTDC}}},
        {1, 4, {{SET_DPTAA}, {SET_DPTBA}, {SET_DPTCA}, {SET_DPTDA}}},
    };
    for (const Table& t : tables)
        for (int r = 0; r < t.rows; ++r)
            for (int c = 0; c < t.columns; ++c) {
                if (t.sets[r][c] != set) continue;
                // Variants share a column: for SET_OBTBB the sets SET_OBTAB, SET_OBTBB, SET_OBTCB
                // and SET_OBTDB are tried in that order, and the first with the frame loaded wins.
                for (int row = 0; row < t.rows; ++row)
                    if (set_has_frame(t.sets[row][c], frame)) return t.sets[row][c];
                return -1;  // only the first cell holding the set is tried
            }
    return -1;
}

namespace {

// Takes the recorded actors' live state into the snapshot, or puts it back.
void exchange_live(ReplaySnapshot& s, bool take) {
    // One lambda for both directions keeps the saved and the restored fields the same.
    const auto move = [take](auto& stored, auto& actual) {
        if (take)
            stored = actual;
        else
            actual = stored;
    };
    Actor* actors[REPLAY_ACTORS];
    Actor* ball;
    const int n = recorded_actors(actors, &ball);
    for (int i = 0; i <= REPLAY_ACTORS; ++i) {
        // Entries between the actor count and 17 stay unused. The ball has its own entry, 18,
        // whatever the count, and is skipped when there is none.
        Actor* a = i < n ? actors[i] : i == REPLAY_ACTORS ? ball : nullptr;
        if (!a) continue;
        move(s.render[i], *a->render);
        move(s.x[i], a->motion->shown_x);
        move(s.y[i], a->motion->shown_y);
        move(s.z[i], a->motion->shown_z);
        move(s.mirror[i], a->motion->mirror);
    }
}

}  // namespace

void replay_viewer_open() {
    if (!replay_buffer) return;
    ReplayBuffer& b = *replay_buffer;
    ReplaySnapshot& s = b.live;
    exchange_live(s, true);
    s.visible.clear();
    // Playback changes recorded actors only, but the viewer also shows and hides overlay actors,
    // so visibility is saved for the whole list.
    for (Actor* a = actor_list.head; a; a = a->next) s.visible.push_back(a->render->visible);
    read_camera(s.camera);
    b.state = REPLAY_FORWARDS;
    b.playback_index = oldest_slot(b);
    replay_leave_flag = 0;
}

void replay_viewer_close() {
    if (!replay_buffer) return;
    ReplayBuffer& b = *replay_buffer;
    ReplaySnapshot& s = b.live;
    // Held again, so the play can be watched once more until the next recording replaces it.
    b.state = REPLAY_HELD;
    exchange_live(s, false);
    size_t k = 0;
    // Matched by list position; actors beyond the saved count are left as they are.
    for (Actor* a = actor_list.head; a && k < s.visible.size(); a = a->next, ++k) a->render->visible = s.visible[k];
    redraw_all = write_camera(s.camera);
}

void replay_fast_back() {
    if (replay_buffer && !at_oldest(*replay_buffer)) replay_buffer->state = REPLAY_FAST_BACK;
}

void replay_step_back() {
    if (!replay_buffer || at_oldest(*replay_buffer)) return;
    redraw_all = step_back(*replay_buffer);
    // Set after the step, replacing the REPLAY_AT_OLDEST it may have left. The at_oldest test
    // above still blocks a further step.
    replay_buffer->state = REPLAY_PAUSED;
}

// Pressed during backwards play it pauses; in other states it starts that play, unless the oldest
// frame is reached, which step_back relies on its callers to check.
void replay_toggle_back() {
    if (!replay_buffer) return;
    if (replay_buffer->state == REPLAY_BACKWARDS)
        replay_buffer->state = REPLAY_PAUSED;
    else if (!at_oldest(*replay_buffer))
        replay_buffer->state = REPLAY_BACKWARDS;
}

void replay_leave() { replay_leave_flag = 1; }

void replay_toggle_forward() {
    if (!replay_buffer) return;
    if (replay_buffer->state == REPLAY_FORWARDS)
        replay_buffer->state = REPLAY_PAUSED;
    else if (!at_newest(*replay_buffer))
        replay_buffer->state = REPLAY_FORWARDS;
}

void replay_step_forward() {
    if (!replay_buffer || at_newest(*replay_buffer)) return;
    redraw_all = step_forward(*replay_buffer);
    replay_buffer->state = REPLAY_PAUSED;
}

void replay_fast_forward() {
    if (replay_buffer && !at_newest(*replay_buffer)) replay_buffer->state = REPLAY_FAST_FORWARD;
}

// The viewer.

namespace {

constexpr uint32_t BIT_PAUSE = 1u << 16, BIT_PAUSE_TWO = 1u << 19;
constexpr uint16_t TYPE_PLAY_FORWARDS = 347;
constexpr int16_t BAR_BOTTOM_GAP = 16;

constexpr MenuItemDecl control(uint16_t type, MenuAction a) {
    return MenuItemDecl{type, NODE_PLAIN, nullptr, a, nullptr, nullptr, 0, 0, 0};
}
constexpr MenuItemDecl build(MenuAction a, uint16_t state = 0) {
    return MenuItemDecl{TYPE_BUILD_ACTION, state, nullptr, a, nullptr, nullptr, 0, 0, 0};
}

// The empty item ends the list. set_cursor_start carries 347 as its state, the type of the
// play-forwards control.
const MenuItemDecl viewer_items[] = {
    control(343, replay_fast_back),     control(344, replay_step_back),    control(345, replay_toggle_back),
    control(346, replay_leave),         control(347, replay_toggle_forward), control(348, replay_step_forward),
    control(349, replay_fast_forward),  build(add_replay_bar_task),      build(set_cursor_start, TYPE_PLAY_FORWARDS),
    {},
};
const MenuItemDecl* const viewer_list[] = {viewer_items, nullptr};

// Either bit on either pad will do; a pad that is null counts as nothing pressed.
bool pause_pressed() {
    const uint32_t one = player_one_pad ? player_one_pad->pressed : 0;
    const uint32_t two = player_two_pad ? player_two_pad->pressed : 0;
    return ((one | two) & (BIT_PAUSE | BIT_PAUSE_TWO)) != 0;
}

}  // namespace

void run_replay_viewer() {
    Actor* bar = derby_status_actor;
    if (bar && bar->render->buffer) std::memset(bar->render->buffer, 0, bar->render->buffer_size);
    program_state = PS_PAUSE;
    replay_leave_flag = 0;
    // Centred across the screen: with a scaled width of 640, a bar 200 wide starts at 220.
    replay_bar_x = static_cast<int16_t>((scale_x(640) - replay_bar_width()) / 2);
    replay_bar_y = static_cast<int16_t>(scale_y(400) - replay_bar_height() - scale_h(BAR_BOTTOM_GAP));
    const uint8_t select_presses = press_to_select;
    press_to_select = 1;
    show_menu_items(viewer_list);
    replay_viewer_open();
    show_actor(bar);
    // There are two ways out: replay_leave sets the flag, or a pause press breaks before
    // end_frame. Both go on to the restoring calls after the loop.
    while (!replay_leave_flag) {
        frame_start();
        replay_step();
        menu_frame();
        if (pause_pressed()) break;
        if (game_options.cursor_mode == 1)
            show_actor(hidden_overlay_actor);
        else
            hide_actor(hidden_overlay_actor);
        end_frame(true);
        const uint32_t state = replay_buffer ? replay_buffer->state : REPLAY_EMPTY;
        // The fast states gain twice, by taking up to four steps a pass and by skipping this wait.
        if (state != REPLAY_FAST_BACK && state != REPLAY_FAST_FORWARD) wait_frame(2);
    }
    replay_viewer_close();
    press_to_select = select_presses;
    hide_actor(bar);
    menu_clear_all();
}
