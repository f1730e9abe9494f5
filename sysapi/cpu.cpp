/*
 * Runs CPUID and RDTSC through compiler intrinsics; a leaf the processor does not support gives
 * four zero registers and false.
 */
#include "sysapi/cpu.h"

#include <cpuid.h>
#include <x86intrin.h>

namespace sysapi {

bool Cpuid(uint32_t leaf, uint32_t regs[4]) {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(leaf, &a, &b, &c, &d)) {
        regs[0] = regs[1] = regs[2] = regs[3] = 0;
        return false;
    }
    regs[0] = a;
    regs[1] = b;
    regs[2] = c;
    regs[3] = d;
    return true;
}

uint64_t Rdtsc() { return __rdtsc(); }

}  // namespace sysapi
