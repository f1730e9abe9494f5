// The stand-in's DirectSound and its mixer, stepped by hand.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "sysapi/dsound.h"
#include "sysapi/mixer.h"

namespace {

namespace mx = sysapi::mixer;

// The block size and byte rate follow from the other fields: stereo 16-bit at 22050 gives 4 and
// 88200. Nothing is checked, so tests can also build formats that must be refused; 12 bits in mono
// gives a block of 1.
WAVEFORMATEX Pcm(WORD channels, DWORD rate, WORD bits) {
    WAVEFORMATEX f{};
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = channels;
    f.nSamplesPerSec = rate;
    f.wBitsPerSample = bits;
    f.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    f.nAvgBytesPerSec = f.nBlockAlign * rate;
    return f;
}

// A secondary buffer obeys SetFrequency, SetPan and SetVolume only if it was created with the
// matching flag.
constexpr DWORD kAllControls = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;

class DSound : public ::testing::Test {
protected:
    // The order matters: the cooperative level is refused before Initialize, and the primary takes
    // a format only at priority level or above. With the output at 22050 Hz, one mixer frame uses
    // one frame of a 22050 Hz buffer, which the cursor sums rely on.
    void SetUp() override {
        mx::SetManualClock(true);
        ASSERT_EQ(CoCreateInstance(CLSID_DirectSound, nullptr, CLSCTX_ALL, IID_IDirectSound,
                                   reinterpret_cast<void**>(&ds_)),
                  S_OK);
        ASSERT_EQ(ds_->Initialize(nullptr), DS_OK);
        ASSERT_EQ(ds_->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
        // A primary is described without size or format; SetFormat supplies the format afterwards.
        DSBUFFERDESC d{sizeof d, DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr};
        ASSERT_EQ(ds_->CreateSoundBuffer(&d, &primary_, nullptr), DS_OK);
        WAVEFORMATEX out = Pcm(2, 22050, 16);
        ASSERT_EQ(primary_->SetFormat(&out), DS_OK);
    }
    void TearDown() override {
        for (IDirectSoundBuffer* b : buffers_) b->Release();
        primary_->Release();
        ds_->Release();
        // Checked after every release, so a reference leaked by a test shows up as a live buffer.
        EXPECT_EQ(dsound_test::LiveBuffers(), 0);
        mx::SetManualClock(false);
    }

    // The fixture holds the one reference and releases it in TearDown, so a test must not release
    // the result. It is null when creation failed.
    IDirectSoundBuffer* Make(DWORD bytes, WAVEFORMATEX f = Pcm(1, 22050, 16), DWORD caps = kAllControls) {
        DSBUFFERDESC d{sizeof d, caps, bytes, 0, &f};
        IDirectSoundBuffer* b = nullptr;
        EXPECT_EQ(ds_->CreateSoundBuffer(&d, &b, nullptr), DS_OK);
        if (b) buffers_.push_back(b);
        return b;
    }
    static void Fill16(IDirectSoundBuffer* b, int16_t value, DWORD bytes) {
        void* p = nullptr;
        DWORD n = 0;
        // Starting at 0 with no second region works only while bytes is at most the buffer size,
        // as such a lock cannot wrap.
        ASSERT_EQ(b->Lock(0, bytes, &p, &n, nullptr, nullptr, 0), DS_OK);
        std::vector<int16_t> v(n / 2, value);
        std::memcpy(p, v.data(), n);
        ASSERT_EQ(b->Unlock(p, n, nullptr, 0), DS_OK);
    }

    IDirectSound* ds_ = nullptr;
    IDirectSoundBuffer* primary_ = nullptr;
    std::vector<IDirectSoundBuffer*> buffers_;
};

TEST(DSoundObject, CreationAndInitialisation) {
    void* out = nullptr;
    auto* outer = reinterpret_cast<IUnknown*>(&out);  // never called: only its address matters
    EXPECT_EQ(CoCreateInstance(CLSID_DirectSound, outer, CLSCTX_ALL, IID_IDirectSound, &out), CLASS_E_NOAGGREGATION);
    // An interface identifier is passed where a class is wanted, so no such class is registered.
    EXPECT_EQ(CoCreateInstance(IID_IDirectSound, nullptr, CLSCTX_ALL, IID_IDirectSound, &out), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoCreateInstance(CLSID_DirectSound, nullptr, CLSCTX_ALL, IID_IDirectSoundBuffer, &out), E_NOINTERFACE);
    EXPECT_EQ(CoCreateInstance(CLSID_DirectSound, nullptr, CLSCTX_ALL, IID_IDirectSound, nullptr), E_POINTER);
    // None of the refused calls may leave a pointer behind.
    EXPECT_EQ(out, nullptr);

    IDirectSound* ds = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_DirectSound, nullptr, CLSCTX_ALL, IID_IDirectSound,
                               reinterpret_cast<void**>(&ds)),
              S_OK);
    DSBUFFERDESC d{sizeof d, DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr};
    IDirectSoundBuffer* b = nullptr;
    // CoCreateInstance gives an object that refuses work until Initialize, which in turn succeeds
    // only once.
    EXPECT_EQ(ds->CreateSoundBuffer(&d, &b, nullptr), DSERR_UNINITIALIZED);
    EXPECT_EQ(ds->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DSERR_UNINITIALIZED);
    mx::SetManualClock(true);
    EXPECT_EQ(ds->Initialize(nullptr), DS_OK);
    EXPECT_EQ(ds->Initialize(nullptr), DSERR_ALREADYINITIALIZED);
    EXPECT_EQ(ds->SetCooperativeLevel(nullptr, 9), DSERR_INVALIDPARAM);
    // Zero means the last reference is gone; the refused CreateSoundBuffer took none.
    EXPECT_EQ(ds->Release(), 0u);
    mx::SetManualClock(false);
}

TEST_F(DSound, FormatsItCannotPlayAreRefused) {
    struct Case {
        WAVEFORMATEX f;
        HRESULT want;
    };
    // Stereo 16-bit frames are 4 bytes, so an alignment of 3 contradicts the other fields.
    WAVEFORMATEX odd_align = Pcm(2, 22050, 16);
    odd_align.nBlockAlign = 3;
    // The rates sit on both sides of the limits: 100 and 100000 pass, 99 and 100001 do not.
    const Case cases[] = {
        {Pcm(0, 22050, 16), DSERR_BADFORMAT},  {Pcm(3, 22050, 16), DSERR_BADFORMAT},
        {Pcm(1, 99, 16), DSERR_BADFORMAT},     {Pcm(1, 100001, 16), DSERR_BADFORMAT},
        {Pcm(1, 22050, 12), DSERR_BADFORMAT},  {Pcm(1, 22050, 24), DSERR_BADFORMAT},
        {odd_align, DSERR_BADFORMAT},          {Pcm(1, 100, 16), DS_OK},
        {Pcm(1, 100000, 16), DS_OK},           {Pcm(2, 11025, 8), DS_OK},
    };
    for (const Case& c : cases) {
        WAVEFORMATEX f = c.f;
        DSBUFFERDESC d{sizeof d, 0, 4000, 0, &f};
        IDirectSoundBuffer* b = nullptr;
        EXPECT_EQ(ds_->CreateSoundBuffer(&d, &b, nullptr), c.want) << f.nChannels << " " << f.nSamplesPerSec;
        if (b) b->Release();
        // The primary must give the same verdict as a secondary buffer. Each accepted format also
        // becomes the mixer's output, which the rate check below depends on.
        EXPECT_EQ(primary_->SetFormat(&f), c.want == DS_OK ? DS_OK : DSERR_BADFORMAT);
    }
    WAVEFORMATEX f = Pcm(1, 22050, 16);
    // Three bytes are below DirectSound's minimum of 4 and hold no whole number of 2-byte frames.
    DSBUFFERDESC tiny{sizeof tiny, 0, 3, 0, &f};
    IDirectSoundBuffer* b = nullptr;
    EXPECT_EQ(ds_->CreateSoundBuffer(&tiny, &b, nullptr), DSERR_INVALIDPARAM);
    DSBUFFERDESC primary_with_format{sizeof tiny, DSBCAPS_PRIMARYBUFFER, 0, 0, &f};
    EXPECT_EQ(ds_->CreateSoundBuffer(&primary_with_format, &b, nullptr), DSERR_INVALIDPARAM);
    EXPECT_EQ(mx::Output().rate, 11025u);  // the last format the primary took

    // Falling back to normal level takes the right to set the format away, even from a primary
    // that already exists.
    ASSERT_EQ(ds_->SetCooperativeLevel(nullptr, DSSCL_NORMAL), DS_OK);
    EXPECT_EQ(primary_->SetFormat(&f), DSERR_PRIOLEVELNEEDED);
    ASSERT_EQ(ds_->SetCooperativeLevel(nullptr, DSSCL_EXCLUSIVE), DS_OK);
    EXPECT_EQ(primary_->SetFormat(&f), DS_OK);
    EXPECT_EQ(primary_->Play(0, 0, 0), DSERR_INVALIDPARAM);  // a primary plays looping only
}

TEST_F(DSound, LockWrapsIntoTwoRegions) {
    IDirectSoundBuffer* b = Make(1000);
    void *p1 = nullptr, *p2 = nullptr;
    DWORD n1 = 0, n2 = 0;
    // From 800 there are 200 bytes to the end of the buffer, so the other 200 of the 400 come from
    // its start.
    ASSERT_EQ(b->Lock(800, 400, &p1, &n1, &p2, &n2, 0), DS_OK);
    EXPECT_EQ(n1, 200u);
    EXPECT_EQ(n2, 200u);
    std::memset(p1, 0x11, n1);
    std::memset(p2, 0x22, n2);
    ASSERT_EQ(b->Unlock(p1, n1, p2, n2), DS_OK);

    ASSERT_EQ(b->Lock(0, 0, &p1, &n1, &p2, &n2, DSBLOCK_ENTIREBUFFER), DS_OK);
    ASSERT_EQ(n1, 1000u);
    EXPECT_EQ(n2, 0u);
    const auto* bytes = static_cast<const uint8_t*>(p1);
    EXPECT_EQ(bytes[0], 0x22);
    EXPECT_EQ(bytes[199], 0x22);
    // Bytes 200 to 799 were outside the lock and still hold the zeros of a new buffer.
    EXPECT_EQ(bytes[200], 0);
    EXPECT_EQ(bytes[800], 0x11);
    EXPECT_EQ(bytes[999], 0x11);
    uint8_t foreign[4];
    EXPECT_EQ(b->Unlock(foreign, 4, nullptr, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->Unlock(p1, 1001, nullptr, 0), DSERR_INVALIDPARAM);
    // Neither refused Unlock used up the lock: the right pointer is still accepted, and with
    // length 0.
    EXPECT_EQ(b->Unlock(p1, 0, nullptr, 0), DS_OK);

    // An offset has to be below the size, so 1000 is already one too far, and a length may not
    // exceed the size.
    EXPECT_EQ(b->Lock(1000, 1, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->Lock(0, 1001, &p1, &n1, &p2, &n2, 0), DSERR_INVALIDPARAM);
}

TEST_F(DSound, MixerAddsScalesPansAndClips) {
    IDirectSoundBuffer* a = Make(2000);
    IDirectSoundBuffer* b = Make(2000);
    Fill16(a, 20000, 2000);
    Fill16(b, 20000, 2000);
    a->Play(0, 0, DSBPLAY_LOOPING);
    b->Play(0, 0, DSBPLAY_LOOPING);
    // The output is interleaved, left sample first. 20000 + 20000 is 40000, which must stop at
    // 32767 and not wrap to a negative value.
    std::vector<int16_t> out = mx::Step(10);
    EXPECT_EQ(out[0], 32767);  // clipped
    EXPECT_EQ(out[1], 32767);

    b->Stop();
    a->SetVolume(-1000);
    out = mx::Step(10);
    // -1000 hundredths of a decibel is -10 dB, a factor of about 0.316, so 20000 becomes about
    // 6325. The margin of 2 allows for rounding.
    EXPECT_NEAR(out[0], 20000 * std::pow(10.0, -0.5), 2);

    a->SetVolume(0);
    a->SetPan(DSBPAN_LEFT);
    out = mx::Step(10);
    // Panning left silences the right side and does not make the left one louder.
    EXPECT_EQ(out[0], 20000);
    EXPECT_EQ(out[1], 0);
    a->Stop();

    IDirectSoundBuffer* c = Make(100, Pcm(1, 22050, 8));
    void* p = nullptr;
    DWORD n = 0;
    c->Lock(0, 100, &p, &n, nullptr, nullptr, 0);
    std::memset(p, 0xC0, n);
    c->Unlock(p, n, nullptr, 0);
    c->Play(0, 0, DSBPLAY_LOOPING);
    out = mx::Step(4);
    // Unsigned 8-bit sound is centred on 128, so 0xC0 is 64 above it and is scaled by 256 to 16
    // bits.
    EXPECT_EQ(out[0], 64 * 256);
}

TEST_F(DSound, PlayCursorFollowsTheMixer) {
    IDirectSoundBuffer* b = Make(4000);  // 2000 frames
    // Starts at 1 so that the 0 expected below must have been written by the call.
    DWORD play = 1, write = 0;
    b->GetCurrentPosition(&play, &write);
    EXPECT_EQ(play, 0u);
    b->Play(0, 0, DSBPLAY_LOOPING);
    mx::Step(500);
    b->GetCurrentPosition(&play, &write);
    // Cursors count bytes: 500 mono 16-bit frames are 1000.
    EXPECT_EQ(play, 1000u);
    EXPECT_NE(write, play);
    // 500 + 1700 is 2200 frames, 200 past the end of the 2000, which is byte 400.
    mx::Step(1700);  // wraps
    b->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 400u);

    // Twice the rate: twice as fast through the buffer.
    ASSERT_EQ(b->SetFrequency(44100), DS_OK);
    // 100 output frames now use up 200 buffer frames, 400 bytes, so the cursor goes from 400 to
    // 800.
    mx::Step(100);
    b->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(play, 800u);
    EXPECT_EQ(b->SetFrequency(99), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetFrequency(DSBFREQUENCY_ORIGINAL), DS_OK);
    EXPECT_EQ(dsound_test::Inspect(b).frequency, 22050u);

    // Played once, it stops at its end.
    b->Stop();
    // From byte 3000 only 500 frames are left, so 600 steps run past the end.
    ASSERT_EQ(b->SetCurrentPosition(3000), DS_OK);
    b->Play(0, 0, 0);
    mx::Step(600);
    EXPECT_FALSE(dsound_test::Inspect(b).playing);
    EXPECT_EQ(b->SetCurrentPosition(4000), DSERR_INVALIDPARAM);
}

TEST_F(DSound, ControlsNeedTheirCapsAndStayInRange) {
    WAVEFORMATEX f = Pcm(1, 22050, 16);
    IDirectSoundBuffer* plain = Make(400, f, 0);
    EXPECT_EQ(plain->SetVolume(-100), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->SetPan(0), DSERR_CONTROLUNAVAIL);
    EXPECT_EQ(plain->SetFrequency(22050), DSERR_CONTROLUNAVAIL);
    IDirectSoundBuffer* b = Make(400);
    EXPECT_EQ(b->SetVolume(1), DSERR_INVALIDPARAM);
    // Volume runs from -10000 to 0 and pan from -10000 to 10000; there is no gain above the
    // original level.
    EXPECT_EQ(b->SetVolume(-10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetPan(10001), DSERR_INVALIDPARAM);
    EXPECT_EQ(b->SetVolume(-10000), DS_OK);
    EXPECT_EQ(primary_->SetVolume(0), DSERR_CONTROLUNAVAIL);

    // One primary per object.
    DSBUFFERDESC d{sizeof d, DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr};
    IDirectSoundBuffer* again = nullptr;
    // Asking again gives the same primary with one more reference, which the Release below hands
    // back.
    ASSERT_EQ(ds_->CreateSoundBuffer(&d, &again, nullptr), DS_OK);
    EXPECT_EQ(again, primary_);
    again->Release();
    // The primary, plain and b; the second request for a primary added none.
    EXPECT_EQ(dsound_test::LiveBuffers(), 3);
}

// The device side mixes on its own thread while buffers are made, written,
// changed and released: nothing is freed while it is being mixed.
TEST_F(DSound, BuffersComeAndGoWhileTheMixerRuns) {
    std::atomic<bool> stop{false};
    std::thread device([&] {
        // 256 stereo frames need two samples each.
        std::vector<int16_t> out(2 * 256);
        while (!stop) {
            mx::Render(out.data(), 256);
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });
    for (int i = 0; i < 200; ++i) {
        // The remainders by 2 and 3 mix channel counts and sample widths, so the running mixer
        // meets four kinds of buffer.
        WAVEFORMATEX f = Pcm(1 + i % 2, 22050, i % 3 ? 16 : 8);
        DSBUFFERDESC d{sizeof d, kAllControls, 4000, 0, &f};
        IDirectSoundBuffer* b = nullptr;
        ASSERT_EQ(ds_->CreateSoundBuffer(&d, &b, nullptr), DS_OK);
        // Fill16 just writes bytes, so it also serves the 8-bit buffers. The largest value, 19900,
        // fits in int16_t.
        Fill16(b, static_cast<int16_t>(i * 100), 4000);
        b->Play(0, 0, i % 2 ? DSBPLAY_LOOPING : 0);
        // The remainder keeps the volume between -9999 and 0, and the next line keeps pan between
        // -10000 and 9999, so both stay in range.
        b->SetVolume(-(i * 37 % 10000));
        b->SetPan(i * 91 % 20000 - 10000);
        DWORD play;
        b->GetCurrentPosition(&play, nullptr);
        // The buffer may still be playing and in the middle of a mix on the other thread.
        b->Release();
    }
    // The flag must be set before the join, or the device thread would never leave its loop.
    stop = true;
    device.join();
}

}  // namespace
