// Display-mode negotiation: the variants tried, feasibility, the texture-memory
// refusal and the accept callback on described machines, and variants that
// cannot be made.
#include "engine/render/app_gfx.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/memory.h"
#include "engine/render/dx_errors.h"
#include "sysapi/machine.h"
#include "tests/support/app_env.h"

namespace {

// Asks for display modes on machines described in text and checks which variants are tried, which
// are refused and what is left behind. A request carries wanted flags and a mask that says which
// of them are fixed; APP_VariantFlips turns the free ones into a list of variations, and
// APP_GfxCreate works through it until one can be made and the accept callback agrees. Failing
// cases also check that no display system stays current. The default machine is put back after
// each test.
class AppGfxTest : public ::testing::Test {
protected:
    void SetUp() override {
        const TagWord mem[] = {0x1000301, 32u << 20, TAG_END};
        ASSERT_EQ(MEM_SetUp(mem), ENG_OK);
        render_suspend_count = 0;
    }
    void TearDown() override {
        sysapi::SetMachineForTesting(nullptr);
        MEM_ShutDown();
    }
    // The description is parsed into the fixture's member, since SetMachineForTesting is handed a
    // pointer that must stay valid until TearDown takes it away. A bad description fails here with
    // the parser's message.
    void UseMachine(const char* text) {
        std::string error;
        ASSERT_TRUE(sysapi::ParseMachine(text, &machine, &error)) << error;
        sysapi::SetMachineForTesting(&machine);
    }
    static ModeRequest Request(uint32_t flags, uint32_t width = 640, uint32_t height = 400, uint32_t depth = 16) {
        ModeRequest r{};
        r.width = width;
        r.height = height;
        r.depth = depth;
        r.flags = flags;
        // An arbitrary mark in a field the mode does not depend on, used to see that the caller's
        // values come back.
        r.ratings[0] = 1.5f;
        return r;
    }
    sysapi::Machine machine;
};

// What the stand-in's drivers always achieve: the primary card, an RGB colour model.
constexpr uint32_t kPrimaryRgb = MF_PRIMARY | MF_RGBA_SHADING;

// Collects what both callbacks see. The answer is what Accept returns, so setting it to 0 makes
// the caller turn down each variant offered.
struct Seen {
    int accepts = 0;
    int windows = 0;
    int answer = 1;
    std::vector<uint32_t> achieved;
};

int Accept(AppGfx*, ModeRequest* r, void* arg) {
    auto* s = static_cast<Seen*>(arg);
    s->accepts++;
    // The flags are copied at the moment of the call, because a later variant overwrites the
    // request.
    s->achieved.push_back(r->flags);
    return s->answer;
}

void Created(AppGfx*, AppFrameWindow*, void* context) { static_cast<Seen*>(context)->windows++; }

// A bit set in the mask is fixed; only clear bits among the lowest six are free to flip. With 0x3F
// & ~0xA the bits 2 and 8 are free, giving 0, 2, 8 and 10. Flip 0 comes first, so the request as
// written is tried before its variations.
TEST(AppVariants, EachSubsetOfTheFreeBitsOnceInRisingOrder) {
    struct Case {
        uint32_t mask;
        std::vector<uint32_t> flips;
    } cases[] = {
        {0x3F, {0}},
        {0xFFFFFFFF, {0}},
        {0x3F & ~0xAu, {0, 2, 8, 10}},
        {0x3F & ~0x21u, {0, 1, 32, 33}},
        {0x3F & ~0x10u, {0, 16}},
    };
    for (const Case& c : cases) {
        uint32_t out[APP_VARIANTS];
        const uint32_t n = APP_VariantFlips(c.mask, out);
        EXPECT_EQ(std::vector<uint32_t>(out, out + n), c.flips) << std::hex << c.mask;
    }
    uint32_t out[APP_VARIANTS];
    // Nothing fixed leaves six free bits and so 2^6 = 64 subsets, which in rising order are the
    // numbers 0 to 63.
    ASSERT_EQ(APP_VariantFlips(0, out), 64u);
    for (uint32_t i = 0; i < 64; i++) EXPECT_EQ(out[i], i);
}

TEST_F(AppGfxTest, TheRequestItselfIsMadeAndAchievedFlagsReported) {
    appenv::WithHostWindow([&] {
        ModeRequest r = Request(kPrimaryRgb | MF_Z_BUFFER | MF_HW_SW | MF_ABSOLUTE_WIDTH | MF_ABSOLUTE_HEIGHT |
                                MF_AUX_BACKGROUND | MF_AUX_DEPTH);
        // The device bits and both sizes are fixed, so there is no variation and the request must
        // succeed as it stands.
        const uint32_t mask = MF_DEVICE_BITS | MF_ABSOLUTE_WIDTH | MF_ABSOLUTE_HEIGHT;
        Seen seen;
        AppGfx* gfx = nullptr;
        ASSERT_EQ(APP_GfxCreate(&gfx, &r, &mask, 0, 1, Created, &seen, Accept, &seen), 1);
        ASSERT_NE(gfx, nullptr);
        EXPECT_EQ(seen.accepts, 1);
        EXPECT_EQ(seen.windows, 1);
        // Full screen is among the fixed bits but was not asked for, so its absence is compared as
        // well.
        EXPECT_EQ(r.flags & mask, (MF_Z_BUFFER | MF_HW_SW | MF_PRIMARY | MF_RGBA_SHADING | MF_ABSOLUTE_WIDTH |
                                   MF_ABSOLUTE_HEIGHT) & mask);
        EXPECT_TRUE(r.flags & MF_AUX_BACKGROUND);
        EXPECT_TRUE(r.flags & MF_AUX_DEPTH);
        // Not in the request: the flags that come back describe what the device can do.
        EXPECT_TRUE(r.flags & MF_BILINEAR_FILTER);
        EXPECT_EQ(r.ratings[0], 1.5f);  // carried through
        EXPECT_NE(r.texture_total, 0u);
        EXPECT_EQ(gfx->capacity, APP_MAX_FRAME_WINDOWS);
        EXPECT_TRUE(gfx->windows[0].made && gfx->windows[0].enabled);
        EXPECT_EQ(gfx->windows[0].window, HOST_GetWindow());
        EXPECT_EQ(gfx->device->width, 640u);
        EXPECT_EQ(APP_GfxDestroy(&gfx), 1);
        EXPECT_EQ(gfx, nullptr);
        EXPECT_EQ(current_system, nullptr);
        // The pointer is null by now, and destroying nothing counts as success.
        EXPECT_EQ(APP_GfxDestroy(&gfx), 1);
    });
}

TEST_F(AppGfxTest, AVariantThatIsRefusedIsDestroyedAndTheNextTried) {
    appenv::WithHostWindow([&] {
        // Full screen left free: windowed first, then full screen; both refused.
        ModeRequest r = Request(kPrimaryRgb | MF_Z_BUFFER);
        // Full screen is the one free device bit, so there are two variants: the request, which is
        // windowed, and the same with the bit flipped.
        const uint32_t mask = MF_DEVICE_BITS & ~MF_FULL_SCREEN;
        Seen seen;
        seen.answer = 0;
        // A pointer that is not null, to show that a failed create writes null over it.
        AppGfx* gfx = reinterpret_cast<AppGfx*>(1);
        EXPECT_EQ(APP_GfxCreate(&gfx, &r, &mask, 0, 1, nullptr, nullptr, Accept, &seen), 0);
        EXPECT_EQ(gfx, nullptr);
        ASSERT_EQ(seen.accepts, 2);
        EXPECT_FALSE(seen.achieved[0] & MF_FULL_SCREEN);
        EXPECT_TRUE(seen.achieved[1] & MF_FULL_SCREEN);
        EXPECT_EQ(current_system, nullptr);
        EXPECT_EQ(r.flags, kPrimaryRgb | MF_Z_BUFFER);  // the caller's request is left alone

        // Without a callback the first variant is taken.
        ASSERT_EQ(APP_GfxCreate(&gfx, &r, &mask, 0, 1, nullptr, nullptr, nullptr, nullptr), 1);
        EXPECT_FALSE(r.flags & MF_FULL_SCREEN);
        APP_GfxDestroy(&gfx);
    });
}

TEST_F(AppGfxTest, TextureMemoryBelowTheMinimumRefusesAHardwareVariant) {
    appenv::WithHostWindow([&] {
        struct Case {
            const char* machine;
            uint32_t minimum;
            int result;
        } cases[] = {
            // 2 MB of video memory: about 1 MB left after the back and Z buffers.
            {"device card primary 2097152\nmode 640 400 16\ndriver hw hal 16 16 1 1 1\n", 2u << 20, 0},
            {"device card primary 2097152\nmode 640 400 16\ndriver hw hal 16 16 1 1 1\n", 512u << 10, 1},
            // No 3D in the card's own caps: free texture memory reads 0, and is not held against it.
            {"device card primary 2097152\ncaps 0 0 0 0\nmode 640 400 16\ndriver hw hal 16 16 1 1 1\n", 2u << 20, 1},
        };
        for (const Case& c : cases) {
            UseMachine(c.machine);
            ModeRequest r = Request(kPrimaryRgb | MF_Z_BUFFER | MF_HW_SW);
            // Each buffer takes 640 x 400 x 2 = 512000 bytes, so 2097152 less two of them leaves
            // 1073152. That meets the minimum of 524288 but not the one of 2097152.
            r.min_texture_memory = c.minimum;
            const uint32_t mask = MF_DEVICE_BITS;
            Seen seen;
            AppGfx* gfx = nullptr;
            EXPECT_EQ(APP_GfxCreate(&gfx, &r, &mask, 0, 1, nullptr, nullptr, Accept, &seen), c.result) << c.minimum;
            // The memory check comes before the callback, so a refused variant is never offered to
            // it.
            EXPECT_EQ(seen.accepts, c.result);
            if (gfx) {
                EXPECT_TRUE(r.flags & MF_HW_SW);
                // The only success with the 2 MB minimum is the card that reports no free texture
                // memory at all.
                if (c.minimum == (2u << 20)) EXPECT_EQ(r.texture_free, 0u);
                else EXPECT_GE(r.texture_free, c.minimum);
            }
            APP_GfxDestroy(&gfx);
            EXPECT_EQ(current_system, nullptr);
        }
    });
}

TEST_F(AppGfxTest, VariantsWhoseDeviceFailsAreSkipped) {
    appenv::WithHostWindow([&] {
        // Only 8-bit modes: the stand-in's drivers render 16-bit only, so no device is made.
        UseMachine("device card primary 4194304\nmode 640 480 8\ndriver soft hel 8,16 16 1 0 0\n");
        ModeRequest r = Request(MF_FULL_SCREEN | MF_Z_BUFFER, 640, 480, 8);
        const uint32_t mask = MF_FULL_SCREEN | MF_ABSOLUTE_DEPTH;
        Seen seen;
        AppGfx* gfx = nullptr;
        // Feasibility only compares the descriptions and makes nothing, so it says yes to a mode
        // whose device then cannot be created.
        EXPECT_EQ(APP_GfxFeasible(&r, &mask), 1);
        EXPECT_EQ(APP_GfxCreate(&gfx, &r, &mask, 0, 1, Created, &seen, Accept, &seen), 0);
        EXPECT_EQ(gfx, nullptr);
        // The failure comes before any frame window is made and before anything could be accepted.
        EXPECT_EQ(seen.accepts, 0);
        EXPECT_EQ(seen.windows, 0);
        EXPECT_EQ(current_system, nullptr);
    });
}

// Only what the mask fixes is compared. The height of 1 in the second case is ignored because the
// mask does not name it, and a width matters only in full screen, so 700 is fine in a window. One
// card that meets the request is enough: in the last case the second card has the hardware driver
// and is not the primary.
TEST_F(AppGfxTest, FeasibilityAsksTheMaskOfEveryDevice) {
    struct Case {
        const char* what;
        const char* machine;  // null: the default
        ModeRequest request;
        uint32_t mask;
        int feasible;
    } cases[] = {
        {"no mode of that width", nullptr, Request(MF_FULL_SCREEN, 700),
         MF_FULL_SCREEN | MF_ABSOLUTE_WIDTH, 0},
        {"a mode of that width", nullptr, Request(MF_FULL_SCREEN, 800, 1), MF_FULL_SCREEN | MF_ABSOLUTE_WIDTH, 1},
        {"width asked windowed", nullptr, Request(0, 700), MF_FULL_SCREEN | MF_ABSOLUTE_WIDTH, 1},
        {"not the primary", nullptr, Request(0), MF_PRIMARY, 0},
        {"software only", "device card primary 1048576\nmode 640 400 16\ndriver s hel 16 16 1 0 0\n", Request(MF_HW_SW),
         MF_HW_SW, 0},
        {"software asked", "device card primary 1048576\nmode 640 400 16\ndriver s hel 16 16 1 0 0\n", Request(0),
         MF_HW_SW, 1},
        {"no Z", "device card primary 1048576\nmode 640 400 16\ndriver s hel 16 0 1 0 0\n", Request(MF_Z_BUFFER),
         MF_Z_BUFFER, 0},
        {"a second card that is not primary",
         "device a primary 1048576\nmode 640 400 16\ndevice b secondary 4194304\nmode 640 400 16\n"
         "driver h hal 16 16 1 1 1\n",
         Request(MF_HW_SW), MF_HW_SW | MF_PRIMARY, 1},
    };
    for (const Case& c : cases) {
        if (c.machine) UseMachine(c.machine);
        else sysapi::SetMachineForTesting(nullptr);
        EXPECT_EQ(APP_GfxFeasible(&c.request, &c.mask), c.feasible) << c.what;
    }
}

TEST_F(AppGfxTest, AHalfMadeRecordIsTakenDownOnce) {
    appenv::WithHostWindow([&] {
        // A record on the stack, so it is taken down with APP_Destroy, which leaves the record
        // itself to its owner.
        AppGfx gfx{};
        gfx.capacity = APP_MAX_FRAME_WINDOWS;
        // More frame windows than the records: refused after system and device were made.
        EXPECT_EQ(APP_Create(&gfx, MF_Z_BUFFER, 640, 400, 16, 0, 0, APP_MAX_FRAME_WINDOWS + 1, nullptr, nullptr), 0);
        EXPECT_EQ(gfx.system, nullptr);
        EXPECT_EQ(gfx.device, nullptr);
        EXPECT_EQ(current_system, nullptr);
        AppGfx empty{};
        // A record in which nothing was made is taken down without an error.
        EXPECT_EQ(APP_Destroy(&empty), 1);

        // Two windows: the first is the host's and the only one enabled.
        Seen seen;
        // The same record is used again, which works only if the failed create above put it back
        // to an unused state.
        ASSERT_EQ(APP_Create(&gfx, MF_Z_BUFFER, 640, 400, 16, 0, 0, 2, Created, &seen), 1);
        EXPECT_EQ(seen.windows, 2);
        EXPECT_TRUE(gfx.windows[0].enabled);
        EXPECT_FALSE(gfx.windows[1].enabled);
        EXPECT_TRUE(gfx.windows[1].made);
        // Windows after the first get one of their own, as the host has a single window to lend.
        EXPECT_NE(gfx.windows[1].window, HOST_GetWindow());
        EXPECT_EQ(APP_Destroy(&gfx), 1);
        EXPECT_EQ(gfx.window_count, 0u);
        EXPECT_EQ(current_system, nullptr);
    });
}

}  // namespace
