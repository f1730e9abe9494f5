// Image buffers: device and offscreen surfaces, counted locks, page locks and
// copies by Blt and by the processor.
#include "engine/render/image_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/platform/memory.h"
#include "engine/render/dx_errors.h"
#include "sysapi/ddraw_internal.h"
#include "tests/support/render_env.h"

namespace {

// Builds a heap, a system, a window and a 64 by 32 device for each test. Tests make surfaces with
// Template and Offscreen, give them known bytes with Fill, copy, and compare through Rows; Caps
// decides whether a copy goes by Blt or by the processor.
class ImageBufferTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The heap is only 8 MB, and one test relies on that to make a temporary buffer impossible
        // to get.
        const TagWord mem[] = {0x1000301, 8 << 20, TAG_END};
        ASSERT_EQ(MEM_SetUp(mem), ENG_OK);
        sys = renderenv::CreateSystem({DXTAG_CREATION_FLAGS, CF_HARDWARE, TAG_END});
        window = renderenv::MakeWindow(200, 200);
        // Moved away from the screen's corner, so that a copy to the front buffer that ignored the
        // window's place would miss the client area.
        SetWindowPos(window, nullptr, 100, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        device = new renderenv::Device(sys, {DVTAG_WINDOW, TAG_Ptr(window), DVTAG_SIZE, 64, 32, TAG_END});
        ASSERT_EQ(device->result, 0);
    }
    void TearDown() override {
        // The busy count outlives a test, so one that ended early must not pass it on to the next.
        // The rest is taken down in the reverse of the order in SetUp, with the heap last.
        sysapi::SetBltBusyForTesting(0);
        delete device;
        renderenv::DestroySystem(sys);
        DestroyWindow(window);
        MEM_ShutDown();
    }
    // A template like the back buffer's, of any size.
    DxImageBuffer Template(uint32_t w, uint32_t h) {
        // Only a description: no surface is set. The pixel format comes from the device's back
        // buffer, while dwFlags is overwritten to name just the fields that are valid here.
        DxImageBuffer t{};
        t.device = &device->device;
        t.kind = DX_IMAGE_BACK;
        t.desc = device->ctx()->surfaces.back_desc;
        t.desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT;
        t.desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
        t.desc.dwWidth = w;
        t.desc.dwHeight = h;
        return t;
    }
    DxImageBuffer* Offscreen(const DxImageBuffer& t, bool video) {
        const TagWord tags[] = {video ? IBTAG_VIDEO_MEMORY : IBTAG_SYSTEM_MEMORY, TAG_END};
        DxImageBuffer* b = nullptr;
        EXPECT_EQ(DX_ImageBufferCreateOffscreen(&b, &t, tags), 1);
        return b;
    }
    // Rows of the buffer's pixels (row bytes only, not the pitch's padding).
    static std::vector<uint8_t> Rows(DxImageBuffer* b) {
        // Takes a lock of its own and gives it back, so it can be called between copies without
        // upsetting the lock counts that tests check.
        DxImageLock l{};
        EXPECT_EQ(DX_ImageBufferLock(b, &l), 1);
        // Pixels take two bytes, so a width of 33 gives 66-byte rows. Rows are found by lPitch,
        // which may be larger, and the padding is left out because a copy need not preserve it.
        const size_t row = size_t{l.desc.dwWidth} * 2;
        std::vector<uint8_t> out;
        for (DWORD y = 0; y < l.desc.dwHeight; y++) {
            const auto* p = static_cast<const uint8_t*>(l.desc.lpSurface) + size_t(l.desc.lPitch) * y;
            out.insert(out.end(), p, p + row);
        }
        DX_ImageBufferUnlock(b);
        return out;
    }
    // The byte at x, y is seed + 7y + 13x modulo 256; seed 1 at x 3, y 2 gives 1 + 14 + 39 = 54.
    // Rows and columns thus differ, which exposes a shifted row or a wrong pitch. Padding is
    // written as well, unlike in Rows.
    static void Fill(DxImageBuffer* b, uint32_t seed) {
        DxImageLock l{};
        ASSERT_EQ(DX_ImageBufferLock(b, &l), 1);
        for (DWORD y = 0; y < l.desc.dwHeight; y++)
            for (LONG x = 0; x < l.desc.lPitch; x++)
                static_cast<uint8_t*>(l.desc.lpSurface)[size_t(l.desc.lPitch) * y + x] =
                    static_cast<uint8_t>(seed + 7 * y + 13 * x);
        DX_ImageBufferUnlock(b);
    }
    // A reference into the device's live flags, so a test can switch a capability on or off
    // between copies. Loops put the old value back; elsewhere the change ends with the test's
    // device.
    uint32_t& Caps() { return device->ctx()->info.flags; }

    K3dSystem* sys = nullptr;
    HWND window = nullptr;
    renderenv::Device* device = nullptr;
};

TEST_F(ImageBufferTest, CopiesOverPlacementsAndPaths) {
    struct Case {
        bool src_video, dst_video;
        uint32_t cap;
    } placements[] = {{false, false, K3DI_SS}, {false, true, K3DI_SV}, {true, false, K3DI_VS}, {true, true, K3DI_VV}};
    // Two widths, four placements and both paths make 16 copies. The odd width gives rows of 66
    // bytes, where the pitch may differ from the row.
    for (uint32_t width : {33u, 64u}) {
        for (const Case& c : placements) {
            for (bool blt : {true, false}) {
                const uint32_t saved = Caps();
                // Each placement has its own capability bit. Setting it lets Blt do the copy and
                // clearing it leaves the work to the processor, and the pixels must come out the
                // same.
                Caps() = blt ? (Caps() | c.cap) : (Caps() & ~c.cap);
                DxImageBuffer t = Template(width, 7);
                DxImageBuffer* src = Offscreen(t, c.src_video);
                DxImageBuffer* dst = Offscreen(t, c.dst_video);
                Fill(src, width + c.cap);
                // Gives the target known contents, so a copy that reported success without moving
                // pixels would leave this pattern behind.
                Fill(dst, 0);
                EXPECT_EQ(DX_ImageBufferCopy(dst, src), 1) << width << " " << c.cap << " " << blt;
                EXPECT_EQ(Rows(dst), Rows(src)) << width << " " << c.cap << " " << blt;
                EXPECT_EQ(src->lock_count, 0);
                DX_ImageBufferDestroy(&src);
                DX_ImageBufferDestroy(&dst);
                Caps() = saved;
            }
        }
    }
}

TEST_F(ImageBufferTest, ProcessorCopyTakesTheAreaBothHave) {
    // Both surfaces are in system memory, so clearing this one bit is enough to force the
    // processor's path.
    Caps() &= ~K3DI_SS;
    DxImageBuffer small_t = Template(5, 3), large_t = Template(9, 6);
    DxImageBuffer* small = Offscreen(small_t, false);
    DxImageBuffer* large = Offscreen(large_t, false);
    Fill(small, 1);
    Fill(large, 100);
    const std::vector<uint8_t> large_before = Rows(large);
    ASSERT_EQ(DX_ImageBufferCopy(large, small), 1);
    const std::vector<uint8_t> got = Rows(large), from = Rows(small);
    for (uint32_t y = 0; y < 6; y++)
        for (uint32_t x = 0; x < 18; x++) {
            // The shared area is 5 by 3 pixels, or 10 bytes in 3 rows. At x 9, y 2 the byte comes
            // from from[29], the last of the small image; at x 10, y 0 the large image keeps its
            // old byte.
            const uint8_t want = (y < 3 && x < 10) ? from[y * 10 + x] : large_before[y * 18 + x];
            EXPECT_EQ(got[y * 18 + x], want) << x << "," << y;
        }
    ASSERT_EQ(DX_ImageBufferCopy(small, large), 1);
    const std::vector<uint8_t> back = Rows(small);
    // The other direction clips the source instead: each 10-byte row must match the start of an
    // 18-byte row in the large image.
    for (uint32_t y = 0; y < 3; y++) EXPECT_EQ(std::memcmp(&back[y * 10], &got[y * 18], 10), 0) << y;
    DX_ImageBufferDestroy(&small);
    DX_ImageBufferDestroy(&large);
}

TEST_F(ImageBufferTest, LostSurfacesAndBusyBlitter) {
    DxImageBuffer t = Template(16, 4);
    for (bool blt : {true, false}) {
        const uint32_t saved = Caps();
        Caps() = blt ? (Caps() | K3DI_VS) : (Caps() & ~K3DI_VS);
        DxImageBuffer* src = Offscreen(t, true);
        // The target is in system memory, so it keeps its pixels when the video surfaces are lost
        // and can still be read to show that the failed copy changed nothing.
        DxImageBuffer* dst = Offscreen(t, false);
        Fill(dst, 9);
        const std::vector<uint8_t> before = Rows(dst);
        sysapi::LoseVideoSurfaces();
        EXPECT_EQ(DX_ImageBufferCopy(dst, src), 0) << blt;
        EXPECT_EQ(Rows(dst), before);
        // A copy that fails halfway has to release whatever it locked, or the surface would stay
        // locked for later users.
        EXPECT_EQ(src->lock_count, 0);
        EXPECT_EQ(dst->lock_count, 0);
        src->surface->Restore();
        DX_ImageBufferDestroy(&src);
        DX_ImageBufferDestroy(&dst);
        Caps() = saved;
    }
    // A blit that finds the blitter busy is tried again.
    Caps() |= K3DI_SS;
    DxImageBuffer* a = Offscreen(t, false);
    DxImageBuffer* b = Offscreen(t, false);
    Fill(a, 3);
    sysapi::SetBltBusyForTesting(2);
    // Success is expected although the busy count was set to 2: a busy blitter means wait and
    // retry, not failure.
    EXPECT_EQ(DX_ImageBufferCopy(b, a), 1);
    EXPECT_EQ(Rows(b), Rows(a));
    DX_ImageBufferDestroy(&a);
    DX_ImageBufferDestroy(&b);
}

TEST_F(ImageBufferTest, ATemporaryBufferThatCannotBeHadFailsTheCopy) {
    Caps() &= ~K3DI_SS;
    // 2048 x 2048 pixels of two bytes are 8,388,608 bytes, the full 8 << 20 given to the heap in
    // SetUp. The surfaces themselves can still be made, so it is the copy that runs out.
    DxImageBuffer t = Template(2048, 2048);  // 8 MB: more than the heap holds
    DxImageBuffer* a = Offscreen(t, false);
    DxImageBuffer* b = Offscreen(t, false);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(DX_ImageBufferCopy(b, a), 0);
    EXPECT_EQ(a->lock_count, 0);
    EXPECT_EQ(b->lock_count, 0);
    DX_ImageBufferDestroy(&a);
    DX_ImageBufferDestroy(&b);
}

TEST_F(ImageBufferTest, CountedLocks) {
    DxImageBuffer t = Template(8, 8);
    DxImageBuffer* b = Offscreen(t, false);
    // Two counts are compared here: the surface's own locks, and the buffer's lock_count, which
    // lets nested users share one real lock.
    auto* surface = sysapi::AsSurface(b->surface);
    DxImageLock first{}, second{};
    ASSERT_EQ(DX_ImageBufferLock(b, &first), 1);
    ASSERT_EQ(DX_ImageBufferLock(b, &second), 1);
    EXPECT_EQ(surface->locks, 1);  // one DirectDraw lock
    EXPECT_EQ(first.surface, b->surface);
    EXPECT_EQ(second.desc.lpSurface, first.desc.lpSurface);
    // Eight pixels of two bytes. The second lock gets the same pointer and pitch as the first
    // although no new DirectDraw lock was taken.
    EXPECT_EQ(second.desc.lPitch, 16);
    EXPECT_EQ(DX_ImageBufferUnlock(b), 1);
    EXPECT_EQ(surface->locks, 1);
    EXPECT_EQ(DX_ImageBufferUnlock(b), 1);
    EXPECT_EQ(surface->locks, 0);
    EXPECT_EQ(DX_ImageBufferUnlock(b), 0);  // without a lock: ignored
    // The extra unlock must not push the count to -1, or the next lock would no longer be seen as
    // the first and would not lock the surface.
    EXPECT_EQ(b->lock_count, 0);
    ASSERT_EQ(DX_ImageBufferLock(b, &first), 1);  // and the next lock still locks
    EXPECT_EQ(surface->locks, 1);
    DX_ImageBufferUnlock(b);

    EXPECT_EQ(DX_ImageBufferPageLock(b), 1);
    EXPECT_EQ(DX_ImageBufferPageUnlock(b), 1);
    EXPECT_EQ(DX_ImageBufferPageUnlock(b), 0);  // not page-locked: reported
    DX_ImageBufferDestroy(&b);
    // Destroy clears the caller's pointer, which is why calling it again on the same variable is
    // harmless and still returns 1.
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(DX_ImageBufferDestroy(&b), 1);
    EXPECT_EQ(DX_ImageBufferDestroy(nullptr), 1);
}

TEST_F(ImageBufferTest, DeviceBuffersAndTheWindowedFront) {
    DxImageBuffer *front = nullptr, *back = nullptr, *z = nullptr;
    ASSERT_EQ(DX_ImageBufferFromDevice(&front, &device->device, DX_IMAGE_FRONT), 1);
    ASSERT_EQ(DX_ImageBufferFromDevice(&back, &device->device, DX_IMAGE_BACK), 1);
    ASSERT_EQ(DX_ImageBufferFromDevice(&z, &device->device, DX_IMAGE_Z), 1);
    EXPECT_EQ(DX_ImageBufferPageLock(back), 0);  // not its own surface
    EXPECT_EQ(back->desc.dwWidth, 64u);
    EXPECT_EQ(back->desc.dwFlags, DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT);
    EXPECT_EQ(back->desc.ddsCaps.dwCaps, DDSCAPS_OFFSCREENPLAIN);
    EXPECT_EQ(z->desc.ddsCaps.dwCaps, DDSCAPS_ZBUFFER);
    EXPECT_TRUE(z->desc.dwFlags & DDSD_ZBUFFERBITDEPTH);

    // Saved and restored copies of the back and Z buffers.
    DxImageBuffer* saved_z = nullptr;
    // A device buffer can serve as the template directly, so the saved copy takes its size and
    // format from the Z buffer.
    ASSERT_EQ(DX_ImageBufferCreateOffscreen(&saved_z, z, nullptr), 1);
    Fill(z, 5);
    ASSERT_EQ(DX_ImageBufferCopy(saved_z, z), 1);
    EXPECT_EQ(Rows(saved_z), Rows(z));

    // The back buffer copied to the windowed front lands in the client area.
    Fill(back, 42);
    ASSERT_EQ(DX_ImageBufferCopy(front, back), 1);
    // The front surface is addressed in screen coordinates, so the client area's corner has to be
    // turned into a screen position first.
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    DxImageLock f{}, b{};
    ASSERT_EQ(DX_ImageBufferLock(front, &f), 1);
    ASSERT_EQ(DX_ImageBufferLock(back, &b), 1);
    // The first and last of the 32 rows are enough to show a wrong offset or height. With a client
    // corner at (100, 50), row 31 starts at pitch * 81 + 200 in the front buffer; 128 bytes are 64
    // pixels.
    for (int y : {0, 31}) {
        const auto* fp = static_cast<const uint8_t*>(f.desc.lpSurface) + size_t(f.desc.lPitch) * (origin.y + y) +
                         origin.x * 2;
        const auto* bp = static_cast<const uint8_t*>(b.desc.lpSurface) + size_t(b.desc.lPitch) * y;
        EXPECT_EQ(std::memcmp(fp, bp, 128), 0) << y;
    }
    DX_ImageBufferUnlock(front);
    DX_ImageBufferUnlock(back);
    for (DxImageBuffer** p : {&front, &back, &z, &saved_z}) DX_ImageBufferDestroy(p);
}

}  // namespace
