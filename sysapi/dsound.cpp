// DirectSound of the stand-in: the object, its primary buffer and secondary
// buffers whose data the mixer plays.
#include "sysapi/dsound.h"

#include <algorithm>
#include <atomic>

#include "sysapi/mixer.h"

// Implements DirectSound as a thin COM layer over the mixer: CoCreateInstance makes an object,
// Initialize starts the mixer for it, and CreateSoundBuffer then hands out buffers. Secondary
// buffers wrap a mixer source and forward playback, volume, pan and frequency to it, while the
// primary buffer has no source and mainly tracks a playing flag and sets the output format. Sample
// data goes through a staging area that Lock fills and Unlock stores back. The dsound_test
// functions at the end arm one-shot failures and read state back, sharing two file-wide atomics
// with the objects.
const CLSID CLSID_DirectSound = {0x51d00002, 0x1997, 0x0001, {0x71, 0x6d, 0x64, 0x73, 0, 0, 0, 1}};
const IID IID_IDirectSound = {0x51d00002, 0x1997, 0x0001, {0x71, 0x6d, 0x64, 0x73, 0, 0, 0, 2}};
const IID IID_IDirectSoundBuffer = {0x51d00002, 0x1997, 0x0001, {0x71, 0x6d, 0x64, 0x73, 0, 0, 0, 3}};

namespace {

namespace mx = sysapi::mixer;

// Holds the one armed failure as an int, 0 meaning none; arming another replaces it.
std::atomic<int> g_fail{0};
std::atomic<int> g_primaries{0};

// The compare-exchange clears the armed failure only if it is the kind asked about, so it fires
// once and a failure armed for another call stays pending.
bool Failing(dsound_test::Fail what) {
    int expected = static_cast<int>(what);
    return g_fail.compare_exchange_strong(expected, 0);
}

// Block alignment must agree with the other fields: 16-bit stereo needs 2 * 16 / 8 = 4. That also
// guarantees it is never zero, which CreateSoundBuffer relies on when it divides by it.
bool PlayableFormat(const WAVEFORMATEX* f) {
    return f && f->wFormatTag == WAVE_FORMAT_PCM && (f->nChannels == 1 || f->nChannels == 2) &&
           f->nSamplesPerSec >= DSBFREQUENCY_MIN && f->nSamplesPerSec <= DSBFREQUENCY_MAX &&
           (f->wBitsPerSample == 8 || f->wBitsPerSample == 16) &&
           f->nBlockAlign == f->nChannels * f->wBitsPerSample / 8;
}

struct SoundObject;

// One class serves both kinds of buffer. A primary has an owner and a null source, a secondary has
// a source and a null owner, so methods must test Primary() before touching either pointer.
struct SoundBuffer final : IDirectSoundBuffer {
    std::atomic<ULONG> refs{1};
    DWORD caps = 0;
    SoundObject* owner = nullptr;    // primary only: it keeps its object alive
    mx::Source* source = nullptr;    // secondaries
    std::atomic<bool> primary_playing{false};

    bool Primary() const { return caps & DSBCAPS_PRIMARYBUFFER; }

    HRESULT QueryInterface(REFIID riid, void** out) override;
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override;

    HRESULT GetCurrentPosition(LPDWORD play, LPDWORD write) override {
        if (Primary()) {
            if (play) *play = 0;
            if (write) *write = 0;
            return DS_OK;
        }
        uint32_t p = 0, w = 0;
        mx::GetPosition(source, &p, &w);
        if (play) *play = p;
        if (write) *write = w;
        return DS_OK;
    }

    HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* ptr1, LPDWORD bytes1, LPVOID* ptr2, LPDWORD bytes2,
                 DWORD flags) override {
        // This must come before any mixer call, because a primary has no source to lock.
        if (Primary()) return DSERR_PRIOLEVELNEEDED;  // writing the primary is not offered
        if (!ptr1 || !bytes1) return DSERR_INVALIDPARAM;
        const DWORD size = mx::Size(source);
        if (flags & DSBLOCK_ENTIREBUFFER) bytes = size;
        // The write cursor replaces whatever offset the caller passed, and the range check below
        // then applies to it.
        if (flags & DSBLOCK_FROMWRITECURSOR) GetCurrentPosition(nullptr, &offset);
        if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
        // A range running past the end wraps to the start. With size 1000, offset 900 and bytes
        // 300, first is 100 and rest is 200, so the second pointer is the start of the staging
        // area.
        const DWORD first = std::min(bytes, size - offset);
        const DWORD rest = bytes - first;
        uint8_t* staging = mx::Staging(source);
        mx::LoadStaging(source, offset, first);
        *ptr1 = staging + offset;
        *bytes1 = first;
        if (ptr2) {
            if (rest) mx::LoadStaging(source, 0, rest);
            *ptr2 = rest ? staging : nullptr;
        }
        // A caller that passes no second pointer gets only the part up to the buffer's end, and a
        // wrapped length of 0 is reported.
        if (bytes2) *bytes2 = ptr2 ? rest : 0;
        return DS_OK;
    }

    HRESULT Unlock(LPVOID ptr1, DWORD bytes1, LPVOID ptr2, DWORD bytes2) override {
        if (Primary()) return DSERR_INVALIDCALL;
        const uint8_t* begin = mx::Staging(source);
        const uint8_t* end = begin + mx::Size(source);
        // Accepts a null pointer, or a range lying wholly within the staging area. Comparing n
        // with the space left, rather than adding it to the pointer, keeps a huge length from
        // overflowing.
        auto inside = [&](LPVOID p, DWORD n) {
            const auto* b = static_cast<const uint8_t*>(p);
            return !p || (b >= begin && b <= end && n <= static_cast<size_t>(end - b));
        };
        // Both ranges are checked before either is stored, so a rejected call changes nothing.
        if (!inside(ptr1, bytes1) || !inside(ptr2, bytes2)) return DSERR_INVALIDPARAM;
        if (ptr1 && bytes1) mx::StoreStaging(source, static_cast<const uint8_t*>(ptr1), bytes1);
        if (ptr2 && bytes2) mx::StoreStaging(source, static_cast<const uint8_t*>(ptr2), bytes2);
        return DS_OK;
    }

    HRESULT Play(DWORD /*reserved*/, DWORD /*priority*/, DWORD flags) override {
        if (Failing(dsound_test::Fail::Play)) return DSERR_INVALIDCALL;
        if (Primary()) {
            // The primary can only be played looping; Inspect depends on this when it reports
            // looping equal to playing.
            if (!(flags & DSBPLAY_LOOPING)) return DSERR_INVALIDPARAM;
            primary_playing = true;
            return DS_OK;
        }
        mx::Play(source, flags & DSBPLAY_LOOPING);
        return DS_OK;
    }

    HRESULT SetCurrentPosition(DWORD position) override {
        if (Primary()) return DSERR_INVALIDCALL;
        if (position >= mx::Size(source)) return DSERR_INVALIDPARAM;
        mx::SetPosition(source, position);
        return DS_OK;
    }

    HRESULT SetFormat(LPCWAVEFORMATEX format) override;

    HRESULT SetVolume(LONG volume) override {
        if (!(caps & DSBCAPS_CTRLVOLUME) || Primary()) return DSERR_CONTROLUNAVAIL;
        if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
        mx::SetVolume(source, volume);
        return DS_OK;
    }

    HRESULT SetPan(LONG pan) override {
        if (!(caps & DSBCAPS_CTRLPAN) || Primary()) return DSERR_CONTROLUNAVAIL;
        if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
        mx::SetPan(source, pan);
        return DS_OK;
    }

    HRESULT SetFrequency(DWORD frequency) override {
        if (!(caps & DSBCAPS_CTRLFREQUENCY) || Primary()) return DSERR_CONTROLUNAVAIL;
        // DSBFREQUENCY_ORIGINAL lies outside the normal range, so it is let through explicitly and
        // passed on to the mixer.
        if (frequency != DSBFREQUENCY_ORIGINAL && (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX))
            return DSERR_INVALIDPARAM;
        mx::SetFrequency(source, frequency);
        return DS_OK;
    }

    HRESULT Stop() override {
        if (Primary())
            primary_playing = false;
        else
            mx::Stop(source);
        return DS_OK;
    }
};

struct SoundObject final : IDirectSound {
    std::atomic<ULONG> refs{1};
    std::atomic<bool> initialized{false};
    std::atomic<DWORD> level{0};
    // A second request for the primary returns this same buffer with one more reference. The
    // buffer holds a reference on this object, so the pointer back must stay uncounted or neither
    // could ever be freed.
    SoundBuffer* primary = nullptr;  // not counted; cleared when it goes

    HRESULT QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDirectSound) {
            AddRef();
            *out = static_cast<IDirectSound*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override {
        const ULONG n = --refs;
        if (n == 0) {
            // Pairs with the Start in Initialize; an object that was never initialized did not
            // start the mixer and must not stop it.
            if (initialized) mx::Stop();
            delete this;
        }
        return n;
    }

    HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* out, LPUNKNOWN outer) override {
        if (!out) return DSERR_INVALIDPARAM;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        if (!desc || desc->dwSize != sizeof(DSBUFFERDESC)) return DSERR_INVALIDPARAM;
        if (!initialized) return DSERR_UNINITIALIZED;
        if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
            if (desc->lpwfxFormat || desc->dwBufferBytes) return DSERR_INVALIDPARAM;
            // Tested after the parameter checks, so an invalid call does not use up the armed
            // failure.
            if (Failing(dsound_test::Fail::Primary)) return DSERR_ALLOCATED;
            if (primary) {
                primary->AddRef();
            } else {
                primary = new SoundBuffer;
                primary->caps = desc->dwFlags;
                primary->owner = this;
                AddRef();
                ++g_primaries;
            }
            *out = primary;
            return DS_OK;
        }
        if (!desc->lpwfxFormat) return DSERR_INVALIDPARAM;
        if (!PlayableFormat(desc->lpwfxFormat)) return DSERR_BADFORMAT;
        const WAVEFORMATEX& f = *desc->lpwfxFormat;
        // Rounds down to whole sample blocks: 1003 bytes at a block alignment of 4 become 1000.
        // The minimum is tested again on the rounded size below.
        const DWORD bytes = desc->dwBufferBytes - desc->dwBufferBytes % f.nBlockAlign;
        if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX || bytes < DSBSIZE_MIN)
            return DSERR_INVALIDPARAM;
        if (Failing(dsound_test::Fail::Secondary)) return DSERR_OUTOFMEMORY;
        auto* b = new SoundBuffer;
        b->caps = desc->dwFlags;
        b->source = mx::NewSource({f.nSamplesPerSec, f.nChannels, f.wBitsPerSample}, bytes);
        *out = b;
        return DS_OK;
    }

    HRESULT SetCooperativeLevel(HWND /*window*/, DWORD lvl) override {
        if (!initialized) return DSERR_UNINITIALIZED;
        if (lvl < DSSCL_NORMAL || lvl > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
        level = lvl;
        return DS_OK;
    }

    HRESULT Initialize(const GUID* device) override {
        if (initialized) return DSERR_ALREADYINITIALIZED;
        // A non-null device is refused before Failing runs, leaving an armed failure in place.
        if (device || Failing(dsound_test::Fail::Initialize)) return DSERR_NODRIVER;  // one device: the default
        initialized = true;
        mx::Start();
        return DS_OK;
    }
};

HRESULT SoundBuffer::QueryInterface(REFIID riid, void** out) {
    if (!out) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDirectSoundBuffer) {
        AddRef();
        *out = static_cast<IDirectSoundBuffer*>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG SoundBuffer::Release() {
    const ULONG n = --refs;
    if (n == 0) {
        if (owner) {
            // The owner's pointer is cleared before its reference is dropped, since that Release
            // may delete the owner. Afterwards a new CreateSoundBuffer call builds a fresh
            // primary.
            owner->primary = nullptr;
            --g_primaries;
            owner->Release();
        }
        mx::FreeSource(source);
        delete this;
    }
    // The count was copied to a local because the members are gone once the buffer is deleted.
    return n;
}

HRESULT SoundBuffer::SetFormat(LPCWAVEFORMATEX format) {
    // Secondaries have a null owner, so this test must precede the level check.
    if (!Primary()) return DSERR_INVALIDCALL;
    // The level starts at 0, so the format is refused until SetCooperativeLevel has raised it to
    // at least DSSCL_PRIORITY.
    if (owner->level < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
    if (!PlayableFormat(format)) return DSERR_BADFORMAT;
    mx::SetOutput(format->nSamplesPerSec, format->nChannels);
    return DS_OK;
}

}  // namespace

// The new object starts with one reference, which belongs to the caller, and is not yet
// initialized: CreateSoundBuffer and SetCooperativeLevel answer DSERR_UNINITIALIZED until
// Initialize succeeds.
HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* out) {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (clsid != CLSID_DirectSound || !(context & CLSCTX_ALL)) return REGDB_E_CLASSNOTREG;
    if (outer) return CLASS_E_NOAGGREGATION;
    if (iid != IID_IDirectSound && iid != IID_IUnknown) return E_NOINTERFACE;
    if (Failing(dsound_test::Fail::CreateInstance)) return REGDB_E_CLASSNOTREG;
    *out = static_cast<IDirectSound*>(new SoundObject);
    return S_OK;
}

namespace dsound_test {

void FailNext(Fail what) { g_fail = static_cast<int>(what); }

BufferState Inspect(IDirectSoundBuffer* buffer) {
    // The cast is unchecked, so the buffer must be one made by CreateSoundBuffer here.
    auto* b = static_cast<SoundBuffer*>(buffer);
    BufferState s{};
    if (b->Primary()) {
        s.playing = b->primary_playing;
        s.looping = s.playing;
        // Volume, pan, frequency and cursor stay zero for a primary, which has no source to ask.
        return s;
    }
    s.volume = mx::Volume(b->source);
    s.pan = mx::Pan(b->source);
    s.frequency = mx::Frequency(b->source);
    s.playing = mx::IsPlaying(b->source, &s.looping);
    uint32_t play = 0;
    mx::GetPosition(b->source, &play, nullptr);
    s.play_cursor = play;
    return s;
}

DWORD CooperativeLevel(IDirectSound* ds) { return static_cast<SoundObject*>(ds)->level; }

// A primary counts once however many references it has, because g_primaries changes only when it
// is created or destroyed.
int LiveBuffers() { return mx::LiveSources() + g_primaries.load(); }

}  // namespace dsound_test
