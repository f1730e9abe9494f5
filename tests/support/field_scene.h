// The field scene: a match's actors on a generated park with the default
// league, stepped frame by frame without drawing. Each frame swaps the event
// lists, sets the scripted simulation step and runs the actor pass; a hash of
// every actor's motion and sequence records, the events and the count traces
// the frames. No test framework: tests (the field rig) and benchmarks share
// it, and a step of the set-up that fails throws std::runtime_error.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/pads.h"
#include "foundation/options.h"
#include "foundation/sprites.h"
#include "onfield/actors.h"
#include "tests/support/io_files.h"
#include "tools/bndwrite/bndwriter.h"

namespace fieldrig {

// A simulation step as the frame would set it: whole ticks and 1/256 fractions.
struct Step {
    int16_t ticks;
    uint16_t fraction;
};
constexpr Step STEP_1{1, 0};
constexpr Step STEP_2_5{2, 128};
constexpr Step STEP_7{7, 0};

struct Settings {
    uint8_t game_mode = GM_EXHIBITION;
    uint8_t program_state = PS_HUMAN_BATS;
    uint8_t camera_speed = 0;
    uint8_t screen_mode = 1;
    uint8_t wind = 0;
    int8_t park = 0;
    uint16_t seed = 0x5A5A;
    uint8_t team1 = 0, team2 = 1;
    bool sound = false;  // the sound device and the 16 effects, on the hand-stepped mixer
};

// Every sprite set of the player and umpire sets loaded, each frame its set's
// nominal size; `tables` holds the frames.
void LoadNominalSpriteSets(std::vector<std::vector<SpriteImage>>* tables);

// The batted ball leaves home plate (0, 36, 0) at the velocity (whole inches per tick).
void LaunchBattedBall(int16_t vx, int16_t vy, int16_t vz);

class FieldScene {
public:
    // The stepped clock, memory, tasks and the file layer with a scratch "PC:"
    // folder holding the built rosters, the sprite sets, then Configure with the
    // default settings. Close undoes it.
    void Open();
    void Close();

    // Applies the settings; call before CreateMatchActors. The park's wall profile
    // is a circle of 2700 inches round the park centre, 96 inches high, unless
    // UseWalls writes another.
    void Configure(const Settings& s);
    void UseWalls(const std::vector<bndw::Point>& points);

    // Creates the actors of a new match in the order the match set-up does (role
    // 26 before 17, 18, 25 and 40), with the default rosters' players: the
    // fielding side's line-up at the positions, the current batter, empty runners.
    void CreateMatchActors();
    Actor* Fielder(int role) const;
    // The nine fielders' role entries are not run: the ball and the runners alone.
    void StillFielders();
    Actor* Runner(int slot) const { return runner_slots[slot]; }
    // Puts runner slot k on the field standing on a base (1..3), with a player.
    Actor* PlaceRunner(int slot, int base);

    void LaunchBattedBall(int16_t vx, int16_t vy, int16_t vz) { fieldrig::LaunchBattedBall(vx, vy, vz); }
    // Records the ball's flight as the flight prediction does: a copy of the ball
    // stepped in recording mode until it rests, at most `limit` steps. The steps
    // taken and the contact codes seen (bit n for code n).
    struct RecordedFlight {
        int steps;
        uint32_t codes;
    };
    RecordedFlight RecordToRest(int limit = 2000);

    // One frame at the step: swap_event_lists, the step, update_actors, the trace.
    void Frame(Step step = STEP_1);
    // Frames at the step until `done` holds (checked after each) or `limit` frames.
    int RunUntil(const std::function<bool()>& done, Step step = STEP_1, int limit = 2000);
    void RunFrames(int n, Step step = STEP_1);
    // Frames with the batter ready each frame (the batter's own update posts
    // it) until `done` holds or `limit` frames.
    int PitchFrames(const std::function<bool()>& done, int limit = 600);

    // Contact with the batted ball launched: its flight recorded, the batter
    // leaving as the runner, every fielder's assignment to hold. The caller
    // gives the assignments, then fielders_react_to_contact.
    void Batted();
    // Contact: a batted ball aimed at the fielder of `role`, `speed` inches a
    // tick along the ground turned by `degrees` and `vy` up; every fielder holds
    // but that one, who goes for the ball (and, with `cover_first`, the first
    // baseman, who covers first), and the fielders react.
    void BallAtFielder(int role, double speed, int16_t vy, double degrees = 0, bool cover_first = false);

    // The drawn camera set at once to the preset's view.
    static void View(int preset);

    // The pads' words as the poll would leave them: held and newly pressed bits.
    void SetPad(Pad& pad, uint32_t held, uint32_t pressed = 0);

    // Sound, with Settings::sound: one refill period of the mixer and a run of
    // the task list; whether an effect plays on some voice; the effect the
    // queue's voice plays (-1 none).
    void StepSound();
    bool EffectPlaying(int id) const;
    int QueuedEffectPlaying() const;

    // The trace's hash so far.
    uint64_t trace_hash() const { return hash_; }
    int frames() const { return frames_; }

protected:
    ioenv::TempDir dir_;
    std::string root_;
    Settings settings_;
    Pad pad_one_{}, pad_two_{};

private:
    void Mix(const void* data, size_t size);
    void Trace();
    void SetUpSpriteSets();

    uint64_t hash_ = 0;
    int frames_ = 0;
    Step last_step_{1, 0};
    std::vector<std::vector<SpriteImage>> frame_tables_;
    std::vector<SpriteSet> saved_sets_;
    std::vector<uint8_t> decomp_;
    std::vector<Pad*> saved_pads_;
    bool sound_up_ = false;
};

}  // namespace fieldrig
