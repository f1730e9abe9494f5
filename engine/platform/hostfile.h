// The host-file driver: files of the host file system, with one background
// read thread shared by every instance.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <string>

#include "engine/platform/io.h"

extern IoDriver* AIO_Driver;

// Mount option: the root folder text, put in front of every path as it stands.
constexpr TagWord AIO_TAG_ROOT = 0x1000008;
// Root folder and path together, with the NUL, must fit this buffer.
constexpr size_t AIO_NAME_MAX = 80;

EngineResult AIO_SetUp(IoDriverInstance* instance);
EngineResult AIO_ShutDown(IoDriverInstance* instance);
EngineResult AIO_Mount(IoDevice* device, const TagWord* tags);
void AIO_Unmount(IoDevice* device);
EngineResult AIO_Open(const char* path, IoHandle* handle);
EngineResult AIO_Close(IoHandle* handle);
int32_t AIO_FileRead(IoHandle* handle, void* buffer, int32_t count);
int32_t AIO_Write(IoHandle* handle, const void* buffer, int32_t count);
int32_t AIO_Seek(IoHandle* handle, int32_t offset, int32_t whence);
EngineResult AIO_Control(const TagWord* tags);
void AIO_WaitIdle(IoHandle* handle);

// The host path for a path on a device with the given root (null for none):
// false when the path holds ':', begins with a separator, climbs above the
// root with "..", or the joined name does not fit.
bool AIO_HostName(const char* root, const char* path, std::string& out);

// Test hook: replaces the runtime's write call of every host file; null restores it.
using AioWriteFn = ssize_t (*)(int fd, const void* buffer, size_t count);
void AIO_SetWriteHook(AioWriteFn fn);
