// The file layer: file-system drivers, named devices and open files.
#pragma once
#include "engine/platform/lists.h"

struct IoHandle;
struct IoDevice;
struct IoDriverInstance;
struct ItemPool;

// The mode word of IO_Open.
using IoOpenMode = uint32_t;
constexpr IoOpenMode IOM_READ = 0x01;
constexpr IoOpenMode IOM_WRITE = 0x02;
constexpr IoOpenMode IOM_APPEND = 0x04;
constexpr IoOpenMode IOM_CREATE = 0x08;    // create the file when it does not exist
constexpr IoOpenMode IOM_TRUNCATE = 0x10;
constexpr IoOpenMode IOM_STANDARD = 0x20;  // passed by every caller; no driver looks at it
constexpr IoOpenMode IOM_TEXT = 0x40;
constexpr IoOpenMode IOM_NO_RETRY = 0x80;
constexpr IoOpenMode IOM_ASYNC = 0x100;    // background reads allowed
constexpr IoOpenMode IOM_WRITE_BITS = IOM_APPEND | IOM_CREATE | IOM_TRUNCATE;

// IoDriver flags.
constexpr uint32_t IODF_READ_ONLY = 0x1;
constexpr uint32_t IODF_ASYNC = 0x2;    // can read in the background
constexpr uint32_t IODF_LAYERED = 0x4;  // reads through another open file
constexpr uint32_t IODF_INSTALLED = 0x80000000u;

// Control commands (a tag with the handle as its data word).
constexpr TagWord IOC_ADVANCE = 0x100000A;
constexpr TagWord IOC_CANCEL = 0x100000B;

// IO_CreateDevice option: maximum open files (1 to 100).
constexpr TagWord IO_TAG_MAX_FILES = 0x1000001;
constexpr uint32_t IO_DEFAULT_FILES = 10;
constexpr uint32_t IO_MAX_FILES = 100;
constexpr uint32_t IO_DEVICE_NAME_MAX = 10;  // characters before the colon

// Seek origins.
constexpr int32_t IO_SEEK_CUR = 0;
constexpr int32_t IO_SEEK_SET = 1;
constexpr int32_t IO_SEEK_END = 2;

// Background-read states.
constexpr uint32_t IOA_IDLE = 17;
constexpr uint32_t IOA_RUNNING = 18;
constexpr uint32_t IOA_ARMED = 19;
constexpr uint32_t IOA_QUEUED = 20;

constexpr int32_t IO_ASYNC_BUSY = -2;  // result of a read still running

struct IoDriverOps {
    void* state;  // the driver's own word
    EngineResult (*Open)(const char* path, IoHandle* handle);
    EngineResult (*Close)(IoHandle* handle);  // fails when written data could not be kept
    int32_t (*Read)(IoHandle* handle, void* buffer, int32_t count);
    int32_t (*Write)(IoHandle* handle, const void* buffer, int32_t count);
    int32_t (*Seek)(IoHandle* handle, int32_t offset, int32_t whence);
    int32_t (*Unused)();
    EngineResult (*Control)(const TagWord* tags);  // {command, handle, 0}
};

struct IoDriver {
    const char* name;
    uint32_t number;
    char magic[4];
    uint32_t flags;      // IODF_*; IODF_INSTALLED while installed
    uint32_t data_size;  // private bytes per open file
    EngineResult (*SetUp)(IoDriverInstance* instance);
    EngineResult (*ShutDown)(IoDriverInstance* instance);
    EngineResult (*Mount)(IoDevice* device, const TagWord* tags);
    void (*Unmount)(IoDevice* device);
    IoDriverOps* ops;
};

struct IoDriverInstance {
    ListNode node;
    uint32_t flags;
    uint32_t mount_count;
    uint32_t block_size;
    IoDriverOps* ops;
    IoDriver* driver;
};

struct IoDevice {
    ListNode node;  // pri: the device's priority
    uint32_t max_files;
    uint32_t open_files;
    char name[IO_DEVICE_NAME_MAX + 2];  // with its colon
    uint32_t hash;
    IoDriverInstance* instance;  // null while nothing is mounted
    void* driver_data;           // set by the driver's Mount
    IoHandle* through;           // the open file of another device a layered driver reads through
    ItemPool* handles;
    ItemPool* file_data;
    ListNode files;
};

struct IoHandle {
    ListNode node;  // in the device's open files
    IoOpenMode mode;
    EngineResult last_result;
    int32_t position;
    int32_t seek_offset;
    int32_t seek_whence;
    uint32_t block_size;
    IoDriverOps* ops;
    int32_t file_size;  // -1 until known
    IoDevice* device;
    void* driver_data;
    // background read
    uint32_t async_started;
    uint32_t async_state;
    int32_t async_result;  // shared with the read thread: use IO_AsyncResultWord
    int32_t async_start;
    void* async_buffer;
    int32_t async_count;
    uint32_t async_retries;
    IoHandle* async_notify;  // the layered handle to tell when this read is collected
};

EngineResult IO_SetUp(const TagWord* tags);
void IO_ShutDown();

IoDriverInstance* IO_InstallDriver(IoDriver* driver);
void IO_RemoveDriver(IoDriverInstance* instance);

EngineResult IO_CreateDevice(const char* name, const TagWord* tags);
IoDevice* IO_FindDevice(const char* name);
EngineResult IO_SetPriority(const char* name, uint32_t priority);
EngineResult IO_Mount(const char* name, IoDriverInstance* instance, const TagWord* tags);
void IO_UnmountDevice(IoDevice* device);
void IO_RemoveDevice(IoDevice* device);

IoHandle* IO_Open(const char* name, IoOpenMode mode);
// 0, or 0x80040000 when what was written could not be kept (the previous file stays).
EngineResult IO_Close(IoHandle* handle);
int32_t IO_Read(IoHandle* handle, void* buffer, int32_t count);
int32_t IO_Write(IoHandle* handle, const void* buffer, int32_t count);
int32_t IO_Seek(IoHandle* handle, int32_t offset, int32_t whence);

void IO_PushNoRetry();
void IO_PopNoRetry();
uint32_t IO_GetBusy();

EngineResult IO_ArmAsync(IoHandle* handle);
int IO_PollAsync(IoHandle* handle);
int32_t IO_WaitAsync(IoHandle* handle);
int32_t IO_AsyncResult(IoHandle* handle);
int IO_AsyncPending();
void IO_CancelAsync(IoHandle* handle);

// For drivers: deliver the outcome of a background read (from any thread).
void IO_DeliverAsync(IoHandle* handle, int32_t result);
// The handle's result word, read atomically.
int32_t IO_AsyncResultWord(const IoHandle* handle);
