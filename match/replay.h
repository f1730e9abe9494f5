// The instant replay: every play recorded into a ring of 150 frames, held when
// the play is over, and shown again by the viewer with its recorder controls.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "onfield/actors.h"

constexpr int REPLAY_FRAMES = 150;
constexpr int REPLAY_ACTORS = 18;
constexpr uint8_t REPLAY_HIDDEN = 'I';
constexpr uint8_t REPLAY_NO_SOUND = 255;
constexpr int CAMERA_WORDS = 11;

enum ReplayState : uint32_t {
    REPLAY_EMPTY = 0,
    REPLAY_RECORDING = 1,
    REPLAY_PAUSED = 2,
    REPLAY_BACKWARDS = 3,
    REPLAY_FORWARDS = 4,
    REPLAY_FAST_BACK = 5,
    REPLAY_FAST_FORWARD = 6,
    REPLAY_HELD = 7,
    REPLAY_AT_NEWEST = 8,
    REPLAY_AT_OLDEST = 9,
};

// One recorded frame, in memory only.
struct ReplayFrame {
    int16_t x[REPLAY_ACTORS];  // previous-position x of each recorded actor
    int16_t z[REPLAY_ACTORS];
    uint8_t sprite_set[REPLAY_ACTORS];  // REPLAY_HIDDEN when the actor was not visible
    uint8_t frame[REPLAY_ACTORS];
    uint8_t kind[REPLAY_ACTORS];  // render kind << 4 | mirror
    int16_t ball_x, ball_y, ball_z;
    uint8_t ball_visible;
    uint8_t sound;  // the effect played during the frame, REPLAY_NO_SOUND for none
    uint16_t camera[CAMERA_WORDS];
};
static_assert(sizeof(ReplayFrame) == 156);
static_assert(offsetof(ReplayFrame, ball_x) == 126 && offsetof(ReplayFrame, camera) == 134);

// The live state the viewer puts back: the recorded actors' (entry 18 the
// ball's) render records and previous positions, every actor's visibility and
// the camera.
struct ReplaySnapshot {
    ActorRender render[REPLAY_ACTORS + 1];
    int16_t x[REPLAY_ACTORS + 1], y[REPLAY_ACTORS + 1], z[REPLAY_ACTORS + 1];
    uint8_t mirror[REPLAY_ACTORS + 1];
    std::vector<uint8_t> visible;  // by actor-list order
    uint16_t camera[CAMERA_WORDS];
};

struct ReplayBuffer {
    uint32_t state;
    int16_t write_index;     // the slot the next frame goes to
    int16_t playback_index;  // the viewer's slot
    int16_t newest_index;    // -1 until the ring wraps, then the newest slot
    ReplaySnapshot live;
    ReplayFrame frames[REPLAY_FRAMES];
};
extern ReplayBuffer* replay_buffer;  // null outside a match's display

// One step of the replay; the last step of every actor pass, and the viewer's.
void replay_step();
// The effect being played goes into the frame being recorded (never the pause sound, 6).
void replay_note_sfx(int32_t id);
// 1 while a finished play is held.
uint32_t replay_is_ready();
// The viewer's place in the ring and its last place, for the position bar.
void replay_range(uint32_t* position, uint32_t* last);

// The replay buffer: allocated (and reset) at a match's 3D set-up, freed at its end.
void alloc_user_demo();
void free_user_demo();
void reset_user_demo();

// The viewer: opening takes the snapshot and starts playing forwards from the
// oldest frame; closing holds the play again and puts the live state back.
void replay_viewer_open();
void replay_viewer_close();
// The recorded set, or a loaded variant that has the frame; -1 when none has it.
int replay_substitute_set(int set, int frame);

// The viewer over the paused match: the held play shown again with its
// controls until they leave or a pause button is pressed; the live state is
// put back afterwards.
void run_replay_viewer();
// The screen origin of the viewer's control bar.
extern int16_t replay_bar_x, replay_bar_y;

// The viewer's controls.
void replay_fast_back();
void replay_step_back();
void replay_toggle_back();
void replay_leave();
void replay_toggle_forward();
void replay_step_forward();
void replay_fast_forward();
extern uint8_t replay_leave_flag;
