// The monochrome adapter's 80 x 25 text page: 4000 bytes of character and
// attribute pairs, kept in memory.
#pragma once
#include <cstdint>

namespace sysapi {
constexpr int kMonoPageBytes = 4000;
uint8_t* MonoTextPage();
}  // namespace sysapi
