// The audio system: drivers, devices, voices, ramped parameters and samples.
#include "engine/platform/audio.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "engine/platform/io.h"
#include "sysapi/win_kernel.h"

[[maybe_unused]] static const char kAudioId[] = "$ID Audio System V1.0 $";

Task audio_task;
ParamSet master_params;

namespace {

constexpr uint32_t kControlFormat = 0x1000001;
// In milliseconds, as it is compared with differences of timeGetTime.
constexpr uint32_t kUpdatePeriod = 33;
constexpr uint32_t kParamsDue = 0x100;  // voice flag within one device update

// The state shared by the whole audio system. Both lists are circular with the head as end mark,
// so each walk starts at head.next and stops on reaching the head again.
struct AudModule {
    bool set_up = false;
    ListNode drivers;
    ListNode devices;
    std::atomic<uint32_t> lock{0};  // while not 0 the audio task does nothing
    // The thread that called AUD_SetUp; AUD_VoiceEnded calls end handlers directly only on this
    // one.
    DWORD main_thread = 0;
};

AudModule g_aud;

// These casts hold only while node is the first member of each of the three structs.
AudVoice* VoiceOf(ListNode* n) { return reinterpret_cast<AudVoice*>(n); }
AudDevice* DeviceOf(ListNode* n) { return reinterpret_cast<AudDevice*>(n); }
AudDriverInstance* InstanceOf(ListNode* n) { return reinterpret_cast<AudDriverInstance*>(n); }

// A paused voice counts as busy: it still holds its sample and its place.
bool Busy(const AudVoice* v) { return v->flags & (AUDV_PLAYING | AUDV_PAUSED); }
bool InGroup(const AudVoice* v, int32_t group) { return group == -1 || v->group == group; }

// Starts from neutral values and works in the voice, its parent, the device and the device's
// parent in turn. Each step also clears the changed flags of its source, so a rebuild marks those
// changes as dealt with.
void RebuildCombined(AudVoice* v) {
    AUD_InitParams(&v->combined);
    AUD_CombineParams(&v->combined, &v->params);
    if (v->parent) AUD_CombineParams(&v->combined, v->parent);
    AUD_CombineParams(&v->combined, &v->device->params);
    if (v->device->parent) AUD_CombineParams(&v->combined, v->device->parent);
}

// The voice is stopped and given back to the driver while it is still linked and its device is
// valid; the memory goes last. AUD_FreeVoices calls this with the device lock held.
void DestroyVoice(AudVoice* v) {
    AUD_StopVoice(v);
    v->ops->Destroy(v);
    LST_Remove(&v->node);
    --v->device->voice_count;
    MEM_Free(v);
}

// Voices go before the driver closes the device, since destroying them calls into the driver. The
// inner block ends the lock before the mutex it holds is destroyed.
void DestroyDevice(AudDevice* d) {
    {
        AudDeviceLock hold(d);
        AUD_FreeVoices(d, -1);
        d->instance->driver->CloseDevice(d);
        // An empty slot makes the next AUD_OpenDevice of this unit build a new device.
        d->instance->slots[d->unit] = nullptr;
        if (d->instance->open_devices > 0) --d->instance->open_devices;
        LST_Remove(&d->node);
    }
    d->guard->~recursive_mutex();
    MEM_Free(d->guard);
    MEM_Free(d);
}

// End handlers queued by other threads, one at a time: a handler may change
// the voice lists.
void RunPendingEnds() {
    // Each pass searches again from the first device, because the handler just called may have
    // removed the nodes a saved position would point to. A pass that finds nothing ends the loop.
    for (;;) {
        AudVoice* found = nullptr;
        AudCallback cb = nullptr;
        for (ListNode* dn = g_aud.devices.next; dn != &g_aud.devices && !found; dn = dn->next) {
            AudDevice* d = DeviceOf(dn);
            AudDeviceLock hold(d);
            for (ListNode* n = d->voices.next; n != &d->voices; n = n->next) {
                AudVoice* v = VoiceOf(n);
                if (!v->end_pending) continue;
                // Cleared even when the end is then dropped, so each queued end is looked at once
                // and the loop finishes.
                v->end_pending = 0;
                if (v->end_play != v->plays || !v->on_end) continue;  // played again: dropped
                found = v;
                cb = v->on_end;
                break;
            }
        }
        if (!found) return;
        // The device lock taken for the search has been released by now, so the handler does not
        // run under it.
        cb(found);
    }
}

// Ends run before the device updates, so a voice restarted by its handler is already seen by the
// update of the same pass. The result of an update is ignored: a busy device gets its turn on a
// later run.
void AudioUpdateTask(Task* /*task*/) {
    if (g_aud.lock.load() != 0) return;
    RunPendingEnds();
    for (ListNode* n = g_aud.devices.next; n != &g_aud.devices; n = n->next) {
        AudDevice* d = DeviceOf(n);
        if (!(d->flags & AUDD_SKIP_UPDATE) && d->update) d->update(d);
    }
}

}  // namespace

// A second call changes nothing and reports success. audio_task is only prepared here; no updates
// run until it is put on a task list.
EngineResult AUD_SetUp(const TagWord* /*tags*/) {
    if (g_aud.set_up) return ENG_OK;
    LST_InitList(&g_aud.drivers);
    LST_InitList(&g_aud.devices);
    g_aud.lock = 0;
    // Call AUD_SetUp from the thread on which the end handlers are meant to run.
    g_aud.main_thread = GetCurrentThreadId();
    TSK_InitTask(&audio_task);
    audio_task.callback = AudioUpdateTask;
    // New voices take master_params as their parent, so it must hold usable values before the
    // first AUD_NewVoice.
    AUD_InitParams(&master_params);
    g_aud.set_up = true;
    return ENG_OK;
}

// The raised lock and the removal of the task keep updates away during the teardown. Devices go
// before drivers, because closing a device calls through its driver instance. Without a set-up
// this does nothing.
void AUD_ShutDown() {
    if (!g_aud.set_up) return;
    ++g_aud.lock;
    TSK_Remove(&audio_task);
    while (!LST_IsEmpty(&g_aud.devices)) DestroyDevice(DeviceOf(g_aud.devices.next));
    while (!LST_IsEmpty(&g_aud.drivers)) {
        AudDriverInstance* in = InstanceOf(g_aud.drivers.next);
        in->driver->ShutDown(in);
        in->driver->installed = 0;
        LST_Remove(&in->node);
        if (in->slots) MEM_Free(in->slots);
        MEM_Free(in);
    }
    --g_aud.lock;
    g_aud.set_up = false;
}

// The driver's SetUp has to fill in the unit count, from which the slot array is sized; with no
// units there is no array. A failure at any step frees the instance and returns null.
AudDriverInstance* AUD_AddDriver(AudDriver* driver) {
    if (!g_aud.set_up || !driver) return nullptr;
    auto* in = static_cast<AudDriverInstance*>(MEM_Alloc(sizeof(AudDriverInstance), MEMF_CLEAR));
    if (!in) return nullptr;
    LST_InitNode(&in->node);
    in->driver = driver;
    if (driver->SetUp(in) != ENG_OK) {
        MEM_Free(in);
        return nullptr;
    }
    if (in->units) {
        in->slots = static_cast<AudDevice**>(MEM_Alloc(sizeof(AudDevice*) * in->units, MEMF_CLEAR));
        if (!in->slots) {
            driver->ShutDown(in);
            MEM_Free(in);
            return nullptr;
        }
    }
    driver->installed = 1;
    // Inserting before the head appends, so the global unit numbers follow the order in which
    // drivers were added.
    LST_InsertBefore(&g_aud.drivers, &in->node);
    return in;
}

// Units are numbered across all drivers in list order. With drivers of 2 and 3 units, unit 3 skips
// the first driver, base becomes 2, and local unit 1 of the second is opened. A negative unit
// means 0, and one past the end gives null. Opening an open unit again returns the same device
// with one more reference.
AudDevice* AUD_OpenDevice(int32_t unit) {
    if (!g_aud.set_up) return nullptr;
    uint32_t want = unit < 0 ? 0 : static_cast<uint32_t>(unit);
    uint32_t base = 0;
    for (ListNode* n = g_aud.drivers.next; n != &g_aud.drivers; n = n->next) {
        AudDriverInstance* in = InstanceOf(n);
        if (want >= base + in->units) {
            base += in->units;
            continue;
        }
        const uint32_t local = want - base;
        AudDevice* d = in->slots[local];
        if (!d) {
            d = static_cast<AudDevice*>(MEM_Alloc(sizeof(AudDevice), MEMF_CLEAR));
            void* g = MEM_Alloc(sizeof(std::recursive_mutex), MEMF_CLEAR);
            if (!d || !g) {
                if (d) MEM_Free(d);
                if (g) MEM_Free(g);
                return nullptr;
            }
            // The allocation is only zeroed memory, so the mutex is constructed in place; its
            // destructor must likewise be called by hand before the memory is freed.
            d->guard = new (g) std::recursive_mutex;
            LST_InitNode(&d->node);
            LST_InitList(&d->voices);
            d->instance = in;
            d->unit = local;
            d->global_unit = want;
            AUD_InitParams(&d->params);
            d->update = AUD_UpdateDevice;
            d->period = kUpdatePeriod;
            d->last_update = timeGetTime();
            d->ops = in->driver->ops;
            // The fields above are filled first, so the driver receives a complete device and may
            // replace defaults such as the period.
            if (in->driver->OpenDevice(d) != ENG_OK) {
                d->guard->~recursive_mutex();
                MEM_Free(g);
                MEM_Free(d);
                return nullptr;
            }
            // The slot is filled only after the driver succeeded, so a failed open leaves the unit
            // free for another try.
            in->slots[local] = d;
            ++in->open_devices;
            LST_InsertBefore(&g_aud.devices, &d->node);
        }
        ++d->refs;
        return d;
    }
    return nullptr;
}

// Only records the format in the device; AUD_SetDeviceFormat is the call that passes one to the
// driver.
void AUD_CopyFormat(AudDevice* device, const AudFormat* format) {
    if (!device || !format) return;
    AudDeviceLock hold(device);
    std::memcpy(&device->format, format, sizeof(AudFormat));
}

EngineResult AUD_SetDeviceFormat(AudDevice* device, AudFormat* format) {
    if (!device) return ENG_OK;
    AudDeviceLock hold(device);
    return device->ops->Control(device, kControlFormat, format);
}

// Moves the ramps of the device and its playing voices on and sends the new values to the driver.
// It only tries the lock, so the audio task does not wait for another thread that holds the
// device.
EngineResult AUD_UpdateDevice(AudDevice* d) {
    std::unique_lock<std::recursive_mutex> hold(*d->guard, std::try_to_lock);
    if (!hold.owns_lock()) return ENG_ERR_DEVICE_BUSY;
    const uint32_t now = timeGetTime();
    // Unsigned subtraction stays right when the timer wraps: from 0xFFFFFFFB to 5 is 10.
    const uint32_t interval = now - d->last_update;
    // Accepts a call slightly early: with a period of 33 the limit is 33 * 90 / 100 = 29 ms. An
    // earlier call leaves everything unchanged.
    if (interval < d->period * 90 / 100) return ENG_OK;
    d->last_interval = interval;
    // A stall above ten periods is kept until the next update only, so that it does not hide later
    // peaks.
    if (d->longest_interval > d->period * 10) d->longest_interval = 0;
    d->longest_interval = std::max(d->longest_interval, interval);
    d->last_update = now;

    AUD_UpdateParams(&d->params);
    // A change in the device or its parent reaches every voice on it. Parents are only checked for
    // changes here; their ramps are not moved on.
    const bool chain = (d->parent && AUD_ParamsChanged(d->parent)) || AUD_ParamsChanged(&d->params);
    // Decide for every voice before any rebuild clears a shared parent's changes.
    for (ListNode* n = d->voices.next; n != &d->voices; n = n->next) {
        AudVoice* v = VoiceOf(n);
        v->flags &= ~kParamsDue;
        // The ramps of idle and paused voices stand still.
        if (!(v->flags & AUDV_PLAYING) || !v->sample) continue;
        AUD_UpdateParams(&v->params);
        if (chain || AUD_ParamsChanged(&v->params) || (v->parent && AUD_ParamsChanged(v->parent)))
            v->flags |= kParamsDue;
    }
    for (ListNode* n = d->voices.next; n != &d->voices; n = n->next) {
        AudVoice* v = VoiceOf(n);
        if (!(v->flags & kParamsDue)) continue;
        v->flags &= ~kParamsDue;
        RebuildCombined(v);
        v->ops->ApplyParams(v);
    }
    return ENG_OK;
}

// Adds one free voice, up to voice_max. It is linked and counted only after the driver's Create
// succeeded, so a failure leaves the device as it was.
AudVoice* AUD_NewVoice(AudDevice* device) {
    if (!device) return nullptr;
    AudDeviceLock hold(device);
    if (device->voice_count >= device->voice_max) return nullptr;
    auto* v = static_cast<AudVoice*>(MEM_Alloc(sizeof(AudVoice), MEMF_CLEAR));
    if (!v) return nullptr;
    LST_InitNode(&v->node);
    v->group = AUD_GROUP_FREE;
    AUD_InitParams(&v->params);
    // Makes the voice follow the master volume, pitch and pan until another parent is set.
    v->parent = &master_params;
    AUD_InitParams(&v->combined);
    v->device = device;
    v->ops = device->ops;
    // The largest value means no splitting: AUD_SetSample takes the smaller of this and the sample
    // size.
    v->piece_size = 0xFFFFFFFFu;
    v->piece_done = AUD_PieceDone;
    v->ended = AUD_VoiceEnded;
    if (v->ops->Create(v) != ENG_OK) {
        MEM_Free(v);
        return nullptr;
    }
    LST_InsertBefore(&device->voices, &v->node);
    ++device->voice_count;
    return v;
}

// Stops at the first voice that cannot be made, so the result may be less than count; a null
// device gives 0.
uint32_t AUD_AllocVoices(AudDevice* device, uint32_t count) {
    uint32_t made = 0;
    while (made < count && AUD_NewVoice(device)) ++made;
    return made;
}

// Returns the first idle voice of the group, or else a busy one that may be taken over: the one of
// lowest priority, the earlier in the list on a tie. Voices at AUD_KEEP_PRIORITY or above are not
// offered while busy. A group of -1 means the free group here, not all groups as in ForGroup. The
// voice is not stopped; that is left to the caller.
AudVoice* AUD_FindVoice(AudDevice* device, int32_t group) {
    if (!device) return nullptr;
    if (group == -1) group = AUD_GROUP_FREE;
    AudDeviceLock hold(device);
    AudVoice* paused = nullptr;
    AudVoice* playing = nullptr;
    for (ListNode* n = device->voices.next; n != &device->voices; n = n->next) {
        AudVoice* v = VoiceOf(n);
        if (v->group != group) continue;
        if (!Busy(v)) return v;
        if (v->priority >= AUD_KEEP_PRIORITY) continue;
        AudVoice*& best = (v->flags & AUDV_PAUSED) ? paused : playing;
        if (!best || v->priority < best->priority) best = v;
    }
    // A paused voice wins a tie, as taking it cuts off nothing audible. Paused at 3 against
    // playing at 2 gives the playing one.
    if (paused && (!playing || paused->priority <= playing->priority)) return paused;
    return playing;
}

AudVoice* AUD_GetVoice(AudDevice* device, int32_t group) {
    // Held over both the search and the claim, so another thread cannot be given the same voice in
    // between. The guard is recursive, so the calls inside may lock again.
    AudDeviceLock hold(device);
    AudVoice* v = AUD_FindVoice(device, AUD_GROUP_FREE);
    if (v) AUD_ClaimVoice(v, group);
    return v;
}

// Moves the voice to the given group and stops what it was playing.
void AUD_ClaimVoice(AudVoice* voice, int32_t group) {
    if (!voice) return;
    AudDeviceLock hold(voice->device);
    voice->group = group;
    voice->flags |= AUDV_CLAIMED;
    AUD_StopVoice(voice);
}

void AUD_ReleaseVoice(AudVoice* voice) {
    if (!voice) return;
    AudDeviceLock hold(voice->device);
    // Releasing a voice that is not claimed, or releasing it twice, does nothing.
    if (!(voice->flags & AUDV_CLAIMED)) return;
    voice->flags &= ~AUDV_CLAIMED;
    voice->group = AUD_GROUP_FREE;
    AUD_ResetVoice(voice);
}

// Puts the voice back to the defaults for its next user but leaves group and claim alone. A queued
// end is dropped together with its handler.
void AUD_ResetVoice(AudVoice* voice) {
    if (!voice) return;
    AudDeviceLock hold(voice->device);
    AUD_StopVoice(voice);
    AUD_InitParams(&voice->params);
    voice->parent = &master_params;
    voice->priority = 0;
    voice->loops = 0;
    voice->next_piece = nullptr;
    voice->on_end = nullptr;
    voice->user = 0;
    voice->end_pending = 0;
}

// Points the voice at the start of a sample, so passing the same sample again rewinds it. With a
// piece size of 400, a sample of 1000 bytes gives a piece of 400 with 600 remaining. The voice
// only borrows the data, which must outlive its use; null clears all three values.
void AUD_SetSample(AudVoice* voice, AudSample* sample) {
    if (!voice) return;
    AudDeviceLock hold(voice->device);
    voice->sample = sample;
    if (sample) {
        voice->data = static_cast<uint8_t*>(sample->data);
        voice->piece = std::min(voice->piece_size, sample->size);
        voice->remaining = sample->size - voice->piece;
    } else {
        voice->data = nullptr;
        voice->piece = 0;
        voice->remaining = 0;
    }
}

EngineResult AUD_PlayVoice(AudVoice* voice) {
    if (!voice) return ENG_OK;
    AudDeviceLock hold(voice->device);
    if (Busy(voice)) return ENG_ERR_VOICE_BUSY;
    if (!voice->sample) return ENG_ERR_NO_SAMPLE;
    // Done before Play, so the driver can start the sound with the right volume, pitch and pan.
    RebuildCombined(voice);
    // Counts attempts, even ones the driver refuses, so an end queued for an earlier play no
    // longer matches.
    ++voice->plays;
    voice->end_pending = 0;
    const EngineResult r = voice->ops->Play(voice);
    if (r != ENG_OK) return r;
    voice->flags |= AUDV_PLAYING;
    return ENG_OK;
}

void AUD_StopVoice(AudVoice* voice) {
    if (!voice) return;
    AudDeviceLock hold(voice->device);
    if (!Busy(voice)) return;
    // The sample is dropped before the driver stops, so a piece callback arriving meanwhile finds
    // nothing to queue unless next_piece supplies it. The playing and paused flags are not cleared
    // here; AUD_VoiceEnded clears both.
    AUD_SetSample(voice, nullptr);
    voice->ops->Stop(voice);
}

void AUD_PauseVoice(AudVoice* voice) {
    if (!voice) return;
    AudDeviceLock hold(voice->device);
    if (!(voice->flags & AUDV_PLAYING)) return;
    // Between these steps the voice is neither playing nor paused, which the held lock hides from
    // other threads that take it.
    voice->flags &= ~AUDV_PLAYING;
    voice->ops->Pause(voice);
    voice->flags |= AUDV_PAUSED;
}

// Continues the same play: plays is not raised, so the sound's end still belongs to it.
void AUD_ResumeVoice(AudVoice* voice) {
    if (!voice) return;
    AudDeviceLock hold(voice->device);
    if (!(voice->flags & AUDV_PAUSED)) return;
    voice->ops->Resume(voice);
    voice->flags &= ~AUDV_PAUSED;
    voice->flags |= AUDV_PLAYING;
}

// The driver's own answer comes first, the flags only where it has no IsPlaying. Paused counts as
// playing in the flags, and the result is zero or non-zero, not always 1.
uint32_t AUD_VoicePlaying(AudVoice* voice) {
    if (!voice) return 0;
    AudDeviceLock hold(voice->device);
    return voice->ops && voice->ops->IsPlaying ? voice->ops->IsPlaying(voice) : voice->flags & (AUDV_PLAYING | AUDV_PAUSED);
}

namespace {

// Calls f for each voice of the group, or for all with -1, under one lock, so the group changes as
// a whole for other threads that lock the device.
template <typename F>
void ForGroup(AudDevice* device, int32_t group, F f) {
    if (!device) return;
    AudDeviceLock hold(device);
    for (ListNode* n = device->voices.next; n != &device->voices;) {
        // Read before the call, since DestroyVoice frees the node.
        ListNode* next = n->next;
        if (InGroup(VoiceOf(n), group)) f(VoiceOf(n));
        n = next;
    }
}

}  // namespace

void AUD_StopGroup(AudDevice* device, int32_t group) { ForGroup(device, group, AUD_StopVoice); }
void AUD_PauseGroup(AudDevice* device, int32_t group) { ForGroup(device, group, AUD_PauseVoice); }
void AUD_ResumeGroup(AudDevice* device, int32_t group) { ForGroup(device, group, AUD_ResumeVoice); }
// Takes claimed and playing voices too, so pointers to them held elsewhere are no longer valid
// afterwards.
void AUD_FreeVoices(AudDevice* device, int32_t group) { ForGroup(device, group, DestroyVoice); }

// Chooses what follows a finished piece. A loop count of -1 repeats for ever and 0 ends; a sample
// played in one piece with loops = 2 is heard three times.
EngineResult AUD_PieceDone(AudVoice* voice) {
    AudDeviceLock hold(voice->device);
    if (voice->loops != 0) {
        if (voice->loops != -1) --voice->loops;
        AUD_SetSample(voice, voice->sample);
    } else {
        AUD_SetSample(voice, nullptr);
    }
    // Runs after the loop step, so it can put in a new sample even when the last loop is over; the
    // driver gets a next buffer only if a sample is set.
    if (voice->next_piece) voice->next_piece(voice);
    if (voice->sample) voice->ops->NextBuffer(voice);
    return ENG_OK;
}

EngineResult AUD_VoiceEnded(AudVoice* voice) {
    AudDeviceLock hold(voice->device);
    AUD_SetSample(voice, nullptr);
    // Cleared before the handler runs, so that it can start the voice again without getting the
    // busy error.
    voice->flags &= ~(AUDV_PLAYING | AUDV_PAUSED);
    voice->loops = 0;
    AUD_InitParams(&voice->params);
    if (!voice->on_end) return ENG_OK;
    if (GetCurrentThreadId() != g_aud.main_thread) {
        // The handler may free memory: it runs from the audio task instead.
        voice->end_pending = 1;
        // Notes which play ended, so RunPendingEnds can tell whether the voice has been started
        // again since.
        voice->end_play = voice->plays;
        return ENG_OK;
    }
    return voice->on_end(voice);
}

// ---- Parameters ----

void AUD_RampSet(Ramp* ramp, int32_t value) {
    // Values are held with 16 fraction bits: 100 is stored as 0x640000. They must fit a signed
    // 16-bit range. The shift is done unsigned, so that negative values are shifted without
    // trouble.
    ramp->target = static_cast<int32_t>(static_cast<uint32_t>(value) << 16);
    ramp->flags |= RAMP_JUMP;
}

// Cuts a running ramp short: the next AUD_RampUpdate goes straight to the target.
void AUD_RampSnap(Ramp* ramp) { ramp->flags |= RAMP_JUMP; }

void AUD_RampTo(Ramp* ramp, int32_t value) {
    ramp->flags &= ~RAMP_JUMP;
    // Restarts the clock only from rest, so idle time does not count as ramp time; a ramp under
    // way keeps its timing.
    if (ramp->current == ramp->target) ramp->last = timeGetTime();
    ramp->target = static_cast<int32_t>(static_cast<uint32_t>(value) << 16);
}

void AUD_RampSetRate(Ramp* ramp, uint32_t ms, uint32_t range) {
    if (ms == 0) ms = 1;  // no division by zero: the fastest ramp
    // The step per millisecond, with 16 fraction bits, that covers range in ms. A range of 16384
    // in 1000 ms gives 1073741, about 16.4 units a millisecond. The shift is in 64 bits because
    // ranges from 65536 up would not fit in 32.
    ramp->rate = static_cast<uint32_t>((static_cast<uint64_t>(range) << 16) / ms);
    ramp->cap = ms;
}

// Moves the value towards its target and returns 1 if it moved. The changed flag stays set until
// AUD_CombineParams has used the value as a source.
int AUD_RampUpdate(Ramp* ramp) {
    if (ramp->current == ramp->target) return 0;
    // The jump flag is not cleared here; it holds until AUD_RampTo asks for a gradual change.
    if (ramp->flags & RAMP_JUMP) {
        ramp->current = ramp->target;
    } else {
        const uint32_t now = timeGetTime();
        uint32_t dt = now - ramp->last;
        ramp->last = now;
        // Limits one step to the full range after a long gap between updates.
        if (dt > ramp->cap) dt = ramp->cap;
        const int64_t step = static_cast<int64_t>(ramp->rate) * dt;
        const int64_t gap = static_cast<int64_t>(ramp->target) - ramp->current;
        // A step that would pass the target lands on it, so the value cannot swing around it.
        if (gap > 0)
            ramp->current = gap <= step ? ramp->target : static_cast<int32_t>(ramp->current + step);
        else
            ramp->current = -gap <= step ? ramp->target : static_cast<int32_t>(ramp->current - step);
    }
    ramp->flags |= RAMP_CHANGED;
    return 1;
}

// Ends at value at once. Any value but 0 also leaves the changed flag set, so fresh parameters
// count as a change to pass on.
void AUD_RampInit(Ramp* ramp, int32_t value) {
    ramp->flags = 0;
    ramp->current = 0;
    ramp->last = timeGetTime();
    AUD_RampSetRate(ramp, 1000, 16384);
    AUD_RampSet(ramp, value);
    AUD_RampUpdate(ramp);
}

void AUD_InitParams(ParamSet* p) {
    AUD_RampInit(&p->volume, AUD_VOLUME_FULL);
    AUD_RampSetRate(&p->volume, 1000, 16384);
    AUD_RampInit(&p->pitch, AUD_PITCH_NORMAL);
    // Pitch is in percent, so it ramps by 10 points a second, while volume and pan can cross 16384
    // in that time.
    AUD_RampSetRate(&p->pitch, 1000, 10);
    AUD_RampInit(&p->pan, AUD_PAN_CENTRE);
    AUD_RampSetRate(&p->pan, 1000, 16384);
}

void AUD_UpdateParams(ParamSet* p) {
    AUD_RampUpdate(&p->volume);
    AUD_RampUpdate(&p->pitch);
    AUD_RampUpdate(&p->pan);
}

bool AUD_ParamsChanged(const ParamSet* p) {
    return (p->volume.flags | p->pitch.flags | p->pan.flags) & RAMP_CHANGED;
}

void AUD_CombineParams(ParamSet* dst, ParamSet* src) {
    // Full volume is 16384, hence the shift by 14: 8192 with 8192 gives 4096, half of a half.
    const int64_t volume = (static_cast<int64_t>(AUD_RampValue(&dst->volume)) * AUD_RampValue(&src->volume)) >> 14;
    // Percentages multiply: 150 with 200 gives 300.
    const int64_t pitch = static_cast<int64_t>(AUD_RampValue(&dst->pitch)) * AUD_RampValue(&src->pitch) / 100;
    int32_t pan = AUD_RampValue(&dst->pan);
    const int32_t src_pan = AUD_RampValue(&src->pan);
    // Pan adds up as an offset from the centre, held to the ends: 16000 with a source 1000 above
    // the centre gives 16384.
    if (src_pan != AUD_PAN_CENTRE) pan = std::clamp(pan + (src_pan - AUD_PAN_CENTRE), 0, 16384);
    // The result jumps to its value; gradual change comes from the ramps of the sources alone.
    AUD_RampSet(&dst->volume, static_cast<int32_t>(volume));
    AUD_RampUpdate(&dst->volume);
    AUD_RampSet(&dst->pitch, static_cast<int32_t>(pitch));
    AUD_RampUpdate(&dst->pitch);
    AUD_RampSet(&dst->pan, pan);
    AUD_RampUpdate(&dst->pan);
    // A source shared by several voices looks unchanged after the first of them, so test
    // AUD_ParamsChanged on it before combining.
    src->volume.flags &= ~RAMP_CHANGED;
    src->pitch.flags &= ~RAMP_CHANGED;
    src->pan.flags &= ~RAMP_CHANGED;
}

// ---- Samples ----

namespace {

// Built byte by byte in little-endian order, so p needs no alignment and the byte order of the
// host does not matter.
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
uint32_t U16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8; }

constexpr int32_t kHeaderBytes = 44;

}  // namespace

// Loads a RIFF file, whose fields are read at fixed offsets in the first 44 bytes, or any other
// file as raw data without a format. A file shorter than 44 bytes fails either way. The caller
// owns the result and frees it with AUD_FreeSample.
AudSample* AUD_LoadSample(const char* name, MemFlags flags) {
    IoHandle* h = IO_Open(name, IOM_READ | IOM_STANDARD);
    if (!h) return nullptr;
    uint8_t head[kHeaderBytes];
    AudSample* s = nullptr;
    bool ok = IO_Read(h, head, kHeaderBytes) == kHeaderBytes;
    if (ok) {
        // Cleared so that data and format are null until set, which lets AUD_FreeSample take down
        // a half-built sample.
        s = static_cast<AudSample*>(MEM_Alloc(sizeof(AudSample), flags | MEMF_CLEAR));
        ok = s != nullptr;
    }
    if (ok && std::memcmp(head, "RIFF", 4) == 0) {
        s->format = static_cast<AudFormat*>(MEM_Alloc(sizeof(AudFormat), flags | MEMF_CLEAR));
        const uint32_t field = U32(head + 40);
        ok = s->format && field >= static_cast<uint32_t>(kHeaderBytes);  // a smaller field is not a size
        if (ok) {
            AudFormat* f = s->format;
            f->rate = U32(head + 24);
            f->channels = U16(head + 22);
            // The header counts bits: 16 becomes 2 bytes.
            f->bytes_per_sample = U16(head + 34) / 8;
            f->bytes_per_second = U32(head + 28);
            f->flags = AUDF_FROM_RIFF | (f->bytes_per_sample == 1 ? AUDF_8BIT : 0);
            s->size = field - kHeaderBytes;
        }
    } else if (ok) {
        const int32_t end = IO_Seek(h, 0, IO_SEEK_END);
        // The bytes already read as a header belong to raw data, so reading starts again from the
        // beginning.
        ok = end > 0 && IO_Seek(h, 0, IO_SEEK_SET) == 0;
        if (ok) s->size = static_cast<uint32_t>(end);
    }
    if (ok) {
        s->data = MEM_Alloc(s->size, flags);
        // IO_Read takes a signed count, so larger sizes are refused before the cast. A short read
        // also fails the load.
        ok = s->data && s->size <= 0x7FFFFFFFu &&
             IO_Read(h, s->data, static_cast<int32_t>(s->size)) == static_cast<int32_t>(s->size);
    }
    IO_Close(h);
    if (!ok && s) {
        AUD_FreeSample(s);
        s = nullptr;
    }
    return s;
}

// Frees the data and format with the sample, so no voice may still be using it.
void AUD_FreeSample(AudSample* sample) {
    if (!sample) return;
    if (sample->data) MEM_Free(sample->data);
    if (sample->format) MEM_Free(sample->format);
    MEM_Free(sample);
}

// The flags apply to the data only; the data is not cleared here and the sample has no format.
AudSample* AUD_NewBuffer(uint32_t size, MemFlags flags) {
    auto* s = static_cast<AudSample*>(MEM_Alloc(sizeof(AudSample), MEMF_CLEAR));
    if (!s) return nullptr;
    s->data = MEM_Alloc(size, flags);
    if (!s->data) {
        MEM_Free(s);
        return nullptr;
    }
    s->size = size;
    return s;
}

void AUD_FreeBuffer(AudSample* sample) { AUD_FreeSample(sample); }

// Zeroes the fields without freeing what they point to, so the data must already be freed or be
// held elsewhere.
void AUD_ClearSample(AudSample* sample) {
    if (sample) std::memset(sample, 0, sizeof *sample);
}

// Bytes per second: 22050 * 2 channels * 2 bytes is 88200, and a quarter of that, 22050, for
// packed data.
uint32_t AUD_FormatRate(const AudFormat* f) {
    const uint32_t bps = f->rate * f->channels * f->bytes_per_sample;
    return f->type == AUD_TYPE_PACKED ? bps >> 2 : bps;
}

uint32_t AUD_MsToBytes(const AudFormat* f, uint32_t ms) {
    // The product needs 64 bits: a minute at 176400 bytes a second is 10584000000 before the
    // division. The result is rounded down and need not fall on a sample boundary.
    return static_cast<uint32_t>(static_cast<uint64_t>(f->bytes_per_second) * ms / 1000);
}

int32_t AUD_BytesToMs(const AudFormat* f, uint32_t bytes) {
    // A format without a byte rate gives 0 instead of a division by zero. Otherwise 88200 bytes at
    // 176400 a second are 500 ms.
    if (f->bytes_per_second == 0) return 0;
    return static_cast<int32_t>(static_cast<int64_t>(bytes) * 1000 / f->bytes_per_second);
}
