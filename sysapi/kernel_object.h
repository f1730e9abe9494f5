// Internal to sysapi: the base of every kernel object a HANDLE names
// (threads, processes, standard streams). WaitForSingleObject and CloseHandle
// dispatch through it.
#pragma once
#include <atomic>
#include "sysapi/win_types.h"

namespace sysapi {

enum class KernelKind { Thread, Process, StdStream };

struct KernelObject {
    explicit KernelObject(KernelKind k) : kind(k) {}
    virtual ~KernelObject() = default;
    // WAIT_OBJECT_0 when signalled within ms, WAIT_TIMEOUT otherwise (INFINITE waits for ever).
    virtual DWORD Wait(DWORD ms) = 0;
    const KernelKind kind;
    std::atomic<int> refs{1};
};

// Drops one reference; the object is deleted with its last one.
void ReleaseKernelObject(KernelObject* obj);

}  // namespace sysapi
