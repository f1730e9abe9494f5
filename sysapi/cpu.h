// The processor's CPUID and RDTSC instructions.
#pragma once
#include <cstdint>

namespace sysapi {
// regs: eax, ebx, ecx, edx. Returns false when the leaf is above the highest supported.
bool Cpuid(uint32_t leaf, uint32_t regs[4]);
uint64_t Rdtsc();
}  // namespace sysapi
