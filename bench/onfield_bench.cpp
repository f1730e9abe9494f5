// On-field services: the generator, the computer's swing, the animation player
// over a match's actors, the smooth chase, the visibility test and the camera
// placement for a full point list.
#include <benchmark/benchmark.h>

#include <vector>

#include "foundation/options.h"
#include "match/game_frame.h"
#include "onfield/anim.h"
#include "onfield/camera.h"
#include "onfield/events.h"
#include "onfield/field_view.h"
#include "onfield/launch.h"
#include "onfield/random.h"

namespace {

// Times on-field routines one by one, each on fixed input prepared before its loop. The first two
// make a million calls per iteration, so a result in milliseconds reads directly as nanoseconds
// per call. The others count one pass or call per iteration. Several set global camera, event or
// step state, so each prepares what it relies on.
void BM_Rand16(benchmark::State& state) {
    for (auto _ : state)
        for (int i = 0; i < 1000000; ++i) benchmark::DoNotOptimize(rand16());
}
BENCHMARK(BM_Rand16)->Unit(benchmark::kMillisecond);

void BM_CpuContact(benchmark::State& state) {
    CpuSwingInput in{};
    in.hit_rating[0] = in.hit_rating[1] = in.hit_rating[2] = 500;
    in.spray_right = 30, in.spray_middle = 40, in.grounder = 40, in.liner = 30;
    in.bat_speed = 400, in.power = 40;
    ContactResult out{};
    for (auto _ : state) {
        for (int i = 0; i < 1000000; ++i) {
            cpu_contact(&in, &out);
            benchmark::DoNotOptimize(out);
        }
    }
}
BENCHMARK(BM_CpuContact)->Unit(benchmark::kMillisecond);

void BM_AnimAdvance60Actors(benchmark::State& state) {
    std::vector<ActorSequence> seqs(60, ActorSequence{ANIM_NONE, 0, 0, 0, 0, 0, 0});
    // The animation numbers are the even ones from 0 to 118, all different; the remainder would
    // only take effect from i = 66.
    for (size_t i = 0; i < seqs.size(); ++i) anim_start(static_cast<uint8_t>(i * 2 % 131), &seqs[i], 1);
    // A fixed step is set by hand so that every pass advances by the same amount; reset_sim_steps
    // follows the loop.
    physics_step = {7, 0, 7, 0};
    for (auto _ : state) {
        // Each pass starts with empty event lists, so events cannot pile up over the iterations.
        reset_event_lists();
        for (ActorSequence& s : seqs) benchmark::DoNotOptimize(anim_advance(&s));
    }
    reset_sim_steps();
}
BENCHMARK(BM_AnimAdvance60Actors);

void BM_SmoothChase(benchmark::State& state) {
    game_options.camera_speed = 2;
    reset_cameras();
    reset_event_lists();
    bool out = false;
    for (auto _ : state) {
        // Once a move ends, the next one starts the other way, first to preset 9, then back to 0.
        // The loop therefore keeps timing a camera in motion, with the occasional start of a move
        // included.
        if (!camera_moving) {
            out = !out;
            const CameraView& p = camera_presets[out ? 9 : 0];
            camera_move_towards(p.x, p.y, p.z, p.pitch, p.yaw, p.roll, p.fov, 25, 0, 0, 0, 0, 0, 0, 0, 0);
        }
        camera_update();
    }
}
BENCHMARK(BM_SmoothChase);

void BM_PointVisibleFrom(benchmark::State& state) {
    int16_t x = 0;
    for (auto _ : state) {
        // Steps of 37 share no factor with 3000, so x visits all 3000 values before repeating.
        // With z as 3000 - x the points lie on one diagonal, starting at 37, 2963.
        x = static_cast<int16_t>((x + 37) % 3000);
        benchmark::DoNotOptimize(point_visible_from({x, 0, static_cast<int16_t>(3000 - x)}, -175, 36, -175, -2, 45, 0, 40));
    }
}
BENCHMARK(BM_PointVisibleFrom);

void BM_PlaceCameraFor51Points(benchmark::State& state) {
    PointList list;
    clear_points(&list);
    // The remainders scatter the points without a random source: i = 46 gives 338 and 2062. The
    // list is built once and reused by every iteration.
    for (int i = 0; i < 50; ++i) add_point(&list, static_cast<int16_t>(300 + i * 53 % 2400), static_cast<int16_t>(200 + i * 97 % 2600));
    for (auto _ : state) benchmark::DoNotOptimize(place_camera_for_points(&list, 30));
}
BENCHMARK(BM_PlaceCameraFor51Points);

}  // namespace
