// Cooperative task lists: order, locking, nesting and changes during a run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/tasks.h"

namespace {

// Names in the order the callbacks ran. Callbacks get nothing but the Task, so the result travels
// through this global. SetUp clears it, but a test that runs a list more than once sees the names
// add up unless it clears them between runs.
std::vector<std::string> g_ran;

// The task must stay the first member. Record casts the Task pointer it is given straight back to
// NamedTask, which works only while both share one address.
struct NamedTask {
    Task task;
    const char* name;
};

void Record(Task* t) { g_ran.push_back(reinterpret_cast<NamedTask*>(t)->name); }

class Tasks : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(TSK_SetUp(), ENG_OK);
        g_ran.clear();
    }
    static void Make(NamedTask* t, const char* name, uint32_t pri, void (*cb)(Task*) = &Record) {
        // Init comes first because it zeroes the priority along with the other fields; a priority
        // set before it would be lost.
        TSK_InitTask(&t->task);
        t->task.callback = cb;
        t->task.node.pri = pri;
        t->name = name;
    }
};

TEST_F(Tasks, InitClearsEverythingButTheCallback) {
    NamedTask t;
    t.task.callback = &Record;
    t.task.user = 5;
    t.task.owner = TSK_MainList();
    t.task.pause = 3;
    t.task.node.pri = 9;
    TSK_InitTask(&t.task);
    EXPECT_EQ(t.task.callback, &Record);
    EXPECT_EQ(t.task.user, 0u);
    EXPECT_EQ(t.task.owner, nullptr);
    EXPECT_EQ(t.task.pause, 0u);
    EXPECT_EQ(t.task.node.pri, 0u);
    EXPECT_FALSE(LST_IsLinked(&t.task.node));
}

TEST_F(Tasks, EmptyAndLockedListsRunNothing) {
    TSK_Run();
    EXPECT_TRUE(g_ran.empty());
    NamedTask a;
    Make(&a, "a", 0);
    TSK_Add(&a.task);
    // Locks are counted. Two locks and one unlock leave 1, so the second run still does nothing.
    // The third unlock must stop at 0, since any other count would keep the list locked for the
    // last run.
    TSK_LockList(TSK_MainList());
    TSK_LockList(TSK_MainList());
    TSK_Run();
    TSK_UnlockList(TSK_MainList());
    TSK_Run();
    EXPECT_TRUE(g_ran.empty());  // still locked once
    TSK_UnlockList(TSK_MainList());
    TSK_UnlockList(TSK_MainList());  // not below 0
    EXPECT_EQ(TSK_MainList()->lock, 0u);
    TSK_Run();
    EXPECT_EQ(g_ran, std::vector<std::string>{"a"});
    // The task lives on this test's stack, so it has to leave the main list before the function
    // returns and its memory goes.
    TSK_Remove(&a.task);
}

TEST_F(Tasks, HigherUnsignedPriorityFirstAndNewestFirstAmongEquals) {
    NamedTask zero, ten, watchdog, ten_newer;
    Make(&zero, "0", 0);
    Make(&ten, "10", 10);
    // These are the 32 bits of -100. Compared unsigned they make 4294967196, the greatest of the
    // four, so this task runs first; a signed compare would put it last.
    Make(&watchdog, "-100", 0xFFFFFF9Cu);
    Make(&ten_newer, "10 newer", 10);
    for (NamedTask* t : {&zero, &ten, &watchdog, &ten_newer}) TSK_Add(&t->task);
    EXPECT_EQ(ten.task.owner, TSK_MainList());
    TSK_Run();
    EXPECT_EQ(g_ran, (std::vector<std::string>{"-100", "10 newer", "10", "0"}));
    for (NamedTask* t : {&zero, &ten, &watchdog, &ten_newer}) TSK_Remove(&t->task);
}

TEST_F(Tasks, PausedTaskIsSkipped) {
    NamedTask a, b;
    Make(&a, "a", 2);
    Make(&b, "b", 1);
    TSK_Add(&a.task);
    TSK_Add(&b.task);
    a.task.pause = 1;
    TSK_Run();
    EXPECT_EQ(g_ran, std::vector<std::string>{"b"});
    TSK_Remove(&a.task);
    TSK_Remove(&b.task);
}

TEST_F(Tasks, RemovingTwiceOrNeverAddedIsHarmless) {
    NamedTask a, b, never;
    Make(&a, "a", 1);
    Make(&b, "b", 2);
    Make(&never, "never", 3);
    TSK_Add(&a.task);
    TSK_Add(&b.task);
    TSK_Remove(&a.task);
    TSK_Remove(&a.task);
    TSK_Remove(&never.task);
    // The owner still names the list after removal, so it does not tell whether a task is on it.
    // LST_IsLinked and the count do.
    EXPECT_EQ(a.task.owner, TSK_MainList());  // left as it was
    EXPECT_EQ(never.task.owner, nullptr);
    EXPECT_EQ(LST_Count(&TSK_MainList()->head), 1u);
    TSK_Run();
    EXPECT_EQ(g_ran, std::vector<std::string>{"b"});
    TSK_Remove(&b.task);
}

TEST_F(Tasks, SettingUpAgainUnlinksTheTasksItDrops) {
    NamedTask a, b, c;
    Make(&a, "a", 1);
    Make(&b, "b", 2);
    Make(&c, "c", 3);
    TSK_Add(&a.task);
    TSK_Add(&b.task);
    ASSERT_EQ(TSK_SetUp(), ENG_OK);
    EXPECT_FALSE(LST_IsLinked(&a.task.node));
    EXPECT_FALSE(LST_IsLinked(&b.task.node));
    EXPECT_EQ(LST_Count(&TSK_MainList()->head), 0u);
    // A dropped task removed later leaves the new list alone.
    TSK_Add(&c.task);
    TSK_Remove(&a.task);
    TSK_Remove(&b.task);
    TSK_Run();
    EXPECT_EQ(g_ran, std::vector<std::string>{"c"});
    TSK_Remove(&c.task);
    EXPECT_EQ(LST_Count(&TSK_MainList()->head), 0u);
}

std::vector<uint32_t> g_depths;
NamedTask g_outer;

void NestingCallback(Task*) {
    g_depths.push_back(TSK_GetDepth());
    // Only the outermost run starts another one. The nested run calls this again at depth 2 and
    // stops there; without the test the runs would nest without end.
    if (TSK_GetDepth() == 1) TSK_Run();
}

TEST_F(Tasks, DepthCountsNestedRuns) {
    g_depths.clear();
    EXPECT_EQ(TSK_GetDepth(), 0u);
    Make(&g_outer, "outer", 0, &NestingCallback);
    TSK_Add(&g_outer.task);
    TSK_Run();
    EXPECT_EQ(g_depths, (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(TSK_GetDepth(), 0u);
    TSK_Remove(&g_outer.task);
}

// A task that, on its first run, adds one task behind itself and one before it
// and removes another.
NamedTask g_adder, g_behind, g_before, g_victim;
void AddingCallback(Task* t) {
    Record(t);
    // Make has zeroed user, so it serves as a run counter: 0 on the first call, which makes the
    // changes, and 1 on the second, which leaves the lists alone.
    if (g_adder.task.user++ == 0) {
        TSK_Add(&g_behind.task);
        TSK_Add(&g_before.task);
        TSK_Remove(&g_victim.task);
    }
}

TEST_F(Tasks, ChangesDuringARunApplyToTheRestOfIt) {
    Make(&g_adder, "adder", 50, &AddingCallback);
    Make(&g_behind, "behind", 10);
    Make(&g_before, "before", 90);
    Make(&g_victim, "victim", 20);
    TSK_Add(&g_adder.task);
    TSK_Add(&g_victim.task);
    TSK_Run();
    // The adder runs at 50. By then the place for 90 has been passed, so "before" waits for the
    // next run, while "behind" at 10 is still ahead. The victim at 20 is gone before its turn.
    EXPECT_EQ(g_ran, (std::vector<std::string>{"adder", "behind"}));
    g_ran.clear();
    TSK_Run();
    EXPECT_EQ(g_ran, (std::vector<std::string>{"before", "adder", "behind"}));
    // The victim is not in this loop because the adder took it off during the first run.
    for (NamedTask* t : {&g_adder, &g_behind, &g_before}) TSK_Remove(&t->task);
}

TEST_F(Tasks, OwnListsRunOnlyWhenAsked) {
    TaskList list;
    TSK_InitList(&list);
    EXPECT_EQ(list.lock, 0u);
    EXPECT_EQ(list.guard, nullptr);
    NamedTask a, m;
    Make(&a, "own", 0);
    Make(&m, "main", 0);
    TSK_AddToList(&list, &a.task);
    TSK_Add(&m.task);
    EXPECT_EQ(a.task.owner, &list);
    EXPECT_EQ(list.lock, 0u);  // adding leaves the counter as it was
    // Each call runs just its own list. If TSK_Run also reached this one, "own" would appear twice
    // in the result.
    TSK_RunList(&list);
    TSK_Run();
    EXPECT_EQ(g_ran, (std::vector<std::string>{"own", "main"}));
    TSK_Remove(&a.task);
    TSK_Remove(&m.task);
    EXPECT_TRUE(LST_IsEmpty(&list.head));
}

}  // namespace
