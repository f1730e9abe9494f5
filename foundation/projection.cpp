/*
 * Turns the drawn camera into a view matrix and a perspective for the game view, and takes world
 * points through them to the screen. Single points use view_matrix and gfx_view directly, so they
 * follow camera_build_view_matrix at once. Sprites use the copy in sprite_projector instead, which
 * changes only when projector_update runs; until it has been given a view, project_sprite refuses
 * every sprite.
 */
#include "foundation/projection.h"

#include <cmath>

#include "engine/render/view.h"
#include "foundation/frame.h"
#include "foundation/modes.h"
#include "foundation/options.h"
#include "onfield/actors.h"
#include "onfield/camera.h"

namespace {

constexpr float kTwoPi = 6.2831855f;
Vector3 axis_x(1, 0, 0);
Vector3 axis_y(0, 1, 0);
const Vector3 flip_z_scale(1, 1, -1);

// The fraction counts 256ths of a degree: 45 and 128 give 45.5.
float Degrees(int16_t whole, int16_t fraction) { return whole + fraction / 256.0f; }

}  // namespace

Projector sprite_projector{};
Matrix4 view_matrix = Matrix4::Identity();

CameraPose active_camera_pose() {
    if (game_options.camera_speed == 2) {
        const SecondCameraRecord& c = camera_second;
        return {c.x + c.x_frac / 256.0f,           c.y + c.y_frac / 256.0f,       c.z + c.z_frac / 256.0f,
                Degrees(c.pitch, c.pitch_frac),     Degrees(c.yaw, c.yaw_frac),    Degrees(c.roll, c.roll_frac),
                Degrees(c.fov, c.fov_frac)};
    }
    // The main camera's position is in whole units; only its angles carry fractions.
    const CameraRecord& c = camera_main;
    return {float(c.x),
            float(c.y),
            float(c.z),
            Degrees(c.pitch, c.pitch_frac),
            Degrees(c.yaw, c.yaw_frac),
            Degrees(c.roll, c.roll_frac),
            Degrees(c.fov, c.fov_frac)};
}

void camera_build_view_matrix() {
    const CameraPose c = active_camera_pose();
    // A point meets these factors from last to first: it is moved relative to the camera, turned
    // back by yaw, then by pitch, and its z is flipped last. Changing the order changes the view.
    Matrix4 v = Matrix4::Scale(flip_z_scale);
    v = v * Matrix4::Rotation(axis_x, -c.pitch * kTwoPi / 360);
    v = v * Matrix4::Rotation(axis_y, -c.yaw * kTwoPi / 360);
    v = v * Matrix4::Translation(Vector3(-c.x, -c.y, -c.z));
    view_matrix = v;
    if (gfx_view) IK3d_ViewSetCameraMatrix(gfx_view, &view_matrix);
    redraw_all = 1;
}

void set_view_perspective(float near_plane, float far_plane, float fov_degrees) {
    if (gfx_view) IK3d_ViewSetPerspective(gfx_view, near_plane, far_plane, fov_degrees / 360 * kTwoPi);
}

void camera_apply_projection() { set_view_perspective(10.0f, 40000.0f, active_camera_pose().fov); }

int32_t screen_coordinate(float v) {
    // Both limits come before the cast, because converting a float outside the integer's range is
    // undefined.
    if (!(v > -32768.0f)) return -32768;  // NaN too
    if (v > 32767.0f) return 32767;
    return static_cast<int32_t>(v);
}

bool project_to_screen(int16_t x, int16_t y, int16_t z, int16_t* sx, int16_t* sy) {
    if (!gfx_view) return false;
    const Vector3 p = view_matrix * Vector3(x, y, z);
    const float point[3] = {p.x, p.y, p.z};
    float q[4];
    // q[3] is the divisor for the perspective, so zero must leave before the divisions.
    if (IK3d_ViewProjectPoint(q, point, gfx_view) != 0 || q[3] == 0) return false;
    *sx = static_cast<int16_t>(screen_coordinate(q[0] / q[3]));
    *sy = static_cast<int16_t>(screen_coordinate(q[1] / q[3]));
    return q[3] > 0;
}

void projector_update(K3dView* view) {
    Projector& p = sprite_projector;
    p.view = view;
    // A null view is stored first, which switches project_sprite off; the other fields keep their
    // old values.
    if (!view) return;
    IK3d_ViewGetHalfSize(view, &p.half_width, &p.half_height);
    int32_t x = 0, y = 0, w = 0, h = 0;
    IK3d_ViewGetRect(&x, &y, &w, &h, view);
    p.centre_x = x + w / 2.0f;
    p.centre_y = y + h / 2.0f;
    IK3d_ViewGetCameraMatrix(&p.camera, view);
}

int project_sprite(ActorRender* r) {
    const Projector& pr = sprite_projector;
    // Cleared first so that every early return leaves the sprite marked as out of view, whatever
    // its old rectangle holds.
    r->projected = 0;
    if (!pr.view) return 0;
    const Vector3 p = pr.camera * Vector3(r->world_x, r->world_y, r->world_z);
    const float point[3] = {p.x, p.y, p.z};
    float q[4];
    if (IK3d_ViewProjectPoint(q, point, pr.view) != 0 || q[3] == 0) return 0;
    const float k = 1 / q[3], d = q[2] * k;
    // Written as a negated test so that a NaN depth is refused too.
    if (!(d >= 0 && d < 1)) return 0;
    const float X = q[0] * k, Y = q[1] * k;
    // Scaled sprites shrink with the divisor. With half_width 320 and q[3] 640, fx is 0.5, so a
    // sprite 40 wide, anchored at 20 and projected to X 100, spans 90 to 110. Unscaled ones take
    // their world size as pixels.
    const float fx = r->scale_with_distance ? pr.half_width * k : 1, fy = r->scale_with_distance ? pr.half_height * k : 1;
    r->screen_x0 = X - r->anchor_x * fx;
    r->screen_y0 = Y - r->anchor_y * fy;
    r->screen_x1 = X + (r->world_w - r->anchor_x) * fx;
    r->screen_y1 = Y + (r->world_h - r->anchor_y) * fy;
    r->depth = d;
    r->projected = 1;
    return 1;
}
