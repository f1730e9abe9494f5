// The game's sound set-up over a scratch game folder, on a hand-stepped
// mixer and a replaceable clock: the timer thread is kept out, so refills,
// pumps and mixing happen only when a test asks.
#pragma once
#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/dsdrv.h"
#include "engine/platform/timers.h"
#include "foundation/sound.h"
#include "foundation/stream.h"
#include "foundation/stream_hold.h"
#include "sysapi/mixer.h"
#include "sysapi/sysapi_kernel_test.h"
#include "tests/support/host_fixture.h"
#include "tools/fadwrite/fadwriter.h"

namespace soundenv {

inline std::atomic<uint32_t> now{1000000};
inline uint32_t Clock() { return now.load(); }

// 16-bit samples of a sine tone at 22050 Hz.
inline std::vector<int16_t> Tone(double seconds, double hz = 440, double level = 0.5) {
    std::vector<int16_t> s(static_cast<size_t>(seconds * 22050));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<int16_t>(std::lround(level * 32767 * std::sin(2 * M_PI * hz * double(i) / 22050)));
    return s;
}

class SoundTest : public testenv::HostFolderTest {
protected:
    void SetUp() override {
        sysapi::SetTimeSource(Clock);
        sysapi::mixer::SetManualClock(true);
        HostFolderTest::SetUp();
        ASSERT_EQ(TM_SetUp(), ENG_OK);
        TM_LockTasks();
        stream_hold_reset();
    }
    void TearDown() override {
        crowd_loop_stop();
        sfx_bank_free();
        sound_shutdown();
        stream_system_shutdown();
        TM_UnlockTasks();
        TM_ShutDown();
        HostFolderTest::TearDown();
        sysapi::mixer::SetManualClock(false);
        sysapi::SetTimeSource(nullptr);
    }
    void WriteClip(const std::string& name, const std::vector<uint8_t>& bytes) { ioenv::WriteFile(dir_ / name, bytes); }
    std::string ClipName(int k) {
        char name[32];
        std::snprintf(name, sizeof name, "snd/sfx%04d.fad", k);
        return name;
    }
    // One refill period: 33 ms of sound are mixed and the driver refills what
    // was played. Gives what was mixed.
    static std::vector<int16_t> Refill() {
        std::vector<int16_t> out = sysapi::mixer::Step(22050 * DS_REFILL_MS / 1000);
        now += DS_REFILL_MS;
        DS_RefillTask(DS_GetRefillTask());
        return out;
    }
    // One run of the main task list, the clock 33 ms on; background reads finish first.
    static void Frame() {
        while (IO_AsyncPending()) std::this_thread::yield();
        now += STREAM_PUMP_MS;
        TSK_Run();
    }
};

}  // namespace soundenv
