/*
 * Routes file calls from named devices to the drivers mounted on them. Call IO_SetUp first, then
 * install a driver, create a device and mount it; IO_Open then picks the device by prefix or by
 * search and takes a handle from its pool. Plain reads and writes go through Transfer in pieces,
 * after any background read has finished. A background read is armed, queued by IO_Read, started
 * and advanced by polling, answered through IO_DeliverAsync and completed in IO_AsyncResult.
 * Layered drivers read through files of other devices, so they skip the waits on the shared
 * background read.
 */
#include "engine/platform/io.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "engine/platform/memory.h"
#include "engine/platform/pool.h"
#include "engine/platform/strings.h"
#include "engine/platform/tags.h"
#include "engine/platform/tasks.h"

[[maybe_unused]] static const char kIoId[] = "$ID IO System V1.0 $";

namespace {

// State for the thread that makes the IO calls. Only the result words and the generation are
// shared with the read thread, so nothing here is locked.
struct IoState {
    bool set_up;
    ListNode devices;  // priority order
    ListNode drivers;
    uint32_t no_retry;
    IoHandle* pending;  // the handle whose background read was handed to a driver
    uint32_t busy;
};
IoState g_io;

// Background reads finish on the read thread: the result word is stored under
// this lock and the generation counts every delivery.
std::mutex g_async_mutex;
std::condition_variable g_async_cv;
uint64_t g_async_gen;

// An upper limit on each sleep in IO_WaitAsync, so that tasks and drivers keep advancing even when
// nothing is delivered.
constexpr auto kAsyncPass = std::chrono::milliseconds(1);

int32_t LoadResult(const IoHandle* h) {
    // Acquire pairs with the release store in IO_DeliverAsync: whoever sees a result also sees the
    // bytes read before it. The cast is there because atomic_ref needs a non-const object.
    return std::atomic_ref<int32_t>(const_cast<IoHandle*>(h)->async_result).load(std::memory_order_acquire);
}

bool Layered(const IoHandle* h) {
    const IoDriverInstance* in = h->device->instance;
    return in && (in->flags & IODF_LAYERED);
}

IoHandle* HandleOf(ListNode* n) { return reinterpret_cast<IoHandle*>(n); }
IoDevice* DeviceOf(ListNode* n) { return reinterpret_cast<IoDevice*>(n); }

// Blocks until the pending background read (if any) has a result.
void WaitPending() {
    IoHandle* p = g_io.pending;
    // The result is only waited for, not collected: the handle's state, its position and
    // g_io.pending change later, in IO_AsyncResult.
    if (!p || LoadResult(p) != IO_ASYNC_BUSY) return;
    std::unique_lock<std::mutex> lock(g_async_mutex);
    // Deliveries store under the same lock, so none can slip in between this test and the sleep.
    g_async_cv.wait(lock, [p] { return LoadResult(p) != IO_ASYNC_BUSY; });
}

uint64_t AsyncGeneration() {
    std::lock_guard<std::mutex> lock(g_async_mutex);
    return g_async_gen;
}

void WaitAsyncPass(uint64_t seen) {
    std::unique_lock<std::mutex> lock(g_async_mutex);
    g_async_cv.wait_for(lock, kAsyncPass, [seen] { return g_async_gen != seen; });
}

EngineResult CallControl(IoHandle* h, TagWord command) {
    // Drivers take commands as a tag list: the command is the tag and the handle its data.
    const TagWord tags[] = {command, TAG_Ptr(h), TAG_END};
    return h->ops->Control(tags);
}

uint32_t HashDeviceName(const char* name) {
    uint32_t sum = 0, n = 0;
    // Stops at the colon and folds ASCII case, so "pc" and "PC:" both give 80 + 67 + 9 - 2 = 154.
    // Names with the same letters in another order collide, which is why IO_FindDevice also
    // compares the text.
    for (; name[n] && name[n] != ':'; ++n) {
        const char c = name[n];
        sum += static_cast<uint8_t>((c >= 'a' && c <= 'z') ? c - 32 : c);
    }
    return sum + 9 - n;
}

// The device named by the name's prefix ("PC:..."), with *path after the colon.
IoDevice* SplitDevice(const char* name, const char** path) {
    char prefix[IO_DEVICE_NAME_MAX + 2];
    for (uint32_t i = 0; i < IO_DEVICE_NAME_MAX && name[i]; ++i) {
        // The first colon decides: "DATA:a/b" looks up "DATA:" and leaves "a/b" as the path. For
        // an unknown prefix *path is untouched, so IO_Open searches with the whole name.
        if (name[i] != ':') continue;
        std::memcpy(prefix, name, i + 1);
        prefix[i + 1] = '\0';
        IoDevice* dev = IO_FindDevice(prefix);
        if (dev) *path = name + i + 1;
        return dev;
    }
    return nullptr;
}

bool Searchable(const IoDevice* dev, IoOpenMode mode) {
    if (!dev->instance) return false;
    // A background open skips devices whose driver lacks background reads. IO_Open applies this
    // only when searching, not to a device named by prefix.
    return !(mode & IOM_ASYNC) || (dev->instance->flags & IODF_ASYNC);
}

IoDevice* NextSearchDevice(ListNode* from, IoOpenMode mode) {
    // Starts after the given node, so passing the list head begins a search and passing a device's
    // node resumes it.
    for (ListNode* n = from->next; n != &g_io.devices; n = n->next) {
        if (Searchable(DeviceOf(n), mode)) return DeviceOf(n);
    }
    return nullptr;
}

// Gives a handle and its driver data back to the device's pools.
void GiveBack(IoHandle* h) {
    // The handle goes back last, since its fields are read up to then.
    IoDevice* dev = h->device;
    LST_Remove(&h->node);
    --dev->open_files;
    POOL_Put(dev->file_data, h->driver_data);
    POOL_Put(dev->handles, h);
}

IoHandle* OpenOn(IoDevice* dev, const char* path, IoOpenMode mode) {
    IoDriverInstance* in = dev->instance;
    if (!in) return nullptr;
    auto* h = static_cast<IoHandle*>(POOL_Get(dev->handles));
    if (!h) return nullptr;
    void* data = POOL_Get(dev->file_data);
    if (!data) {
        POOL_Put(dev->handles, h);
        return nullptr;
    }
    // Pool entries are reused, so both are cleared of the previous file's state.
    std::memset(h, 0, sizeof *h);
    std::memset(data, 0, in->driver->data_size);
    LST_InitNode(&h->node);
    // On a read-only driver the write bits are dropped without failing the open.
    h->mode = (in->flags & IODF_READ_ONLY) ? mode & ~IOM_WRITE_BITS : mode;
    h->device = dev;
    h->block_size = in->block_size;
    h->ops = in->ops;
    h->file_size = -1;
    h->async_state = IOA_IDLE;
    h->driver_data = data;
    LST_InsertBefore(&dev->files, &h->node);
    ++dev->open_files;
    // A driver that is not layered must not be called while the background read is running.
    if (!(in->flags & IODF_LAYERED)) WaitPending();
    h->last_result = h->ops->Open(path, h);
    if (h->last_result != ENG_OK) {
        GiveBack(h);
        return nullptr;
    }
    // Still -1 means the driver did not give a size. It is measured by seeking to the end, and
    // then the driver is put back at the handle's position.
    if (h->file_size == -1) {
        h->file_size = h->ops->Seek(h, 0, IO_SEEK_END);
        h->ops->Seek(h, h->position, IO_SEEK_SET);
    }
    return h;
}

// Reads or writes in block-size pieces, running the task list before each.
// A failed piece puts the handle and the driver back where the call began.
int32_t Transfer(IoHandle* h, uint8_t* buffer, int32_t count, bool write) {
    const int32_t begin = h->position;
    int32_t total = 0;
    while (count > 0) {
        // With a block size of 32768, a count of 100000 becomes three full pieces and one of 1696.
        // The preset size of 0x7FFFFFFF makes a single piece.
        const int32_t piece = count < static_cast<int32_t>(h->block_size) ? count : static_cast<int32_t>(h->block_size);
        const int32_t piece_start = h->position;
        TSK_Run();
        // Comes after the tasks, because one of them may have started a background read.
        WaitPending();
        // A task may also have moved this handle, so the driver is sent back to where the piece
        // begins.
        if (h->position != piece_start) {
            h->ops->Seek(h, piece_start, IO_SEEK_SET);
            h->position = piece_start;
        }
        const int32_t n = write ? h->ops->Write(h, buffer, piece) : h->ops->Read(h, buffer, piece);
        if (n < 0) {
            h->position = begin;
            h->ops->Seek(h, begin, IO_SEEK_SET);
            // Earlier pieces are not reported, though bytes they wrote stay in the file.
            return -1;
        }
        total += n;
        h->position += n;
        buffer += n;
        count -= n;
        // A short piece, such as one at the end of the file, ends the transfer and the total so
        // far is returned.
        if (n < piece) break;
    }
    return total;
}

void StartAsync(IoHandle* h) {
    const bool layered = Layered(h);
    // One background read at a time is handed to drivers that are not layered, so another handle's
    // read is waited out first. Its result stays in its own handle and can still be collected.
    if (!layered && g_io.pending && g_io.pending != h) WaitPending();
    const int32_t r = h->ops->Read(h, h->async_buffer, h->async_count);
    h->async_state = IOA_RUNNING;
    // A driver that answered at once (an empty read, a failure) has its result now.
    if (r != IO_ASYNC_BUSY) IO_DeliverAsync(h, r);
    // Set even when the result is already there; IO_AsyncResult clears it on collection.
    if (!layered) g_io.pending = h;
}

void FinishAsync(IoHandle* h, int32_t r) {
    h->async_state = IOA_IDLE;
    // The position moves only now: a read begun at 4096 that returns 512 ends at 4608, and a
    // failed one stays at 4096.
    h->position = r >= 0 ? h->async_start + r : h->async_start;
}

// A device that reads through a file of `dev` goes before that file is closed,
// so that none is left reading through a closed handle.
void UnmountDependents(IoDevice* dev) {
    // Unmounting leaves the device in the list, so the walk can go on. It also recurses, so a
    // chain of layered devices comes down from the top.
    for (ListNode* n = g_io.devices.next; n != &g_io.devices; n = n->next) {
        IoDevice* d = DeviceOf(n);
        if (d != dev && d->through && d->through->device == dev) IO_UnmountDevice(d);
    }
}

void CloseDeviceFiles(IoDevice* dev) {
    UnmountDependents(dev);
    while (!LST_IsEmpty(&dev->files)) IO_Close(HandleOf(dev->files.next));
}

}  // namespace

EngineResult IO_SetUp(const TagWord* /*tags*/) {
    if (g_io.set_up) return ENG_OK;
    LST_InitList(&g_io.devices);
    LST_InitList(&g_io.drivers);
    g_io.no_retry = 0;
    g_io.pending = nullptr;
    g_io.busy = 0;
    g_io.set_up = true;
    return ENG_OK;
}

void IO_ShutDown() {
    if (!g_io.set_up) return;
    // Layered devices read through files of other devices: they go first.
    for (ListNode* n = g_io.devices.next; n != &g_io.devices;) {
        // Taken first, because IO_RemoveDevice frees the node.
        ListNode* next = n->next;
        const IoDriverInstance* in = DeviceOf(n)->instance;
        if (in && (in->flags & IODF_LAYERED)) IO_RemoveDevice(DeviceOf(n));
        n = next;
    }
    while (!LST_IsEmpty(&g_io.devices)) IO_RemoveDevice(DeviceOf(g_io.devices.next));
    while (!LST_IsEmpty(&g_io.drivers)) IO_RemoveDriver(reinterpret_cast<IoDriverInstance*>(g_io.drivers.next));
    g_io.pending = nullptr;
    g_io.set_up = false;
}

IoDriverInstance* IO_InstallDriver(IoDriver* driver) {
    if (!g_io.set_up || !driver) return nullptr;
    auto* in = static_cast<IoDriverInstance*>(MEM_Alloc(sizeof(IoDriverInstance), 0x4200));
    if (!in) return nullptr;
    LST_InitNode(&in->node);
    in->flags = driver->flags & ~IODF_INSTALLED;
    in->mount_count = 0;
    // These are presets, made before SetUp so that the driver can replace them for this instance.
    in->block_size = 0x7FFFFFFF;
    in->ops = driver->ops;
    in->driver = driver;
    if (driver->SetUp(in) != ENG_OK) {
        // ShutDown also runs after a failed SetUp, so a driver must cope with a half-made state.
        driver->ShutDown(in);
        MEM_Free(in);
        return nullptr;
    }
    driver->flags |= IODF_INSTALLED;
    LST_InsertBefore(&g_io.drivers, &in->node);
    return in;
}

void IO_RemoveDriver(IoDriverInstance* in) {
    if (!in) return;
    LST_Remove(&in->node);
    in->driver->ShutDown(in);
    in->driver->flags &= ~IODF_INSTALLED;
    MEM_Free(in);
}

EngineResult IO_CreateDevice(const char* name, const TagWord* tags) {
    if (!g_io.set_up) return ENG_ERR_NOT_SET_UP;
    if (!name) return ENG_ERR_NULL_ARG;
    uint32_t len = 0;
    while (name[len] && name[len] != ':') {
        if (++len > IO_DEVICE_NAME_MAX) return ENG_ERR_FAILED;
    }
    uint32_t max_files = IO_DEFAULT_FILES;
    TagIterator it;
    TAG_Start(&it, tags);
    while (TAG_Next(&it)) {
        if (TAG_Current(&it) != IO_TAG_MAX_FILES) continue;
        const TagWord n = TAG_Data(&it);
        // A count outside the range is ignored and the default stays. The number is fixed for the
        // device's life: when the pool is used up, IO_Open on it returns null.
        if (n >= 1 && n <= IO_MAX_FILES) max_files = static_cast<uint32_t>(n);
    }
    auto* dev = static_cast<IoDevice*>(MEM_Alloc(sizeof(IoDevice), 0x4200));
    if (!dev) return ENG_ERR_NO_MEMORY;
    dev->handles = POOL_Create(max_files, sizeof(IoHandle), 0x2000);
    if (!dev->handles) {
        MEM_Free(dev);
        return ENG_ERR_NO_MEMORY;
    }
    LST_InitNode(&dev->node);
    LST_InitList(&dev->files);
    dev->max_files = max_files;
    std::memcpy(dev->name, name, len);
    dev->name[len] = ':';
    dev->name[len + 1] = '\0';
    dev->hash = HashDeviceName(dev->name);
    // New devices go to the front, so until IO_SetPriority moves them the latest is searched
    // first.
    LST_InsertAfter(&g_io.devices, &dev->node);
    return ENG_OK;
}

IoDevice* IO_FindDevice(const char* name) {
    if (!g_io.set_up || !name) return nullptr;
    // The name needs its colon: "PC" hashes like "PC:", but the stored text ends in ':' and is
    // compared as well.
    const uint32_t hash = HashDeviceName(name);
    for (ListNode* n = g_io.devices.next; n != &g_io.devices; n = n->next) {
        IoDevice* dev = DeviceOf(n);
        if (dev->hash == hash && STR_ICmp(dev->name, name) == 0) return dev;
    }
    return nullptr;
}

EngineResult IO_SetPriority(const char* name, uint32_t priority) {
    IoDevice* dev = IO_FindDevice(name);
    if (!dev) return ENG_ERR_NOT_FOUND;
    dev->node.pri = priority;
    LST_Remove(&dev->node);
    LST_InsertByPriority(&g_io.devices, &dev->node);
    return ENG_OK;
}

void IO_UnmountDevice(IoDevice* dev) {
    // The device keeps its name and handle pool, so it can be mounted again. Calling this on an
    // unmounted device does nothing.
    IoDriverInstance* in = dev->instance;
    if (!in) return;
    // Open files hold the driver's per-file data: they go first.
    CloseDeviceFiles(dev);
    if (in->driver->Unmount) in->driver->Unmount(dev);
    --in->mount_count;
    POOL_Destroy(dev->file_data);
    dev->file_data = nullptr;
    dev->driver_data = nullptr;
    dev->through = nullptr;
    dev->instance = nullptr;
}

EngineResult IO_Mount(const char* name, IoDriverInstance* in, const TagWord* tags) {
    IoDevice* dev = IO_FindDevice(name);
    if (!dev) return ENG_ERR_NOT_FOUND;
    if (!in) return ENG_ERR_NULL_ARG;
    IO_UnmountDevice(dev);
    // A driver without per-file data still gets one-byte entries, since OpenOn takes a null from
    // this pool as a failure.
    const uint32_t size = in->driver->data_size ? in->driver->data_size : 1;
    dev->file_data = POOL_Create(dev->max_files, size, 0x2000);
    if (!dev->file_data) return ENG_ERR_NO_MEMORY;
    // Set before the driver's Mount, so that IO_UnmountDevice can undo a failed one. The driver's
    // Unmount is therefore called after a failed Mount too.
    dev->instance = in;
    ++in->mount_count;
    const TagWord link[] = {TAG_LINK, TAG_Ptr(tags), TAG_END};
    if (in->driver->Mount(dev, link) != ENG_OK) {
        IO_UnmountDevice(dev);
        return ENG_ERR_FAILED;
    }
    return ENG_OK;
}

void IO_RemoveDevice(IoDevice* dev) {
    if (!dev) return;
    CloseDeviceFiles(dev);
    IO_UnmountDevice(dev);
    LST_Remove(&dev->node);
    POOL_Destroy(dev->handles);
    MEM_Free(dev);
}

IoHandle* IO_Open(const char* name, IoOpenMode mode) {
    if (!g_io.set_up || !name) return nullptr;
    const char* path = name;
    IoDevice* dev = SplitDevice(name, &path);
    if (dev) {
        TSK_Run();
        // A known prefix settles the device: if the file is not there, no other device is tried.
        return OpenOn(dev, path, mode);
    }
    // Devices are tried in list order and the first that opens the path wins.
    for (dev = NextSearchDevice(&g_io.devices, mode); dev; dev = NextSearchDevice(&dev->node, mode)) {
        TSK_Run();
        if (IoHandle* h = OpenOn(dev, path, mode)) return h;
    }
    return nullptr;
}

EngineResult IO_Close(IoHandle* h) {
    if (!h) return ENG_OK;
    if (Layered(h)) {
        // The driver waits for the read it runs for this handle and forgets the handle.
        if ((h->async_state == IOA_RUNNING || h->async_state == IOA_QUEUED) && h->ops->Control)
            CallControl(h, IOC_CANCEL);
    } else {
        // Waits for whichever background read is running, even another handle's, before the driver
        // is called.
        WaitPending();
    }
    if (g_io.pending == h) g_io.pending = nullptr;
    if (IoHandle* n = h->async_notify) {
        // The layered read that waited on this one can no longer finish.
        h->async_notify = nullptr;
        if (LoadResult(n) == IO_ASYNC_BUSY) IO_DeliverAsync(n, -1);
    }
    const EngineResult r = h->ops->Close(h);
    // The handle is gone even when the driver's Close reports an error.
    GiveBack(h);
    return r;
}

int32_t IO_Read(IoHandle* h, void* buffer, int32_t count) {
    h->last_result = ENG_OK;
    const bool layered = Layered(h);
    if (!layered) {
        ++g_io.busy;
        WaitPending();
    }
    int32_t result;
    if (h->async_state == IOA_ARMED) {
        // Only recorded here; the poll below starts the read. The buffer must stay valid until a
        // result comes. Arming covers one read, as completion sets the state back to idle.
        h->async_start = h->position;
        h->async_buffer = buffer;
        h->async_count = count;
        h->async_retries = 0;
        h->async_state = IOA_QUEUED;
        h->async_started = 1;
        result = IO_PollAsync(h) ? IO_AsyncResult(h) : IO_ASYNC_BUSY;
    } else if (layered) {
        // Passed on whole, without pieces or tasks, and left out of the busy count. An error or an
        // empty read keeps the position.
        result = h->ops->Read(h, buffer, count);
        if (result >= 1) h->position += result;
        return result;
    } else {
        result = Transfer(h, static_cast<uint8_t*>(buffer), count, false);
    }
    if (!layered) --g_io.busy;
    return result;
}

int32_t IO_Write(IoHandle* h, const void* buffer, int32_t count) {
    h->last_result = ENG_OK;
    ++g_io.busy;
    if (!Layered(h)) WaitPending();
    const int32_t result = Transfer(h, static_cast<uint8_t*>(const_cast<void*>(buffer)), count, true);
    // Writing 20 bytes at 90 in a file of 100 makes the size 110. After a failure the position is
    // back at the start, so the size stays.
    if (result >= 0 && h->position > h->file_size) h->file_size = h->position;
    --g_io.busy;
    return result;
}

int32_t IO_Seek(IoHandle* h, int32_t offset, int32_t whence) {
    if (!Layered(h)) WaitPending();
    h->seek_offset = offset;
    h->seek_whence = whence;
    const int32_t r = h->ops->Seek(h, offset, whence);
    // After a failed seek the handle keeps its old position.
    if (r != -1) h->position = r;
    return r;
}

void IO_PushNoRetry() { ++g_io.no_retry; }
void IO_PopNoRetry() {
    // An extra pop is ignored, so the count cannot wrap below zero.
    if (g_io.no_retry > 0) --g_io.no_retry;
}
// Counts calls in progress, not background reads, so a task run from inside a transfer sees a
// non-zero value.
uint32_t IO_GetBusy() { return g_io.busy; }

EngineResult IO_ArmAsync(IoHandle* h) {
    if (!(h->mode & IOM_ASYNC)) return ENG_ERR_FAILED;
    // A read still running keeps its state and its result word.
    if (h->async_state == IOA_RUNNING || h->async_state == IOA_QUEUED) return ENG_ERR_FAILED;
    h->async_state = IOA_ARMED;
    // Replaces the last read's result, which would otherwise be taken for the new one's.
    IO_DeliverAsync(h, IO_ASYNC_BUSY);
    h->last_result = ENG_OK;
    return ENG_OK;
}

int IO_PollAsync(IoHandle* h) {
    // Polling is what moves a read on: it starts a queued one, lets the driver advance a running
    // one, and then collects any result.
    if (h->async_state == IOA_QUEUED) StartAsync(h);
    if (h->async_state == IOA_RUNNING && h->ops->Control) CallControl(h, IOC_ADVANCE);
    return IO_AsyncResult(h) != IO_ASYNC_BUSY;
}

int32_t IO_WaitAsync(IoHandle* h) {
    for (;;) {
        // Taken before the poll, so that a delivery between the poll and the sleep ends the sleep
        // at once. IO_Read must have followed IO_ArmAsync: a handle that is merely armed stays
        // busy and would keep this loop going.
        const uint64_t seen = AsyncGeneration();
        if (IO_PollAsync(h)) return IO_AsyncResult(h);
        TSK_Run();
        WaitAsyncPass(seen);
    }
}

int32_t IO_AsyncResult(IoHandle* h) {
    const int32_t r = LoadResult(h);
    // Completes the read once; later calls find the handle idle and just return the same word.
    if (h->async_state != IOA_IDLE && r != IO_ASYNC_BUSY) FinishAsync(h, r);
    if (h->async_state == IOA_IDLE) {
        if (IoHandle* n = h->async_notify) {
            // Cleared before delivery, so the waiting handle is told once. It receives this read's
            // result and error as its own.
            h->async_notify = nullptr;
            n->last_result = h->last_result;
            IO_DeliverAsync(n, r);
        }
        if (g_io.pending == h) g_io.pending = nullptr;
    }
    return r;
}

// Turns to 0 once the result is stored, even if nobody has collected it yet.
int IO_AsyncPending() { return g_io.pending && LoadResult(g_io.pending) == IO_ASYNC_BUSY; }

void IO_CancelAsync(IoHandle* h) {
    if (h->async_state != IOA_RUNNING || !h->ops->Control) return;
    CallControl(h, IOC_CANCEL);
    // A driver that cannot stop its read still owns the buffer until it ends.
    if (!Layered(h) && g_io.pending == h) WaitPending();
    // Collects the result if there is one, which sets the handle idle and its position right.
    IO_PollAsync(h);
}

void IO_DeliverAsync(IoHandle* h, int32_t result) {
    {
        std::lock_guard<std::mutex> lock(g_async_mutex);
        // May run on the read thread, so it leaves state and position to the polling side. The
        // handle is not touched after this store, since its owner may close it on seeing the
        // result.
        std::atomic_ref<int32_t>(h->async_result).store(result, std::memory_order_release);
        ++g_async_gen;
    }
    g_async_cv.notify_all();
}

// Reads the word without completing the read, unlike IO_AsyncResult.
int32_t IO_AsyncResultWord(const IoHandle* h) { return LoadResult(h); }
