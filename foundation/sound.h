// The game's sound layer: the one sound device, the 16 effects played by
// number with a priority, the crowd loop with its level and pitch wobble, the
// two volume options, music requests, and pause, resume and stop.
#pragma once
#include <cstdint>

#include "engine/platform/audio.h"

constexpr int SFX_COUNT = 16;
constexpr uint32_t SOUND_VOICES = 6;
constexpr int32_t CROWD_GROUP = 0x100a;
constexpr int SFX_CROWD_LOOP = 4;
constexpr int MUSIC_TRACKS = 8;

enum CrowdMode : uint8_t { CROWD_STEADY = 1, CROWD_HOLDING = 2, CROWD_SETTLING = 3 };

extern AudDevice* sound_device;
extern const char* const sfx_names[SFX_COUNT + 1];
extern AudSample* sfx_bank[SFX_COUNT];
extern ParamSet sfx_params;     // the effects volume
extern ParamSet stream_params;  // the music volume
extern const int32_t volume_levels[4];
extern const char* const music_tracks[MUSIC_TRACKS];
extern AudVoice* crowd_voice;
extern uint8_t crowd_level;  // 0..100
extern uint8_t crowd_mode;
extern uint32_t crowd_count;

EngineResult sound_startup();
EngineResult sound_open_device();
void sound_shutdown();

uint32_t sfx_bank_load();
void sfx_bank_free();
AudSample* sfx_sample(int32_t id);

AudVoice* play_sfx(int32_t id, int32_t priority, uint32_t flags);
AudVoice* take_sfx_voice(AudSample* sample, int32_t priority, uint32_t flags);
AudVoice* play_sample(AudSample* sample, int32_t priority, uint32_t flags);
AudVoice* take_effect_voice(int32_t id, int32_t priority, uint32_t flags);

void sfx_queue_create();
void sfx_queue_destroy();
void sfx_queue_add(int32_t id);
void sfx_queue_play();
void sfx_queue_clear();

void crowd_loop_start();
void crowd_loop_stop();
void crowd_set_volume(uint32_t level, uint32_t ms);
void crowd_set_level(uint8_t mode, uint32_t level, uint32_t periods, uint32_t ms);
void crowd_task(Task* task);

void apply_volume_levels();
void music_volume_changed();
void sfx_volume_changed();
void set_music_volume(int32_t volume);
void set_sfx_volume(int32_t volume);

void play_music_track(int32_t track);
void play_mode_music();

void sound_pause();
void sound_resume();
void sound_stop_all(uint32_t wait);
