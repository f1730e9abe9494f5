// Cost of one run of a task list, with and without a guard.
#include <benchmark/benchmark.h>

#include <mutex>
#include <vector>

#include "engine/platform/tasks.h"

namespace {

// Does next to nothing, so that the time measured is that of walking the list and calling back.
void Count(Task* t) { ++t->user; }

void RunList(benchmark::State& state, bool guarded) {
    TaskList list;
    TSK_InitList(&list);
    std::recursive_mutex guard;
    if (guarded) list.guard = &guard;
    // Sized once, since the list links to the tasks by address.
    std::vector<Task> tasks(static_cast<size_t>(state.range(0)));
    for (size_t i = 0; i < tasks.size(); ++i) {
        TSK_InitTask(&tasks[i]);
        tasks[i].callback = &Count;
        // Priorities run 0 to 6 and start over, so from the eighth task on a new task no longer
        // has the highest value so far.
        tasks[i].node.pri = i % 7;
        TSK_AddToList(&list, &tasks[i]);
    }
    for (auto _ : state) TSK_RunList(&list);
    benchmark::DoNotOptimize(tasks.front().user);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // The tasks are destroyed before the list, so they are unlinked while both still exist.
    for (Task& t : tasks) TSK_Remove(&t);
}

void BM_RunList(benchmark::State& state) { RunList(state, false); }
void BM_RunGuardedList(benchmark::State& state) { RunList(state, true); }

BENCHMARK(BM_RunList)->Arg(1)->Arg(16)->Arg(256);
BENCHMARK(BM_RunGuardedList)->Arg(1)->Arg(16)->Arg(256);

}  // namespace
