/*
 * Hands out one zero-filled static buffer, shared by every caller.
 */
#include "sysapi/mono_page.h"

namespace sysapi {

uint8_t* MonoTextPage() {
    static uint8_t page[kMonoPageBytes];
    return page;
}

}  // namespace sysapi
