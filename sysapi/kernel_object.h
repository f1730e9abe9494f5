// Internal to sysapi: the base of every kernel object a HANDLE names
// (threads, processes, standard streams). WaitForSingleObject and CloseHandle
// dispatch through it.
#pragma once
#include <atomic>
#include "sysapi/win_types.h"

namespace sysapi {

enum class KernelKind { Thread, Process, StdStream };

struct KernelObject;

// Every live kernel object is entered in the handle table while it exists, so a
// HANDLE is checked before it is used. CloseHandle takes the object out of the
// table and drops the handle's reference.
void RegisterKernelObject(KernelObject* obj);
void UnregisterKernelObject(KernelObject* obj);

struct KernelObject {
    explicit KernelObject(KernelKind k) : kind(k) { RegisterKernelObject(this); }
    virtual ~KernelObject() { UnregisterKernelObject(this); }
    KernelObject(const KernelObject&) = delete;
    KernelObject& operator=(const KernelObject&) = delete;
    // WAIT_OBJECT_0 when signalled within ms, WAIT_TIMEOUT otherwise (INFINITE waits for ever).
    virtual DWORD Wait(DWORD ms) = 0;
    const KernelKind kind;
    std::atomic<int> refs{1};  // the handle's reference
};

// Drops one reference; the object is deleted with its last one.
void ReleaseKernelObject(KernelObject* obj);

// The object a handle names, with a reference taken for the caller (release it
// with ReleaseKernelObject), or null when the handle names no live object.
KernelObject* AcquireKernelObject(HANDLE handle);

inline HANDLE HandleOf(KernelObject* obj) { return static_cast<HANDLE>(obj); }

}  // namespace sysapi
