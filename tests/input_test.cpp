// The input system over drivers of the test's own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/host.h"
#include "engine/platform/input.h"
#include "sysapi/sysapi_test.h"

namespace {

constexpr uint32_t kAlpha = 0x2001, kPolled = 0x2002, kAbsent = 0x2003, kBare = 0x2004;

// The driver callbacks below write here, so the order of the entries is the order in which the
// input system called them.
std::vector<std::string> g_log;
uint32_t g_alpha_units = 2;
int g_alpha_setups = 0;
// 99 matches no unit, so nothing fails unless a test picks a unit.
uint32_t g_fail_preopen_unit = 99;
uint32_t g_fail_open_unit = 99;

std::string Unit(const char* what, InpDevice* d) { return std::string(what) + " " + std::to_string(d->unit); }

// The returned number is how many units the driver offers; the counter shows whether set-up ran
// the driver again.
uint32_t AlphaSetUp() {
    ++g_alpha_setups;
    return g_alpha_units;
}
uint32_t TwoUnits() { return 2; }
uint32_t NoUnits() { return 0; }
EngineResult LogOpen(InpDevice* d) {
    g_log.push_back(Unit("open", d));
    return ENG_OK;
}
void LogClose(InpDevice* d) { g_log.push_back(Unit("close", d)); }
EngineResult LogPoll(InpDevice* d) {
    g_log.push_back(Unit("poll", d));
    return ENG_OK;
}
// Logs before it fails, so that a refused attempt can be seen too.
EngineResult PolledPreOpen(InpDevice* d) {
    g_log.push_back(Unit("preopen", d));
    return d->unit == g_fail_preopen_unit ? ENG_ERR_NOT_FOUND : ENG_OK;
}
// Allocates before it reports failure, so a failed opening leaks unless Close is called for it.
EngineResult PolledOpen(InpDevice* d) {
    g_log.push_back(Unit("open", d));
    d->flags |= INP_DEVF_POLL | INP_DEVF_DELIVERING;
    d->driver_data = MEM_Alloc(64, 0);  // freed by Close
    return d->unit == g_fail_open_unit ? ENG_ERR_FAILED : ENG_OK;
}
// Also runs after a refused PreOpen, when Open has not set driver_data.
void PolledClose(InpDevice* d) {
    g_log.push_back(Unit("close", d));
    MEM_Free(d->driver_data);
}

// An entry gives the type, the channel count and the flags, and a zero entry ends the list. The
// pointer stands between two button ports so that a search by type has something to step over.
const InpPortTemplate kAlphaPorts[] = {
    {INP_PORT_BUTTONS, 4, 0}, {INP_PORT_POINTER, 2, INP_PORTF_ANALOGUE}, {INP_PORT_BUTTONS, 2, 0}, {0, 0, 0}};
const InpPortTemplate kPolledPorts[] = {{INP_PORT_STICK_XYZ, 4, INP_PORTF_ANALOGUE}, {0, 0, 0}};
const InpPortTemplate kNoPorts[] = {{0, 0, 0}};

// Has poll and pre-open callbacks but no INP_DRVF_POLLED flag, so that the tests can show neither
// is called for it.
const InpDriver kAlphaDriver = {"Alpha", kAlpha, 0, kAlphaPorts, AlphaSetUp, LogOpen, LogClose, LogPoll, PolledPreOpen};
const InpDriver kPolledDriver = {"Polled", kPolled, INP_DRVF_POLLED, kPolledPorts, TwoUnits,
                                 PolledOpen, PolledClose, LogPoll, PolledPreOpen};
const InpDriver kAbsentDriver = {"Absent", kAbsent, 0, kAlphaPorts, NoUnits, LogOpen, LogClose, LogPoll, nullptr};
const InpDriver kBareDriver = {"Bare", kBare, 0, kNoPorts, TwoUnits, LogOpen, LogClose, LogPoll, nullptr};

const InpDriver* const kOnlyAbsent[] = {&kAbsentDriver, nullptr};
// The order counts: INP_OpenAllDevices walks the drivers from the last entry to the first.
const InpDriver* const kAll[] = {&kAlphaDriver, &kAbsentDriver, &kPolledDriver, &kBareDriver, nullptr};

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        const TagWord mem[] = {0x1000301, 1u << 20, TAG_END};
        ASSERT_EQ(MEM_SetUp(mem), ENG_OK);
        // Taken before the input system allocates anything; TearDown compares against it.
        free_at_start_ = MEM_GetFree(0);
        g_log.clear();
        g_alpha_units = 2;
        g_alpha_setups = 0;
        g_fail_preopen_unit = g_fail_open_unit = 99;
        INP_SetDriverTable(kAll);
    }
    void TearDown() override {
        INP_ShutDown();
        // Must stand between the two shut-downs: input has to have given its memory back, and the
        // heap has to exist to be measured.
        EXPECT_EQ(MEM_GetFree(0), free_at_start_);  // everything given back
        INP_SetDriverTable(nullptr);
        MEM_ShutDown();
    }
    size_t free_at_start_ = 0;
};

TEST_F(InputTest, SetUpNeedsAUnitAndHappensOnce) {
    INP_SetDriverTable(kOnlyAbsent);
    EXPECT_EQ(INP_SetUp(nullptr), ENG_ERR_FAILED);
    EXPECT_EQ(INP_GetDevice(kAbsent, 0), nullptr);
    // A failed set-up cleans up after itself, so allocation is refused as if it had not been
    // tried.
    EXPECT_EQ(INP_Alloc(16, 0), nullptr);  // shut down again
    EXPECT_EQ(MEM_GetFree(0), free_at_start_);

    INP_SetDriverTable(kAll);
    ASSERT_EQ(INP_SetUp(nullptr), ENG_OK);
    ASSERT_EQ(INP_SetUp(nullptr), ENG_OK);
    EXPECT_EQ(g_alpha_setups, 1);
    // Two units each from Alpha, Polled and Bare, and none from Absent.
    EXPECT_EQ(INP_ProbeDrivers(), 6u);  // instances are counted, not made again
    EXPECT_EQ(g_alpha_setups, 1);
    EXPECT_NE(INP_Alloc(100, 0), nullptr);  // freed at shut-down
    EXPECT_TRUE(g_log.empty());             // nothing opens before it is asked for
}

TEST_F(InputTest, AUnitOpensOnceAndClosesAtItsLastRelease) {
    // Of the 20 units offered 16 are kept, numbered 0 to 15, so 15 opens and 16 does not.
    g_alpha_units = 20;  // at most 16 units count
    ASSERT_EQ(INP_SetUp(nullptr), ENG_OK);
    EXPECT_EQ(INP_GetDevice(kAlpha, 16), nullptr);
    EXPECT_EQ(INP_GetDevice(0x7777, 0), nullptr);
    EXPECT_EQ(INP_GetDevice(kAbsent, 0), nullptr);

    InpDevice* a = INP_GetDevice(kAlpha, 15);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(INP_GetDevice(kAlpha, 15), a);
    EXPECT_EQ(a->ref_count, 2u);
    EXPECT_STREQ(INP_DeviceName(a), "Alpha");
    EXPECT_STREQ(INP_DeviceName(nullptr), "No device present");
    EXPECT_EQ(a->instance->units[15], a);
    // The count goes from 2 to 1, so the log must still show the opening alone.
    INP_ReleaseDevice(a);
    EXPECT_EQ(g_log, std::vector<std::string>{"open 15"});
    INP_ReleaseDevice(a);
    EXPECT_EQ(g_log, (std::vector<std::string>{"open 15", "close 15"}));
    INP_ReleaseDevice(nullptr);

    // CloseAll ignores the counts.
    InpDevice* b = INP_GetDevice(kAlpha, 0);
    ASSERT_NE(b, nullptr);
    INP_GetDevice(kAlpha, 0);
    // Fetched beforehand, because the device may not be touched once INP_CloseAll has run.
    InpDriverInstance* in = b->instance;
    INP_CloseAll();
    EXPECT_EQ(in->units[0], nullptr);
    EXPECT_EQ(g_log.back(), "close 0");
}

TEST_F(InputTest, OpenAllGoesFromTheNewestDriverAndTheLastUnit) {
    ASSERT_EQ(INP_SetUp(nullptr), ENG_OK);
    g_fail_open_unit = 0;  // Polled unit 0 fails and is closed again
    EXPECT_EQ(INP_OpenAllDevices(), 3u);
    // Bare comes first and leaves no trace, then Polled 1 and 0, then Alpha 1 and 0. Polled 0
    // fails, so three devices are open in the end.
    const std::vector<std::string> want = {"preopen 1", "open 1", "preopen 0", "open 0", "close 0",
                                           "open 1",    "open 0"};
    EXPECT_EQ(g_log, want);  // Bare has no ports and never reaches Open
}

TEST_F(InputTest, AUnitThatCannotOpenLeavesNothingBehind) {
    ASSERT_EQ(INP_SetUp(nullptr), ENG_OK);
    // The three failures below stop at different stages: in PreOpen, in Open, and for lack of
    // ports. None of them may cost memory.
    const size_t free_after_setup = MEM_GetFree(0);
    g_fail_preopen_unit = 0;
    EXPECT_EQ(INP_GetDevice(kPolled, 0), nullptr);
    g_fail_open_unit = 1;
    EXPECT_EQ(INP_GetDevice(kPolled, 1), nullptr);
    EXPECT_EQ(INP_GetDevice(kBare, 0), nullptr);
    EXPECT_EQ(MEM_GetFree(0), free_after_setup);
    // Close runs even for unit 0, which was refused before Open.
    const std::vector<std::string> want = {"preopen 0", "close 0", "preopen 1", "open 1", "close 1"};
    EXPECT_EQ(g_log, want);
    // Alpha is not polled: its PreOpen is never called.
    g_log.clear();
    ASSERT_NE(INP_GetDevice(kAlpha, 0), nullptr);
    EXPECT_EQ(g_log, std::vector<std::string>{"open 0"});
}

TEST_F(InputTest, PortsByTypeAndTheirNames) {
    ASSERT_EQ(INP_SetUp(nullptr), ENG_OK);
    InpDevice* d = INP_GetDevice(kAlpha, 0);
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->port_count, 3u);
    InpPortIterator it;
    EXPECT_EQ(INP_FirstPort(d, &it, INP_PORT_BUTTONS), &d->ports[0]);
    EXPECT_EQ(INP_NextPort(&it), &d->ports[2]);
    EXPECT_EQ(INP_NextPort(&it), nullptr);
    // Asking again past the end must keep giving null.
    EXPECT_EQ(INP_NextPort(&it), nullptr);
    EXPECT_EQ(INP_FirstPort(d, &it, INP_PORT_POINTER), &d->ports[1]);
    EXPECT_EQ(INP_NextPort(&it), nullptr);
    EXPECT_EQ(INP_FirstPort(d, &it, INP_PORT_POV), nullptr);
    int any = 0;
    // Type -1 matches a port of any type.
    for (InpPort* p = INP_FirstPort(d, &it, -1); p; p = INP_NextPort(&it)) {
        EXPECT_EQ(p->device, d);
        ++any;
    }
    EXPECT_EQ(any, 3);
    EXPECT_EQ(INP_FirstPort(nullptr, &it, -1), nullptr);

    const char* names[] = {"INVALID", "POINTER", "ASCII", "BUTTONS", "STICK (XYZ)", "STICK (RUV)", "POV", "INVALID"};
    InpPort p{};
    for (uint32_t t = 0; t < 8; ++t) {
        // The last round uses 9, a type past the known ones, which has to be named like type 0.
        p.type = t == 7 ? 9 : t;
        EXPECT_STREQ(INP_PortTypeName(&p), names[t]);
    }
    EXPECT_STREQ(INP_PortTypeName(nullptr), "No port present");
}

TEST_F(InputTest, DumpCountsHeldOnOffChannels) {
    ASSERT_EQ(INP_SetUp(nullptr), ENG_OK);
    InpDevice* d = INP_GetDevice(kAlpha, 0);
    ASSERT_NE(d, nullptr);
    for (uint32_t i = 0; i < d->port_count; ++i)
        for (uint32_t c = 0; c < d->ports[i].channel_count; ++c) EXPECT_EQ(d->ports[i].values[c], 0u);
    d->ports[0].values[1] = 1;
    d->ports[0].values[3] = 8;
    d->ports[1].values[0] = 300;  // analogue: not counted
    d->ports[2].values[1] = 1;
    // Channels are counted, not summed: the 8 counts once, so ports 0 and 2 give 2 + 1 = 3.
    EXPECT_EQ(INP_DumpDevice(d), 3u);
    EXPECT_EQ(INP_DumpDevice(nullptr), 0u);
}

// Picks out the test's own message, since the pump may deliver others that would disturb the log.
uint32_t LogMessage(MsgHandler*, HostMessage* m) {
    if (m->message == WM_USER + 5) g_log.push_back("message");
    return 0;
}

TEST_F(InputTest, UpdatePumpsMessagesThenPollsTheDevicesThatAskForIt) {
    const TagWord none[] = {TAG_END};
    ASSERT_EQ(HOST_SetUpWindows(none), ENG_OK);
    WNDCLASSA wc{};
    wc.lpfnWndProc = HOST_WindowProc;
    wc.lpszClassName = "InputTestWindow";
    RegisterClassA(&wc);
    HWND w = CreateWindowExA(0, "InputTestWindow", "input", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 320, 200,
                             nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(w, nullptr);
    sysapi_test::ResetMessages();
    MsgHandler h;
    HOST_InitMsgHandler(&h);
    h.callback = LogMessage;
    h.flags = MSGH_ALL;
    HOST_AddMsgHandler(&h);

    INP_Update();  // before set-up: nothing
    ASSERT_EQ(INP_SetUp(nullptr), ENG_OK);
    ASSERT_NE(INP_GetDevice(kPolled, 0), nullptr);
    ASSERT_NE(INP_GetDevice(kAlpha, 0), nullptr);  // not flagged for polls
    ASSERT_NE(INP_GetDevice(kPolled, 1), nullptr);
    // Drops the entries made while opening, so that the update's own calls are left.
    g_log.clear();
    PostMessageA(w, WM_USER + 5, 0, 0);
    INP_Update();
    // Messages come before polls, and the polled units go in the order of their opening. Alpha is
    // missing although its driver has a poll callback, because its Open does not set
    // INP_DEVF_POLL.
    EXPECT_EQ(g_log, (std::vector<std::string>{"message", "poll 0", "poll 1"}));

    // The handler is a local variable, so the host layer must be shut down before the test
    // returns.
    HOST_ShutDownWindows();
    sysapi_test::DestroyAllWindows();
    sysapi_test::ResetMessages();
}

}  // namespace
