// The recipes: noise and tones shaped by envelopes and simple filters.
#include "tools/soundsynth/soundsynther.h"

#include <algorithm>
#include <cmath>

namespace soundsynth {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A linear congruential generator that wraps at 32 bits. The same seed always gives the same
// sequence, so adding or removing a call to Next changes all the noise drawn after it.
struct Noise {
    uint32_t state;
    double Next() {  // -1..1
        state = state * 1664525u + 1013904223u;
        // Drops the low 8 bits and scales the remaining 24 to 0..2 before shifting down, so -1 can
        // occur but 1 cannot.
        return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    }
};

// A one-pole low-pass; `hz` is its corner.
struct LowPass {
    double a, y = 0;
    // Each step moves y by the fraction a towards the input. A corner of 3000 Hz gives a of about
    // 0.575; a lower corner gives a smaller a and a duller sound.
    explicit LowPass(double hz) : a(1 - std::exp(-2 * kPi * hz / kRate)) {}
    double Step(double x) { return y += a * (x - y); }
};

// A two-pole resonator around `hz`.
struct Resonator {
    double b1, b2, y1 = 0, y2 = 0, gain;
    Resonator(double hz, double width) {
        // r is the pole radius and stays below 1 for a positive width, so the ringing dies away. A
        // narrower width brings r closer to 1 and rings longer: 180 Hz gives about 0.975.
        const double r = std::exp(-kPi * width / kRate);
        b1 = 2 * r * std::cos(2 * kPi * hz / kRate);
        b2 = -r * r;
        gain = 1 - r;
    }
    double Step(double x) {
        const double y = gain * x + b1 * y1 + b2 * y2;
        // The older output has to be saved before y1 is overwritten.
        y2 = y1;
        y1 = y;
        return y;
    }
};

size_t Samples(double seconds) { return static_cast<size_t>(seconds * kRate); }

std::vector<int16_t> ToPcm(const std::vector<double>& v, double peak) {
    // The tiny starting value avoids a division by zero for silence. Scaling to the loudest sample
    // means a recipe's own levels matter only relative to each other: a peak of 0.7 puts the
    // loudest at 22937. A peak above 1 would not fit 16 bits.
    double top = 1e-9;
    for (double x : v) top = std::max(top, std::abs(x));
    std::vector<int16_t> out(v.size());
    for (size_t i = 0; i < v.size(); ++i) out[i] = static_cast<int16_t>(std::lround(v[i] / top * peak * 32767));
    return out;
}

// Attack climbs in a straight line from 0 to 1 over the given time and then holds. Decay never
// quite reaches 0: after the given time it is down to about 0.37.
double Attack(size_t i, double seconds) { return std::min(1.0, static_cast<double>(i) / (seconds * kRate)); }
double Decay(size_t i, double seconds) { return std::exp(-static_cast<double>(i) / (seconds * kRate)); }

std::vector<double> Swish() {
    const size_t n = Samples(0.3);
    std::vector<double> v(n);
    Noise noise{7};
    double y = 0;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / n;
        // Air rushing past: noise whose low-pass corner rises as the bat comes through.
        const double a = 1 - std::exp(-2 * kPi * (400 + 3600 * t) / kRate);
        // The coefficient changes with every sample while y carries on, which is why the fixed
        // LowPass is not used. The squared sine below brings the sound in from silence and back
        // out.
        y += a * (noise.Next() - y);
        v[i] = y * std::sin(kPi * t) * std::sin(kPi * t);
    }
    return v;
}

std::vector<double> Crack() {
    const size_t n = Samples(0.25);
    std::vector<double> v(n);
    Noise noise{11};
    Resonator wood(1250, 180), body(480, 120);
    for (size_t i = 0; i < n; ++i) {
        // A burst of 40 samples, about 1.8 ms, strikes both resonators; after it the body rings on
        // by itself, while the wood still gets a little fading noise.
        const double hit = i < 40 ? noise.Next() * 8 : 0;
        v[i] = wood.Step(hit + noise.Next() * Decay(i, 0.01)) * Decay(i, 0.05) * 6 +
               body.Step(hit) * Decay(i, 0.08) * 3 + noise.Next() * Decay(i, 0.004);
    }
    return v;
}

// A 60-sample burst rings the resonator at hz, and quickly fading filtered noise adds the slap. A
// lower hz makes a deeper thud.
std::vector<double> Glove(double hz, uint32_t seed) {
    const size_t n = Samples(0.18);
    std::vector<double> v(n);
    Noise noise{seed};
    Resonator leather(hz, 90);
    LowPass lp(3000);
    for (size_t i = 0; i < n; ++i) {
        const double pop = i < 60 ? noise.Next() * 10 : 0;
        v[i] = leather.Step(pop) * Decay(i, 0.03) * 4 + lp.Step(noise.Next()) * Decay(i, 0.006) * 1.5;
    }
    return v;
}

std::vector<double> Radar() {
    std::vector<double> v(Samples(0.45));
    for (size_t i = 0; i < v.size(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        const bool on = t < 0.12 || (t > 0.2 && t < 0.32);
        // Two beeps start 0.2 s apart, so the remainder is the time within the current one. The
        // ramps take 1/200 s, or 5 ms, at both ends and avoid clicks; between beeps the value
        // turns negative and is not used.
        const double edge = std::min({1.0, std::fmod(t, 0.2) * 200, (0.12 - std::fmod(t, 0.2)) * 200});
        v[i] = on ? std::sin(2 * kPi * 1480 * t) * std::max(0.0, edge) : 0;
    }
    return v;
}

// Many voices: each a buzz at its own pitch through vowel-like resonances,
// swelling and fading at its own time, over a bed of filtered noise.
std::vector<double> Crowd(double seconds, double pitch_low, double pitch_high, double vowel, double swell,
                          int voices, uint32_t seed, double bed) {
    const size_t n = Samples(seconds);
    std::vector<double> v(n, 0.0);
    // The multiplication, wrapping at 32 bits, spreads neighbouring seeds to distant starting
    // states.
    Noise noise{seed * 2654435761u + 1};
    for (int k = 0; k < voices; ++k) {
        const double f0 = pitch_low + (pitch_high - pitch_low) * (noise.Next() * 0.5 + 0.5);
        // Noise times 0.5 plus 0.5 gives 0..1. In a clip of 2.2 s a voice therefore starts within
        // the first 0.66 s and lasts 1.1 to 1.76 s.
        const double start = (noise.Next() * 0.5 + 0.5) * seconds * 0.3;
        const double length = seconds * (0.5 + 0.3 * (noise.Next() * 0.5 + 0.5));
        const double vib = 3 + 3 * (noise.Next() * 0.5 + 0.5);
        Resonator formant(vowel * (0.9 + 0.2 * (noise.Next() * 0.5 + 0.5)), 200);
        double phase = 0;
        for (size_t i = 0; i < n; ++i) {
            const double t = static_cast<double>(i) / kRate - start;
            if (t < 0 || t > length) continue;
            const double env = std::sin(kPi * t / length);
            // The phase is summed in cycles, not computed from t, so the wave stays continuous
            // while its pitch moves. A swell of 0.3 takes 300 Hz up to 390 by the voice's end, a
            // negative one lets it sink, and the vibrato adds up to 4 Hz either way.
            phase += (f0 * (1 + swell * t / length) + 4 * std::sin(2 * kPi * vib * t)) / kRate;
            // The fraction of the phase makes a sawtooth from -1 to 1: a phase of 2.75 gives 0.5.
            const double buzz = 2 * (phase - std::floor(phase)) - 1;
            v[i] += formant.Step(buzz) * env;
        }
    }
    LowPass lp(1800);
    for (size_t i = 0; i < n; ++i) v[i] += lp.Step(noise.Next()) * bed * (0.6 + 0.4 * std::sin(kPi * i / n));
    return v;
}

std::vector<double> Applause(double seconds, uint32_t seed) {
    const size_t n = Samples(seconds);
    std::vector<double> v(n, 0.0);
    Noise noise{seed * 40503u + 3};
    const int claps = static_cast<int>(seconds * 60);
    for (int c = 0; c < claps; ++c) {
        // Starting at least 800 samples before the end leaves room for the 700 written below. The
        // clip must be longer than 800 samples, or the unsigned subtraction wraps.
        const size_t at = static_cast<size_t>((noise.Next() * 0.5 + 0.5) * (n - 800));
        Resonator hand(900 + 900 * (noise.Next() * 0.5 + 0.5), 700);
        for (size_t i = 0; i < 700; ++i) v[at + i] += hand.Step(noise.Next()) * Decay(i, 0.006);
    }
    // Fades the whole clip in over 0.1 s and out over its last 0.4 s.
    for (size_t i = 0; i < n; ++i) v[i] *= Attack(i, 0.1) * std::min(1.0, (n - i) / (0.4 * kRate));
    return v;
}

// Joins the end to the start: the last `fade` samples are crossfaded into
// the first ones and dropped, so the sound repeats without a step.
std::vector<double> Looped(std::vector<double> v, size_t fade) {
    // The sound must be at least fade samples long. The crowd loop of 4.5 s loses 0.5 s here and
    // keeps 88200 samples.
    const size_t n = v.size() - fade;
    for (size_t i = 0; i < fade; ++i) {
        const double w = static_cast<double>(i) / fade;
        // At i = 0 the weight is 0 and the result is v[n], the sample that originally followed the
        // last one kept; that is what makes the join smooth.
        v[i] = v[i] * w + v[n + i] * (1 - w);
    }
    v.resize(n);
    return v;
}

// A short tune in C major, four bars at 120 beats a minute: melody, bass and
// a soft chord; every note has ended by the bar line, so the tune loops.
std::vector<double> Tune() {
    const double beat = 0.5;
    const int beats = 16;
    const size_t n = Samples(beat * beats);
    std::vector<double> v(n, 0.0);
    auto note = [&](double at_beat, double beats_long, double midi, double level, int harmonics) {
        // MIDI note 69 is 440 Hz and twelve steps double the frequency, so 72 gives about 523 Hz.
        const double hz = 440 * std::pow(2.0, (midi - 69) / 12);
        const size_t from = Samples(at_beat * beat);
        // A note sounds for 95% of its length, and its last 20 ms fade to nothing, which leaves a
        // short gap before the next.
        const size_t len = Samples(beats_long * beat * 0.95);
        for (size_t i = 0; i < len && from + i < n; ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double env = Attack(i, 0.01) * Decay(i, 0.6) * std::min(1.0, (len - i) / (0.02 * kRate));
            double x = 0;
            for (int h = 1; h <= harmonics; ++h) x += std::sin(2 * kPi * hz * h * t) / (h * h);
            v[from + i] += x * env * level;
        }
    };
    // Each entry is the starting beat, the length in beats and the MIDI note.
    const double melody[][3] = {{0, 1, 72}, {1, 1, 76}, {2, 1, 79}, {3, 1, 76},  {4, 1.5, 77}, {5.5, 0.5, 76},
                                {6, 1, 74}, {7, 1, 71}, {8, 1, 72}, {9, 1, 74},  {10, 1, 76},  {11, 1, 79},
                                {12, 1, 81}, {13, 1, 79}, {14, 2, 72}};
    for (const auto& m : melody) note(m[0], m[1], m[2], 0.5, 4);
    const double bass[] = {48, 53, 55, 48};
    for (int bar = 0; bar < 4; ++bar)
        for (int b = 0; b < 4; ++b) note(bar * 4 + b, 1, bass[bar] + (b % 2 ? 7 : 0), 0.35, 3);
    const double chords[][3] = {{60, 64, 67}, {60, 65, 69}, {59, 62, 67}, {60, 64, 67}};
    for (int bar = 0; bar < 4; ++bar)
        for (double m : chords[bar]) note(bar * 4, 4, m, 0.12, 2);
    return v;
}

}  // namespace

// Only the cheer, groan, applause and murmur clips use the caller's seed; the other recipes have
// fixed ones and come out the same each time. The last argument of ToPcm sets how loud a sound is
// beside the others.
std::vector<int16_t> Make(const std::string& r, uint32_t seed) {
    if (r == "swish") return ToPcm(Swish(), 0.7);
    if (r == "bat") return ToPcm(Crack(), 0.95);
    if (r == "glove") return ToPcm(Glove(210, 5), 0.85);
    if (r == "glove2") return ToPcm(Glove(160, 9), 0.85);
    if (r == "radar") return ToPcm(Radar(), 0.5);
    if (r == "cheers") return ToPcm(Crowd(2.2, 220, 420, 800, 0.3, 40, 3, 0.6), 0.8);
    if (r == "boos") return ToPcm(Crowd(2.2, 90, 160, 350, -0.1, 40, 4, 0.3), 0.8);
    if (r == "crowd_loop") return ToPcm(Looped(Crowd(4.5, 120, 300, 500, 0.0, 60, 1, 1.2), Samples(0.5)), 0.5);
    if (r == "crowd_cheer") return ToPcm(Crowd(1.8, 220, 420, 800, 0.3, 30, seed, 0.6), 0.8);
    if (r == "crowd_groan") return ToPcm(Crowd(1.6, 110, 200, 420, -0.25, 30, seed, 0.3), 0.7);
    if (r == "crowd_applause") return ToPcm(Applause(2.0, seed), 0.7);
    if (r == "crowd_murmur") return ToPcm(Crowd(2.5, 120, 300, 500, 0.0, 25, seed, 1.2), 0.45);
    if (r == "tune") return ToPcm(Tune(), 0.7);
    return {};
}

// Has to agree with Make: a recipe belongs here only if its end joins its start, through Looped
// or, as in the tune, by falling silent.
bool Loops(const std::string& r) { return r == "crowd_loop" || r == "tune"; }

}  // namespace soundsynth
