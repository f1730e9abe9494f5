// DirectSound of the stand-in: buffers played by our own mixer (sysapi/mixer.h).
#pragma once
#include "sysapi/com.h"

// Declares the part of DirectSound the program compiles against: format and buffer descriptions,
// flags and limits, result codes and two abstract interfaces. CoCreateInstance yields the device
// object, which needs Initialize before use; CreateSoundBuffer then makes buffers, which are
// filled between Lock and Unlock and started with Play. The dsound_test functions force single
// failures and read state back.
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};
using LPWAVEFORMATEX = WAVEFORMATEX*;
using LPCWAVEFORMATEX = const WAVEFORMATEX*;
#define WAVE_FORMAT_PCM 1

struct DSBUFFERDESC {
    DWORD dwSize;
    DWORD dwFlags;
    DWORD dwBufferBytes;
    DWORD dwReserved;
    // By the DirectSound contract this is null for a primary buffer, whose format is set later
    // through SetFormat.
    LPWAVEFORMATEX lpwfxFormat;
};
using LPCDSBUFFERDESC = const DSBUFFERDESC*;

#define DSBCAPS_PRIMARYBUFFER 0x00000001u
#define DSBCAPS_CTRLFREQUENCY 0x00000020u
#define DSBCAPS_CTRLPAN 0x00000040u
#define DSBCAPS_CTRLVOLUME 0x00000080u

#define DSSCL_NORMAL 1u
#define DSSCL_PRIORITY 2u
#define DSSCL_EXCLUSIVE 3u
#define DSSCL_WRITEPRIMARY 4u

#define DSBPLAY_LOOPING 0x00000001u
#define DSBLOCK_FROMWRITECURSOR 0x00000001u
#define DSBLOCK_ENTIREBUFFER 0x00000002u

// Hundredths of a decibel of attenuation: 0 is the sound as recorded and -10000 is 100 dB down, so
// volume can lower a sound but not amplify it.
#define DSBVOLUME_MIN (-10000)
#define DSBVOLUME_MAX 0
#define DSBPAN_LEFT (-10000)
#define DSBPAN_RIGHT 10000
// Zero asks for the rate in the buffer's own format, so it is a valid argument although it lies
// below DSBFREQUENCY_MIN.
#define DSBFREQUENCY_ORIGINAL 0u
#define DSBFREQUENCY_MIN 100u
#define DSBFREQUENCY_MAX 100000u
#define DSBSIZE_MIN 4u
#define DSBSIZE_MAX 0x0FFFFFFFu

#define DS_OK S_OK
#define DSERR_INVALIDPARAM E_INVALIDARG
#define DSERR_OUTOFMEMORY E_OUTOFMEMORY
#define DSERR_ALLOCATED ((HRESULT)0x8878000A)
#define DSERR_CONTROLUNAVAIL ((HRESULT)0x8878001E)
#define DSERR_INVALIDCALL ((HRESULT)0x88780032)
#define DSERR_PRIOLEVELNEEDED ((HRESULT)0x88780046)
#define DSERR_BADFORMAT ((HRESULT)0x88780064)
#define DSERR_NODRIVER ((HRESULT)0x88780078)
#define DSERR_ALREADYINITIALIZED ((HRESULT)0x88780082)
#define DSERR_UNINITIALIZED ((HRESULT)0x887800AA)
#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154)

struct IDirectSoundBuffer : IUnknown {
    virtual HRESULT GetCurrentPosition(LPDWORD play, LPDWORD write) = 0;
    // The buffer is a ring, so a locked range that runs past its end comes back as two pieces. In
    // a 1000-byte buffer, offset 800 with 300 bytes gives 200 bytes at ptr1 and 100 at ptr2, which
    // is the buffer's start.
    virtual HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* ptr1, LPDWORD bytes1, LPVOID* ptr2, LPDWORD bytes2,
                         DWORD flags) = 0;
    virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
    virtual HRESULT SetCurrentPosition(DWORD position) = 0;
    virtual HRESULT SetFormat(LPCWAVEFORMATEX format) = 0;
    virtual HRESULT SetVolume(LONG volume) = 0;
    virtual HRESULT SetPan(LONG pan) = 0;
    virtual HRESULT SetFrequency(DWORD frequency) = 0;
    virtual HRESULT Stop() = 0;
    // Takes back the pointers Lock returned, with the number of bytes written to each piece.
    virtual HRESULT Unlock(LPVOID ptr1, DWORD bytes1, LPVOID ptr2, DWORD bytes2) = 0;

protected:
    // Protected and not virtual, so deleting through an interface pointer does not compile; a
    // holder gives its reference up with Release.
    ~IDirectSoundBuffer() = default;
};
using LPDIRECTSOUNDBUFFER = IDirectSoundBuffer*;

struct IDirectSound : IUnknown {
    virtual HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* out, LPUNKNOWN outer) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
    virtual HRESULT Initialize(const GUID* device) = 0;

protected:
    ~IDirectSound() = default;
};
using LPDIRECTSOUND = IDirectSound*;

extern const CLSID CLSID_DirectSound;
extern const IID IID_IDirectSound;
extern const IID IID_IDirectSoundBuffer;

#define CLSCTX_INPROC_SERVER 0x1u
#define CLSCTX_INPROC_HANDLER 0x2u
#define CLSCTX_LOCAL_SERVER 0x4u
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER)

// The stand-in knows one class: the DirectSound object, handed out uninitialised.
HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* out);

// Test hooks.
namespace dsound_test {

enum class Fail { None, CreateInstance, Initialize, Primary, Secondary, Play };
// The next call of that kind fails once.
void FailNext(Fail what);

// A snapshot returned by value: it does not follow later changes to the buffer.
struct BufferState {
    LONG volume;
    LONG pan;
    DWORD frequency;
    bool playing;
    bool looping;
    DWORD play_cursor;
};
BufferState Inspect(IDirectSoundBuffer* buffer);
DWORD CooperativeLevel(IDirectSound* ds);
// Buffers alive in the mixer, primaries included.
int LiveBuffers();

}  // namespace dsound_test
