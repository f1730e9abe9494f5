// Sound effects, crowd and music.
#include "foundation/sound.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "engine/platform/dsdrv.h"
#include "engine/platform/tasks.h"
#include "foundation/options.h"
#include "foundation/pc_input.h"
#include "foundation/stream.h"
#include "frontend/options_menu.h"
#include "match/replay.h"

// Stays null until a device is open with all its voices; take_sfx_voice gives no voice without it.
AudDevice* sound_device = nullptr;
// The position is the effect's number, so the order must hold: SFX_CROWD_LOOP is 4 and must stay
// on cloop2.sss.
const char* const sfx_names[SFX_COUNT + 1] = {
    "swish.sss",  "bat9.sss",   "catch6.sss", "catch11.sss",   "cloop2.sss", "playball.sss",
    "time.sss",   "ball.sss",   "ball4.sss",  "strike.sss",    "strike3.sss", "yerout.sss",
    "safe.sss",   "radar.sss",  "cheers.sss", "boos.sss",      nullptr};
AudSample* sfx_bank[SFX_COUNT];
ParamSet sfx_params;
ParamSet stream_params;
// Option settings 0 to 3 in steps of a third of 16384.
const int32_t volume_levels[4] = {0, 5461, 10922, 16384};
const char* const music_tracks[MUSIC_TRACKS] = {"", "", "mn_exib", "", "", "", "", ""};
AudVoice* crowd_voice = nullptr;
uint8_t crowd_level = 0;
uint8_t crowd_mode = CROWD_STEADY;
uint32_t crowd_count = 0;

namespace {

constexpr uint32_t kCrowdTaskPriority = 120;
constexpr uint8_t kCrowdRest = 30;
// Level 100 gives 16300, just under the top entry of volume_levels.
constexpr int32_t kCrowdStep = 163;  // volume per level point
constexpr uint32_t kClipNodes = 50;
constexpr uint32_t kBufferedMs = 10000;

Playlist* g_sfx_queue = nullptr;
Task g_crowd_task;
bool g_bank_loaded = false;
uint32_t g_bank_count = 0;

int32_t Level(uint8_t option) { return volume_levels[std::min<uint8_t>(option, 3)]; }

void JumpVolume(ParamSet* params, int32_t volume) {
    AUD_RampSet(&params->volume, volume);
    AUD_RampUpdate(&params->volume);
}

}  // namespace

// Only a failure of AUD_SetUp is reported. Without a device the start still succeeds, but no
// speech stream is made. The device must be opened before the stream and the effects queue, since
// both are created from it.
EngineResult sound_startup() {
    const EngineResult r = AUD_SetUp(nullptr);
    if (r != ENG_OK) {
        sound_shutdown();
        return r;
    }
    sound_open_device();
    stream_system_setup();
    if (sound_device)
        speech_stream = stream_create(sound_device, &sound_device->format, kClipNodes, kBufferedMs, 0);
    TSK_Add(&audio_task);
    AUD_InitParams(&stream_params);
    AUD_InitParams(&sfx_params);
    sfx_queue_create();
    return r;
}

EngineResult sound_open_device() {
    sound_device = nullptr;
    if (!AUD_AddDriver(ds_driver)) return ENG_ERR_NOT_FOUND;
    AudFormat format{AUDF_FROM_RIFF, AUD_TYPE_PACKED, 22050, 1, 2, 0};
    format.bytes_per_second = AUD_FormatRate(&format);
    AudDevice* device = AUD_OpenDevice(-1);
    if (!device) return ENG_ERR_NOT_FOUND;
    AUD_CopyFormat(device, &format);
    AUD_SetDeviceFormat(device, &format);
    if (AUD_AllocVoices(device, SOUND_VOICES) < SOUND_VOICES) return ENG_ERR_FAILED;
    // Set last, so that the other functions never see a device whose voices could not all be
    // allocated.
    sound_device = device;
    return ENG_OK;
}

// The users of the device go first and the audio system last. This also runs after a failed
// AUD_SetUp, when there is no crowd voice and crowd_loop_stop returns at once.
void sound_shutdown() {
    crowd_loop_stop();
    sfx_queue_destroy();
    TSK_Remove(&audio_task);
    stream_system_shutdown();  // every stream holds a voice of the device: gone before it
    AUD_ShutDown();
    sound_device = nullptr;
}

// ---- Effects ----

uint32_t sfx_bank_load() {
    if (g_bank_loaded) return g_bank_count;
    // Marked as loaded before reading, so files that failed are not tried again until
    // sfx_bank_free clears the mark.
    g_bank_loaded = true;
    g_bank_count = 0;
    for (int id = SFX_COUNT - 1; id >= 0; --id) {
        char name[32];
        std::snprintf(name, sizeof name, "sfx\\%s", sfx_names[id]);
        // A sample that fails to load leaves a null slot; playing that effect then does nothing,
        // and the others still work.
        sfx_bank[id] = AUD_LoadSample(name, 0);
        if (sfx_bank[id]) ++g_bank_count;
    }
    return g_bank_count;
}

void sfx_bank_free() {
    for (AudSample*& s : sfx_bank) {
        AUD_FreeSample(s);
        s = nullptr;
    }
    g_bank_loaded = false;
    g_bank_count = 0;
}

// An unknown number gives null, which take_sfx_voice accepts as nothing to play.
AudSample* sfx_sample(int32_t id) { return id >= 0 && id < SFX_COUNT ? sfx_bank[id] : nullptr; }

AudVoice* play_sfx(int32_t id, int32_t priority, uint32_t flags) {
    // The replay is told of the effect even when no voice can be had for it.
    replay_note_sfx(id);
    return play_sample(sfx_sample(id), priority, flags);
}

// Prepares a voice without starting it, so that the caller can still change it before playing;
// crowd_loop_start relies on this. Returns null without a sample, a device or a voice it may take.
AudVoice* take_sfx_voice(AudSample* sample, int32_t priority, uint32_t flags) {
    if (!sample || !sound_device) return nullptr;
    // Held from the search to the last setting, so the choice of the voice and its setup happen
    // under one lock.
    AudDeviceLock hold(sound_device);
    AudVoice* v = AUD_FindVoice(sound_device, AUD_GROUP_FREE);
    if (!v) return nullptr;
    // While a sound of priority 5 plays on the voice found, a request of 5 replaces it and one of
    // 4 is refused.
    if (AUD_VoicePlaying(v) && v->priority > priority) return nullptr;  // equal priority takes it over
    AUD_StopVoice(v);
    AUD_SetSample(v, sample);
    v->parent = &sfx_params;
    v->priority = priority;
    v->loops = (flags & 1) ? -1 : 0;
    // The voice may have been used before, so its own volume is put back to full; the effects
    // option acts through the parent.
    JumpVolume(&v->params, AUD_VOLUME_FULL);
    return v;
}

AudVoice* play_sample(AudSample* sample, int32_t priority, uint32_t flags) {
    AudVoice* v = take_sfx_voice(sample, priority, flags);
    if (v && AUD_PlayVoice(v) != ENG_OK) return nullptr;
    return v;
}

// Differs from play_sfx in that the voice is not started and the replay is not told.
AudVoice* take_effect_voice(int32_t id, int32_t priority, uint32_t flags) {
    return take_sfx_voice(sfx_sample(id), priority, flags);
}

void sfx_queue_create() {
    // An existing queue is kept, so it must be destroyed before one can be made for another
    // device.
    if (!g_sfx_queue) g_sfx_queue = playlist_create(sound_device);
}

void sfx_queue_destroy() {
    playlist_destroy(g_sfx_queue);
    g_sfx_queue = nullptr;
}

void sfx_queue_add(int32_t id) { playlist_add(g_sfx_queue, sfx_sample(id)); }
void sfx_queue_play() { playlist_start(g_sfx_queue); }
void sfx_queue_clear() { playlist_clear(g_sfx_queue); }

// ---- Crowd ----

void crowd_loop_start() {
    if (crowd_voice) return;
    // The level asked for while no loop was running is saved here and applied again below, once
    // there is a voice to carry it.
    const uint8_t old = crowd_level;
    crowd_level = kCrowdRest;
    crowd_mode = CROWD_STEADY;
    crowd_count = 0;
    crowd_voice = take_effect_voice(SFX_CROWD_LOOP, AUD_KEEP_PRIORITY, 1);
    if (!crowd_voice) return;
    AudDeviceLock hold(sound_device);
    AUD_ClaimVoice(crowd_voice, CROWD_GROUP);  // out of the effects' group
    crowd_set_volume(old, 1);
    // Brings the ramp straight to its target, so the loop starts at its level instead of gliding
    // there.
    AUD_RampSnap(&crowd_voice->params.volume);
    AUD_RampUpdate(&crowd_voice->params.volume);
    AUD_PlayVoice(crowd_voice);
    TSK_InitTask(&g_crowd_task);
    g_crowd_task.callback = crowd_task;
    g_crowd_task.node.pri = kCrowdTaskPriority;
    // The task is added only once a voice is held, and crowd_loop_stop removes it under the same
    // condition, so the two stay paired.
    TSK_Add(&g_crowd_task);
}

void crowd_loop_stop() {
    if (!crowd_voice) return;
    AUD_StopVoice(crowd_voice);
    TSK_Remove(&g_crowd_task);
    AUD_ReleaseVoice(crowd_voice);
    crowd_voice = nullptr;
}

// The level is recorded even without a voice, so crowd_loop_start can pick it up later. It is
// stored in one byte; crowd_set_level limits it to 100 beforehand.
void crowd_set_volume(uint32_t level, uint32_t ms) {
    const uint32_t d = level > crowd_level ? level - crowd_level : crowd_level - level;
    crowd_level = static_cast<uint8_t>(level);
    if (!crowd_voice) return;
    AudDeviceLock hold(crowd_voice->device);
    // The rate is given as the time for the full range, so that the change itself takes ms: from
    // 30 to 80 in 500 ms, d is 50 and the full range gets 1000 ms. No change would divide by zero
    // and is skipped.
    if (d != 0) AUD_RampSetRate(&crowd_voice->params.volume, ms * 100 / d, AUD_VOLUME_FULL);
    AUD_RampTo(&crowd_voice->params.volume, static_cast<int32_t>(level) * kCrowdStep);
}

// The periods are runs of crowd_task, and they count down only in the holding and settling modes.
void crowd_set_level(uint8_t mode, uint32_t level, uint32_t periods, uint32_t ms) {
    crowd_mode = mode;
    crowd_count = periods;
    crowd_set_volume(std::min<uint32_t>(level, 100), ms);
}

// Holding with 3 periods ends on the third run: the level glides to 30 over 250 ms and settling
// begins. Ten runs later the mode is steady. Holding with 0 periods settles on the next run.
void crowd_task(Task*) {
    if (crowd_mode == CROWD_HOLDING) {
        if (crowd_count > 0) --crowd_count;
        if (crowd_count == 0) {
            crowd_mode = CROWD_SETTLING;
            crowd_count = 10;
            crowd_set_volume(kCrowdRest, 250);
        }
    } else if (crowd_mode == CROWD_SETTLING) {
        if (crowd_count > 0) --crowd_count;
        if (crowd_count == 0) crowd_mode = CROWD_STEADY;
    }
    if (!crowd_voice) return;
    AudDeviceLock hold(crowd_voice->device);
    Ramp& pitch = crowd_voice->params.pitch;
    // A new pitch target from 90 to 109 is drawn only when the last one has been reached, so the
    // pitch drifts without jumping.
    if (pitch.current == pitch.target) AUD_RampTo(&pitch, 90 + std::rand() % 20);  // the C library's own generator
}

// ---- Volumes and music ----

void set_music_volume(int32_t volume) { JumpVolume(&stream_params, volume); }
// Voices from take_sfx_voice have sfx_params as their parent, so this one setting covers them
// together.
void set_sfx_volume(int32_t volume) { JumpVolume(&sfx_params, volume); }

void apply_volume_levels() {
    // The option bytes come from files; a byte past FULL plays at FULL.
    set_music_volume(Level(game_options.music_volume));
    set_sfx_volume(Level(game_options.sfx_volume));
}

void music_volume_changed() {
    options_set_changed();
    set_music_volume(Level(game_options.music_volume));
}

void sfx_volume_changed() {
    options_set_changed();
    set_sfx_volume(Level(game_options.sfx_volume));
}

void play_music_track(int32_t track) {
    // A number outside the table is passed on as an empty name instead of reading past the end.
    play_music_by_name(track >= 0 && track < MUSIC_TRACKS ? music_tracks[track] : "");
}

void play_mode_music() {
    if (game_mode == GM_SEASON)
        play_music_track(6);
    else if (game_mode == 3 || game_mode == GM_DERBY)
        play_music_track(7);
    else
        play_music_track(2);
}

// ---- Pause, resume, stop ----

void sound_pause() {
    AUD_PauseGroup(sound_device, -1);
    stream_pause(speech_stream);
}

void sound_resume() {
    // Resumes in the reverse order of sound_pause: the stream first, then the voices.
    stream_resume(speech_stream);
    AUD_ResumeGroup(sound_device, -1);
}

// With wait set and a speech stream present, this blocks until the stream is neither playing nor
// active, calling poll_controllers on each turn. Otherwise the stream is stopped at once. The
// device's voices are stopped last in both cases.
void sound_stop_all(uint32_t wait) {
    if (wait && speech_stream) {
        // Looping music would play for ever: it is asked to fade out first.
        if (music_mode) play_music_by_name(nullptr);
        while (stream_is_playing(speech_stream) || stream_is_active(speech_stream)) poll_controllers();
        // Reached only when the stream has run out, so the switch does not cut off its sound.
        speech_mode();
    } else {
        stream_stop(speech_stream);
    }
    AUD_StopGroup(sound_device, -1);
}
