// The Windows input drivers behind the input system: keyboards, mouse and
// gamepads, fed through the same SDL events and sticks as real devices.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/platform/host.h"
#include "engine/platform/inpdrv.h"
#include "engine/platform/pads.h"
#include "sysapi/sysapi_input_test.h"
#include "sysapi/sysapi_test.h"
#include "sysapi/win_kernel.h"

namespace {

using sysapi_test::InjectKey;
using sysapi_test::MouseButton;
using sysapi_test::WinEvent;

// SDL scancodes (USB usage numbers).
constexpr UINT kVkA = 0x41, kVkB = 0x42, kVkQ = 0x51;  // virtual keys of letters are their capitals
// The keys are injected by scancode but the drivers' tables are read by virtual key, so injecting
// kKeyA (4) is checked at index kVkA (0x41), not at 4.
constexpr int kKeyA = 4, kKeyB = 5, kKeyEnter = 40, kKeyCapsLock = 57, kKeyKp7 = 95, kKeyLAlt = 226;

// Messages that got past the drivers to the end of the handler chain.
std::vector<UINT> g_passed;
// Sits behind the drivers, so the absence of a message in g_passed is how a test shows that a
// driver took it.
uint32_t RecordPassed(MsgHandler*, HostMessage* m) {
    g_passed.push_back(m->message);
    return 0;
}

class InpDrvTest : public ::testing::Test {
protected:
    // The order matters: memory first, then the host layer, then the window it serves. The input
    // system is left for the test to set up, since attached sticks and the mouse have to be
    // arranged beforehand.
    void SetUp() override {
        const TagWord mem[] = {0x1000301, 1u << 20, TAG_END};
        ASSERT_EQ(MEM_SetUp(mem), ENG_OK);
        const TagWord none[] = {TAG_END};
        ASSERT_EQ(HOST_SetUpWindows(none), ENG_OK);
        WNDCLASSA wc{};
        wc.lpfnWndProc = HOST_WindowProc;
        wc.lpszClassName = "InpDrvTestWindow";
        RegisterClassA(&wc);
        window_ = CreateWindowExA(0, "InpDrvTestWindow", "input", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 652, 433,
                                  nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        SetFocus(window_);
        // Start with clean message state, so that g_passed holds what the test itself causes; the
        // mouse test compares the whole list.
        sysapi_test::ResetMessages();
        HOST_InitMsgHandler(&tail_);
        tail_.callback = RecordPassed;
        tail_.flags = MSGH_ALL;
        tail_.base_priority = 1;
        HOST_AddMsgHandler(&tail_);
        // The list is global and would otherwise carry over from the previous test.
        g_passed.clear();
    }
    // Input goes down first, while the windows and memory it was set up on still exist, and memory
    // goes last. It also runs after tests that shut input down themselves or did not set it up.
    // The mouse is put back because its presence is state outside the fixture, and one test takes
    // it away.
    void TearDown() override {
        INP_ShutDown();
        sysapi_test::DetachAllJoysticks();
        HOST_ShutDownWindows();
        sysapi_test::DestroyAllWindows();
        sysapi_test::ResetMessages();
        sysapi_test::SetMousePresent(true);
        MEM_ShutDown();
    }
    // Returns null both when set-up fails and when the unit does not exist. Tests keep the device
    // without releasing it; INP_ShutDown in TearDown closes it.
    InpDevice* Open(uint32_t id, uint32_t unit = 0) {
        if (INP_SetUp(nullptr) != ENG_OK) return nullptr;
        return INP_GetDevice(id, unit);
    }
    // The result is the port's live array, not a copy: a test fetches it once and sees new values
    // in it after each INP_Update. It must not be used after the device is closed.
    static uint32_t* Values(InpDevice* d, int32_t type) {
        InpPortIterator it;
        InpPort* p = INP_FirstPort(d, &it, type);
        return p ? p->values : nullptr;
    }
    // The update delivers the focus event before returning, so callers can check its effect at
    // once. A failed ASSERT here leaves this helper but not the calling test.
    void Focus(bool on) {
        ASSERT_TRUE(sysapi_test::InjectWindowEvent(window_, on ? WinEvent::FocusGained : WinEvent::FocusLost));
        INP_Update();
    }
    HWND window_ = nullptr;
    // Registered by address, so it must stay alive until HOST_ShutDownWindows has run in TearDown.
    MsgHandler tail_;
};

TEST_F(InpDrvTest, TheTableWithoutSticksOrMouse) {
    ASSERT_EQ(INP_SetUp(nullptr), ENG_OK);
    EXPECT_EQ(INP_ProbeDrivers(), 4u);  // three keyboards and the mouse
    EXPECT_EQ(INP_GetDevice(INP_ID_GAMEPAD, 0), nullptr);
    EXPECT_EQ(INP_GetDevice(INP_ID_MOUSE, 1), nullptr);
    InpDevice* mouse = INP_GetDevice(INP_ID_MOUSE, 0);
    ASSERT_NE(mouse, nullptr);
    EXPECT_STREQ(INP_DeviceName(mouse), "Windows mouse");
    InpPortIterator it;
    InpPort* buttons = INP_FirstPort(mouse, &it, INP_PORT_BUTTONS);
    ASSERT_EQ(buttons, &mouse->ports[1]);
    EXPECT_EQ(buttons->channel_count, 3u);
    EXPECT_EQ(INP_FirstPort(mouse, &it, INP_PORT_POV), nullptr);
    // The names are compared exactly, spelling included, so a change to a driver's string needs
    // the same change here.
    const struct {
        uint32_t id;
        const char* name;
    } keyboards[] = {{INP_ID_MESSAGE_KEYBOARD, "Windows virstual (message) keyboard"},
                     {INP_ID_STATE_KEYBOARD, "Windows virtual (state) keyboard"},
                     {INP_ID_HOOK_KEYBOARD, "Windows (direct) virtual keyboard"}};
    for (const auto& k : keyboards) {
        InpDevice* d = INP_GetDevice(k.id, 0);
        ASSERT_NE(d, nullptr) << k.name;
        EXPECT_STREQ(INP_DeviceName(d), k.name);
        EXPECT_EQ(d->ports[0].channel_count, 256u);
        EXPECT_TRUE(d->flags & INP_DEVF_DELIVERING);
        EXPECT_EQ(INP_GetDevice(k.id, 1), nullptr);
    }
    // Set-up does nothing while the system is already up, so without this shut-down the missing
    // mouse would not be noticed.
    INP_ShutDown();

    sysapi_test::SetMousePresent(false);
    ASSERT_EQ(INP_SetUp(nullptr), ENG_OK);
    EXPECT_EQ(INP_ProbeDrivers(), 3u);
    EXPECT_EQ(INP_GetDevice(INP_ID_MOUSE, 0), nullptr);
}

TEST_F(InpDrvTest, TheMessageKeyboardTakesKeyMessagesSystemKeysIncluded) {
    InpDevice* d = Open(INP_ID_MESSAGE_KEYBOARD);
    ASSERT_NE(d, nullptr);
    uint32_t* keys = Values(d, INP_PORT_BUTTONS);
    InjectKey(kKeyA, true);
    // With Alt held, Windows sends key messages as WM_SYSKEYDOWN and WM_SYSKEYUP, so this covers
    // the second pair of messages the driver has to take.
    InjectKey(kKeyLAlt, true, sysapi_test::kModAlt);
    INP_Update();
    EXPECT_EQ(keys[kVkA], 1u);
    EXPECT_EQ(keys[VK_MENU], 1u);
    InjectKey(kKeyA, false, sysapi_test::kModAlt);  // a system key-up
    INP_Update();
    EXPECT_EQ(keys[kVkA], 0u);
    for (UINT m : g_passed)
        EXPECT_TRUE(m != WM_KEYDOWN && m != WM_KEYUP && m != WM_SYSKEYDOWN && m != WM_SYSKEYUP) << m;

    // Codes past the table are taken and ignored.
    const std::vector<uint32_t> before(keys, keys + 256);
    // SendMessageA calls the window procedure directly, so the result 1 is the answer that the
    // message was taken, and no INP_Update is needed.
    EXPECT_EQ(SendMessageA(window_, WM_KEYDOWN, 256, 0), 1);
    EXPECT_EQ(SendMessageA(window_, WM_SYSKEYDOWN, 0x1FF, 0), 1);
    EXPECT_EQ(SendMessageA(window_, WM_KEYUP, 0x10041, 0), 1);
    EXPECT_EQ(std::vector<uint32_t>(keys, keys + 256), before);
}

TEST_F(InpDrvTest, TheHookKeyboardReportsKeysAgainAfterTheApplicationReturns) {
    Focus(true);
    InpDevice* d = Open(INP_ID_HOOK_KEYBOARD);
    ASSERT_NE(d, nullptr);
    uint32_t* keys = Values(d, INP_PORT_BUTTONS);
    InjectKey(kKeyEnter, true);
    INP_Update();
    EXPECT_EQ(keys[VK_RETURN], 1u);
    // The hook does not consume: the window still gets the key.
    EXPECT_NE(std::find(g_passed.begin(), g_passed.end(), static_cast<UINT>(WM_KEYDOWN)), g_passed.end());

    Focus(false);
    EXPECT_EQ(keys[VK_RETURN], 0u);  // released while away
    InjectKey(kKeyB, true);           // no hook while deactivated
    INP_Update();
    EXPECT_EQ(keys[kVkB], 0u);
    Focus(true);
    // B went down while the hook was off, so its release arrives without a press and the entry
    // must simply stay 0. The press of A after it shows that the hook is working again.
    InjectKey(kKeyB, false);
    InjectKey(kKeyA, true);
    INP_Update();
    EXPECT_EQ(keys[kVkA], 1u);
    EXPECT_EQ(keys[kVkB], 0u);

    // The procedure itself: key data bit 31 is the release; other codes are left alone.
    EXPECT_EQ(HK_HookProc(HC_NOREMOVE, 'Q', 0), 0);
    EXPECT_EQ(keys[kVkQ], 1u);
    // The key code is cut to its low byte: 0x100 | 'Q' is 0x151, which gives entry 0x51. In
    // 0xC0000001 bit 31 is set, so that entry goes back to 0.
    EXPECT_EQ(HK_HookProc(HC_ACTION, 0x100 | 'Q', static_cast<LPARAM>(0xC0000001u)), 0);
    EXPECT_EQ(keys[kVkQ], 0u);
    // Code 1 is neither HC_ACTION (0) nor HC_NOREMOVE (3), so this press must not be stored.
    EXPECT_EQ(HK_HookProc(1, 'Q', 0), 0);
    EXPECT_EQ(keys[kVkQ], 0u);
}

std::vector<std::string> g_hook_log;
HHOOK g_first_hook = nullptr, g_second_hook = nullptr;
// Returns without calling CallNextHookEx and so ends the chain.
LRESULT CALLBACK FirstHook(int code, WPARAM wp, LPARAM) {
    g_hook_log.push_back("first " + std::to_string(code) + " " + std::to_string(wp));
    return 0;
}
// Installed later and therefore called first; FirstHook is reached through the CallNextHookEx call
// here. Without it the log would lack its "first" lines.
LRESULT CALLBACK SecondHook(int code, WPARAM wp, LPARAM lp) {
    g_hook_log.push_back("second " + std::to_string(code));
    return CallNextHookEx(g_second_hook, code, wp, lp);
}

TEST_F(InpDrvTest, KeyboardHooksSeeEachKeyMessageWhenPeekedAndWhenRemoved) {
    // A hook for another thread is refused, and so is a hook type other than WH_KEYBOARD.
    EXPECT_EQ(SetWindowsHookExA(WH_KEYBOARD, FirstHook, nullptr, GetCurrentThreadId() + 1), nullptr);
    EXPECT_EQ(SetWindowsHookExA(WH_KEYBOARD + 1, FirstHook, nullptr, GetCurrentThreadId()), nullptr);
    g_first_hook = SetWindowsHookExA(WH_KEYBOARD, FirstHook, nullptr, GetCurrentThreadId());
    g_second_hook = SetWindowsHookExA(WH_KEYBOARD, SecondHook, nullptr, GetCurrentThreadId());
    ASSERT_NE(g_first_hook, nullptr);
    ASSERT_NE(g_second_hook, nullptr);
    g_hook_log.clear();
    InjectKey(kKeyA, true);
    PostMessageA(window_, WM_USER, 0, 0);  // not a key: no hook call
    HOST_PumpMessages();
    // The pump peeks at the key message (code 3, HC_NOREMOVE) and then removes it (code 0,
    // HC_ACTION), and both steps run the chain from the newest hook to the oldest. The 65 is the
    // virtual key of A, not its scancode 4.
    const std::vector<std::string> want = {"second 3", "first 3 65", "second 0", "first 0 65"};
    EXPECT_EQ(g_hook_log, want);
    EXPECT_TRUE(UnhookWindowsHookEx(g_second_hook));
    EXPECT_FALSE(UnhookWindowsHookEx(g_second_hook));
    // The first hook is the last in the chain, so there is nothing further to call and the result
    // is 0.
    EXPECT_EQ(CallNextHookEx(g_first_hook, 0, 0, 0), 0);
    EXPECT_TRUE(UnhookWindowsHookEx(g_first_hook));
}

// In the Windows key state, bit 0x80 means the key is down and bit 0x01 that its lock is toggled
// on. The driver keeps the first and drops the second, so a held key reads 0x80 here, against 1 in
// the message and hook keyboards.
TEST_F(InpDrvTest, TheStateKeyboardReadsTheKeyStateWithoutToggles) {
    InpDevice* d = Open(INP_ID_STATE_KEYBOARD);
    ASSERT_NE(d, nullptr);
    // This keyboard reads the state at each update instead of collecting messages, so it has to
    // ask for polls.
    EXPECT_TRUE(d->flags & INP_DEVF_POLL);
    uint32_t* keys = Values(d, INP_PORT_BUTTONS);
    InjectKey(kKeyCapsLock, true);
    InjectKey(kKeyKp7, true, sysapi_test::kModNumLock);
    INP_Update();
    EXPECT_EQ(keys[VK_CAPITAL], 0x80u);
    EXPECT_EQ(keys[VK_NUMPAD0 + 7], 0x80u);
    InjectKey(kKeyCapsLock, false, sysapi_test::kModNumLock);  // every event carries the lock state
    INP_Update();
    BYTE state[256];
    ASSERT_TRUE(GetKeyboardState(state));
    EXPECT_EQ(state[VK_CAPITAL], 0x01);  // toggled on, up
    EXPECT_EQ(state[VK_NUMLOCK], 0x01);  // NumLock is on
    // The system state is 0x01 at this moment; a plain copy of it would make a released CapsLock
    // look held.
    EXPECT_EQ(keys[VK_CAPITAL], 0u);
    EXPECT_FALSE(GetKeyboardState(nullptr));

    // With NumLock off the same key is Home.
    InjectKey(kKeyKp7, false, sysapi_test::kModNumLock);
    InjectKey(kKeyKp7, true);
    INP_Update();
    EXPECT_EQ(keys[VK_HOME], 0x80u);
    EXPECT_EQ(keys[VK_NUMPAD0 + 7], 0u);
    ASSERT_TRUE(GetKeyboardState(state));
    EXPECT_EQ(state[VK_NUMLOCK], 0x00);
}

TEST_F(InpDrvTest, TheMouseTakesMovesAndClicks) {
    InpDevice* d = Open(INP_ID_MOUSE);
    ASSERT_NE(d, nullptr);
    uint32_t* pointer = Values(d, INP_PORT_POINTER);
    uint32_t* buttons = Values(d, INP_PORT_BUTTONS);
    ASSERT_TRUE(sysapi_test::InjectMouseMove(window_, 600, 399));
    ASSERT_TRUE(sysapi_test::InjectMouseButton(window_, MouseButton::Right, true, 600, 399));
    ASSERT_TRUE(sysapi_test::InjectMouseButton(window_, MouseButton::Middle, true, 600, 399));
    // A message the mouse driver has no use for, posted to show that it reaches the end of the
    // chain.
    PostMessageA(window_, WM_USER, 0, 0);
    INP_Update();
    EXPECT_EQ(pointer[0], 600u);
    EXPECT_EQ(pointer[1], 399u);
    // The channels run left, right, middle, so the two presses show up in 1 and 2.
    EXPECT_EQ(buttons[0], 0u);
    EXPECT_EQ(buttons[1], 1u);
    EXPECT_EQ(buttons[2], 1u);
    ASSERT_TRUE(sysapi_test::InjectMouseButton(window_, MouseButton::Right, false, 1, 2));
    ASSERT_TRUE(sysapi_test::InjectMouseButton(window_, MouseButton::Left, true, 1, 2));
    INP_Update();
    EXPECT_EQ(buttons[0], 1u);
    EXPECT_EQ(buttons[1], 0u);
    // Mouse messages stop at the driver; others (the move's hit test among them) go on.
    EXPECT_EQ(g_passed, (std::vector<UINT>{WM_NCHITTEST, WM_USER}));
    // Coordinates are taken as unsigned 16-bit words.
    SendMessageA(window_, WM_MOUSEMOVE, 0, MAKELPARAM(0xFFFF, 7));
    // Read as signed, 0xFFFF would be -1 and be stored as 0xFFFFFFFF.
    EXPECT_EQ(pointer[0], 0xFFFFu);
}

TEST_F(InpDrvTest, LosingTheFocusReleasesHeldKeysAndButtons) {
    Focus(true);
    ASSERT_EQ(INP_SetUp(nullptr), ENG_OK);
    uint32_t* message_keys = Values(INP_GetDevice(INP_ID_MESSAGE_KEYBOARD, 0), INP_PORT_BUTTONS);
    uint32_t* state_keys = Values(INP_GetDevice(INP_ID_STATE_KEYBOARD, 0), INP_PORT_BUTTONS);
    uint32_t* hook_keys = Values(INP_GetDevice(INP_ID_HOOK_KEYBOARD, 0), INP_PORT_BUTTONS);
    uint32_t* buttons = Values(INP_GetDevice(INP_ID_MOUSE, 0), INP_PORT_BUTTONS);
    InjectKey(kKeyA, true);
    ASSERT_TRUE(sysapi_test::InjectMouseButton(window_, MouseButton::Left, true, 5, 5));
    INP_Update();
    // These must hold first, or the zeros checked after the focus change would prove nothing.
    ASSERT_EQ(message_keys[kVkA], 1u);
    ASSERT_EQ(state_keys[kVkA], 0x80u);
    ASSERT_EQ(hook_keys[kVkA], 1u);
    ASSERT_EQ(buttons[0], 1u);
    // No release is injected, so the entries can reach 0 only through the drivers' handling of the
    // focus change.
    Focus(false);  // the key and the button come up in another program
    Focus(true);
    EXPECT_EQ(message_keys[kVkA], 0u);
    EXPECT_EQ(state_keys[kVkA], 0u);
    EXPECT_EQ(hook_keys[kVkA], 0u);
    EXPECT_EQ(buttons[0], 0u);
}

class GamepadTest : public InpDrvTest {
protected:
    // The stick is attached before Open because set-up is what lists the sticks. To use another
    // stick in the same test, shut the input system down first. The attached stick's number goes
    // to *stick for the later axis and button calls.
    InpDevice* Stick(const char* name, int axes, int buttons, int hats, int* stick = nullptr) {
        const int s = sysapi_test::AttachJoystick(name, axes, buttons, hats);
        if (s < 0) return nullptr;
        if (stick) *stick = s;
        return Open(INP_ID_GAMEPAD);
    }
};

TEST_F(GamepadTest, PortsFollowTheStickAndTheNameIsCut) {
    const std::string long_name = "A gamepad with a very long product name";
    InpDevice* d = Stick(long_name.c_str(), 6, 0, 1);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(std::string(INP_DeviceName(d)), long_name.substr(0, 31));
    // An axis takes two channels, one per direction, so three axes fill a port of 6. A port with
    // nothing in it is left out, which moves the others up.
    ASSERT_EQ(d->port_count, 3u);  // no buttons: the stick comes first
    const uint32_t want[3][3] = {{INP_PORT_STICK_XYZ, 6, INP_PORTF_ANALOGUE},
                                 {INP_PORT_STICK_RUV, 6, INP_PORTF_ANALOGUE},
                                 {INP_PORT_POV, 1, INP_PORTF_ANALOGUE}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(d->ports[i].type, want[i][0]) << i;
        EXPECT_EQ(d->ports[i].channel_count, want[i][1]) << i;
        EXPECT_EQ(d->ports[i].flags, want[i][2]) << i;
    }
    // Needed so that the next Open lists the sticks afresh.
    INP_ShutDown();
    sysapi_test::DetachAllJoysticks();

    d = Stick("Four axes", 4, 6, 0);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->port_count, 3u);
    EXPECT_EQ(d->ports[0].type, static_cast<uint32_t>(INP_PORT_BUTTONS));
    EXPECT_EQ(d->ports[0].channel_count, 6u);
    EXPECT_EQ(d->ports[1].channel_count, 6u);  // X, Y and Z
    EXPECT_EQ(d->ports[2].type, static_cast<uint32_t>(INP_PORT_STICK_RUV));
    EXPECT_EQ(d->ports[2].channel_count, 2u);  // R alone
}

TEST_F(GamepadTest, AxesGivePairsOutsideTheDeadZoneAndButtonsTheirBits) {
    int s = -1;
    InpDevice* d = Stick("Pad", 6, 4, 1, &s);
    ASSERT_NE(d, nullptr);
    uint32_t* stick = Values(d, INP_PORT_STICK_XYZ);
    uint32_t* ruv = Values(d, INP_PORT_STICK_RUV);
    uint32_t* buttons = Values(d, INP_PORT_BUTTONS);
    uint32_t* pov = Values(d, INP_PORT_POV);
    INP_Update();
    EXPECT_TRUE(d->flags & INP_DEVF_DELIVERING);
    EXPECT_EQ(pov[0], JOY_POVCENTERED);

    // The centre is 32768 and the dead zone a fifth of it, 6553.
    const struct {
        int x, y;
        uint32_t want[4];  // Y-, Y+, X-, X+
    } cases[] = {
        {0, 0, {0, 0, 0, 0}},
        {10000, 0, {0, 0, 0, 10000}},
        {6553, -6553, {0, 0, 0, 0}},
        {6554, -6554, {6554, 0, 0, 6554}},
        {-32768, 32767, {0, 32767, 32768, 0}},
    };
    // For x = 6554 the reading is 39322, which is 6554 from the centre and just past 6553, so X+
    // gets the full 6554: the dead zone is not subtracted. At 6553 the channel stays 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        ASSERT_TRUE(sysapi_test::SetJoystickAxis(s, 0, c.x));
        ASSERT_TRUE(sysapi_test::SetJoystickAxis(s, 1, c.y));
        INP_Update();
        for (int i = 0; i < 4; ++i) EXPECT_EQ(stick[i], c.want[i]) << i;
    }
    ASSERT_TRUE(sysapi_test::SetJoystickAxis(s, 2, 20000));   // Z+
    ASSERT_TRUE(sysapi_test::SetJoystickAxis(s, 4, -20000));  // U-
    ASSERT_TRUE(sysapi_test::SetJoystickButton(s, 3, true));
    ASSERT_TRUE(sysapi_test::SetJoystickButton(s, 1, true));
    ASSERT_TRUE(sysapi_test::SetJoystickHat(s, 0, sysapi_test::kHatRight));
    INP_Update();
    EXPECT_EQ(stick[4], 0u);
    EXPECT_EQ(stick[5], 20000u);
    // U has the second pair of its port, so its negative side is channel 2.
    EXPECT_EQ(ruv[2], 20000u);
    EXPECT_EQ(ruv[0] | ruv[1] | ruv[3] | ruv[4] | ruv[5], 0u);
    EXPECT_EQ(buttons[0], 0u);
    // A held button holds its own bit, not 1: button 1 gives 1 << 1 = 2 and button 3 gives 1 << 3
    // = 8.
    EXPECT_EQ(buttons[1], 2u);
    EXPECT_EQ(buttons[3], 8u);
    EXPECT_EQ(pov[0], JOY_POVRIGHT);
    EXPECT_EQ(INP_DumpDevice(d), 2u);  // the two buttons; axes are analogue
}

TEST_F(GamepadTest, TheCentreAndDeadZoneComeFromTheReadingAtOpening) {
    const int s = sysapi_test::AttachJoystick("Held", 2, 2, 0);
    ASSERT_GE(s, 0);
    // This has to come before Open, which takes the current reading as the centre.
    ASSERT_TRUE(sysapi_test::SetJoystickAxis(s, 0, 10000));  // held right while the game starts
    InpDevice* d = Open(INP_ID_GAMEPAD);
    ASSERT_NE(d, nullptr);
    uint32_t* stick = Values(d, INP_PORT_STICK_XYZ);
    // Centre 42768, dead zone 8553.
    const struct {
        int x;
        uint32_t left, right;
    } cases[] = {{10000, 0, 0}, {0, 10000, 0}, {18000, 0, 0}, {20000, 0, 10000}, {1447, 0, 0}, {1446, 8554, 0}};
    // Distances count from the held position. At x = 0 the reading is 32768, 10000 below the
    // centre, so X- gets 10000. At 1447 it is 34215, exactly 8553 below and still dead; at 1446 it
    // is 8554 below and comes through.
    for (const auto& c : cases) {
        ASSERT_TRUE(sysapi_test::SetJoystickAxis(s, 0, c.x));
        INP_Update();
        EXPECT_EQ(stick[2], c.left) << c.x;
        EXPECT_EQ(stick[3], c.right) << c.x;
    }
}

TEST_F(GamepadTest, AStickGoneBeforeItsUnitOpensGivesNoDeviceAndLeavesNothing) {
    const int s = sysapi_test::AttachJoystick("Gone", 2, 2, 0);
    ASSERT_GE(s, 0);
    ASSERT_EQ(INP_SetUp(nullptr), ENG_OK);  // the stick is listed as unit 0
    ASSERT_TRUE(sysapi_test::DetachJoystick(s));
    // Measured after set-up, so the comparison covers the failed opening alone.
    const size_t free_before = MEM_GetFree(0);
    EXPECT_EQ(INP_GetDevice(INP_ID_GAMEPAD, 0), nullptr);
    EXPECT_EQ(MEM_GetFree(0), free_before);
    // The unit stays in the list made at set-up, so plugging the stick in again is enough to open
    // it.
    ASSERT_GE(sysapi_test::AttachJoystick("Gone", 2, 2, 0), 0);
    InpDevice* d = INP_GetDevice(INP_ID_GAMEPAD, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(INP_DeviceName(d), "Gone");
}

TEST_F(GamepadTest, AnUnpluggedStickStopsItsPadAndComesBackUnderItsUnit) {
    int s = -1;
    InpDevice* d = Stick("Unplugged", 2, 2, 0, &s);
    ASSERT_NE(d, nullptr);
    Pad* pad = GPAD_New();
    ASSERT_NE(pad, nullptr);
    pad->sources = GPAD_NewSourceList();
    InpPortIterator it;
    PadSource* src = GPAD_NewSource(PortPadClass, INP_FirstPort(d, &it, INP_PORT_BUTTONS), pad);
    ASSERT_NE(src, nullptr);
    src->map = GPAD_NewMap(2);
    // The second number is the port's channel and the third the bit it drives in the pad: button 0
    // gives bit 4 and button 1 gives bit 5.
    src->map[0] = {0, 0, 4};
    src->map[1] = {0, 1, 5};
    GPAD_AddSource(pad->sources, src);

    ASSERT_TRUE(sysapi_test::SetJoystickButton(s, 1, true));
    INP_Update();
    EXPECT_EQ(GPAD_Update(pad), ENG_OK);
    EXPECT_EQ(pad->current, 1u << 5);

    ASSERT_TRUE(sysapi_test::DetachJoystick(s));
    INP_Update();
    EXPECT_FALSE(d->flags & INP_DEVF_DELIVERING);
    EXPECT_EQ(GPAD_Update(pad), ENG_ERR_NOT_FOUND);
    EXPECT_EQ(pad->current, 0u);
    // The button held when the stick went counts as released, so its bit shows up as a change
    // instead of staying stuck.
    EXPECT_EQ(pad->changed, 1u << 5);

    // The device, its port and the pad's source are kept and not opened again; the update connects
    // the returned stick to them.
    const int again = sysapi_test::AttachJoystick("Unplugged", 2, 2, 0);
    ASSERT_GE(again, 0);
    ASSERT_TRUE(sysapi_test::SetJoystickButton(again, 0, true));
    INP_Update();
    EXPECT_TRUE(d->flags & INP_DEVF_DELIVERING);
    EXPECT_EQ(GPAD_Update(pad), ENG_OK);
    EXPECT_EQ(pad->current, 1u << 4);

    // The maps are reached through the source list, so they have to be freed before it.
    GPAD_FreeSourceMaps(pad->sources);
    GPAD_FreeSourceList(pad->sources);
    GPAD_Free(pad);
}

}  // namespace
