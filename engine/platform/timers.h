// The timer system: a second task list run on its own thread at a steady period.
#pragma once
#include "engine/platform/tasks.h"

struct Timer {
    ListNode node;
    uint32_t max_period;        // ms: the longest sleep this user tolerates
    uint32_t preferred_period;  // ms
};

EngineResult TM_SetUp();
void TM_ShutDown();
void TM_InitTimer(Timer* timer);
EngineResult TM_AddTimer(Timer* timer);
void TM_RemoveTimer(Timer* timer);
void TM_AddTask(Timer* timer, Task* task);
void TM_LockTasks();
void TM_UnlockTasks();
EngineResult TM_SetPeriod(uint32_t ms);
uint32_t TM_GetPeriod();
TaskList* TM_TaskList();
bool TM_ThreadRunning();
