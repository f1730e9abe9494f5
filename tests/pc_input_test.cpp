// Controller ports and the poll on virtual SDL sticks and injected keys,
// through the real drivers and message pump.
#include <gtest/gtest.h>

#include <atomic>

#include "engine/platform/host.h"
#include "engine/platform/inpdrv.h"
#include "engine/platform/tasks.h"
#include "foundation/fatal.h"
#include "foundation/options.h"
#include "foundation/pc_input.h"
#include "sysapi/sysapi_input_test.h"
#include "sysapi/sysapi_kernel_test.h"
#include "sysapi/sysapi_test.h"

namespace {

using sysapi_test::AttachJoystick;
using sysapi_test::InjectKey;

// SDL scancodes.
constexpr int kKeyEsc = 41, kKeyHome = 74, kKeyPgUp = 75, kKeyEnd = 77, kKeyPgDn = 78, kKeyQ = 20;

// The time in milliseconds that FakeClock hands out. Only the double-tap test moves it and nothing
// sets it back, so that test counts from the value it finds.
std::atomic<uint32_t> g_now{100000};
uint32_t FakeClock() { return g_now.load(); }

// Sets one bit for each channel number listed: Bits({1, 4}) is 0x12, and an empty list gives 0.
// The numbers must lie in 0 to 31, as a wider shift of a 32-bit value is undefined.
uint32_t Bits(std::initializer_list<int> bits) {
    uint32_t w = 0;
    for (int b : bits) w |= 1u << b;
    return w;
}

// Brings up everything but the input drivers. Those wait for Start, so that a test can first
// attach its sticks or take the mouse away.
class PcInput : public ::testing::Test {
protected:
    void SetUp() override {
        sysapi::SetTimeSource(FakeClock);
        const TagWord mem[] = {0x1000301, 4u << 20, TAG_END};
        ASSERT_EQ(MEM_SetUp(mem), ENG_OK);
        ASSERT_EQ(TSK_SetUp(), ENG_OK);
        const TagWord none[] = {TAG_END};
        ASSERT_EQ(HOST_SetUpWindows(none), ENG_OK);
        WNDCLASSA wc{};
        wc.lpfnWndProc = HOST_WindowProc;
        // CreateWindowExA must be given this same name. The result of registering goes unchecked
        // because each test registers the class again; the window handle is what gets asserted.
        wc.lpszClassName = "PcInputTest";
        RegisterClassA(&wc);
        main_window = CreateWindowExA(0, "PcInputTest", "input", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 652, 433,
                                      nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(main_window, nullptr);
        SetFocus(main_window);
        // Drops whatever creating and focusing the window has queued, so that a poll pumps only
        // what the test injects.
        sysapi_test::ResetMessages();
        program_state = PS_FRONT_END;
    }
    // The input layer closes before the driver under it, and both before the sticks and the window
    // go; memory is shut down after all of these. Mouse, clock and options return to their
    // defaults for the next test.
    void TearDown() override {
        input_shutdown();
        INP_ShutDown();
        sysapi_test::DetachAllJoysticks();
        HOST_ShutDownWindows();
        sysapi_test::DestroyAllWindows();
        main_window = nullptr;
        sysapi_test::ResetMessages();
        sysapi_test::SetMousePresent(true);
        MEM_ShutDown();
        sysapi::SetTimeSource(nullptr);
        game_options = GameOptions{};
    }
    // Sticks must be plugged in before this.
    void Start() {
        // A failed ASSERT leaves only Start itself; the calling test runs on.
        ASSERT_EQ(INP_SetUp(nullptr), ENG_OK);
        init_controller();
        mouse_init();
    }
    // Injects one key change and polls at once, so the pad already shows it when this returns.
    static void Key(int scancode, bool down) {
        ASSERT_TRUE(InjectKey(scancode, down));
        poll_controllers();
    }
};

// A button count between two kinds falls to the lower one: 3 plays as 2, 5 as 4 and 8 as 6. Each
// case has its own start and shutdown because its stick must be attached before Start.
TEST_F(PcInput, SticksGetTheirKindAndMapByButtonCount) {
    struct Case {
        int buttons;
        uint8_t port_buttons, kind;
        int press;  // channel
        uint32_t bits;
    };
    // Channels count from 0, so this button is channel 1 in the table. One press sets seven bits
    // at once.
    const uint32_t two = Bits({1, 4, 5, 8, 9, 14, 18});  // button 2 of a two-button stick
    const Case cases[] = {
        {0, 0, KIND_NONE, 0, 0},
        {1, 0, KIND_NONE, 0, 0},
        {2, 2, KIND_TWO_BUTTON, 1, two},
        {3, 2, KIND_TWO_BUTTON, 1, two},
        {4, 4, KIND_FOUR_BUTTON, 0, Bits({4, 5, 30})},
        {5, 4, KIND_FOUR_BUTTON, 0, Bits({4, 5, 30})},
        {6, 6, KIND_SIX_BUTTON, 4, Bits({5, 30})},
        {8, 6, KIND_SIX_BUTTON, 4, Bits({5, 30})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.buttons);
        const int stick = AttachJoystick("Stick", 2, c.buttons, 0);
        ASSERT_GE(stick, 0);
        Start();
        const ControllerPort& p = controller_ports[1];
        EXPECT_EQ(p.buttons, c.port_buttons);
        EXPECT_EQ(port_kind(p), c.kind);
        EXPECT_EQ(first_free_controller_kind(), KIND_KEYBOARD);
        // The keyboard counts as a controller, so the total is 1 even when the stick is refused.
        EXPECT_EQ(count_controllers(), c.kind ? 2u : 1u);
        if (c.kind) {
            uint8_t kind = c.kind;
            // The wanted kind goes in through the pointer and the granted one comes back through
            // it, hence the local copy and the check after the call.
            assign_controller(&kind, 1);
            ASSERT_EQ(kind, c.kind);
            ASSERT_TRUE(sysapi_test::SetJoystickButton(stick, c.press, true));
            poll_controllers();
            ASSERT_EQ(player_one_pad, p.pad);
            EXPECT_EQ(player_one_pad->current, c.bits);
            ASSERT_TRUE(sysapi_test::SetJoystickAxis(stick, 0, 32767));
            poll_controllers();
            EXPECT_EQ(player_one_pad->current, c.bits | 1u << 25) << "the stick's right";
        } else {
            EXPECT_EQ(p.device, nullptr) << "a stick with fewer than two buttons cannot play";
            EXPECT_EQ(p.pad, nullptr);
        }
        // After the last case TearDown makes the same three calls again, so each must bear being
        // called when there is nothing left to close.
        input_shutdown();
        INP_ShutDown();
        sysapi_test::DetachAllJoysticks();
    }
}

TEST_F(PcInput, DoubleTapWithinTheWindowCountsOnce) {
    // The gap runs from the first push to the second, not from the return to the centre at 100.
    // One value is meant to fall on each side of DOUBLE_TAP_MS.
    for (uint32_t gap : {500u, 700u}) {
        SCOPED_TRACE(gap);
        const int stick = AttachJoystick("Stick", 2, 2, 0);
        Start();
        uint8_t kind = KIND_TWO_BUTTON;
        assign_controller(&kind, 1);
        ASSERT_TRUE(sysapi_test::SetJoystickButton(stick, 0, true));
        const uint32_t tap = Bits({3, 7, 15});
        // The clock carries over between rounds: after the 500 round it stands 533 further on, so
        // times are taken relative to this.
        const uint32_t t0 = g_now;
        // Moves the clock before the poll, since the poll is what times the tap. The mask hides
        // the bits of the button that stays down throughout.
        auto step = [&](uint32_t at, int x) {
            g_now = t0 + at;
            sysapi_test::SetJoystickAxis(stick, 0, x);
            poll_controllers();
            return player_one_pad->current & tap;
        };
        EXPECT_EQ(step(0, 32767), 0u);
        EXPECT_EQ(step(100, 0), 0u);
        EXPECT_EQ(step(gap, 32767), gap <= DOUBLE_TAP_MS ? tap : 0u);
        EXPECT_EQ(step(gap + 33, 32767), 0u) << "one count a tap";
        if (gap <= DOUBLE_TAP_MS) {
            EXPECT_EQ(player_one_pad->values[15], 0u);
        }
        input_shutdown();
        INP_ShutDown();
        sysapi_test::DetachAllJoysticks();
    }
}

TEST_F(PcInput, EscOnTheKeyboardReachesAJoystickPad) {
    AttachJoystick("Stick", 2, 2, 0);
    Start();
    uint8_t kind = KIND_TWO_BUTTON;
    assign_controller(&kind, 1);
    for (uint8_t state : {PS_FRONT_END, PS_HUMAN_BATS}) {
        SCOPED_TRACE(int(state));
        program_state = state;
        Key(kKeyEsc, true);
        EXPECT_EQ(player_one_pad->current & Bits({16, 30}), Bits({16, 30}));
        Key(kKeyEsc, false);
        EXPECT_EQ(player_one_pad->current & Bits({16, 30}), 0u);
        // Outside the front end the release clears them; inside it leaves them be.
        EXPECT_EQ(player_one_pad->values[16], state == PS_FRONT_END ? 1u : 0u);
    }
    // The loop leaves program_state at PS_HUMAN_BATS, so Q is tried outside the front end.
    Key(kKeyQ, true);
    EXPECT_TRUE(player_one_pad->current & 1u << 19);
    Key(kKeyQ, false);
}

TEST_F(PcInput, KeyboardWithoutAMouse) {
    // Must come before Start, which runs mouse_init; the value pointers then stay null.
    sysapi_test::SetMousePresent(false);
    Start();
    EXPECT_EQ(mouse_button_values, nullptr);
    EXPECT_EQ(mouse_pointer_values, nullptr);
    uint8_t kind = KIND_KEYBOARD;
    assign_controller(&kind, 1);
    ASSERT_EQ(kind, KIND_KEYBOARD);
    const struct {
        int key;
        uint32_t bits;
    } keys[] = {{kKeyHome, Bits({2})}, {kKeyEnd, Bits({3, 7})}, {kKeyPgUp, Bits({4, 14})}, {kKeyPgDn, Bits({5, 6})}};
    for (const auto& k : keys) {
        Key(k.key, true);
        EXPECT_EQ(player_one_pad->current, k.bits) << k.key;
        Key(k.key, false);
        EXPECT_EQ(player_one_pad->current, 0u);
    }
    EXPECT_EQ(player_two_pad, &idle_pad);
    EXPECT_EQ(idle_pad.current, 0u);
    // Starting from 9 shows that get_mouse_state writes zeros when there is no mouse, rather than
    // leaving its outputs alone.
    uint16_t b1 = 9, b2 = 9, x = 9, y = 9;
    get_mouse_state(&b1, &b2, &x, &y);
    EXPECT_EQ(b1 + b2 + x + y, 0);
    set_mouse_pos(100, 50);  // touches no values, still places the cursor
    // set_mouse_pos takes client coordinates while the cursor is placed in screen coordinates, so
    // the expected point is converted.
    POINT p{100, 50};
    ClientToScreen(main_window, &p);
    EXPECT_EQ(sysapi_test::PlacedCursor().x, p.x);
    EXPECT_EQ(sysapi_test::PlacedCursor().y, p.y);
}

TEST_F(PcInput, MousePositionIsPlacedAndReadBack) {
    Start();
    ASSERT_NE(mouse_pointer_values, nullptr);
    // The values are read back before any poll, so placing the mouse must update them itself and
    // not wait for a message.
    set_mouse_pos(320, 200);
    uint16_t b1, b2, x, y;
    get_mouse_state(&b1, &b2, &x, &y);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 200);
    poll_controllers();  // the move the placing makes says the same
    get_mouse_state(&b1, &b2, &x, &y);
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 200);
    uint8_t kind = KIND_KEYBOARD;
    assign_controller(&kind, 1);
    // Clicked where the pointer already is, so the position stays put. The button's bits appear on
    // the pad of the player who holds the keyboard.
    ASSERT_TRUE(sysapi_test::InjectMouseButton(main_window, sysapi_test::MouseButton::Left, true, 320, 200));
    poll_controllers();
    EXPECT_EQ(player_one_pad->current, Bits({0, 9, 17}));
}

TEST_F(PcInput, PlayersSearchFromOppositeEnds) {
    AttachJoystick("A", 2, 2, 0);
    AttachJoystick("B", 2, 2, 0);
    AttachJoystick("C", 2, 4, 0);
    Start();
    // Player two chooses first and still gets port 2, though port 1 is free and of the same kind.
    // A search from the low end would have given him port 1.
    uint8_t two = KIND_TWO_BUTTON;
    assign_controller(&two, 2);
    EXPECT_EQ(controller_ports[2].owner, 2);
    uint8_t one = KIND_TWO_BUTTON;
    assign_controller(&one, 1);
    EXPECT_EQ(controller_ports[1].owner, 1);
    uint8_t none = KIND_SIX_BUTTON;
    assign_controller(&none, 1);
    EXPECT_EQ(none, KIND_NONE);
    EXPECT_EQ(controller_ports[1].owner, 0) << "the player's old port is freed first";
    EXPECT_TRUE(controller_kind_free(KIND_FOUR_BUTTON));
    // Parking gives up the port, and the next poll turns the pad to idle_pad; restoring claims the
    // same port again.
    park_player_two_controller();
    EXPECT_EQ(controller_ports[2].owner, 0);
    poll_controllers();
    EXPECT_EQ(player_two_pad, &idle_pad);
    restore_player_two_controller();
    EXPECT_EQ(controller_ports[2].owner, 2);
    release_all_controllers();
    EXPECT_EQ(first_free_controller_kind(), KIND_KEYBOARD);
}

TEST_F(PcInput, PollMovesTheTypedKey) {
    Start();
    // A typed key lasts for one poll: the first moves it to last_key and clears typed_key, the
    // second finds nothing and clears last_key too.
    typed_key = 'Q';
    poll_controllers();
    EXPECT_EQ(last_key, 'Q');
    EXPECT_EQ(typed_key, 0);
    poll_controllers();
    EXPECT_EQ(last_key, 0);
    // With no controller assigned, player one's pad is null, whereas player two's falls back to
    // idle_pad.
    EXPECT_EQ(player_one_pad, nullptr);
}

}  // namespace
