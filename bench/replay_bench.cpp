// The instant replay and the commentary: recording one frame of a play with
// eighteen actors, one fast-wind frame of the viewer (four recorded frames
// shown), and handing a full clip ring to the speech player.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "engine/platform/memory.h"
#include "foundation/options.h"
#include "foundation/sprfile.h"
#include "foundation/sprites.h"
#include "match/commentary.h"
#include "match/replay.h"
#include "onfield/actors.h"
#include "onfield/events.h"
#include "onfield/script_builtins.h"
#include "tests/support/field_scene.h"

namespace {


// Nine fielders, four umpires, four runners, the batter and the ball: eighteen
// recorded actors and the ball, with overlays up to 60 actors.
void CreateActors() {
    const TagWord mem[] = {0x1000301, 8u << 20, TAG_END};
    if (MEM_SetUp(mem) != ENG_OK) std::abort();
    reset_actors();
    reset_event_lists();
    static std::vector<std::vector<SpriteImage>> sprite_frames;
    fieldrig::LoadNominalSpriteSets(&sprite_frames);
    game_options.ScreenMode = 1;
    for (int role = 1; role <= 9; ++role) add_actor(static_cast<uint16_t>(role), 82, nullptr);
    for (int u = 0; u < 4; ++u) add_actor(static_cast<uint16_t>(ROLE_UMPIRE_HOME + u), 82, nullptr);
    for (int r = 0; r < 4; ++r) add_actor(ROLE_RUNNER, 80, nullptr);
    add_actor(ROLE_BATTER, 83, nullptr);
    add_actor(ROLE_BALL, 11, nullptr);
    while (actor_count < 60) add_actor(static_cast<uint16_t>(15 + actor_count % 10), 100, nullptr);
    for (Actor* a = actor_list.head; a; a = a->next) {
        a->render->sprite_set = SET_DFLDA;
        a->render->visible = 1;
    }
    alloc_user_demo();
}

void DestroyActors() {
    free_user_demo();
    destroy_actors();
    MEM_ShutDown();
}

void BM_RecordReplayFrame(benchmark::State& state) {
    CreateActors();
    post_event_now(96);
    replay_step();
    reset_event_lists();
    for (auto _ : state) replay_step();
    DestroyActors();
}
BENCHMARK(BM_RecordReplayFrame);

void BM_FastWindViewerFrame(benchmark::State& state) {
    CreateActors();
    post_event_now(96);
    for (int i = 0; i < REPLAY_FRAMES + 10; ++i) replay_step();
    post_event_now(152);
    replay_step();
    replay_viewer_open();
    for (auto _ : state) {
        replay_buffer->state = REPLAY_FAST_FORWARD;
        replay_step();
        if (replay_buffer->state != REPLAY_FAST_FORWARD) replay_buffer->playback_index = replay_buffer->write_index;
    }
    replay_viewer_close();
    DestroyActors();
}
BENCHMARK(BM_FastWindViewerFrame);

void BM_PlayCommentaryFullRing(benchmark::State& state) {
    prefs_head.commentary = 1;
    for (auto _ : state) {
        for (int i = 0; i < COMMENTARY_RING_CLIPS; ++i) comment_add_clip(2449 + i);
        play_commentary_clips();
    }
}
BENCHMARK(BM_PlayCommentaryFullRing);

}  // namespace
