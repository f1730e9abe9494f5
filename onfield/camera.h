// The cameras: the main camera that moves drive, the second camera that chases
// it smoothly and is drawn with the SMOOTH setting, the presets, timed moves,
// the opening flights, the view-cone tests and the stadium parts to draw.
#pragma once
#include <cstdint>

// Angles are whole degrees 0..359 with 1/256 fractions; positions are inches.
struct CameraRecord {
    int16_t x, y, z;
    int16_t pitch, pitch_frac;
    int16_t yaw, yaw_frac;
    int16_t roll, roll_frac;
    int16_t fov, fov_frac;
};

struct SecondCameraRecord {
    int16_t x, y, z;
    int16_t x_frac, y_frac, z_frac;
    int16_t pitch, yaw, roll;
    int16_t pitch_frac, yaw_frac, roll_frac;
    int16_t fov, fov_frac;
};

struct CameraTarget {
    int16_t x, y, z;
    int16_t pitch, yaw, roll;
    int16_t pitch_frac, yaw_frac, roll_frac;
    int16_t fov;
};

// A view in whole values: a preset row, the saved camera.
struct CameraView {
    int16_t x, y, z;
    int16_t pitch, yaw, roll;
    int16_t fov;
};

constexpr int CAMERA_PRESETS = 14;
extern const CameraView camera_presets[CAMERA_PRESETS];

extern CameraRecord camera_main;
extern SecondCameraRecord camera_second;
extern CameraTarget camera_target;
extern uint8_t camera_moving;      // a timed move of the main camera runs
extern uint8_t camera_move_delay;  // ticks before a started move begins
extern uint8_t camera_flip;        // the move starts by turning the camera round
extern int32_t camera_second_jump; // the second camera takes the target at the next step
extern uint8_t camera_changed;     // the view changed: the background is drawn again
extern CameraView camera_saved;

// A timed move: progress, the per-tick steps and the current values of x, y, z,
// pitch, yaw, roll and field of view, in 1/256 units.
struct CameraMove {
    int16_t elapsed, length;
    int32_t step[7];
    int32_t value[7];
    int16_t turn_x, turn_z;  // where a turning move puts the camera first
    int16_t curve_kind, d1, a1, flag, d2, a2;  // kept with the move; they change nothing
};
extern CameraMove camera_move;

// The smooth chase: the last horizontal step (1/256 inch) and the frames it has grown.
struct CameraChase {
    int32_t last_step;
    int16_t growing;
};
extern CameraChase camera_chase;

// The stadium parts to draw from where the camera stands: the fence (never),
// the left-field and the right-field stands.
extern uint8_t show_fence, show_stands_left, show_stands_right;

void camera_set_main(int16_t x, int16_t y, int16_t z, int16_t pitch, int16_t pitch_frac, int16_t yaw,
                     int16_t yaw_frac, int16_t roll, int16_t roll_frac, int16_t fov, int16_t fov_frac);
void camera_set_second(int16_t x, int16_t y, int16_t z, int16_t pitch, int16_t pitch_frac, int16_t yaw,
                       int16_t yaw_frac, int16_t roll, int16_t roll_frac, int16_t fov, int16_t fov_frac);
// The drawn camera at once, remembered as the target.
void camera_set(int16_t x, int16_t y, int16_t z, int16_t pitch, int16_t pitch_frac, int16_t yaw, int16_t yaw_frac,
                int16_t roll, int16_t roll_frac, int16_t fov, int16_t fov_frac);
// The main camera at once, remembered as the target.
void camera_place(int16_t x, int16_t y, int16_t z, int16_t pitch, int16_t pitch_frac, int16_t yaw, int16_t yaw_frac,
                  int16_t roll, int16_t roll_frac, int16_t fov, int16_t fov_frac);

// Starts a timed move over `frames` frames after `delay` ticks; nothing when the
// drawn camera is already there. The camera setting scales the frames.
void camera_move_towards(int16_t x, int16_t y, int16_t z, int16_t pitch, int16_t yaw, int16_t roll, int16_t fov,
                         int16_t frames, int16_t curve_kind, int16_t d1, int16_t a1, int16_t flag, int16_t d2,
                         int16_t a2, int16_t spare, int16_t delay);
// A cut at the next camera step (the fractions are ignored).
void camera_move_to(int16_t x, int16_t y, int16_t z, int16_t pitch, int16_t pitch_frac, int16_t yaw,
                    int16_t yaw_frac, int16_t roll, int16_t roll_frac, int16_t fov);
void camera_to_preset(int n);
void camera_stop_move();
// One frame of the cameras: the running move, then the smooth chase.
void camera_update();

void camera_save();
void camera_restore();

// The drawn camera: the second with the SMOOTH setting, else the main.
bool camera_at_preset(int n);
bool target_is_preset(int n);
bool camera_moving_to_preset(int n);
// Within 200 inches of the preset on each axis, its yaw and roll within 2 degrees.
bool camera_near_preset(int n);

void get_camera_params(int16_t* x, int16_t* y, int16_t* z, int16_t* pitch, int16_t* yaw, int16_t* roll,
                       int16_t* fov);
int16_t camera_heading();

// The two flights of the match opening.
struct CameraPath {
    int32_t end_fov, frames, speed;
    int32_t start_angle, start_radius, end_radius;
    int32_t start_cx, start_cz, end_cx, end_cz;
    int32_t start_height, end_height;
    int32_t start_pitch, end_pitch;
    int32_t start_yaw, end_yaw;
};
extern const CameraPath batting_side_opening;
extern const CameraPath fielding_side_opening;

struct CameraPathPoint {
    int16_t x, y, z;
    int16_t pitch, pitch_frac;
    int16_t yaw;
    int16_t fov;
};
CameraPathPoint camera_path_point(int32_t frame, const CameraPath& path);
void camera_path_start(const CameraPath& path);

// Visibility of a point from a camera: inside the view cone and not nearer than
// where the lower screen edge meets the ground.
struct FieldPoint {
    int16_t x, y, z;
};
bool camera_sees(int16_t x, int16_t y, int16_t z);
bool point_visible_from(FieldPoint p, int16_t cx, int16_t cy, int16_t cz, int16_t pitch, int16_t yaw,
                        int16_t yaw_frac, int16_t fov);
bool in_view_cone(FieldPoint p, int16_t cx, int16_t cz, int16_t yaw, int16_t fov);
int32_t near_ground_distance(int16_t fov, int16_t pitch, int16_t height);

void offset_by_angle(int16_t angle, int16_t distance, int16_t* x, int16_t* z);
int16_t wrap_degrees(int32_t a);
void wrap_degrees_in_place(int16_t* a);

// Recomputes the three stadium-part flags for a camera at (x, z).
void update_stadium_flags(int16_t x, int16_t z);
// Every camera record and flag back to its start-up state.
void reset_cameras();
