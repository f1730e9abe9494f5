// Camera placements that frame a fielding play: lists of ground points to keep
// in view, the placement that sees them all, the corner views and a search
// along a line of cameras.
#pragma once
#include <cstdint>

#include "onfield/camera.h"

struct GroundPoint {
    int16_t x, z;
};
constexpr GroundPoint POINT_LIST_END = {32767, 32767};
constexpr int POINT_LIST_SIZE = 51;  // the end entry included

// Points ended by POINT_LIST_END.
struct PointList {
    GroundPoint p[POINT_LIST_SIZE];
};
void clear_points(PointList* list);
// Adding to a full list does nothing.
void add_point(PointList* list, int16_t x, int16_t z);
int point_count(const PointList* list);

// The points of smallest x, smallest z, largest x and largest z (the first on ties).
struct PointExtremes {
    GroundPoint min_x, min_z, max_x, max_z;
};
PointExtremes point_extremes(const PointList* list);
// The point farthest from home plate by approximate distance; false for an empty list.
bool farthest_point(const PointList* list, GroundPoint* out);
// The largest and smallest bearing of the points seen from `from` (points equal
// to it skipped); false when no point is left.
struct BearingRange {
    int16_t max_bearing, min_bearing;
    GroundPoint max_point, min_point;
};
bool bearing_range(GroundPoint from, const PointList* list, BearingRange* out);
// The largest x cos + z sin over the list (cos and sin in Q8) and its point.
bool max_projection(const PointList* list, int32_t cos_q8, int32_t sin_q8, int32_t* value, GroundPoint* point);

// A camera that keeps every point of the list in view with `margin` degrees to
// spare, behind the farthest point; the default view (3600, 480, 3600), pitch 13,
// yaw 225, not placed, when the points give no bearings. The yaw is the camera's.
struct PlacedCamera {
    int16_t x, y, z;
    int16_t pitch, yaw;
    bool placed;
};
PlacedCamera place_camera_for_points(const PointList* list, int16_t margin);

// The corner view (presets 3 to 6) of the quadrant of (x, z) round (520, 520).
CameraView corner_view(int16_t x, int16_t z);

// The first of `steps` cameras in equal steps from `camera` towards `end` from
// which both corners of the list's bounding box are visible, else `end`; the
// result is also left in `camera`.
CameraView search_view(int steps, const PointList* list, CameraView* camera, const CameraView& end);

// The points of a fielding play (the chaser, the landing and rest points when
// deep, the landing point, the bases when asked, the ball) and the camera that sees them.
PlacedCamera frame_points(uint32_t include_bases, int16_t x, int16_t z, uint32_t deep);
// frame_points' camera, or the fallback when it would stand beyond the fence.
CameraView place_with_fallback(uint32_t include_bases, int16_t x, int16_t z, uint32_t deep, const CameraView& fallback);
// A view from behind home that sees the catcher's play.
CameraView catcher_play_view();
// Chooses and starts the camera of a fielding play around (x, z): mode 0 the
// corner view, 1 near, 2 and 3 far, 4 with the bases; delay and frames go to
// the camera move.
void frame_fielding_play(int16_t x, int16_t z, uint32_t mode, uint32_t deep, uint32_t delay, uint32_t frames,
                         uint32_t spare);
