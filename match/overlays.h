// The update routines of the match overlays.
#pragma once

// Declares the per-actor update routines of the overlays, which share one signature: each takes
// the actor it works on and returns nothing. A forward declaration of Actor is enough, since it is
// used through pointers here, and includers need not pull in its definition.
struct Actor;

// The number after each routine rises down the list but has gaps, such as 24 to 28, so it cannot
// be derived from the position.
void fielder_marker_update(Actor* actor);       // 13
void pitch_target_cursor_update(Actor* actor);  // 15
void pitch_meter_update(Actor* actor);          // 16
void pitcher_box_update(Actor* actor);          // 17
void line_score_update(Actor* actor);           // 18
void count_box_update(Actor* actor);            // 19
void face_picture_update(Actor* actor);         // 20
void radar_gun_update(Actor* actor);            // 21
void diamond_update(Actor* actor);              // 22
void banner_update(Actor* actor);               // 23
void batting_cursor_update(Actor* actor);       // 24
void runner_marker_update(Actor* actor);        // 28
void pitching_help_update(Actor* actor);        // 30
void signals_update(Actor* actor);              // 31
void swing_gauge_update(Actor* actor);          // 37
void zone_corner_update(Actor* actor);          // 38
void ball_holder_marker_update(Actor* actor);   // 39
void batter_card_update(Actor* actor);          // 40
void score_panel_update(Actor* actor);          // 41
void due_up_update(Actor* actor);               // 42
void wind_panel_update(Actor* actor);           // 43
void distance_panel_update(Actor* actor);       // 44
