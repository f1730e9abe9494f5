// Test hooks of the stand-in kernel.
#pragma once
#include <cstdint>

namespace sysapi {

// Replaces the millisecond clock behind timeGetTime and GetTickCount;
// nullptr restores the real monotonic clock.
using TimeSource = uint32_t (*)();
void SetTimeSource(TimeSource source);

}  // namespace sysapi
