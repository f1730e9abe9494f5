// Cooperative tasks run in priority order whenever a list is run.
#pragma once
#include <mutex>

#include "engine/platform/lists.h"

struct TaskList;

struct Task {
    ListNode node;  // pri: the task's priority (unsigned; higher runs first)
    void (*callback)(Task* task);
    uintptr_t user;
    TaskList* owner;
    uint32_t pause;  // the walk skips a task whose counter is not 0
};

struct TaskList {
    uint32_t lock;  // while not 0 the list is not run
    ListNode head;
    // Null for a list used on one thread only. A list run on another thread
    // names a mutex that its run holds (taken with try-lock: a busy list is
    // skipped) and that adding, removing and the lock counter take.
    std::recursive_mutex* guard;
};

EngineResult TSK_SetUp();
void TSK_InitTask(Task* task);
void TSK_InitList(TaskList* list);
TaskList* TSK_MainList();
void TSK_Add(Task* task);
void TSK_AddToList(TaskList* list, Task* task);
void TSK_Remove(Task* task);
void TSK_Run();
uint32_t TSK_GetDepth();
void TSK_RunList(TaskList* list);
void TSK_LockList(TaskList* list);
void TSK_UnlockList(TaskList* list);
