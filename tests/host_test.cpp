// The host: WinMain, the handler chain, the pump and the command line.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/platform/host.h"
#include "sysapi/sysapi_test.h"
#include "tests/support/app_hooks.h"

namespace {

// Runs the host's message handling and start-up against the test system layer. Recorder handlers
// append their names to a shared log, so the order of calls, and where a message was consumed, can
// be read off as a list. HostTest gives each chain test a fresh chain and a window whose procedure
// feeds it, while the WinMain tests steer the program through the testapp hooks. The chain, the
// hooks and the vector allocator are shared by the whole process, so tests put them back when
// done.
constexpr DWORD kGameStyle = WS_OVERLAPPEDWINDOW & ~WS_MAXIMIZEBOX;
const TagWord kNoTags[] = {TAG_END};

// A handler that writes its name into a shared log and answers a fixed result.
struct Recorder {
    // Must stay the first member: the callbacks receive a pointer to it and cast that back to the
    // whole Recorder.
    MsgHandler h;
    const char* name;
    uint32_t result;
    std::vector<std::string>* log;
};

uint32_t Record(MsgHandler* h, HostMessage*) {
    auto* r = reinterpret_cast<Recorder*>(h);
    r->log->push_back(r->name);
    // 0 passes the message on, 1 consumes it, and 2 consumes it and also ends the pump.
    return r->result;
}

void InitRecorder(Recorder* r, const char* name, std::vector<std::string>* log, uint32_t priority,
                  uint32_t result = 0, UINT message = 0) {
    // Comes first, since the assignments below replace the defaults it fills in.
    HOST_InitMsgHandler(&r->h);
    r->h.callback = Record;
    r->h.base_priority = priority;
    // Message 0 stands for a handler that takes everything; any other value limits it to that one
    // message.
    r->h.flags = message ? 0 : MSGH_ALL;
    r->h.message = message;
    r->name = name;
    r->result = result;
    r->log = log;
}

bool QuitPending() {
    MSG m;
    // Removes the quit message it finds, so one check does not leave it behind for the next.
    return PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != FALSE;
}

class HostTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("QM_NO_MSGBOX", "1", 1);
        WNDCLASSA wc{};
        // The host's own procedure makes messages sent to this window run through the handler
        // chain.
        wc.lpfnWndProc = HOST_WindowProc;
        wc.lpszClassName = "HostTestWindow";
        RegisterClassA(&wc);  // the first test registers it; later ones find it there
        ASSERT_EQ(HOST_SetUpWindows(kNoTags), ENG_OK);
        window_ = CreateWindowExA(0x300, "HostTestWindow", "host", kGameStyle | WS_VISIBLE, 0, 0, 652,
                                  433, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        // Drops messages left from creating the window, so a test's pump sees only its own.
        sysapi_test::ResetMessages();
    }
    void TearDown() override {
        HOST_ShutDownWindows();
        sysapi_test::DestroyAllWindows();
        sysapi_test::ResetMessages();
        testapp::Reset();
        // Null brings the default allocator back if a test replaced it.
        HOST_SetVectorAllocator(nullptr);
    }
    HWND window_ = nullptr;
    std::vector<std::string> log_;
};

bool CheckNoChain() {
    MsgHandler h;
    HOST_InitMsgHandler(&h);
    HostMessage m{nullptr, WM_USER, 0, 0};
    // The null check comes before the set-up check, and dispatching without a chain simply gives
    // 0.
    return HOST_AddMsgHandler(nullptr) == ENG_ERR_NULL_ARG && HOST_AddMsgHandler(&h) == ENG_ERR_NOT_SET_UP &&
           HOST_DispatchMsg(&m) == 0;
}

TEST(HostBeforeSetUp, AddingAHandlerFails) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: no chain yet
    // The child process reports through its exit code, because failed expectations inside it would
    // not reach this one.
    EXPECT_EXIT(std::exit(CheckNoChain() ? 0 : 1), testing::ExitedWithCode(0), "");
}

TEST_F(HostTest, HandlersRunByPriorityLaterFirst) {
    Recorder a, b, c;
    // a and b take only message 256, at equal priority, while c takes everything at a lower one.
    InitRecorder(&a, "a", &log_, 128, 0, 256);
    InitRecorder(&b, "b", &log_, 128, 0, 256);
    InitRecorder(&c, "c", &log_, 100);
    ASSERT_EQ(HOST_AddMsgHandler(&a.h), ENG_OK);
    ASSERT_EQ(HOST_AddMsgHandler(&b.h), ENG_OK);
    ASSERT_EQ(HOST_AddMsgHandler(&c.h), ENG_OK);
    SendMessageA(window_, 256, 0, 0);
    // Higher priority runs first, and among equals the one added last, so b comes before a.
    EXPECT_EQ(log_, (std::vector<std::string>{"b", "a", "c"}));
    log_.clear();
    SendMessageA(window_, 257, 0, 0);  // not a's or b's message
    EXPECT_EQ(log_, (std::vector<std::string>{"c"}));

    // Adding again re-sorts rather than linking twice.
    log_.clear();
    // Goes in again as the newest of its priority and so moves ahead of b.
    HOST_AddMsgHandler(&a.h);
    SendMessageA(window_, 256, 0, 0);
    EXPECT_EQ(log_, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(HostTest, HostDestroyHandlerSitsAt108) {
    // Consuming WM_DESTROY at 128 keeps it from the host's handler; at 100 it is too late.
    struct Case {
        uint32_t priority;
        bool quit;
    } cases[] = {{128, false}, {109, false}, {107, true}, {100, true}};
    // 109 and 107 lie just on either side of the host's own 108, which pins the value down.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.priority);
        Recorder r;
        InitRecorder(&r, "r", &log_, c.priority, 1, WM_DESTROY);
        HOST_AddMsgHandler(&r.h);
        HWND w = CreateWindowExA(0, "HostTestWindow", "w", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);
        // Read after the window is created, so that only the destruction can change the count.
        const int cursor = sysapi_test::CursorShowCount();
        DestroyWindow(w);
        EXPECT_EQ(QuitPending(), c.quit);
        // The host's handler raises the cursor's show count by one when it runs, and not at all
        // when the message was consumed before it.
        EXPECT_EQ(sysapi_test::CursorShowCount(), cursor + (c.quit ? 1 : 0));
        // The recorder ends with this pass of the loop, so the chain must let go of it first.
        HOST_RemoveMsgHandler(&r.h);
    }
}

TEST_F(HostTest, ConsumingSkipsDefWindowProc) {
    Recorder r;
    InitRecorder(&r, "r", &log_, 128, 1, WM_CLOSE);
    HOST_AddMsgHandler(&r.h);
    // The handler's result becomes the window procedure's own return value.
    EXPECT_EQ(SendMessageA(window_, WM_CLOSE, 0, 0), 1);
    EXPECT_TRUE(IsWindow(window_));
    HOST_RemoveMsgHandler(&r.h);
    HOST_RemoveMsgHandler(&r.h);  // twice is harmless
    SendMessageA(window_, WM_CLOSE, 0, 0);
    // With no handler left to consume it, the default procedure answers WM_CLOSE by destroying the
    // window.
    EXPECT_FALSE(IsWindow(window_));
}

uint32_t RemoveSelf(MsgHandler* h, HostMessage*) {
    auto* r = reinterpret_cast<Recorder*>(h);
    r->log->push_back(r->name);
    // The chain walk has to survive the current node being unlinked here and still find the
    // handler behind it.
    HOST_RemoveMsgHandler(h);
    return 0;
}

TEST_F(HostTest, HandlerMayRemoveItselfDuringDispatch) {
    Recorder self, after;
    InitRecorder(&self, "self", &log_, 200);
    self.h.callback = RemoveSelf;
    InitRecorder(&after, "after", &log_, 150);
    HOST_AddMsgHandler(&self.h);
    HOST_AddMsgHandler(&after.h);
    HostMessage m{window_, WM_USER, 0, 0};
    EXPECT_EQ(HOST_DispatchMsg(&m), 0u);
    EXPECT_EQ(HOST_DispatchMsg(&m), 0u);
    // The first dispatch runs both handlers, the second only the one still linked.
    EXPECT_EQ(log_, (std::vector<std::string>{"self", "after", "after"}));
}

// A global, because a handler callback is a plain function and has no other way to reach the
// victim.
Recorder* g_victim = nullptr;
uint32_t RemoveVictim(MsgHandler* h, HostMessage* m) {
    // The victim is next in line. A walk that had already saved it as its next stop would land on
    // an unlinked node, and such a node points at itself.
    HOST_RemoveMsgHandler(&g_victim->h);
    return Record(h, m);
}

TEST_F(HostTest, HandlerMayRemoveTheNextHandlerDuringDispatch) {
    Recorder first, victim, last;
    InitRecorder(&first, "first", &log_, 200);
    first.h.callback = RemoveVictim;
    InitRecorder(&victim, "victim", &log_, 150);
    InitRecorder(&last, "last", &log_, 100);
    g_victim = &victim;
    HOST_AddMsgHandler(&first.h);
    HOST_AddMsgHandler(&victim.h);
    HOST_AddMsgHandler(&last.h);
    HostMessage m{window_, WM_USER, 0, 0};
    EXPECT_EQ(HOST_DispatchMsg(&m), 0u);  // must neither hang nor call the removed handler
    EXPECT_EQ(log_, (std::vector<std::string>{"first", "last"}));
}

TEST_F(HostTest, ResultTwoEndsThePumpAfterTheMessage) {
    Recorder stop, all;
    // Answers 2 to the middle message only, and sits above the handler that logs everything.
    InitRecorder(&stop, "stop", &log_, 128, 2, WM_USER + 1);
    InitRecorder(&all, "all", &log_, 120);
    HOST_AddMsgHandler(&stop.h);
    HOST_AddMsgHandler(&all.h);
    PostMessageA(window_, WM_USER, 0, 0);
    PostMessageA(window_, WM_USER + 1, 0, 0);
    PostMessageA(window_, WM_USER + 2, 0, 0);
    EXPECT_EQ(HOST_PumpMessages(), 2u);
    // The first message reaches only all. The second is consumed by stop, so all never sees it,
    // and the pump returns before taking the third.
    EXPECT_EQ(log_, (std::vector<std::string>{"all", "stop"}));
    MSG m;
    // Only looks at the queue, leaving the third message for the next pump.
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 2));
    log_.clear();
    // An emptied queue ends the pump with 0.
    EXPECT_EQ(HOST_PumpMessages(), 0u);
    EXPECT_EQ(log_, (std::vector<std::string>{"all"}));
}

TEST_F(HostTest, PumpTranslatesKeysAndStopsAtQuit) {
    std::vector<UINT> seen;
    // A lambda without captures is needed for the callback pointer, and it can still use a static.
    static std::vector<UINT>* s_seen;
    s_seen = &seen;
    MsgHandler h;
    HOST_InitMsgHandler(&h);
    h.flags = MSGH_ALL;
    h.callback = [](MsgHandler*, HostMessage* m) -> uint32_t {
        // Keeps the key messages and ignores others, such as those caused by the focus change.
        if (m->message >= WM_KEYDOWN && m->message <= WM_CHAR) s_seen->push_back(m->message);
        return 0;
    };
    HOST_AddMsgHandler(&h);
    // Keyboard input goes to the window with the focus.
    SetFocus(window_);
    sysapi_test::InjectKey(4, true);  // 'A'
    HOST_PumpMessages();
    // WM_CHAR exists only if the pump translates the key press. It is posted to the queue, so the
    // same pump call also picks it up.
    EXPECT_EQ(seen, (std::vector<UINT>{WM_KEYDOWN, WM_CHAR}));

    // Destroying the window posts the quit message; the pump stops at it and takes it.
    DestroyWindow(window_);
    HOST_PumpMessages();
    MSG m;
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(HostTest, EmptyingTheChainUnlinksEveryHandler) {
    Recorder a, b;
    InitRecorder(&a, "a", &log_, 128);
    InitRecorder(&b, "b", &log_, 128);
    HOST_AddMsgHandler(&a.h);
    HOST_AddMsgHandler(&b.h);
    HOST_ShutDownWindows();
    // An unlinked node points at itself in both directions, so no link to a former neighbour
    // remains.
    EXPECT_EQ(a.h.node.next, &a.h.node);
    EXPECT_EQ(b.h.node.prev, &b.h.node);
    SendMessageA(window_, WM_USER, 0, 0);
    EXPECT_TRUE(log_.empty());

    // After set-up again, adding one of them must not reach its old neighbours.
    ASSERT_EQ(HOST_SetUpWindows(kNoTags), ENG_OK);
    HOST_AddMsgHandler(&a.h);
    SendMessageA(window_, WM_USER, 0, 0);
    // A leftover link from a to b would have put b in the log as well.
    EXPECT_EQ(log_, (std::vector<std::string>{"a"}));
    DestroyWindow(window_);
    EXPECT_TRUE(QuitPending());  // the host's own handlers are intact

    // Setting up over a live chain drops its handlers the same way.
    ASSERT_EQ(HOST_SetUpWindows(kNoTags), ENG_OK);
    EXPECT_EQ(a.h.node.next, &a.h.node);
    // Undoes the extra set-up just made; the fixture's shut-down then takes care of the one before
    // it.
    HOST_ShutDownWindows();
}

TEST_F(HostTest, SetUpOptionsAndFailure) {
    const int consoles = sysapi_test::ConsoleAllocations();
    // This count already includes the fixture's own set-up.
    const int com = sysapi_test::CoInitializeCount();
    ASSERT_EQ(HOST_SetUpWindows(kNoTags), ENG_OK);
    EXPECT_EQ(sysapi_test::ConsoleAllocations(), consoles);
    // Tag 1 asks for a console; the empty list above allocates none.
    const TagWord console[] = {1, TAG_END};
    ASSERT_EQ(HOST_SetUp(console), ENG_OK);  // reaches HOST_SetUpWindows through a link
    EXPECT_EQ(sysapi_test::ConsoleAllocations(), consoles + 1);
    // Both set-ups count, even without a shut-down between them, and the two shut-downs below
    // bring the count back to its starting value.
    EXPECT_EQ(sysapi_test::CoInitializeCount(), com + 2);
    HOST_ShutDown();
    HOST_ShutDownWindows();
    EXPECT_EQ(sysapi_test::CoInitializeCount(), com);

    sysapi_test::SetCoInitializeFails(true);
    EXPECT_EQ(HOST_SetUpWindows(kNoTags), ENG_ERR_FAILED);
    // The failure inside the window set-up comes out of the full set-up unchanged.
    EXPECT_EQ(HOST_SetUp(kNoTags), ENG_ERR_FAILED);
    sysapi_test::SetCoInitializeFails(false);
    // The steps before COM stay done: the chain exists.
    Recorder r;
    InitRecorder(&r, "r", &log_, 128);
    EXPECT_EQ(HOST_AddMsgHandler(&r.h), ENG_OK);
    HOST_SetUpWindows(kNoTags);  // balances the fixture's shut-down
}

// Stands for an allocator that has run out of memory.
void* NoMemory(size_t) { return nullptr; }

TEST(HostCommandLine, Splits) {
    struct Case {
        const char* line;
        std::vector<std::string> args;  // after the empty entry 0
    } cases[] = {
        {"a  b", {"a", "b"}},
        {"", {}},
        {" \t\r\n\v\f ", {}},
        {"one", {"one"}},
        {"\ta\tb\nc ", {"a", "b", "c"}},
        {"\"x y\"", {"\"x", "y\""}},  // quotes mean nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // The splitter takes a writable buffer, so the literal is copied into one that lives until
        // the arguments are checked.
        std::string buf = c.line;
        // Starts at a value no split can give, so the check proves the count was written.
        int argc = -1;
        char** argv = HOST_SplitCommandLine(&argc, buf.data());
        ASSERT_NE(argv, nullptr);
        // The empty entry 0 adds one: "a  b" gives 3, and the closing null is not counted.
        ASSERT_EQ(argc, static_cast<int>(c.args.size()) + 1);
        EXPECT_STREQ(argv[0], "");
        for (size_t i = 0; i < c.args.size(); ++i) EXPECT_EQ(argv[i + 1], c.args[i]);
        EXPECT_EQ(argv[argc], nullptr);
        // A single free is enough, as the arguments are not allocated one by one.
        std::free(argv);
    }
    int argc = -1;
    char** argv = HOST_SplitCommandLine(&argc, nullptr);
    ASSERT_NE(argv, nullptr);
    // A null line acts like an empty one: just entry 0 and the closing null.
    EXPECT_EQ(argc, 1);
    EXPECT_EQ(argv[1], nullptr);
    std::free(argv);

    HOST_SetVectorAllocator(NoMemory);
    std::string buf = "a b";
    argc = -1;
    EXPECT_EQ(HOST_SplitCommandLine(&argc, buf.data()), nullptr);
    // Failure also writes the count, turning -1 into 0.
    EXPECT_EQ(argc, 0);
    HOST_SetVectorAllocator(nullptr);
}

LRESULT CALLBACK Refuse(HWND wnd, UINT msg, WPARAM wp, LPARAM lp) {
    // Refusing WM_NCCREATE makes CreateWindowExA fail and return null.
    return msg == WM_NCCREATE ? FALSE : DefWindowProcA(wnd, msg, wp, lp);
}

TEST(HostWinMain, RunsTheProgramInItsWindow) {
    setenv("QM_NO_MSGBOX", "1", 1);
    testapp::Reset();
    std::vector<std::string> events;
    // Runs before the class is registered, so it can first check the defaults and then replace the
    // class and the window's parameters.
    testapp::window_hook = [&](WNDCLASSA* wc, HostWindowParams* p) -> uint32_t {
        events.push_back("hook");
        EXPECT_EQ(wc->lpfnWndProc, HOST_WindowProc);
        EXPECT_STREQ(wc->lpszClassName, "No name");
        EXPECT_EQ(p->ex_style, 0x300u);
        EXPECT_EQ(p->style, 0x10CF0000u);
        EXPECT_EQ(p->width, 320);
        wc->lpszClassName = "Quillmark 97";
        wc->lpszMenuName = "Quillmark 97 title";
        // Has no effect in the end: main finds the class's menu name as the title.
        p->title = "lost";
        p->style = kGameStyle;
        p->x = p->y = 0;
        // The outer size; borders and caption take 12 and 33, leaving the 640 by 400 that main
        // measures.
        p->width = 652;
        p->height = 433;
        return 0;
    };
    testapp::main_fn = [&](int argc, char** argv) {
        events.push_back("main");
        HWND w = HOST_GetWindow();
        EXPECT_TRUE(IsWindow(w));
        RECT r;
        GetClientRect(w, &r);
        EXPECT_EQ(r.right, 640);
        EXPECT_EQ(r.bottom, 400);
        EXPECT_STREQ(HOST_GetWindowParams()->title, "Quillmark 97 title");
        EXPECT_STREQ(HOST_GetWindowParams()->class_name, "Quillmark 97");
        EXPECT_EQ(GetFocus(), w);
        EXPECT_EQ(argc, 3);
        EXPECT_STREQ(argv[1], "-x");
        EXPECT_STREQ(argv[2], "y");
        return 42;
    };
    HWND during_exit = nullptr;
    testapp::exit_hook = [&] {
        // Comes after main but before the window is destroyed, so the handle is still valid here
        // and dead once WinMain returns.
        events.push_back("exit");
        during_exit = HOST_GetWindow();
        EXPECT_TRUE(IsWindow(during_exit));
    };
    char cmd[] = "-x  y";
    // The instance is only stored and compared, so any distinct address will do.
    EXPECT_EQ(WinMain(reinterpret_cast<HINSTANCE>(&events), nullptr, cmd, SW_SHOWDEFAULT), 42);
    EXPECT_EQ(events, (std::vector<std::string>{"hook", "main", "exit"}));
    EXPECT_EQ(HOST_GetInstance(), reinterpret_cast<HINSTANCE>(&events));
    EXPECT_EQ(HOST_GetWindow(), nullptr);
    EXPECT_FALSE(IsWindow(during_exit));
    testapp::Reset();
    sysapi_test::ResetMessages();
}

TEST(HostWinMain, CloseBoxEndsAPumpingMain) {
    setenv("QM_NO_MSGBOX", "1", 1);
    testapp::Reset();
    static bool s_destroyed;
    // Statics keep their value when the test is repeated in one process.
    s_destroyed = false;
    int passes = 0;
    testapp::main_fn = [&](int, char**) {
        // Builds the chain that the handler below joins.
        EXPECT_EQ(HOST_SetUp(kNoTags), ENG_OK);
        MsgHandler h;
        HOST_InitMsgHandler(&h);
        h.message = WM_DESTROY;
        h.callback = [](MsgHandler*, HostMessage* m) -> uint32_t {
            s_destroyed = m->window == HOST_GetWindow();
            // Passing the message on lets the host's own destroy handler run after this one.
            return 0;
        };
        HOST_AddMsgHandler(&h);
        HWND w = HOST_GetWindow();
        // The close is only queued; the window stays until the pump handles it.
        EXPECT_TRUE(sysapi_test::InjectWindowEvent(w, sysapi_test::WinEvent::Close));
        // The limit turns a close that never arrives into a failed check instead of an endless
        // loop.
        while (IsWindow(w) && passes < 100) {
            HOST_PumpMessages();
            ++passes;
        }
        // The host's destroy handler posted the quit message, and the pump took it.
        MSG m;
        EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
        // The handler lives in this function's frame and must leave the chain before it returns.
        HOST_RemoveMsgHandler(&h);
        HOST_ShutDown();
        return 3;
    };
    char cmd[] = "";
    EXPECT_EQ(WinMain(nullptr, nullptr, cmd, SW_SHOWDEFAULT), 3);
    EXPECT_TRUE(s_destroyed);
    // One pump call carries the close through to the destroyed window.
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(HOST_GetWindow(), nullptr);
    testapp::Reset();
    sysapi_test::ResetMessages();
}

TEST(HostWinMain, StopsEarlyWithANonZeroResult) {
    setenv("QM_NO_MSGBOX", "1", 1);
    struct Case {
        const char* what;
        uint32_t hook_result;
        bool refuse_window;
        bool fail_vector;
        int want;
    } cases[] = {
        {"hook says stop", 1, false, false, 1},
        {"window refused", 0, true, false, -1},
        {"window refused, hook's own code", 5, true, false, 5},
        {"no argument vector", 0, false, true, -1},
    };
    // A refused window gives -1 unless the hook returned a code, which then wins, as with 5. A
    // nonzero hook result ends the run even when nothing else fails.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testapp::Reset();
        bool main_ran = false, exit_ran = false;
        HWND window_at_exit = nullptr;
        testapp::window_hook = [&](WNDCLASSA* wc, HostWindowParams*) -> uint32_t {
            if (c.refuse_window) {
                wc->lpfnWndProc = Refuse;
                wc->lpszClassName = "Refusing";
            }
            return c.hook_result;
        };
        testapp::main_fn = [&](int, char**) {
            main_ran = true;
            return 0;
        };
        testapp::exit_hook = [&] {
            exit_ran = true;
            window_at_exit = HOST_GetWindow();
        };
        HOST_SetVectorAllocator(c.fail_vector ? NoMemory : nullptr);
        char cmd[] = "a b";
        EXPECT_EQ(WinMain(nullptr, nullptr, cmd, SW_SHOWDEFAULT), c.want);
        // Put back right after the call, so a failing allocator cannot reach the next case.
        HOST_SetVectorAllocator(nullptr);
        EXPECT_FALSE(main_ran);
        // The exit hook runs on each of these early ends, although main never started.
        EXPECT_TRUE(exit_ran);
        // The window is created before the command line is split, so only the vector failure still
        // has one when the exit hook runs.
        EXPECT_EQ(window_at_exit != nullptr, c.fail_vector);
        EXPECT_EQ(HOST_GetWindow(), nullptr);
    }
    testapp::Reset();
    sysapi_test::ResetMessages();
}

}  // namespace
