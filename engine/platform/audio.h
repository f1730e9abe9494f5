// The audio system: output drivers, devices, voices with priorities and
// groups, ramped parameters and samples.
//
// Voices, samples and parameters are shared by the main thread and a driver's
// refill on the timer thread. Each device has a recursive mutex that every
// outer entry takes once (AudDeviceLock); driver callbacks run while it is
// held. The lock order is the device, then the output layer's own lock. A
// voice's end handler reached from another thread is queued for the audio
// task on the main thread.
#pragma once
#include <mutex>

#include "engine/platform/memory.h"
#include "engine/platform/tasks.h"

struct AudDevice;
struct AudVoice;
struct AudDriverInstance;

constexpr uint32_t AUDF_FROM_RIFF = 0x4;
constexpr uint32_t AUDF_8BIT = 0x2;
constexpr uint32_t AUD_TYPE_PCM = 0;
constexpr uint32_t AUD_TYPE_PACKED = 1;

struct AudFormat {
    uint32_t flags;
    uint32_t type;
    uint32_t rate;
    uint32_t channels;
    uint32_t bytes_per_sample;
    uint32_t bytes_per_second;
};
static_assert(sizeof(AudFormat) == 24);

struct AudSample {
    void* data;
    uint32_t size;
    AudFormat* format;  // null for raw data
    uintptr_t reserved;
};

constexpr uint32_t RAMP_JUMP = 0x1;
constexpr uint32_t RAMP_CHANGED = 0x2;

struct Ramp {
    uint32_t flags;
    int32_t current;  // 16.16
    int32_t target;   // 16.16
    uint32_t rate;    // 16.16 per millisecond
    uint32_t cap;     // longest step, ms
    uint32_t last;    // timeGetTime of the last step
};

struct ParamSet {
    Ramp volume;  // 0..16384
    Ramp pitch;   // percent
    Ramp pan;     // 0..16384, 8192 centre
};

constexpr int32_t AUD_VOLUME_FULL = 16384;
constexpr int32_t AUD_PITCH_NORMAL = 100;
constexpr int32_t AUD_PAN_CENTRE = 8192;

struct AudVoiceOps {
    void* none;
    EngineResult (*Create)(AudVoice* voice);
    void (*Destroy)(AudVoice* voice);
    EngineResult (*Play)(AudVoice* voice);
    void (*Stop)(AudVoice* voice);
    void (*Pause)(AudVoice* voice);
    EngineResult (*Resume)(AudVoice* voice);
    uint32_t (*IsPlaying)(AudVoice* voice);
    void (*ApplyParams)(AudVoice* voice);
    EngineResult (*NextBuffer)(AudVoice* voice);
    EngineResult (*Control)(AudDevice* device, uint32_t code, void* argument);
};

struct AudDriver {
    const char* name;
    uint32_t reserved;
    uint32_t flags;
    uint32_t installed;
    char magic[4];
    EngineResult (*SetUp)(AudDriverInstance* instance);
    void (*ShutDown)(AudDriverInstance* instance);
    EngineResult (*OpenDevice)(AudDevice* device);
    void (*CloseDevice)(AudDevice* device);
    AudVoiceOps* ops;
};

struct AudDriverInstance {
    ListNode node;
    AudDriver* driver;
    uint32_t open_devices;
    uint32_t units;
    AudDevice** slots;  // one per unit
};

constexpr uint32_t AUDD_SKIP_UPDATE = 0x2;

struct AudDevice {
    ListNode node;
    uint32_t flags;
    uint32_t refs;
    AudDriverInstance* instance;
    uint32_t unit;
    AudFormat format;
    ParamSet params;
    ParamSet* parent;
    uint32_t global_unit;
    uint32_t voice_count;
    uint32_t voice_max;
    ListNode voices;
    std::recursive_mutex* guard;  // see the top of this file
    EngineResult (*update)(AudDevice* device);
    uint32_t period;
    uint32_t last_interval;
    uint32_t longest_interval;
    uint32_t last_update;
    AudVoiceOps* ops;
    void* driver_data;
};

constexpr uint32_t AUDV_PLAYING = 0x1;
constexpr uint32_t AUDV_PAUSED = 0x4;
constexpr uint32_t AUDV_CLAIMED = 0x8;

constexpr int32_t AUD_GROUP_FREE = 1;
constexpr int32_t AUD_KEEP_PRIORITY = 127;  // voices at or above it are never taken

using AudCallback = EngineResult (*)(AudVoice* voice);

struct AudVoice {
    ListNode node;
    int32_t group;
    ParamSet params;
    ParamSet* parent;
    int32_t priority;
    uint32_t flags;
    int32_t loops;  // 0 once, -1 for ever, n further repeats
    AudDevice* device;
    uint32_t piece_size;
    AudCallback next_piece;
    AudCallback on_end;
    uintptr_t user;
    AudVoiceOps* ops;
    ParamSet combined;
    void* driver_voice;
    EngineResult (*piece_done)(AudVoice* voice);
    EngineResult (*ended)(AudVoice* voice);
    AudSample* sample;
    uint8_t* data;
    uint32_t piece;
    uint32_t remaining;
    // An end reached off the main thread: its handler waits for the audio task,
    // and is dropped when the voice has been played again meanwhile.
    uint32_t plays;  // raised by every play
    uint32_t end_pending;
    uint32_t end_play;  // the play the pending end belongs to
};

// Holds a device's guard for a scope.
class AudDeviceLock {
public:
    explicit AudDeviceLock(AudDevice* device) : guard_(device ? device->guard : nullptr) {
        if (guard_) guard_->lock();
    }
    ~AudDeviceLock() {
        if (guard_) guard_->unlock();
    }
    AudDeviceLock(const AudDeviceLock&) = delete;
    AudDeviceLock& operator=(const AudDeviceLock&) = delete;

private:
    std::recursive_mutex* guard_;
};

extern Task audio_task;
extern ParamSet master_params;

EngineResult AUD_SetUp(const TagWord* tags);
void AUD_ShutDown();

AudDriverInstance* AUD_AddDriver(AudDriver* driver);
AudDevice* AUD_OpenDevice(int32_t unit);
void AUD_CopyFormat(AudDevice* device, const AudFormat* format);
EngineResult AUD_SetDeviceFormat(AudDevice* device, AudFormat* format);
EngineResult AUD_UpdateDevice(AudDevice* device);

uint32_t AUD_AllocVoices(AudDevice* device, uint32_t count);
AudVoice* AUD_NewVoice(AudDevice* device);
AudVoice* AUD_FindVoice(AudDevice* device, int32_t group);
AudVoice* AUD_GetVoice(AudDevice* device, int32_t group);
void AUD_ClaimVoice(AudVoice* voice, int32_t group);
void AUD_ReleaseVoice(AudVoice* voice);
void AUD_ResetVoice(AudVoice* voice);
void AUD_SetSample(AudVoice* voice, AudSample* sample);
EngineResult AUD_PlayVoice(AudVoice* voice);
void AUD_StopVoice(AudVoice* voice);
void AUD_PauseVoice(AudVoice* voice);
void AUD_ResumeVoice(AudVoice* voice);
// The voice's AUDV_PLAYING and AUDV_PAUSED bits, asked of its driver under
// the device's lock: a refill on the timer thread may be ending it.
uint32_t AUD_VoicePlaying(AudVoice* voice);
void AUD_StopGroup(AudDevice* device, int32_t group);
void AUD_PauseGroup(AudDevice* device, int32_t group);
void AUD_ResumeGroup(AudDevice* device, int32_t group);
void AUD_FreeVoices(AudDevice* device, int32_t group);

// Called by drivers, with the device's guard held.
EngineResult AUD_PieceDone(AudVoice* voice);
EngineResult AUD_VoiceEnded(AudVoice* voice);

void AUD_InitParams(ParamSet* params);
void AUD_UpdateParams(ParamSet* params);
bool AUD_ParamsChanged(const ParamSet* params);
void AUD_CombineParams(ParamSet* dst, ParamSet* src);
void AUD_RampInit(Ramp* ramp, int32_t value);
void AUD_RampSet(Ramp* ramp, int32_t value);
void AUD_RampSnap(Ramp* ramp);
void AUD_RampTo(Ramp* ramp, int32_t value);
void AUD_RampSetRate(Ramp* ramp, uint32_t ms, uint32_t range);
int AUD_RampUpdate(Ramp* ramp);
inline int32_t AUD_RampValue(const Ramp* ramp) { return ramp->current >> 16; }

AudSample* AUD_LoadSample(const char* name, MemFlags flags);
void AUD_FreeSample(AudSample* sample);
AudSample* AUD_NewBuffer(uint32_t size, MemFlags flags);
void AUD_FreeBuffer(AudSample* sample);
void AUD_ClearSample(AudSample* sample);
uint32_t AUD_FormatRate(const AudFormat* format);
uint32_t AUD_MsToBytes(const AudFormat* format, uint32_t ms);
int32_t AUD_BytesToMs(const AudFormat* format, uint32_t bytes);
