// The DirectSound driver: per-voice looping buffers filled block by block
// from the voice's sample, then with silence.
#include "engine/platform/dsdrv.h"

#include <algorithm>
#include <cstring>

#include "engine/platform/host.h"
#include "sysapi/win_kernel.h"

// Gains in hundredths of a decibel, the unit of SetVolume and SetPan, indexed by percent. An entry
// is about 1000 * log2(index / 100), so halving the index costs 10 dB: 100 gives 0, 50 gives
// -1000, 25 gives -2000. Index 0 has no logarithm and holds DirectSound's minimum, -10000.
const int32_t attenuation_table[101] = {
    -10000, -6644, -5644, -5059, -4644, -4322, -4059, -3837, -3644, -3474,
    -3322, -3184, -3059, -2943, -2837, -2737, -2644, -2556, -2474, -2396,
    -2322, -2252, -2184, -2120, -2059, -2000, -1943, -1889, -1837, -1786,
    -1737, -1690, -1644, -1599, -1556, -1515, -1474, -1434, -1396, -1358,
    -1322, -1286, -1252, -1218, -1184, -1152, -1120, -1089, -1059, -1029,
    -1000, -971,  -943,  -916,  -889,  -862,  -837,  -811,  -786,  -761,
    -737,  -713,  -690,  -667,  -644,  -621,  -599,  -578,  -556,  -535,
    -515,  -494,  -474,  -454,  -434,  -415,  -396,  -377,  -358,  -340,
    -322,  -304,  -286,  -269,  -252,  -234,  -218,  -201,  -184,  -168,
    -152,  -136,  -120,  -105,  -89,   -74,   -59,   -44,   -29,   -14,
    0,
};

namespace {

constexpr uint32_t kControlFormat = 0x1000001;
// In milliseconds of timeGetTime; refills that come closer together than this return at once.
constexpr uint32_t kMinRefillGap = 16;

// One instance serves the whole driver, so one device can be open at a time. The DirectSound
// object lives from DS_SetUp to DS_ShutDown; the primary buffer, task and timer live from
// DS_OpenDevice to DS_CloseDevice.
struct DsDriverState {
    IDirectSound* ds = nullptr;
    IDirectSoundBuffer* primary = nullptr;
    bool opened = false;
    Task refill{};
    Timer timer{};
    uint32_t last_refill = 0;
};

DsDriverState g_ds;

DsVoice* DsOf(AudVoice* v) { return static_cast<DsVoice*>(v->driver_voice); }

WAVEFORMATEX WaveFormat(const AudFormat* f) {
    WAVEFORMATEX w{};
    w.wFormatTag = WAVE_FORMAT_PCM;
    w.nChannels = static_cast<WORD>(f->channels);
    w.nSamplesPerSec = f->rate;
    w.nBlockAlign = static_cast<WORD>(f->channels * f->bytes_per_sample);
    w.nAvgBytesPerSec = w.nBlockAlign * f->rate;
    w.wBitsPerSample = static_cast<WORD>(f->bytes_per_sample * 8);
    return w;
}

bool SameFormat(const AudFormat& a, const AudFormat& b) {
    return a.flags == b.flags && a.channels == b.channels && a.bytes_per_sample == b.bytes_per_sample &&
           a.rate == b.rate;
}

// Keeps the current buffer when the format is unchanged, so replaying a voice costs no allocation.
// Otherwise the old buffer goes first and the block sizes are worked out again. After a failure
// the buffer is null, which makes the next call try again even though the format is already
// stored.
EngineResult MakeBuffer(DsVoice* dv, const AudFormat* format) {
    if (dv->buffer && SameFormat(dv->format, *format)) return ENG_OK;
    if (dv->buffer) dv->buffer->Release();
    dv->buffer = nullptr;
    dv->format = *format;
    dv->block_size = DS_BlockSize(format);
    dv->buffer_size = dv->block_size * DS_BLOCKS;
    WAVEFORMATEX wf = WaveFormat(format);
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME,
                      dv->buffer_size, 0, &wf};
    if (!g_ds.ds || FAILED(g_ds.ds->CreateSoundBuffer(&desc, &dv->buffer, nullptr))) {
        dv->buffer = nullptr;
        return ENG_ERR_FAILED;
    }
    return ENG_OK;
}

// Makes the voice's current sample the piece that DS_Fill copies from. to_play is added to, not
// set, because bytes of the previous piece may still be waiting in the buffer.
void HandOver(DsVoice* dv) {
    AudSample* s = dv->voice->sample;
    dv->sample_data = static_cast<const uint8_t*>(s->data);
    dv->sample_size = s->size;
    dv->to_play += static_cast<int32_t>(s->size);
    dv->piece = dv->sample_data;
    dv->piece_left = static_cast<int32_t>(s->size);
}

// The buffer stops and the voice's end runs.
void Finish(AudVoice* v) {
    if (DsVoice* dv = DsOf(v); dv->buffer) dv->buffer->Stop();
    AUD_VoiceEnded(v);
}

// driver_voice is set only once the buffer exists, so a failed create leaves nothing for
// VoiceDestroy to free.
EngineResult VoiceCreate(AudVoice* v) {
    auto* dv = static_cast<DsVoice*>(MEM_Alloc(sizeof(DsVoice), MEMF_CLEAR));
    if (!dv) return ENG_ERR_NO_MEMORY;
    dv->voice = v;
    if (MakeBuffer(dv, &v->device->format) != ENG_OK) {
        MEM_Free(dv);
        return ENG_ERR_FAILED;
    }
    v->driver_voice = dv;
    return ENG_OK;
}

void VoiceDestroy(AudVoice* v) {
    DsVoice* dv = DsOf(v);
    if (!dv) return;
    if (dv->buffer) dv->buffer->Release();
    MEM_Free(dv);
    v->driver_voice = nullptr;
}

// Starts from a full buffer: the sample's first bytes, then silence if it is shorter than four
// blocks. to_play has to be zeroed before HandOver adds the size, and the parameters are applied
// before Play so that the first sound already has its volume, pan and rate.
EngineResult VoicePlay(AudVoice* v) {
    DsVoice* dv = DsOf(v);
    const AudFormat* f = v->sample->format ? v->sample->format : &v->device->format;
    if (MakeBuffer(dv, f) != ENG_OK) return ENG_ERR_FAILED;
    dv->piece_left = 0;
    dv->to_play = 0;
    // The silence allowance for this play is one whole buffer, enough to overwrite all old sample
    // data once the pieces run out.
    dv->silence_left = DS_BLOCKS * dv->block_size;
    dv->buffer->SetCurrentPosition(0);
    DWORD play = 0;
    dv->buffer->GetCurrentPosition(&play, nullptr);
    dv->last_block = play / dv->block_size;
    dv->write_offset = play;
    dv->to_end = dv->buffer_size - play;
    HandOver(dv);
    DS_Fill(dv, dv->buffer_size);
    DS_ApplyParams(v);
    if (FAILED(dv->buffer->Play(0, 0, DSBPLAY_LOOPING))) return ENG_ERR_FAILED;
    return ENG_OK;
}

void VoiceStop(AudVoice* v) {
    AudDeviceLock hold(v->device);
    // The flags are tested under the lock, so a voice that the refill has just ended isn't ended a
    // second time.
    if (v->flags & (AUDV_PLAYING | AUDV_PAUSED)) Finish(v);
}

void VoicePause(AudVoice* v) {
    if (DsVoice* dv = DsOf(v); dv->buffer) dv->buffer->Stop();
}

EngineResult VoiceResume(AudVoice* v) {
    DsVoice* dv = DsOf(v);
    if (!dv->buffer || FAILED(dv->buffer->Play(0, 0, DSBPLAY_LOOPING))) return ENG_ERR_FAILED;
    return ENG_OK;
}

uint32_t VoiceIsPlaying(AudVoice* v) {
    AudDeviceLock hold(v->device);  // the refill clears the flags on the timer thread
    return v->flags & (AUDV_PLAYING | AUDV_PAUSED);
}

// When this runs inside DS_Fill's AUD_PieceDone call, HandOver replaces the -1 in piece_left and
// the fill goes on with the new sample without a gap.
EngineResult VoiceNextBuffer(AudVoice* v) {
    if (v->sample) HandOver(DsOf(v));
    return ENG_OK;
}

EngineResult DeviceControl(AudDevice* /*device*/, uint32_t code, void* argument) {
    if (!argument) return ENG_ERR_FAILED;
    if (code != kControlFormat) return ENG_ERR_UNEXPECTED_TAG;
    if (!g_ds.primary) return ENG_ERR_FAILED;
    const WAVEFORMATEX wf = WaveFormat(static_cast<const AudFormat*>(argument));
    // The primary buffer is stopped for the format change and started again whether or not the
    // change worked; the result of SetFormat is what the caller gets.
    g_ds.primary->Stop();
    const HRESULT hr = g_ds.primary->SetFormat(&wf);
    g_ds.primary->Play(0, 0, DSBPLAY_LOOPING);
    return FAILED(hr) ? ENG_ERR_FAILED : ENG_OK;
}

AudVoiceOps g_ops = {nullptr,        VoiceCreate,    VoiceDestroy,    VoicePlay,      VoiceStop,    VoicePause,
                     VoiceResume,    VoiceIsPlaying, DS_ApplyParams,  VoiceNextBuffer, DeviceControl};

AudDriver g_driver = {"Direct Sound Driver V2.0", 0, 2, 0, {'A', 'U', 'D', 'm'},
                      DS_SetUp, DS_ShutDown, DS_OpenDevice, DS_CloseDevice, &g_ops};

}  // namespace

AudDriver* ds_driver = &g_driver;

// For 22050 Hz, 16-bit stereo: 88200 bytes a second, 2646 for 30 ms, times 8 plus 8 gives 21176,
// about 240 ms. Four such blocks hold nearly a second. The added 8 keeps the result above zero
// even for an empty format, which the divisions by block_size rely on.
uint32_t DS_BlockSize(const AudFormat* f) {
    const uint32_t avg = f->channels * f->bytes_per_sample * f->rate;
    return ((avg * 3 / 100) * 8 + 8) & ~7u;
}

// An object made through CoCreateInstance needs Initialize before other use, and COM must already
// be running on the calling thread. g_ds.ds is set only when both steps worked.
EngineResult DS_SetUp(AudDriverInstance* instance) {
    IDirectSound* ds = nullptr;
    if (FAILED(CoCreateInstance(CLSID_DirectSound, nullptr, CLSCTX_ALL, IID_IDirectSound,
                                reinterpret_cast<void**>(&ds))) ||
        !ds)
        return ENG_ERR_DSOUND_INIT;
    if (FAILED(ds->Initialize(nullptr))) {
        ds->Release();
        return ENG_ERR_DSOUND_INIT;
    }
    ds->SetCooperativeLevel(HOST_GetWindow(), DSSCL_EXCLUSIVE);
    g_ds.ds = ds;
    instance->units = 1;
    return ENG_OK;
}

void DS_ShutDown(AudDriverInstance* /*instance*/) {
    if (g_ds.ds) g_ds.ds->Release();
    g_ds.ds = nullptr;
}

// The refill task carries the device in its user field and may run as soon as it is added; it
// touches the voices, not the primary buffer, so it doesn't matter that the primary is made
// afterwards.
EngineResult DS_OpenDevice(AudDevice* device) {
    device->voice_max = DS_MAX_VOICES;
    TSK_InitTask(&g_ds.refill);
    g_ds.refill.callback = DS_RefillTask;
    g_ds.refill.user = reinterpret_cast<uintptr_t>(device);
    TM_InitTimer(&g_ds.timer);
    g_ds.timer.max_period = DS_REFILL_MS;
    g_ds.timer.preferred_period = 0;
    if (const EngineResult r = TM_AddTimer(&g_ds.timer); r != ENG_OK) return r;
    TM_AddTask(&g_ds.timer, &g_ds.refill);
    DSBUFFERDESC desc{sizeof(DSBUFFERDESC), DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr};
    if (!g_ds.ds || FAILED(g_ds.ds->CreateSoundBuffer(&desc, &g_ds.primary, nullptr))) {
        // Nothing of the open stays behind.
        g_ds.primary = nullptr;
        TSK_Remove(&g_ds.refill);
        TM_RemoveTimer(&g_ds.timer);
        return ENG_ERR_FAILED;
    }
    // A looping primary keeps DirectSound's mixer running while no voice sounds.
    g_ds.primary->Play(0, 0, DSBPLAY_LOOPING);
    g_ds.opened = true;
    return ENG_OK;
}

// The opened flag makes a second close, or a close after a failed open, do nothing.
void DS_CloseDevice(AudDevice* /*device*/) {
    if (!g_ds.opened) return;
    TSK_Remove(&g_ds.refill);
    TM_RemoveTimer(&g_ds.timer);
    g_ds.primary->Stop();
    g_ds.primary->Release();
    g_ds.primary = nullptr;
    g_ds.opened = false;
}

void DS_ApplyParams(AudVoice* v) {
    DsVoice* dv = DsOf(v);
    if (!dv || !dv->buffer) return;
    const int32_t volume = AUD_RampValue(&v->combined.volume);
    // Volume is fixed point with 16384 as full: 8192 gives index 50, which is -1000. The product
    // is taken in 64 bits so that a large value reaches the clamp without overflow.
    const int32_t index = std::clamp(static_cast<int32_t>((static_cast<int64_t>(volume) * 100) >> 14), 0, 100);
    dv->buffer->SetVolume(attenuation_table[index]);
    // Maps pan to -100..100: 0 gives -100 (fully left), 8192 gives 0 (centre), 16384 gives 100
    // (fully right). The table value attenuates the opposite side, and its sign tells SetPan which
    // side that is.
    const int32_t p = ((AUD_RampValue(&v->combined.pan) * 25) >> 11) - 100;
    dv->buffer->SetPan(p < 0 ? attenuation_table[100 + p] : -attenuation_table[100 - p]);
    // Pitch is a percentage of the sample rate: 150 on 22050 Hz plays at 33075 Hz.
    const int64_t hz = static_cast<int64_t>(AUD_RampValue(&v->combined.pitch)) * dv->format.rate / 100;
    dv->buffer->SetFrequency(static_cast<DWORD>(std::clamp<int64_t>(hz, 0, 0xFFFFFFFF)));
}

// Writes up to count bytes at write_offset, each round taking the smallest of the bytes wanted,
// the room before the buffer's end and what is left of the piece or the silence. With count 1000
// and to_end 600 it writes 600 bytes, wraps to offset 0 and writes 400.
void DS_Fill(DsVoice* dv, uint32_t count) {
    const bool words = dv->format.bytes_per_sample == 2;
    while (count > 0) {
        if (dv->to_end == 0) {
            dv->write_offset = 0;
            dv->to_end = dv->buffer_size;
        }
        uint32_t n = std::min(count, dv->to_end);
        if (dv->piece_left == 0) {
            // Set before the call, so that it stays -1 if no new piece is handed over. A piece of
            // size 0 is turned into -1 as well, since a round of 0 bytes would make no progress.
            dv->piece_left = -1;
            AUD_PieceDone(dv->voice);
            if (dv->piece_left == 0) dv->piece_left = -1;
        }
        const bool silence = dv->piece_left == -1;
        if (silence) {
            if (dv->silence_left == 0) return;
            n = std::min(n, dv->silence_left);
        } else {
            n = std::min(n, static_cast<uint32_t>(dv->piece_left));
        }
        void* p1 = nullptr;
        void* p2 = nullptr;
        DWORD n1 = 0, n2 = 0;
        if (FAILED(dv->buffer->Lock(dv->write_offset, n, &p1, &n1, &p2, &n2, 0))) return;
        // n never passes the buffer's end, so one region of exactly n bytes is expected; anything
        // else is unlocked with 0 bytes written.
        if (n1 != n || n2 != 0) {
            dv->buffer->Unlock(p1, 0, p2, 0);
            return;
        }
        if (silence) {
            // Every byte: after 16-bit data of odd length n is odd too.
            std::memset(p1, words ? 0 : 0x80, n);
            dv->silence_left -= n;
        } else {
            std::memcpy(p1, dv->piece, n);
            dv->piece += n;
            dv->piece_left -= static_cast<int32_t>(n);
        }
        dv->buffer->Unlock(p1, n, nullptr, 0);
        dv->write_offset += n;
        dv->to_end -= n;
        count -= n;
    }
}

void DS_RefillTask(Task* task) {
    const uint32_t now = timeGetTime();
    // Unsigned subtraction keeps the gap right when timeGetTime wraps.
    if (now - g_ds.last_refill < kMinRefillGap) return;
    g_ds.last_refill = now;
    auto* device = reinterpret_cast<AudDevice*>(task->user);
    // Busy: this refill is skipped, the next one catches up.
    std::unique_lock<std::recursive_mutex> hold(*device->guard, std::try_to_lock);
    if (!hold.owns_lock()) return;
    for (ListNode* n = device->voices.next; n != &device->voices;) {
        ListNode* next = n->next;
        // The cast relies on the list node being at the very start of AudVoice.
        auto* v = reinterpret_cast<AudVoice*>(n);
        DsVoice* dv = DsOf(v);
        if ((v->flags & AUDV_PLAYING) && dv && dv->buffer) {
            DWORD play = 0;
            dv->buffer->GetCurrentPosition(&play, nullptr);
            const uint32_t b = play / dv->block_size;
            if (b != dv->last_block) {
                // Blocks the play cursor has left since the last refill, counted around the ring:
                // from block 3 to block 1 is -2, plus 4 gives 2. A whole lap would look like no
                // movement, so refills have to come more often than that.
                int32_t d = static_cast<int32_t>(b) - static_cast<int32_t>(dv->last_block);
                if (d < 0) d += DS_BLOCKS;
                dv->last_block = b;
                DS_Fill(dv, static_cast<uint32_t>(d) * dv->block_size);
                // Subtracted after the fill, because a piece handed over during it raises to_play
                // and so keeps the voice going. A 30000-byte sample with 21176-byte blocks has
                // 8824 left after one block and ends after the second.
                dv->to_play -= d * static_cast<int32_t>(dv->block_size);
                if (dv->to_play <= 0) Finish(v);
            }
        }
        n = next;
    }
}

Task* DS_GetRefillTask() { return g_ds.opened ? &g_ds.refill : nullptr; }
IDirectSound* DS_GetObject() { return g_ds.ds; }
IDirectSoundBuffer* DS_GetPrimary() { return g_ds.primary; }
