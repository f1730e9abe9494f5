/*
 * Runs the callbacks of a list in order, unless its lock counter is not 0. Adding and removing
 * raise that counter around the change and lower it through TSK_UnlockList, holding the list's
 * guard if there is one. A task keeps a pointer to its list, through which TSK_Remove finds it. A
 * list must be initialised before tasks go in, and its guard is set after that, since TSK_InitList
 * clears it.
 */
#include "engine/platform/tasks.h"

[[maybe_unused]] static const char kTaskId[] = "$ID Task Support V1.0 $";

namespace {

// Holds a list's guard, when it has one, for the scope.
class ListGuard {
public:
    explicit ListGuard(TaskList* list) : guard_(list->guard) {
        if (guard_) guard_->lock();
    }
    ~ListGuard() {
        if (guard_) guard_->unlock();
    }
    ListGuard(const ListGuard&) = delete;
    ListGuard& operator=(const ListGuard&) = delete;

private:
    std::recursive_mutex* guard_;
};

TaskList g_main_list;
TaskList* g_main = &g_main_list;
uint32_t g_depth = 0;

// Makes the main list usable from static initialisation on, before TSK_SetUp is called.
[[maybe_unused]] const bool g_main_ready = (TSK_InitList(&g_main_list), true);

Task* TaskOf(ListNode* node) { return reinterpret_cast<Task*>(node); }

}  // namespace

EngineResult TSK_SetUp() {
    // Tasks left from before are unlinked, so that none writes into the new list.
    if (g_main->head.next)
        while (!LST_IsEmpty(&g_main->head)) LST_Remove(g_main->head.next);
    TSK_InitList(g_main);
    return ENG_OK;
}

void TSK_InitTask(Task* task) {
    LST_InitNode(&task->node);
    task->user = 0;
    task->owner = nullptr;
    task->pause = 0;
}

void TSK_InitList(TaskList* list) {
    list->lock = 0;
    LST_InitList(&list->head);
    list->guard = nullptr;
}

TaskList* TSK_MainList() { return g_main; }

void TSK_Add(Task* task) { TSK_AddToList(g_main, task); }

void TSK_AddToList(TaskList* list, Task* task) {
    ListGuard hold(list);
    task->owner = list;
    ++list->lock;
    LST_InsertByPriority(&list->head, &task->node);
    // This takes the guard a second time on the same thread, which works because the mutex is
    // recursive.
    TSK_UnlockList(list);
}

void TSK_Remove(Task* task) {
    TaskList* list = task->owner;
    if (!list) return;
    ListGuard hold(list);
    ++list->lock;
    LST_Remove(&task->node);
    TSK_UnlockList(list);
}

void TSK_Run() {
    ++g_depth;
    TSK_RunList(g_main);
    --g_depth;
}

uint32_t TSK_GetDepth() { return g_depth; }

void TSK_RunList(TaskList* list) {
    std::unique_lock<std::recursive_mutex> hold;
    if (list->guard) {
        hold = std::unique_lock<std::recursive_mutex>(*list->guard, std::try_to_lock);
        if (!hold.owns_lock()) return;
    }
    // TSK_LockList does not keep the guard after it returns, so this counter is what holds off the
    // run.
    if (list->lock != 0) return;
    ListNode* head = &list->head;
    for (ListNode* n = head->next; n != head;) {
        Task* task = TaskOf(n);
        if (task->pause == 0) task->callback(task);
        n = n->next;  // read after the callback: it may have added tasks behind this one
    }
}

void TSK_LockList(TaskList* list) {
    ListGuard hold(list);
    ++list->lock;
}

void TSK_UnlockList(TaskList* list) {
    ListGuard hold(list);
    if (list->lock > 0) --list->lock;
}
