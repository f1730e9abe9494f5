// The pointer's and the drag label's saved rectangles at the screen's edges,
// put back only inside the surface, the pointer over the paused stadium, and
// the frame box of a scaled picture.
#include <gtest/gtest.h>

#include <vector>

#include "foundation/options.h"
#include "foundation/sprites.h"
#include "frontend/pictures.h"
#include "frontend/text.h"
#include "onfield/actors.h"
#include "tests/support/solid_frames.h"

namespace {

constexpr int W = 640, H = 400;

TEST(SavedRects, APointerAtTheCornerSavesAndRestoresOnlyInsideTheSurface) {
    std::vector<uint16_t> screen(size_t(W) * H);
    for (size_t i = 0; i < screen.size(); ++i) screen[i] = static_cast<uint16_t>(i * 7);
    const std::vector<uint16_t> clean = screen;
    SpriteImage target{};
    target.decode_width = W, target.decode_height = H;
    // A 16 x 20 pointer with its top-left at (639, 399), a 60-pixel label from (610, 395).
    struct Case {
        int x, y, w, h;
        int16_t sx, sy, sw, sh;
    };
    const Case cases[] = {{639, 399, 16, 20, 639, 399, 1, 1}, {610, 395, 60, 12, 610, 395, 30, 5},
                          {-5, -3, 16, 20, 0, 0, 11, 17}, {700, 500, 16, 20, 700, 500, 0, 0}};
    for (const Case& c : cases) {
        std::vector<uint8_t> buffer(size_t(c.w) * c.h * 2, 0xEE);
        ScreenRect saved{buffer.data(), 0, 0, 0, 0};
        save_rect_under(reinterpret_cast<uint8_t*>(screen.data()), W, H, c.x, c.y, c.w, c.h, &saved);
        EXPECT_EQ(saved.x, c.sx);
        EXPECT_EQ(saved.w, c.sw);
        EXPECT_EQ(saved.h, c.sh);
        // Whatever is drawn under it, the restore brings back every pixel it covered.
        for (int y = std::max(0, c.y); y < std::min(H, c.y + c.h); ++y)
            for (int x = std::max(0, c.x); x < std::min(W, c.x + c.w); ++x) screen[size_t(y) * W + x] = 0xFFFF;
        restore_rect(&saved, reinterpret_cast<uint8_t*>(screen.data()), &target);
        EXPECT_EQ(screen, clean) << c.x << "," << c.y;
    }
}

// Over the stadium (positioning, pause menu, replay viewer) the pointer's frame
// becomes the pointer overlay's picture, placed by its hot spot; it follows
// the cursor and the frame of the press.
TEST(PointerOverTheStadium, TheOverlayShowsThePointerFrameAtTheCursor) {
    solidframes::SolidSet sico{SET_SICO, std::vector<solidframes::SolidFrame>{
                                             {12, 18, 3, 2, 77}, {14, 16, 5, 4, 78}, {1, 1, 0, 0, 1}}};
    std::vector<uint8_t> image(size_t(16) * 18, 0);
    ActorRender render{};
    render.buffer = image.data();
    render.buffer_size = uint32_t(image.size());
    render.render_kind = 8;
    ActorMotion motion{};
    Actor overlay{nullptr, nullptr, nullptr, &render, nullptr, &motion};
    Actor* const kept = hidden_overlay_actor;
    const uint8_t kept_state = program_state;
    hidden_overlay_actor = &overlay;
    pointer_hidden = 0;
    struct Case {
        uint8_t state;
        uint16_t frame;
        int16_t x, y, left, top, w, h;
        uint8_t colour;
    };
    const Case cases[] = {{PS_PAUSE, 0, 200, 150, 197, 148, 12, 18, 77},
                          {PS_POSITIONING, 1, 10, 390, 5, 386, 14, 16, 78},
                          {PS_PAUSE, 0, 0, 0, -3, -2, 12, 18, 77}};
    for (const Case& c : cases) {
        program_state = c.state;
        pointer_frame = c.frame;
        hide_actor(&overlay);
        draw_pointer(c.x, c.y);
        EXPECT_EQ(render.render_kind, 4) << c.x;
        EXPECT_EQ(render.visible, 1) << c.x;
        EXPECT_EQ(render.picture, image.data()) << c.x;
        EXPECT_EQ(render.shown_w, c.w) << c.x;
        EXPECT_EQ(render.shown_h, c.h) << c.x;
        EXPECT_EQ(motion.x, c.left) << c.x;
        EXPECT_EQ(motion.y, c.top) << c.x;
        EXPECT_EQ(image[0], c.colour) << c.x;
    }
    // Hidden, the pointer leaves the overlay as it is.
    hide_pointer();
    hide_actor(&overlay);
    draw_pointer(300, 300);
    EXPECT_EQ(render.visible, 0);
    EXPECT_EQ(motion.x, -3);
    hidden_overlay_actor = kept;
    program_state = kept_state;
}

TEST(FrameBoxes, ScaledFramesMoveTheirHotSpotWithTheScale) {
    std::vector<SpriteSet> saved(sprite_sets, sprite_sets + SPRITE_SETS);
    SpriteImage frame{};
    frame.width = 40, frame.height = 20, frame.hot_x = 10, frame.hot_y = 4;
    sprite_sets[SET_SICO].frames = &frame;
    sprite_sets[SET_SICO].frame_count = 1;
    int16_t l, t, r, b;
    sprite_frame_box(SET_SICO, 0, 100, 50, -1, -1, &l, &t, &r, &b);
    EXPECT_EQ(l, 90);
    EXPECT_EQ(t, 46);
    EXPECT_EQ(r, 130);
    EXPECT_EQ(b, 66);
    sprite_frame_box(SET_SICO, 0, 100, 50, 20, -1, &l, &t, &r, &b);  // half size, proportions kept
    EXPECT_EQ(l, 95);
    EXPECT_EQ(t, 48);
    EXPECT_EQ(r, 115);
    EXPECT_EQ(b, 58);
    sprite_frame_box(SET_SICO, 0, 100, 50, -1, 40, &l, &t, &r, &b);  // twice as high
    EXPECT_EQ(l, 90);
    EXPECT_EQ(t, 42);
    EXPECT_EQ(r, 130);
    EXPECT_EQ(b, 82);
    sprite_frame_box(SET_SICO, 0, 100, 50, 0, 0, &l, &t, &r, &b);  // nothing to show: no division
    EXPECT_EQ(r - l, 0);
    std::copy(saved.begin(), saved.end(), sprite_sets);
}

}  // namespace
