// The window side of the stand-in: windows, frames, the queue and SDL events as messages.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "sysapi/sysapi_test.h"
#include "sysapi/win_window.h"
#include "sysapi/window_internal.h"

namespace {

// USB HID usage numbers of the keys the tests press.
constexpr int kKeyA = 4, kKey0 = 39, kKey1 = 30, kKeyEnter = 40, kKeyEsc = 41, kKeyBackspace = 42,
              kKeyTab = 43, kKeySpace = 44, kKeyF1 = 58, kKeyF12 = 69, kKeyUp = 82, kKeyKp7 = 95,
              kKeyKpPeriod = 99, kKeyLShift = 225, kKeyRCtrl = 228, kKeyLAlt = 226;

// With kGameExStyle this frame takes 6 pixels on each side and 21 for the caption, so an outer 652
// x 433 leaves a client area of 640 x 400. Many numbers in the tests follow from that.
constexpr DWORD kGameStyle = WS_OVERLAPPEDWINDOW & ~WS_MAXIMIZEBOX;
constexpr DWORD kGameExStyle = WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE;

// One call of LogProc. For some messages lp is a pointer that is good only during the call, so it
// may be compared later but not followed.
struct Logged {
    HWND wnd;
    UINT msg;
    WPARAM wp;
    LPARAM lp;
};
// Global because a window procedure gets no pointer to the test. SetUp empties it, and tests clear
// it again where they want to count from a certain point.
std::vector<Logged> g_log;
// LogProc's answer to WM_CREATE; -1 makes the creation fail.
LRESULT g_create_result = 0;
BOOL g_nccreate_result = TRUE;
bool g_destroy_again = false;
void* g_create_param = nullptr;

// Logs before it answers, so refused creations and nested calls leave a trace too. The two
// creation messages get the answers the test has set; the rest go on to DefWindowProcA, which is
// what makes WM_CLOSE destroy the window.
LRESULT CALLBACK LogProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    g_log.push_back({wnd, msg, wp, lp});
    if (msg == WM_NCCREATE) return g_nccreate_result;
    if (msg == WM_CREATE) {
        // Taken out here because the CREATESTRUCTA belongs to the creating call and can't be read
        // from the log afterwards.
        g_create_param = reinterpret_cast<CREATESTRUCTA*>(lp)->lpCreateParams;
        return g_create_result;
    }
    if (msg == WM_DESTROY && g_destroy_again) {
        EXPECT_FALSE(DestroyWindow(wnd));
    }
    return DefWindowProcA(wnd, msg, wp, lp);
}

// Both ends are included and the order of arrival is kept. The result is a copy, so g_log can be
// cleared while it is in use.
std::vector<Logged> Only(UINT first, UINT last) {
    std::vector<Logged> out;
    for (const Logged& l : g_log)
        if (l.msg >= first && l.msg <= last) out.push_back(l);
    return out;
}

int Count(UINT msg) { return static_cast<int>(Only(msg, msg).size()); }

// What HOST_PumpMessages does, without the host.
void Pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        // A quit message belongs to no window, so it is dropped and the loop goes on until the
        // queue is empty.
        if (m.message == WM_QUIT) continue;
        // Must come before the dispatch: this call is what makes WM_CHAR out of a key-down.
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("QM_NO_MSGBOX", "1", 1);
        WNDCLASSA wc{};
        wc.lpfnWndProc = LogProc;
        wc.lpszClassName = "LogWindow";
        RegisterClassA(&wc);  // the first test registers it; later ones find it there
        // The queue, log and answers are shared by all tests of the process, so each test starts
        // by putting them back.
        sysapi_test::ResetMessages();
        g_log.clear();
        g_create_result = 0;
        g_nccreate_result = TRUE;
        g_destroy_again = false;
    }
    void TearDown() override {
        // The windows go first, so that anything queued while they are destroyed is removed by the
        // reset after it.
        sysapi_test::DestroyAllWindows();
        sysapi_test::ResetMessages();
    }
    // The defaults give a visible window with a 640 x 400 client area. Returns null when LogProc
    // refuses the creation.
    static HWND Make(DWORD style = kGameStyle | WS_VISIBLE, DWORD ex = kGameExStyle, int w = 652,
                     int h = 433, void* param = nullptr) {
        return CreateWindowExA(ex, "LogWindow", "test", style, 0, 0, w, h, nullptr, nullptr, nullptr,
                               param);
    }
    // InjectKey names no window, so key tests need one that has the focus. The messages from
    // creation and focus are pumped and cleared, which leaves a log with only the test's own
    // input.
    HWND Focused() {
        HWND w = Make();
        SetFocus(w);
        Pump();
        g_log.clear();
        return w;
    }
};

// Checks the frame in both directions: from the outer size to the client area with GetClientRect,
// and back with AdjustWindowRectEx. A caption without extended styles, for example, takes 1 pixel
// a side and 21 above, so 320 x 200 leaves 318 x 177.
TEST_F(WindowTest, FrameMetricsGiveTheClientArea) {
    struct Case {
        DWORD style, ex;
        int outer_w, outer_h, client_w, client_h;
    } cases[] = {
        {kGameStyle, kGameExStyle, 652, 433, 640, 400},
        {0x10CF0000u, 0x300, 652, 433, 640, 400},               // the host's default style
        {0x10CF0000u & 0xFF30FFFFu, 0x300 & 0xFFFFFCFFu, 640, 480, 640, 480},  // full-screen masks
        {WS_POPUP, 0, 320, 200, 320, 200},
        {WS_POPUP | WS_BORDER, WS_EX_CLIENTEDGE, 320, 200, 314, 194},
        {WS_CAPTION | WS_SYSMENU, 0, 320, 200, 318, 177},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.style << " ex " << c.ex);
        HWND w = Make(c.style, c.ex, c.outer_w, c.outer_h);
        ASSERT_NE(w, nullptr);
        RECT r;
        ASSERT_TRUE(GetClientRect(w, &r));
        EXPECT_EQ(r.right - r.left, c.client_w);
        EXPECT_EQ(r.bottom - r.top, c.client_h);
        RECT outer{0, 0, c.client_w, c.client_h};
        ASSERT_TRUE(AdjustWindowRectEx(&outer, c.style, FALSE, c.ex));
        EXPECT_EQ(outer.right - outer.left, c.outer_w);
        EXPECT_EQ(outer.bottom - outer.top, c.outer_h);
        DestroyWindow(w);
    }
}

TEST_F(WindowTest, ClientAreaOnTheDesktop) {
    HWND w = CreateWindowExA(kGameExStyle, "LogWindow", "t", kGameStyle, 10, 20, 652, 433, nullptr,
                             nullptr, nullptr, nullptr);
    POINT p{5, 5};
    ASSERT_TRUE(ClientToScreen(w, &p));
    EXPECT_EQ(p.x, 10 + 6 + 5);
    // Window top, border, caption, then the point itself: 20 + 6 + 21 + 5 = 52.
    EXPECT_EQ(p.y, 20 + 6 + 21 + 5);
    RECT r;
    ASSERT_TRUE(sysapi::ClientRectOnScreen(w, &r));
    EXPECT_EQ(r.left, 16);
    EXPECT_EQ(r.top, 47);
    // 16 + 640; the right and bottom edges are exclusive.
    EXPECT_EQ(r.right, 656);
    EXPECT_EQ(r.bottom, 447);
    ASSERT_TRUE(GetWindowRect(w, &r));
    EXPECT_EQ(r.right, 662);

    // Hit testing is in desktop coordinates.
    EXPECT_EQ(DefWindowProcA(w, WM_NCHITTEST, 0, MAKELPARAM(16, 47)), HTCLIENT);
    // (12, 30) is inside the window, which starts at (10, 20), but on its frame, left of 16 and
    // above 47.
    EXPECT_EQ(DefWindowProcA(w, WM_NCHITTEST, 0, MAKELPARAM(12, 30)), HTNOWHERE);

    // With SWP_NOMOVE the two zeros are ignored. The new size again loses the frame: 646 - 12 =
    // 634 and 427 - 33 = 394.
    ASSERT_TRUE(SetWindowPos(w, nullptr, 0, 0, 646, 427, SWP_NOMOVE | SWP_NOZORDER));
    ASSERT_TRUE(GetClientRect(w, &r));
    EXPECT_EQ(r.right, 634);
    EXPECT_EQ(r.bottom, 394);
    ASSERT_TRUE(sysapi::ClientRectOnScreen(w, &r));
    EXPECT_EQ(r.left, 16);  // SWP_NOMOVE kept the place

    int dw, dh;
    sysapi::DesktopSize(&dw, &dh);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), dw);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), dh);
    EXPECT_EQ(dw, 1024);
    EXPECT_EQ(dh, 768);
    EXPECT_EQ(GetSystemMetrics(SM_MOUSEPRESENT), 1);
    sysapi_test::SetMousePresent(false);
    EXPECT_EQ(GetSystemMetrics(SM_MOUSEPRESENT), 0);
    // Put back by hand, since the fixture doesn't reset the mouse.
    sysapi_test::SetMousePresent(true);
}

TEST_F(WindowTest, CreationSendsNcCreateThenCreate) {
    int param = 7;
    HWND w = Make(kGameStyle | WS_VISIBLE, kGameExStyle, 652, 433, &param);
    ASSERT_NE(w, nullptr);
    // At least two, because a visible window may get more messages after these.
    ASSERT_GE(g_log.size(), 2u);
    EXPECT_EQ(g_log[0].msg, static_cast<UINT>(WM_NCCREATE));
    EXPECT_EQ(g_log[1].msg, static_cast<UINT>(WM_CREATE));
    EXPECT_EQ(g_create_param, &param);
    EXPECT_TRUE(IsWindow(w));
    EXPECT_NE(GetWindowLongA(w, GWL_STYLE) & WS_VISIBLE, 0);

    // A window procedure refusing creation leaves no window.
    g_nccreate_result = FALSE;
    EXPECT_EQ(Make(), nullptr);
    g_nccreate_result = TRUE;
    // Without this, messages of the earlier creations would be counted below.
    g_log.clear();
    g_create_result = -1;
    EXPECT_EQ(Make(), nullptr);
    // By WM_CREATE the window already exists, so a refusal there has to destroy it, with one
    // WM_DESTROY.
    EXPECT_EQ(Count(WM_DESTROY), 1);

    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "t", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr),
              nullptr);
}

TEST_F(WindowTest, DestroySendsWmDestroyOnce) {
    HWND w = Make();
    g_log.clear();
    // LogProc now calls DestroyWindow from inside WM_DESTROY and expects FALSE. Were the call
    // accepted, the counts below would rise above one.
    g_destroy_again = true;  // DestroyWindow inside WM_DESTROY is refused
    EXPECT_TRUE(DestroyWindow(w));
    EXPECT_EQ(Count(WM_DESTROY), 1);
    EXPECT_EQ(Count(WM_NCDESTROY), 1);
    EXPECT_FALSE(IsWindow(w));
    // The handle is dead from here on: destroying again, sending and posting all report failure or
    // 0 and reach no procedure.
    EXPECT_FALSE(DestroyWindow(w));
    EXPECT_FALSE(DestroyWindow(nullptr));
    EXPECT_EQ(Count(WM_DESTROY), 1);
    EXPECT_EQ(SendMessageA(w, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostMessageA(w, WM_USER, 0, 0));
}

TEST_F(WindowTest, CloseThroughDefWindowProcDestroys) {
    HWND w = Make();
    // SendMessageA calls the procedure directly, so the window is gone on return without a pump.
    SendMessageA(w, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(Count(WM_DESTROY), 1);

    // The close box: a window event, then WM_CLOSE from the pump.
    HWND v = Make();
    g_log.clear();
    ASSERT_TRUE(sysapi_test::InjectWindowEvent(v, sysapi_test::WinEvent::Close));
    Pump();
    ASSERT_EQ(Count(WM_CLOSE), 1);
    EXPECT_EQ(Count(WM_DESTROY), 1);
    EXPECT_FALSE(IsWindow(v));
}

// Each key is pressed, repeated and released, and the lParam is checked bit by bit: repeat count
// in the low word, scan code from bit 16, extended key at 24, previous state at 30, release at 31.
// For A this gives 0x001E0001, 0x401E0001 and 0xC01E0001; for the up arrow the first is
// 0x01480001.
TEST_F(WindowTest, KeysArriveWithVirtualKeysAndParameters) {
    HWND w = Focused();
    struct Case {
        int scancode;
        unsigned mods;
        UINT vk;
        int scan;
        bool extended;
    } cases[] = {
        {kKeyA, 0, 'A', 0x1E, false},
        {kKey0, 0, '0', 0x0B, false},
        {kKeyEnter, 0, VK_RETURN, 0x1C, false},
        {kKeyEsc, 0, VK_ESCAPE, 0x01, false},
        {kKeySpace, 0, VK_SPACE, 0x39, false},
        {kKeyTab, 0, VK_TAB, 0x0F, false},
        {kKeyBackspace, 0, VK_BACK, 0x0E, false},
        {kKeyF1, 0, VK_F1, 0x3B, false},
        {kKeyF12, 0, VK_F12, 0x58, false},
        {kKeyUp, 0, VK_UP, 0x48, true},
        {kKeyKp7, sysapi_test::kModNumLock, VK_NUMPAD0 + 7, 0x47, false},
        {kKeyKp7, 0, VK_HOME, 0x47, false},
        {kKeyKpPeriod, 0, VK_DELETE, 0x53, false},
        {kKeyKpPeriod, sysapi_test::kModNumLock, VK_DECIMAL, 0x53, false},
        {kKeyLShift, 0, VK_SHIFT, 0x2A, false},
        {kKeyRCtrl, 0, VK_CONTROL, 0x1D, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scancode);
        g_log.clear();
        ASSERT_TRUE(sysapi_test::InjectKey(c.scancode, true, c.mods));
        ASSERT_TRUE(sysapi_test::InjectKey(c.scancode, true, c.mods, true));
        ASSERT_TRUE(sysapi_test::InjectKey(c.scancode, false, c.mods));
        Pump();
        // WM_KEYDOWN and WM_KEYUP are neighbours, and WM_CHAR lies just above, so typed characters
        // stay out of the three.
        auto keys = Only(WM_KEYDOWN, WM_KEYUP);
        ASSERT_EQ(keys.size(), 3u);
        const uint32_t base = 1u | static_cast<uint32_t>(c.scan) << 16 | (c.extended ? 1u << 24 : 0);
        EXPECT_EQ(keys[0].wnd, w);
        EXPECT_EQ(keys[0].msg, static_cast<UINT>(WM_KEYDOWN));
        EXPECT_EQ(keys[0].wp, c.vk);
        EXPECT_EQ(static_cast<uint32_t>(keys[0].lp), base);
        EXPECT_EQ(static_cast<uint32_t>(keys[1].lp), base | 1u << 30);  // auto-repeat: was down
        EXPECT_EQ(keys[2].msg, static_cast<UINT>(WM_KEYUP));
        EXPECT_EQ(keys[2].wp, c.vk);
        EXPECT_EQ(static_cast<uint32_t>(keys[2].lp), base | 1u << 30 | 1u << 31);
    }

    // With Alt held keys are system keys, with the context bit.
    g_log.clear();
    sysapi_test::InjectKey(kKeyLAlt, true, sysapi_test::kModAlt);
    sysapi_test::InjectKey(kKeyA, true, sysapi_test::kModAlt);
    Pump();
    auto sys = Only(WM_SYSKEYDOWN, WM_SYSKEYDOWN);
    // The Alt press is itself a system key, so there are two messages for two keys.
    ASSERT_EQ(sys.size(), 2u);
    EXPECT_EQ(sys[0].wp, static_cast<WPARAM>(VK_MENU));
    EXPECT_EQ(sys[1].wp, static_cast<WPARAM>('A'));
    // Bit 29 is the context code, set while Alt is down.
    EXPECT_NE(static_cast<uint32_t>(sys[1].lp) & 1u << 29, 0u);
    EXPECT_EQ(Count(WM_KEYDOWN), 0);
}

// Looks only at the characters TranslateMessage adds during Pump. Shift is held over two presses,
// giving A and the exclamation mark, and each injected key also carries its own modifier state.
TEST_F(WindowTest, TranslateMessageTypesCharacters) {
    Focused();
    auto press = [](int sc, unsigned mods = 0) {
        sysapi_test::InjectKey(sc, true, mods);
        sysapi_test::InjectKey(sc, false, mods);
    };
    press(kKeyA);
    sysapi_test::InjectKey(kKeyLShift, true, sysapi_test::kModShift);
    press(kKeyA, sysapi_test::kModShift);
    press(kKey1, sysapi_test::kModShift);
    sysapi_test::InjectKey(kKeyLShift, false);
    press(kKeyF1);  // types nothing
    press(kKeyEnter);
    press(kKeyKp7, sysapi_test::kModNumLock);
    press(kKeyKp7);  // Home types nothing
    Pump();
    std::string typed;
    for (const Logged& l : Only(WM_CHAR, WM_CHAR)) typed += static_cast<char>(l.wp);
    // Seven keys are pressed but only five characters come out: F1 and keypad 7 without NumLock
    // give none, and Enter gives a carriage return.
    EXPECT_EQ(typed, "aA!\r7");

    // The character comes straight after its key-down, before later messages.
    g_log.clear();
    press(kKeySpace);
    Pump();
    // Stops the test here if messages are lacking, before the indexing below could run past the
    // log.
    ASSERT_GE(g_log.size(), 3u);
    EXPECT_EQ(g_log[0].msg, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(g_log[1].msg, static_cast<UINT>(WM_CHAR));
    EXPECT_EQ(g_log[1].wp, static_cast<WPARAM>(' '));
    // WM_CHAR carries the lParam of the key-down that made it.
    EXPECT_EQ(g_log[1].lp, g_log[0].lp);
    EXPECT_EQ(g_log[2].msg, static_cast<UINT>(WM_KEYUP));
}

TEST_F(WindowTest, MouseArrivesInClientCoordinates) {
    HWND w = Make();
    g_log.clear();
    using sysapi_test::MouseButton;
    ASSERT_TRUE(sysapi_test::InjectMouseMove(w, 100, 50));
    ASSERT_TRUE(sysapi_test::InjectMouseButton(w, MouseButton::Left, true, 101, 51));
    ASSERT_TRUE(sysapi_test::InjectMouseMove(w, 639, 399, MK_LBUTTON));
    ASSERT_TRUE(sysapi_test::InjectMouseButton(w, MouseButton::Left, false, 639, 399));
    ASSERT_TRUE(sysapi_test::InjectMouseButton(w, MouseButton::Right, true, 3, 4));
    ASSERT_TRUE(sysapi_test::InjectMouseButton(w, MouseButton::Middle, true, 3, 4));
    Pump();
    // This range holds the client mouse messages from moves to the middle button and leaves out
    // WM_NCHITTEST, which a move also causes.
    auto m = Only(WM_MOUSEMOVE, WM_MBUTTONDBLCLK);
    ASSERT_EQ(m.size(), 6u);
    // wp is the set of buttons down after the event. The left release therefore reports 0, and the
    // middle press also reports the right button, which was never released.
    const struct {
        UINT msg;
        WPARAM wp;
        LPARAM lp;
    } want[] = {
        {WM_MOUSEMOVE, 0, MAKELPARAM(100, 50)},
        {WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(101, 51)},
        {WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(639, 399)},
        {WM_LBUTTONUP, 0, MAKELPARAM(639, 399)},
        {WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(3, 4)},
        {WM_MBUTTONDOWN, MK_RBUTTON | MK_MBUTTON, MAKELPARAM(3, 4)},
    };
    for (size_t i = 0; i < m.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(m[i].wnd, w);
        EXPECT_EQ(m[i].msg, want[i].msg);
        EXPECT_EQ(m[i].wp, want[i].wp);
        EXPECT_EQ(m[i].lp, want[i].lp);
    }
}

// The same move is seen in two systems: the hit test gets desktop coordinates, WM_MOUSEMOVE client
// ones.
TEST_F(WindowTest, MouseMovesAskForTheHitTestAtTheirScreenPoint) {
    HWND w = Make();
    POINT origin{0, 0};
    // Turns the client area's corner into a desktop point, so the check doesn't depend on the
    // frame's size.
    ClientToScreen(w, &origin);
    g_log.clear();
    ASSERT_TRUE(sysapi_test::InjectMouseMove(w, 100, 50));
    Pump();
    auto hits = Only(WM_NCHITTEST, WM_NCHITTEST);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].lp, MAKELPARAM(origin.x + 100, origin.y + 50));
    EXPECT_EQ(DefWindowProcA(w, WM_NCHITTEST, 0, hits[0].lp), HTCLIENT);
    ASSERT_EQ(Only(WM_MOUSEMOVE, WM_MOUSEMOVE).size(), 1u);
}

TEST_F(WindowTest, PlacedCursorReadsBackAsTheSameClientPoint) {
    HWND w = Make();
    Pump();
    g_log.clear();
    // A point in the middle, then the first and the last pixel of the 640 x 400 area.
    for (POINT client : {POINT{320, 200}, POINT{0, 0}, POINT{639, 399}}) {
        POINT screen = client;
        ASSERT_TRUE(ClientToScreen(w, &screen));
        ASSERT_TRUE(SetCursorPos(screen.x, screen.y));
        EXPECT_EQ(sysapi_test::PlacedCursor().x, screen.x);
        EXPECT_EQ(sysapi_test::PlacedCursor().y, screen.y);
        Pump();
        auto m = Only(WM_MOUSEMOVE, WM_MOUSEMOVE);
        // One placement must give exactly one move. The log is cleared each round so the next
        // count starts at zero.
        ASSERT_EQ(m.size(), 1u) << client.x;
        EXPECT_EQ(m[0].lp, MAKELPARAM(client.x, client.y));
        g_log.clear();
    }
    // Off the window: recorded, and no window hears of it.
    ASSERT_TRUE(SetCursorPos(2000, 2000));
    EXPECT_EQ(sysapi_test::PlacedCursor().x, 2000);
    Pump();
    EXPECT_EQ(Count(WM_MOUSEMOVE), 0);
}

// A subclassing procedure, as the render device installs one.
WNDPROC g_previous = nullptr;
// Filled by both Subclass and Observe, so that one list shows how observer calls and messages
// interleave.
std::vector<std::string> g_seen;
// Notes three kinds of message and hands every message on to the procedure it replaced. Without
// that call LogProc would see nothing and the default handling would be lost.
LRESULT CALLBACK Subclass(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_SIZE) g_seen.push_back("size " + std::to_string(wp) + " " + std::to_string(lp));
    if (msg == WM_ACTIVATEAPP) g_seen.push_back("app " + std::to_string(wp));
    // Only the low word tells active from inactive; the high word of WM_ACTIVATE holds the
    // minimized state.
    if (msg == WM_ACTIVATE) g_seen.push_back("activate " + std::to_string(LOWORD(wp)));
    return CallWindowProcA(g_previous, wnd, msg, wp, lp);
}
// The event's value is the index into the names, so their order must follow sysapi::WindowEvent.
void Observe(HWND, sysapi::WindowEvent e) {
    static const char* names[] = {"minimize", "restore", "activate", "deactivate"};
    g_seen.push_back(std::string("observer ") + names[static_cast<int>(e)]);
}

TEST_F(WindowTest, StateChangesReachASubclassedProcedure) {
    HWND w = Make();
    Pump();
    g_seen.clear();
    // SetWindowLongA returns the procedure it replaces, which Subclass needs for passing messages
    // on.
    g_previous = reinterpret_cast<WNDPROC>(SetWindowLongA(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(Subclass)));
    EXPECT_EQ(g_previous, LogProc);
    EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongA(w, GWL_WNDPROC)), Subclass);
    sysapi::AddWindowObserver(Observe);

    using sysapi_test::WinEvent;
    for (WinEvent e : {WinEvent::FocusGained, WinEvent::Minimize, WinEvent::Restore, WinEvent::FocusLost})
        ASSERT_TRUE(sysapi_test::InjectWindowEvent(w, e));
    // The injected events are handled by the pump below, so the counts at the end cover just these
    // four.
    g_log.clear();
    Pump();
    // Taken off before the checks, so that later tests don't call it.
    sysapi::RemoveWindowObserver(Observe);
    // The observer hears of each change before the messages do. On activation WM_ACTIVATEAPP comes
    // before WM_ACTIVATE, on deactivation after it. Minimizing gives size type 1 with a zero size,
    // restoring type 0 with the client size.
    const std::vector<std::string> want = {
        "observer activate",   "app 1",      "activate 1",
        "observer minimize",   "size 1 0",   "observer restore",
        "size 0 " + std::to_string(MAKELPARAM(640, 400)),
        "observer deactivate", "activate 0", "app 0",
    };
    EXPECT_EQ(g_seen, want);
    // The subclass passed everything on to the original procedure.
    EXPECT_EQ(Count(WM_SIZE), 2);
    EXPECT_EQ(Count(WM_ACTIVATEAPP), 2);
}

// Changes to the style words must take effect on a live window. The mask 0xFF30FFFF reduces
// 0x10CF0000 to 0x10000000, which is WS_VISIBLE alone, and 0x300 loses both edge bits, so the
// client area grows to the full 652.
TEST_F(WindowTest, WindowWords) {
    HWND w = Make(0x10CF0000u, 0x300);
    const DWORD style = static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE));
    EXPECT_EQ(style, 0x10CF0000u);
    SetWindowLongA(w, GWL_STYLE, style & 0xFF30FFFFu);
    SetWindowLongA(w, GWL_EXSTYLE, GetWindowLongA(w, GWL_EXSTYLE) & 0xFFFFFCFF);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(w, GWL_STYLE)), 0x10000000u);
    EXPECT_EQ(GetWindowLongA(w, GWL_EXSTYLE), 0);
    RECT r;
    GetClientRect(w, &r);
    EXPECT_EQ(r.right, 652);  // no frame left
    // Returns the previous value, which is 0 in a new window.
    EXPECT_EQ(SetWindowLongA(w, GWL_USERDATA, 1234), 0);
    EXPECT_EQ(GetWindowLongA(w, GWL_USERDATA), 1234);
    EXPECT_EQ(GetMenu(w), nullptr);
    EXPECT_EQ(SetActiveWindow(nullptr), nullptr);
    SetActiveWindow(w);
    EXPECT_EQ(GetActiveWindow(), w);
}

TEST_F(WindowTest, QueueOrderFilterAndQuit) {
    HWND w = Make();
    Pump();
    PostMessageA(w, WM_USER + 1, 1, 0);
    // Posted between two messages, yet it has to wait until both have been taken.
    PostQuitMessage(5);
    PostMessageA(w, WM_USER + 2, 2, 0);
    MSG m;
    // The filter reaches past the first message, and PM_NOREMOVE leaves the queue as it was, which
    // the next peek shows.
    ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_USER + 2, WM_USER + 2, PM_NOREMOVE));
    EXPECT_EQ(m.wParam, 2u);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 1));  // not removed: still first
    ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 1));
    ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 2));
    // The quit message comes last, once, and is taken off the queue.
    EXPECT_FALSE(GetMessageA(&m, nullptr, 0, 0));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
    // The exit code given to PostQuitMessage arrives as wParam.
    EXPECT_EQ(m.wParam, 5u);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));

    // Messages for a window go with it.
    PostMessageA(w, WM_USER, 0, 0);
    // The message posted above is still waiting at this point and must vanish with its window.
    DestroyWindow(w);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
}

// A second thread posts 200 numbered messages while this one takes them off, so a lost, doubled or
// reordered one shows up as a wrong number.
TEST_F(WindowTest, OtherThreadsPostInOrder) {
    HWND w = Make();
    Pump();
    std::thread poster([w] {
        for (int i = 0; i < 200; ++i) PostMessageA(w, WM_USER, static_cast<WPARAM>(i), 0);
    });
    int next = 0;
    MSG m;
    // PeekMessageA returns at once when nothing is there, so the loop spins until all 200 have
    // come. A lost message would keep it from ending.
    while (next < 200) {
        if (PeekMessageA(&m, nullptr, WM_USER, WM_USER, PM_REMOVE)) {
            // gtest evaluates the argument once, so the increment inside the macro counts each
            // message once.
            EXPECT_EQ(m.wParam, static_cast<WPARAM>(next++));
        }
    }
    // A std::thread that is still joinable when destroyed ends the program.
    poster.join();
}

TEST_F(WindowTest, CursorCounter) {
    // The counter outlives single tests, so the checks are relative to where it stands now.
    const int start = sysapi_test::CursorShowCount();
    EXPECT_EQ(ShowCursor(FALSE), start - 1);
    EXPECT_EQ(ShowCursor(FALSE), start - 2);
    EXPECT_TRUE(sysapi_test::CursorHidden());
    // ShowCursor returns the new count, so every hide needs its own show to get back to the start.
    EXPECT_EQ(ShowCursor(TRUE), start - 1);
    EXPECT_EQ(ShowCursor(TRUE), start);
    EXPECT_FALSE(sysapi_test::CursorHidden());
}

TEST_F(WindowTest, PresentedPixelsReadBack) {
    HWND w = Make();
    // Three rows of two pixels in a pitch of three: the padding is not shown.
    const uint16_t image[9] = {0x7C00, 0x03E0, 0xFFFF, 0x001F, 0x7FFF, 0xFFFF, 0x0001, 0x0002, 0xFFFF};
    // The pitch is in bytes: 6 is three 16-bit pixels, of which two are shown. The third in each
    // row, 0xFFFF, must not come back.
    ASSERT_TRUE(sysapi::PresentPixels(w, image, 2, 3, 6, false));
    std::vector<uint16_t> px;
    int pw = 0, ph = 0;
    // Starts as the opposite of the expected answer, so the check fails if the call doesn't write
    // it.
    bool is565 = true;
    ASSERT_TRUE(sysapi::ReadPresentedPixels(w, &px, &pw, &ph, &is565));
    EXPECT_EQ(pw, 2);
    EXPECT_EQ(ph, 3);
    EXPECT_FALSE(is565);
    EXPECT_EQ(px, (std::vector<uint16_t>{0x7C00, 0x03E0, 0x001F, 0x7FFF, 0x0001, 0x0002}));
    // Two pixels need 4 bytes a row, so a pitch of 2 is refused.
    EXPECT_FALSE(sysapi::PresentPixels(w, image, 2, 3, 2, false));  // pitch below the width
    EXPECT_FALSE(sysapi::PresentPixels(nullptr, image, 2, 3, 6, false));
    ASSERT_TRUE(sysapi::PresentPixels(w, image, 1, 1, 2, true));
    ASSERT_TRUE(sysapi::ReadPresentedPixels(w, &px, &pw, &ph, &is565));
    EXPECT_TRUE(is565);
    // The smaller picture replaces the earlier one whole, and the vector shrinks from six pixels
    // to one.
    EXPECT_EQ(px.size(), 1u);
}

TEST(Wsprintf, WindowsConversions) {
    struct Case {
        const char* want;
        std::string got;
    };
    // Larger than the 1024 characters wsprintfA may write, so the long string below fits.
    char b[1100];
    // Returns a copy, because all cases format into the same buffer and are compared only
    // afterwards.
    auto f = [&](auto... args) {
        wsprintfA(b, args...);
        return std::string(b);
    };
    // These follow wsprintfA where it may differ from printf: a null string prints as (null), and
    // %f, which it doesn't know, is left in the text as it stands.
    const Case cases[] = {
        {"12.05 fps (3.40 mspf avg.)", f("%d.%02d fps (%d.%02d mspf avg.)", 12, 5, 3, 40)},
        {"-7|4294967295|ff|FF|0xff", f("%d|%u|%x|%X|%#x", -7, -1, 255, 255, 255)},
        {"[  abc][abc  ][a]", f("[%5s][%-5s][%c]", "abc", "abc", 'a')},
        {"-5 4294967291 fffffffb", f("%ld %lu %lx", static_cast<LONG>(-5), static_cast<LONG>(-5), static_cast<LONG>(-5))},
        {"100% (null) ab", f("100%% %s %.2s", static_cast<const char*>(nullptr), "abc")},
        {"%f stays", f("%f stays")},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want);
    // Bounded at 1024 characters with the NUL.
    std::string big(2000, 'x');
    // The result leaves out the NUL: 1023 characters and the NUL make 1024.
    EXPECT_EQ(wsprintfA(b, "%s", big.c_str()), 1023);
    EXPECT_EQ(std::string(b).size(), 1023u);
}

TEST_F(WindowTest, MessageBoxConsoleDebugOutputAndCom) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "HOST_SetUp failed", "Quillmark 97", MB_OK), IDOK);
    // Searches instead of comparing, so text around the message doesn't matter.
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Quillmark 97: HOST_SetUp failed"), std::string::npos);

    const std::string log = testing::TempDir() + "window_test_debug.log";
    // The log is added to, not replaced, so a file left by an earlier run would spoil the
    // comparison.
    std::remove(log.c_str());
    setenv("QM_DEBUG_LOG", log.c_str(), 1);
    OutputDebugStringA("first\n");
    OutputDebugStringA("second\n");
    // Ends the logging before the file is read and keeps the variable from reaching later tests.
    unsetenv("QM_DEBUG_LOG");
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "first\nsecond\n");

    HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    EXPECT_NE(out, nullptr);
    EXPECT_NE(out, GetStdHandle(STD_ERROR_HANDLE));
    EXPECT_TRUE(AllocConsole());

    const int before = sysapi_test::CoInitializeCount();
    // SUCCEEDED accepts S_FALSE too, in case COM was already initialized.
    EXPECT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    // S_FALSE means already initialized, but it is a success and needs its own CoUninitialize.
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    sysapi_test::SetCoInitializeFails(true);
    EXPECT_TRUE(FAILED(CoInitialize(nullptr)));
    sysapi_test::SetCoInitializeFails(false);
    // The failed call isn't counted, so two calls below bring the count back to where it was.
    EXPECT_EQ(sysapi_test::CoInitializeCount(), before + 2);
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(sysapi_test::CoInitializeCount(), before);
}

}  // namespace
