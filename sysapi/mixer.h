// The software mixer behind the stand-in's sound buffers: it adds every
// playing source with clipping and feeds SDL's audio device, its own clock
// (no device) or a WAV file. One mutex guards every source; the device
// callback mixes under it, so a source is never freed while it is mixed.
#pragma once
#include <cstdint>
#include <vector>

namespace sysapi::mixer {

struct PcmFormat {
    uint32_t rate;
    uint16_t channels;
    uint16_t bits;  // 8 (unsigned) or 16 (signed)
    uint32_t BlockAlign() const { return channels * (bits / 8u); }
};

struct Source;

Source* NewSource(const PcmFormat& format, uint32_t bytes);
// Unlinks the source under the mixer lock, then frees it.
void FreeSource(Source* source);

// Lock hands out pointers into a staging copy; Unlock writes them back under
// the mixer lock. Offsets and sizes are checked by the caller.
uint8_t* Staging(Source* source);
void LoadStaging(Source* source, uint32_t offset, uint32_t bytes);
void StoreStaging(Source* source, const uint8_t* ptr, uint32_t bytes);

uint32_t Size(const Source* source);
const PcmFormat& Format(const Source* source);
void GetPosition(Source* source, uint32_t* play, uint32_t* write);
void SetPosition(Source* source, uint32_t byte);
void Play(Source* source, bool loop);
void Stop(Source* source);
bool IsPlaying(Source* source, bool* looping);
void SetVolume(Source* source, int32_t centibels);  // hundredths of a dB, -10000..0
void SetPan(Source* source, int32_t pan);           // -10000 (left) .. 10000 (right)
void SetFrequency(Source* source, uint32_t hz);     // 0: the format's rate
int32_t Volume(Source* source);
int32_t Pan(Source* source);
uint32_t Frequency(Source* source);
int LiveSources();

// The output: 16-bit at the given rate and channel count (1 or 2).
void SetOutput(uint32_t rate, uint16_t channels);
PcmFormat Output();

// Users of the output (the DirectSound objects): the first Start opens the
// device, or the own clock when there is none; the last Stop closes it.
void Start();
void Stop();

// Mixes `frames` output frames into `out` (frames x channels samples) and
// moves every playing source on.
void Render(int16_t* out, uint32_t frames);

// With a file sink set before Start, the own clock runs in real time and
// everything mixed goes to that WAV file; it is finished by the last Stop
// and begun again by a change of the output format.
void SetWavSink(const char* path);

// Tests: with a manual clock nothing runs on its own; Step mixes by hand.
void SetManualClock(bool manual);
std::vector<int16_t> Step(uint32_t frames);

// The canonical 44-byte RIFF/WAVE header for PCM data of `data_bytes`.
void WavHeader(uint8_t out[44], const PcmFormat& format, uint32_t data_bytes);

}  // namespace sysapi::mixer
