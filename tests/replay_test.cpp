// The instant replay on the field rig: the ring and its ends, the viewer's
// steps and fast wind, hidden frames, the sounds of a play, the sprite-set
// substitution and the live state put back when the viewer closes.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/options.h"
#include "foundation/sprfile.h"
#include "foundation/sprites.h"
#include "match/replay.h"
#include "onfield/ball.h"
#include "onfield/batting.h"
#include "onfield/camera.h"
#include "onfield/events.h"
#include "tests/support/field_rig.h"

namespace {

// Plays frames through replay_step, one call a frame, and checks the ring's indices, the replay
// state and what the viewer writes to actors and cameras. A play begins when event 96 is posted or
// a ball is batted, and ends at event 152 or 90; the ring then stays held until the viewer opens
// it. From then on the same replay_step plays frames back instead of recording them. All tests
// work on one global buffer, reached through B(), so the fixture allocates it after the actors
// exist and frees it before the rig goes down.
class Replay : public fieldrig::FieldRig {
protected:
    void SetUp() override {
        FieldRig::SetUp();
        CreateMatchActors();
        alloc_user_demo();
        reset_event_lists();
    }
    void TearDown() override {
        free_user_demo();
        FieldRig::TearDown();
    }
    // Records a play of n frames; in frame k the batter stands at x = k and
    // the main camera at x = 1000 + k.
    void RecordPlay(int n) {
        // Frame k leaves a value that identifies it, so a later check can tell which frame is
        // shown: frame 7 has the batter at 7 and the camera at 1007. Event 96 goes in with the
        // first frame and 152 with the last, so after the loop the play is held.
        for (int k = 0; k < n; ++k) {
            batter_actor->motion->shown_x = static_cast<int16_t>(k);
            camera_main.x = static_cast<int16_t>(1000 + k);
            // Clears the events of the frame before, so that each step sees just the events posted
            // for its own frame.
            reset_event_lists();
            if (k == 0) post_event_now(96);
            if (k == n - 1) post_event_now(152);
            replay_step();
        }
        reset_event_lists();
    }
    static ReplayBuffer& B() { return *replay_buffer; }
    static int16_t Shown() { return batter_actor->motion->shown_x; }
};

TEST_F(Replay, TheRingKeepsTheLast150FramesOfAPlay) {
    struct Row {
        int frames;
        int16_t write, newest, first_shown;
        uint32_t last;
    };
    // A ring of 150 slots. 40 frames do not wrap: newest_index stays -1 and frame 0 is the oldest.
    // 150 frames bring the write index round to 0. 400 frames leave it at 400 - 300 = 100, with
    // the newest in slot 99 and frame 400 - 150 = 250 as the oldest still kept.
    const Row rows[] = {{40, 40, -1, 0, 39}, {150, 0, 149, 0, 149}, {400, 100, 99, 250, 149}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.frames);
        // Without the reset, a row would start from the held play and indices of the row before.
        reset_user_demo();
        RecordPlay(r.frames);
        EXPECT_EQ(B().state, REPLAY_HELD);
        EXPECT_EQ(replay_is_ready(), 1u);
        EXPECT_EQ(B().write_index, r.write);
        EXPECT_EQ(B().newest_index, r.newest);
        replay_viewer_open();
        uint32_t position, last;
        replay_range(&position, &last);
        EXPECT_EQ(position, 0u) << "the viewer opens at the oldest frame";
        EXPECT_EQ(last, r.last);
        // Once the ring has wrapped, the slot to be written next holds the oldest frame; before
        // that the oldest is slot 0.
        EXPECT_EQ(B().playback_index, r.newest < 0 ? 0 : r.write);
        // A step shows the frame at the playback index and then advances, so the oldest frame is
        // on screen while the position already reads 1.
        replay_step();
        EXPECT_EQ(Shown(), r.first_shown);
        EXPECT_EQ(camera_main.x, 1000 + r.first_shown);
        replay_range(&position, &last);
        EXPECT_EQ(position, 1u);
        int shown = 1;
        // The limit of 1000 ends the loop if the viewer never leaves the forwards state.
        while (B().state == REPLAY_FORWARDS && shown < 1000) {
            replay_step();
            ++shown;
            EXPECT_EQ(Shown(), r.first_shown + shown - 1);
        }
        EXPECT_EQ(B().state, REPLAY_AT_NEWEST);
        // Playing stops when the index reaches the newest frame. For 40 frames that takes 39
        // steps, from position 0 to position 39.
        EXPECT_EQ(shown, std::min(r.frames, REPLAY_FRAMES) - 1) << "forwards stops at the newest frame";
        replay_range(&position, &last);
        EXPECT_EQ(position, last);
        replay_viewer_close();
        // Closing keeps the play, so it can be opened again.
        EXPECT_EQ(B().state, REPLAY_HELD);
    }
}

TEST_F(Replay, RecordingStartsAtAPitchOrAHitAndTheHeldPlayIsOfferedOnlyWhenOver) {
    // With no event and no batted ball, a step records nothing.
    replay_step();
    EXPECT_EQ(B().state, REPLAY_EMPTY);
    post_event_now(96);
    replay_step();
    EXPECT_EQ(B().state, REPLAY_RECORDING);
    EXPECT_EQ(B().write_index, 1) << "the first frame at once";
    EXPECT_EQ(replay_is_ready(), 0u);
    reset_event_lists();
    post_event_now(90);
    replay_step();
    EXPECT_EQ(B().state, REPLAY_HELD) << "a home run ends the play";
    // A launched hit starts the next recording once.
    reset_event_lists();
    ball_actor->motion->action = BALL_BATTED;
    // The flag and the ball's action together make the launched hit; no event is posted for it.
    ball_batted = 1;
    replay_step();
    EXPECT_EQ(B().state, REPLAY_RECORDING);
    post_event_now(152);
    replay_step();
    EXPECT_EQ(B().state, REPLAY_HELD);
    // The 152 is cleared but ball_batted is still 1, so this step checks that one hit cannot start
    // a second recording.
    reset_event_lists();
    replay_step();
    EXPECT_EQ(B().state, REPLAY_HELD) << "the same loose ball starts nothing";
    // A global that the next test would otherwise inherit.
    ball_batted = 0;
}

TEST_F(Replay, StepsAndFastWindStopAtTheEnds) {
    RecordPlay(40);
    replay_viewer_open();
    // The viewer opens playing forwards; pausing it first lets the controls be tried at the oldest
    // frame without any playback.
    B().state = REPLAY_PAUSED;
    replay_step_back();
    EXPECT_EQ(B().playback_index, 0) << "back at the oldest changes nothing";
    replay_toggle_back();
    EXPECT_EQ(B().state, REPLAY_PAUSED);
    replay_fast_back();
    EXPECT_EQ(B().state, REPLAY_PAUSED);
    // A single step shows slot 0, moves the index to 1 and leaves the viewer paused.
    replay_step_forward();
    EXPECT_EQ(Shown(), 0);
    EXPECT_EQ(B().playback_index, 1);
    EXPECT_EQ(B().state, REPLAY_PAUSED);
    // Fast forwards: four frames a step, stopping at the newest.
    replay_fast_forward();
    EXPECT_EQ(B().state, REPLAY_FAST_FORWARD);
    // From index 1 the step passes frames 1, 2, 3 and 4, so frame 4 is shown and the index is 5.
    replay_step();
    EXPECT_EQ(B().playback_index, 5);
    EXPECT_EQ(Shown(), 4);
    // Starts at 1 for the step already made. After nine steps the index is 1 + 9 * 4 = 37, and the
    // tenth is cut short at 39.
    int steps = 1;
    while (B().state == REPLAY_FAST_FORWARD && steps < 100) replay_step(), ++steps;
    EXPECT_EQ(B().state, REPLAY_AT_NEWEST);
    EXPECT_EQ(B().playback_index, 39);
    EXPECT_EQ(steps, 10);
    replay_step_forward();
    EXPECT_EQ(B().playback_index, 39) << "forward at the newest changes nothing";
    replay_toggle_forward();
    EXPECT_EQ(B().state, REPLAY_AT_NEWEST);
    // Play backwards to the oldest, paused on the way by its own control.
    replay_toggle_back();
    EXPECT_EQ(B().state, REPLAY_BACKWARDS);
    // Backwards moves before it shows: from index 39 the first frame to appear is 38.
    replay_step();
    EXPECT_EQ(Shown(), 38);
    replay_toggle_back();
    EXPECT_EQ(B().state, REPLAY_PAUSED);
    // Winding back from frame 38 must end exactly on 0, with no wrap to the far end of the ring.
    replay_fast_back();
    while (B().state == REPLAY_FAST_BACK) replay_step();
    EXPECT_EQ(B().state, REPLAY_AT_OLDEST);
    EXPECT_EQ(B().playback_index, 0);
    EXPECT_EQ(Shown(), 0);
    replay_leave();
    EXPECT_EQ(replay_leave_flag, 1);
}

TEST_F(Replay, ReplayRangeBeforeAndAfterTheWrap) {
    RecordPlay(100);
    // The index is set by hand, as the range depends on the indices alone. In a ring that has not
    // wrapped, the position is the index itself and the last position is the frame count less one.
    B().playback_index = 30;
    uint32_t position, last;
    replay_range(&position, &last);
    EXPECT_EQ(position, 30u);
    EXPECT_EQ(last, 99u);
    reset_user_demo();
    RecordPlay(170);  // write index 20
    // After the wrap, positions count from the oldest slot, 20: slot 10 lies 10 - 20 + 150 = 140
    // frames after it, and slot 20 itself is position 0.
    B().playback_index = 10;
    replay_range(&position, &last);
    EXPECT_EQ(position, 140u);
    EXPECT_EQ(last, 149u);
    B().playback_index = 20;
    replay_range(&position, &last);
    EXPECT_EQ(position, 0u);
}

TEST_F(Replay, AnActorHiddenInAFrameIsHiddenInItsReplay) {
    Actor* umpire = nullptr;
    for (Actor* a = actor_list.head; a; a = a->next)
        if (a->motion->role == ROLE_UMPIRE_HOME) umpire = a;
    ASSERT_NE(umpire, nullptr);
    // The sprite set and frame stay the same for the three recorded frames, so visibility is all
    // this test changes on the umpire.
    umpire->render->sprite_set = SET_DUMPA;
    umpire->render->frame = 0;
    for (int k = 0; k < 3; ++k) {
        reset_event_lists();
        if (k == 0) post_event_now(96);
        if (k == 2) post_event_now(152);
        // Hidden in the middle frame alone. He is visible again at the last one, and that is the
        // live state the viewer has to put back.
        if (k == 1) hide_actor(umpire); else show_actor(umpire);
        replay_step();
    }
    replay_viewer_open();
    replay_step();
    EXPECT_EQ(umpire->render->visible, 1);
    show_actor(umpire);
    replay_step();
    EXPECT_EQ(umpire->render->visible, 0) << "hidden in that frame, whatever it shows live";
    EXPECT_EQ(B().state, REPLAY_AT_NEWEST);
    replay_viewer_close();
    EXPECT_EQ(umpire->render->visible, 1) << "live again";
}

TEST_F(Replay, EachFrameKeepsItsLastSoundButNeverThePauseSound) {
    // A noted sound waits for the next step and goes into the frame which that step writes. So 3
    // and 9 compete for frame 1, 6 is meant for frame 2, and 4 goes with the closing frame 3.
    post_event_now(96);
    replay_step();
    replay_note_sfx(3);
    replay_note_sfx(9);
    reset_event_lists();
    replay_step();  // frame 1 written with its sound
    replay_note_sfx(6);
    replay_step();
    replay_note_sfx(4);
    post_event_now(152);
    replay_step();
    EXPECT_EQ(B().frames[1].sound, 9) << "the last sound of a frame wins";
    EXPECT_EQ(B().frames[0].sound, REPLAY_NO_SOUND);
    EXPECT_EQ(B().frames[2].sound, REPLAY_NO_SOUND) << "the pause sound is never recorded";
    EXPECT_EQ(B().frames[3].sound, 4);
    replay_note_sfx(5);
    EXPECT_EQ(B().frames[B().write_index].sound, REPLAY_NO_SOUND) << "held: nothing recorded";
}

TEST_F(Replay, ARecordedSetMissingItsFrameTakesALoadedVariant) {
    // The test overwrites the global loaded counts, so they are kept here and written back at the
    // end.
    std::vector<uint16_t> saved;
    for (const SpriteSet& s : sprite_sets) saved.push_back(s.loaded);
    // Marks the given sets as loaded with their full frame count and every other set as not loaded
    // at all.
    const auto only = [](const std::vector<int>& loaded) {
        for (SpriteSet& s : sprite_sets) s.loaded = 0;
        for (int set : loaded) sprite_sets[set].loaded = SPR_SETS[set].frames;
    };
    struct Row {
        const char* what;
        std::vector<int> loaded;
        // An answer of -1 means that no loaded set can stand in.
        int set, frame, answer;
    };
    const Row rows[] = {
        {"loaded with the frame", {SET_OBTAA}, SET_OBTAA, 10, SET_OBTAA},
        {"a variant in another row", {SET_OBTCA}, SET_OBTAA, 10, SET_OBTCA},
        {"too few frames: the next row", {SET_OBTBC, SET_OBTCC}, SET_OBTAC, 9, SET_OBTCC},
        {"only the first cell's column", {SET_OBTBA}, SET_OBTAB, 5, -1},
        {"the behind-the-batter sets", {SET_DBTDA}, SET_DBTBA, 20, SET_DBTDA},
        {"a pitcher's", {SET_OPTDB}, SET_OPTAB, 3, SET_OPTDB},
        {"none", {}, SET_DPTCA, 3, -1},
        {"a set of no table", {}, SET_DFLDA, 3, -1},
    };
    for (const Row& r : rows) {
        only(r.loaded);
        EXPECT_EQ(replay_substitute_set(r.set, r.frame), r.answer) << r.what;
    }
    // Shown: the batter's recorded set is missing and no variant has it: hidden.
    post_event_now(96);
    batter_actor->render->sprite_set = SET_OBTAB;
    batter_actor->render->frame = 5;
    show_actor(batter_actor);
    only({SET_OBTAB});
    replay_step();
    post_event_now(152);
    replay_step();
    only({SET_OBTBA});
    replay_viewer_open();
    replay_step();
    EXPECT_EQ(batter_actor->render->visible, 0);
    replay_viewer_close();
    for (size_t i = 0; i < saved.size(); ++i) sprite_sets[i].loaded = saved[i];
}

TEST_F(Replay, ClosingTheViewerPutsBackTheLiveStateByteForByte) {
    // A play in which everything moves, changes frame and hides now and then.
    for (int k = 0; k < 60; ++k) {
        int i = 0;
        for (Actor* a = actor_list.head; a; a = a->next, ++i) {
            // Each value depends on both the frame and the actor's place in the list: actor 2 in
            // frame 10 stands at x = 72.
            a->motion->shown_x = static_cast<int16_t>(k * 7 + i);
            a->motion->shown_y = static_cast<int16_t>(k + i);
            a->motion->shown_z = static_cast<int16_t>(k * 3 - i);
            a->motion->mirror = static_cast<uint8_t>((k + i) & 1);
            a->render->frame = static_cast<uint8_t>((k + i) % 4);
            if ((k + i) % 5 == 0) hide_actor(a); else show_actor(a);
        }
        camera_main.yaw = static_cast<int16_t>(k);
        camera_second.pitch = static_cast<int16_t>(-k);
        reset_event_lists();
        if (k == 0) post_event_now(96);
        if (k == 59) post_event_now(152);
        replay_step();
    }
    // The same held play is viewed twice, once for each camera speed.
    for (const int speed : {0, 2}) {
        SCOPED_TRACE(speed);
        game_options.camera_speed = static_cast<uint8_t>(speed);
        int i = 0;
        for (Actor* a = actor_list.head; a; a = a->next, ++i) {
            // Recorded x values are never negative, so a position left over from the replay cannot
            // pass for the live one.
            a->motion->shown_x = static_cast<int16_t>(-100 - i);
            a->render->frame = 2;
            if (i % 3 == 0) hide_actor(a); else show_actor(a);
        }
        camera_main.x = 4321;
        camera_second.x = -4321;
        std::vector<ActorRender> renders;
        std::vector<ActorMotion> motions;
        // Whole records are copied, so a field that the replay changes without putting it back
        // also fails the comparison. The copies are matched by place in the list, whose order must
        // not change.
        for (Actor* a = actor_list.head; a; a = a->next) renders.push_back(*a->render), motions.push_back(*a->motion);
        const CameraRecord main = camera_main;
        const SecondCameraRecord second = camera_second;
        replay_viewer_open();
        for (int s = 0; s < 25; ++s) replay_step();
        // The viewer is closed in the middle of a fast wind, not at a resting point.
        replay_fast_back();
        for (int s = 0; s < 3; ++s) replay_step();
        // Makes sure the replay did change a camera; otherwise the comparisons after closing would
        // prove nothing.
        EXPECT_FALSE(std::memcmp(&main, &camera_main, sizeof main) == 0 &&
                     std::memcmp(&second, &camera_second, sizeof second) == 0)
            << "the replay moved the camera";
        replay_viewer_close();
        size_t n = 0;
        for (Actor* a = actor_list.head; a; a = a->next, ++n) {
            EXPECT_EQ(std::memcmp(a->render, &renders[n], sizeof(ActorRender)), 0) << "render of actor " << n;
            EXPECT_EQ(std::memcmp(a->motion, &motions[n], sizeof(ActorMotion)), 0) << "motion of actor " << n;
        }
        EXPECT_EQ(std::memcmp(&main, &camera_main, sizeof main), 0);
        EXPECT_EQ(std::memcmp(&second, &camera_second, sizeof second), 0);
    }
    game_options.camera_speed = 0;
}

}  // namespace
