// The software mixer: sources resampled, scaled, added and clipped to 16 bits.
#include "sysapi/mixer.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

namespace sysapi::mixer {

// Mixes PCM sources into one 16-bit stream, resampling by linear interpolation and adding in
// floating point before clipping. Start opens an SDL device whose callback pulls the mix; failing
// that, or with a WAV sink set, a clock thread renders in real time, and in manual mode the caller
// pulls frames with Step or Render. All of these end in RenderLocked, which advances each playing
// source's position. Mixer::mutex guards sources and the output format, Mixer::control guards
// starting and stopping, and control is taken first when both are needed.
struct Source {
    PcmFormat format{};
    // What the mixer reads. Callers edit the staging copy instead, and StoreStaging moves the
    // changed bytes here under the lock.
    std::vector<uint8_t> data;
    std::vector<uint8_t> staging;
    uint32_t frames = 0;
    // The low 16 bits are the fraction, so frame 1.5 is 0x18000. 64 bits keep a 32-bit frame count
    // from overflowing when shifted.
    uint64_t pos = 0;  // in frames, 16.16
    bool playing = false;
    bool looping = false;
    int32_t volume = 0;
    int32_t pan = 0;
    uint32_t frequency = 0;  // 0: the format's rate
    // Cached from volume and pan by UpdateGains, so the power function does not run for each
    // sample.
    float gain_left = 1.0f;
    float gain_right = 1.0f;
};

namespace {

struct Mixer {
    std::mutex mutex;  // sources, their data and the output format
    std::vector<Source*> sources;
    PcmFormat out{22050, 2, 16};
    std::vector<float> acc;

    std::mutex control;  // Start, Stop and output changes; never taken by the callback
    // Counts Start calls not yet matched by Stop; output runs while it is above zero.
    int users = 0;
    bool manual = false;
    SDL_AudioDeviceID device = 0;
    std::thread clock;
    // Atomic because the clock thread tests it without holding a lock.
    std::atomic<bool> clock_stop{false};

    std::string sink_path;
    FILE* sink = nullptr;
    // Captured when the file opens, so the header written at close matches the samples in it.
    PcmFormat sink_format{};
    uint32_t sink_bytes = 0;
};

// Never destroyed: the device thread may still run while the process exits.
Mixer& M() {
    static Mixer* m = new Mixer;
    return *m;
}

// Hundredths of a decibel to a linear factor: 0 gives 1.0, -2000 gives 0.1, and -10000 or less is
// exact silence.
float Gain(int32_t centibels) {
    if (centibels <= -10000) return 0.0f;
    return static_cast<float>(std::pow(10.0, centibels / 2000.0));
}

// Pan only lowers the far side. With volume 0 and pan 1000, left gets Gain(-1000), about 0.316,
// and right stays at 1.0.
void UpdateGains(Source* s) {
    const float g = Gain(s->volume);
    s->gain_left = g * Gain(s->pan > 0 ? -s->pan : 0);
    s->gain_right = g * Gain(s->pan < 0 ? s->pan : 0);
}

inline float SampleAt(const Source* s, uint32_t frame, int channel) {
    const uint8_t* p = s->data.data() + static_cast<size_t>(frame) * s->format.BlockAlign();
    // 8-bit samples are unsigned around 128 and are scaled to the 16-bit range: 0 becomes -32768
    // and 255 becomes 32512.
    if (s->format.bits == 8) return (static_cast<int>(p[channel]) - 128) * 256.0f;
    int16_t v;
    // Copied rather than cast, since the byte buffer promises no 16-bit alignment to the compiler.
    std::memcpy(&v, p + channel * 2, 2);
    return v;
}

void MixSource(Source* s, float* acc, uint32_t frames, const PcmFormat& out) {
    if (s->frames == 0) {
        s->playing = false;
        return;
    }
    const uint32_t rate = s->frequency ? s->frequency : s->format.rate;
    // Source frames per output frame in 16.16: 44100 Hz into 22050 Hz gives 131072, or 2.0; 11025
    // Hz gives 32768, or 0.5.
    const uint64_t step = (static_cast<uint64_t>(rate) << 16) / out.rate;
    const uint64_t end = static_cast<uint64_t>(s->frames) << 16;
    const bool stereo_in = s->format.channels == 2;
    for (uint32_t f = 0; f < frames; ++f) {
        const uint32_t i = static_cast<uint32_t>(s->pos >> 16);
        const float t = static_cast<float>(s->pos & 0xFFFF) / 65536.0f;
        uint32_t j = i + 1;
        // The last frame has no successor: a loop blends into frame 0, a single play repeats the
        // frame, and neither reads past the data.
        if (j >= s->frames) j = s->looping ? 0 : i;
        float l = SampleAt(s, i, 0) * (1 - t) + SampleAt(s, j, 0) * t;
        // Mono feeds both sides before the gains apply, so pan works on mono sources as well.
        float r = stereo_in ? SampleAt(s, i, 1) * (1 - t) + SampleAt(s, j, 1) * t : l;
        l *= s->gain_left;
        r *= s->gain_right;
        if (out.channels == 2) {
            acc[2 * f] += l;
            acc[2 * f + 1] += r;
        } else {
            acc[f] += (l + r) * 0.5f;
        }
        s->pos += step;
        if (s->pos >= end) {
            if (!s->looping) {
                // A finished source rewinds, so the next Play starts from the top; Stop leaves the
                // position alone. The rest of the block gets nothing from this source.
                s->playing = false;
                s->pos = 0;
                return;
            }
            // The remainder keeps the overshoot, so the loop stays in time, and it copes with a
            // step longer than the whole source.
            s->pos %= end;
        }
    }
}

// The caller holds the mutex, and out must have room for frames times the output channels.
void RenderLocked(Mixer& m, int16_t* out, uint32_t frames) {
    const size_t n = static_cast<size_t>(frames) * m.out.channels;
    m.acc.assign(n, 0.0f);
    for (Source* s : m.sources)
        if (s->playing) MixSource(s, m.acc.data(), frames, m.out);
    // Clipping comes after all sources are added, so loud sources of opposite sign can cancel
    // first. A sum of 40000 becomes 32767.
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<int16_t>(std::clamp(std::lround(m.acc[i]), -32768L, 32767L));
}

void SinkWrite(Mixer& m, const int16_t* samples, size_t count) {
    if (!m.sink) return;
    const size_t bytes = count * 2;
    if (std::fwrite(samples, 1, bytes, m.sink) == bytes) m.sink_bytes += static_cast<uint32_t>(bytes);
}

void SinkOpen(Mixer& m) {
    if (m.sink_path.empty() || m.sink) return;
    m.sink = std::fopen(m.sink_path.c_str(), "wb");
    if (!m.sink) return;
    m.sink_format = m.out;
    m.sink_bytes = 0;
    uint8_t header[44];
    // Reserves the header with a length of 0; SinkClose rewrites it once the byte count is known.
    WavHeader(header, m.sink_format, 0);
    std::fwrite(header, 1, sizeof header, m.sink);
}

void SinkClose(Mixer& m) {
    if (!m.sink) return;
    uint8_t header[44];
    WavHeader(header, m.sink_format, m.sink_bytes);
    std::fseek(m.sink, 0, SEEK_SET);
    std::fwrite(header, 1, sizeof header, m.sink);
    std::fclose(m.sink);
    m.sink = nullptr;
}

void SDLCALL DeviceCallback(void* /*user*/, Uint8* stream, int len) {
    Mixer& m = M();
    std::lock_guard<std::mutex> hold(m.mutex);
    // len is in bytes: 2048 bytes of stereo is 512 frames.
    const uint32_t frames = static_cast<uint32_t>(len) / (2u * m.out.channels);
    RenderLocked(m, reinterpret_cast<int16_t*>(stream), frames);
}

// Mixes in real time on a thread of its own, into the sink when there is one.
void ClockMain() {
    Mixer& m = M();
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    uint64_t done = 0;
    uint32_t rate = 0;
    std::vector<int16_t> buf;
    while (!m.clock_stop.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::lock_guard<std::mutex> hold(m.mutex);
        // The frame count is measured from start at one rate, so a new rate has to restart both.
        if (m.out.rate != rate) {
            rate = m.out.rate;
            start = Clock::now();
            done = 0;
        }
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
        // Worked out from the total elapsed time, so late wake-ups and rounding do not add up. At
        // 22050 Hz, 5 ms makes 110 frames due.
        const uint64_t due = static_cast<uint64_t>(us) * rate / 1000000;
        while (done < due) {
            const uint32_t frames = static_cast<uint32_t>(std::min<uint64_t>(due - done, 4096));
            buf.resize(static_cast<size_t>(frames) * m.out.channels);
            RenderLocked(m, buf.data(), frames);
            SinkWrite(m, buf.data(), buf.size());
            done += frames;
        }
    }
}

bool OpenDevice(Mixer& m) {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    // A sink file or the dummy driver goes to the clock thread instead of a device.
    if (!m.sink_path.empty() || (driver && std::strcmp(driver, "dummy") == 0)) return false;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(m.out.rate);
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(m.out.channels);
    want.samples = 512;
    want.callback = DeviceCallback;
    SDL_AudioSpec have{};
    // The final 0 allows no format changes, so SDL converts if needed and the callback keeps
    // getting the format asked for.
    m.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (m.device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // SDL opens devices paused; without this the callback would not run.
    SDL_PauseAudioDevice(m.device, 0);
    return true;
}

void StartOutput(Mixer& m) {
    if (m.manual) return;
    if (OpenDevice(m)) return;
    {
        std::lock_guard<std::mutex> hold(m.mutex);
        SinkOpen(m);
    }
    // Still true from the previous StopOutput; left so, the new thread would end at once.
    m.clock_stop = false;
    m.clock = std::thread(ClockMain);
}

// Call this without the mutex held: both closing the device and joining the clock wait for code
// that takes it, and would deadlock. The sink is closed last, when nothing writes to it any more.
void StopOutput(Mixer& m) {
    if (m.device) {
        SDL_CloseAudioDevice(m.device);  // waits for a running callback
        m.device = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    if (m.clock.joinable()) {
        m.clock_stop = true;
        m.clock.join();
    }
    std::lock_guard<std::mutex> hold(m.mutex);
    SinkClose(m);
}

}  // namespace

Source* NewSource(const PcmFormat& format, uint32_t bytes) {
    auto* s = new Source;
    s->format = format;
    // Silence is 128 for unsigned 8-bit samples and 0 for 16-bit ones.
    s->data.assign(bytes, format.bits == 8 ? 0x80 : 0);
    s->staging.assign(bytes, 0);
    // A trailing partial frame is not played: 10 bytes of 4-byte frames make 2.
    s->frames = bytes / format.BlockAlign();
    Mixer& m = M();
    std::lock_guard<std::mutex> hold(m.mutex);
    m.sources.push_back(s);
    return s;
}

void FreeSource(Source* source) {
    if (!source) return;
    Mixer& m = M();
    {
        std::lock_guard<std::mutex> hold(m.mutex);
        // Once it is off the list under the lock, no render can reach the source, so the delete
        // can happen outside.
        m.sources.erase(std::remove(m.sources.begin(), m.sources.end(), source), m.sources.end());
    }
    delete source;
}

uint8_t* Staging(Source* source) { return source->staging.data(); }

void LoadStaging(Source* source, uint32_t offset, uint32_t bytes) {
    std::lock_guard<std::mutex> hold(M().mutex);
    std::memcpy(source->staging.data() + offset, source->data.data() + offset, bytes);
}

// ptr must point into the buffer from Staging, with bytes fitting behind it; its distance from the
// start gives the offset in data.
void StoreStaging(Source* source, const uint8_t* ptr, uint32_t bytes) {
    const size_t offset = static_cast<size_t>(ptr - source->staging.data());
    std::lock_guard<std::mutex> hold(M().mutex);
    std::memcpy(source->data.data() + offset, ptr, bytes);
}

uint32_t Size(const Source* source) { return static_cast<uint32_t>(source->data.size()); }
const PcmFormat& Format(const Source* source) { return source->format; }

void GetPosition(Source* s, uint32_t* play, uint32_t* write) {
    Mixer& m = M();
    std::lock_guard<std::mutex> hold(m.mutex);
    const uint32_t align = s->format.BlockAlign();
    const uint32_t p = static_cast<uint32_t>(s->pos >> 16) * align;
    if (play) *play = p;
    if (write) {
        // The mixer reads about 10 ms ahead of what has been heard.
        const uint32_t ahead = s->playing ? (s->format.rate / 100) * align : 0;
        const uint32_t size = Size(s);
        *write = size ? (p + std::min(ahead, size - align)) % size : 0;
    }
}

void SetPosition(Source* s, uint32_t byte) {
    std::lock_guard<std::mutex> hold(M().mutex);
    // Rounds down to a whole frame: byte 7 with 4-byte frames is frame 1.
    s->pos = static_cast<uint64_t>(byte / s->format.BlockAlign()) << 16;
}

// The position is untouched, so playing after Stop resumes where it left off.
void Play(Source* s, bool loop) {
    std::lock_guard<std::mutex> hold(M().mutex);
    s->playing = true;
    s->looping = loop;
}

void Stop(Source* s) {
    std::lock_guard<std::mutex> hold(M().mutex);
    s->playing = false;
}

bool IsPlaying(Source* s, bool* looping) {
    std::lock_guard<std::mutex> hold(M().mutex);
    if (looping) *looping = s->looping;
    return s->playing;
}

void SetVolume(Source* s, int32_t centibels) {
    std::lock_guard<std::mutex> hold(M().mutex);
    s->volume = centibels;
    UpdateGains(s);
}

void SetPan(Source* s, int32_t pan) {
    std::lock_guard<std::mutex> hold(M().mutex);
    s->pan = pan;
    UpdateGains(s);
}

void SetFrequency(Source* s, uint32_t hz) {
    std::lock_guard<std::mutex> hold(M().mutex);
    s->frequency = hz;
}

int32_t Volume(Source* s) {
    std::lock_guard<std::mutex> hold(M().mutex);
    return s->volume;
}
int32_t Pan(Source* s) {
    std::lock_guard<std::mutex> hold(M().mutex);
    return s->pan;
}
uint32_t Frequency(Source* s) {
    std::lock_guard<std::mutex> hold(M().mutex);
    return s->frequency ? s->frequency : s->format.rate;
}

int LiveSources() {
    std::lock_guard<std::mutex> hold(M().mutex);
    return static_cast<int>(M().sources.size());
}

void SetOutput(uint32_t rate, uint16_t channels) {
    Mixer& m = M();
    std::lock_guard<std::mutex> ctl(m.control);
    {
        std::lock_guard<std::mutex> hold(m.mutex);
        // An unchanged format returns early, so running output is not interrupted.
        if (m.out.rate == rate && m.out.channels == channels) return;
    }
    const bool running = m.users > 0;
    // Stopped first because the device and the sink header were set up for the old format.
    // StopOutput is called directly, so the user count and sink path survive the restart.
    if (running) StopOutput(m);  // a sink file starts again in the new format
    {
        std::lock_guard<std::mutex> hold(m.mutex);
        m.out.rate = rate;
        m.out.channels = channels;
    }
    if (running) StartOutput(m);
}

PcmFormat Output() {
    std::lock_guard<std::mutex> hold(M().mutex);
    return M().out;
}

void Start() {
    Mixer& m = M();
    std::lock_guard<std::mutex> ctl(m.control);
    if (m.users++ == 0) StartOutput(m);
}

void Stop() {
    Mixer& m = M();
    std::lock_guard<std::mutex> ctl(m.control);
    // A surplus Stop is ignored rather than driving the count below zero.
    if (m.users == 0) return;
    if (--m.users == 0) {
        StopOutput(m);
        // The path lasts for one run; set it again before the next Start to record again.
        m.sink_path.clear();
    }
}

void Render(int16_t* out, uint32_t frames) {
    Mixer& m = M();
    std::lock_guard<std::mutex> hold(m.mutex);
    RenderLocked(m, out, frames);
}

// Takes effect when output next starts; a file already open carries on.
void SetWavSink(const char* path) {
    Mixer& m = M();
    std::lock_guard<std::mutex> ctl(m.control);
    m.sink_path = path ? path : "";
}

void SetManualClock(bool manual) {
    Mixer& m = M();
    std::lock_guard<std::mutex> ctl(m.control);
    m.manual = manual;
}

// Advances the playing sources by exactly this many frames and returns the samples interleaved,
// which gives tests a mix independent of real time.
std::vector<int16_t> Step(uint32_t frames) {
    Mixer& m = M();
    std::lock_guard<std::mutex> hold(m.mutex);
    std::vector<int16_t> out(static_cast<size_t>(frames) * m.out.channels);
    RenderLocked(m, out.data(), frames);
    return out;
}

void WavHeader(uint8_t out[44], const PcmFormat& f, uint32_t data_bytes) {
    // Bytes are written low first by shifting, so the header is little-endian on any host.
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    auto put16 = [&](int at, uint32_t v) {
        out[at] = static_cast<uint8_t>(v);
        out[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    std::memcpy(out, "RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the samples.
    put32(4, 36 + data_bytes);
    std::memcpy(out + 8, "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, f.channels);
    put32(24, f.rate);
    // Bytes per second: 22050 Hz in 16-bit stereo gives 22050 * 4 = 88200.
    put32(28, f.rate * f.BlockAlign());
    put16(32, f.BlockAlign());
    put16(34, f.bits);
    std::memcpy(out + 36, "data", 4);
    put32(40, data_bytes);
}

}  // namespace sysapi::mixer
