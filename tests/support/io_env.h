// Set-up shared by the file-layer tests: memory, tasks, the file layer and
// a scratch folder on the host, each step expected to succeed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/hostfile.h"
#include "engine/platform/io.h"
#include "tests/support/io_files.h"

namespace ioenv {

// StartLayers, asserted; Stop shuts the file layer and memory down.
void Start();
void Stop();

// MountHostDriver, expected to succeed: the driver's instance.
inline IoDriverInstance* MountHost(const char* device, const char* root, uint32_t priority) {
    IoDriverInstance* in = nullptr;
    EXPECT_EQ(MountHostDriver(device, root, priority, &in), ENG_OK) << "mounting " << device;
    return in;
}

}  // namespace ioenv
