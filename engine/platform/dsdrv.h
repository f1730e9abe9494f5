// The DirectSound output driver of the audio system: one unit, a looping
// secondary buffer of four blocks per voice, refilled on the timer thread.
#pragma once
#include "engine/platform/audio.h"
#include "engine/platform/timers.h"
#include "sysapi/dsound.h"

struct DsVoice {
    AudVoice* voice;
    int32_t to_play;      // bytes still to play
    uint32_t last_block;  // play-cursor block at the last refill
    const uint8_t* sample_data;
    uint32_t sample_size;
    const uint8_t* piece;
    int32_t piece_left;  // 0: ask for more; -1: no more data, write silence
    uint32_t write_offset;
    uint32_t to_end;  // bytes from the write offset to the buffer end
    uint32_t silence_left;
    AudFormat format;
    IDirectSoundBuffer* buffer;
    uint32_t buffer_size;
    uint32_t block_size;
};

constexpr uint32_t DS_BLOCKS = 4;
constexpr uint32_t DS_MAX_VOICES = 100;
constexpr uint32_t DS_REFILL_MS = 33;

extern AudDriver* ds_driver;
extern const int32_t attenuation_table[101];

EngineResult DS_SetUp(AudDriverInstance* instance);
void DS_ShutDown(AudDriverInstance* instance);
EngineResult DS_OpenDevice(AudDevice* device);
void DS_CloseDevice(AudDevice* device);
void DS_ApplyParams(AudVoice* voice);
void DS_Fill(DsVoice* dv, uint32_t count);
void DS_RefillTask(Task* task);

// The refill task while a device is open (tests run it by hand).
Task* DS_GetRefillTask();
IDirectSound* DS_GetObject();
IDirectSoundBuffer* DS_GetPrimary();
// Block size for a format: eight times 30 ms of its bytes, plus 8, a multiple of 8.
uint32_t DS_BlockSize(const AudFormat* format);
