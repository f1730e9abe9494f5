/*
 * Compares text without regard to the case of 'A' to 'Z', and measures it, byte by byte up to the
 * terminating zero.
 */
#include "engine/platform/strings.h"

[[maybe_unused]] static const char kStrId[] = "$ID String Support V1.0 $";

static inline int fold(char c) {
    int v = static_cast<signed char>(c);
    return (v >= 'A' && v <= 'Z') ? v + 32 : v;
}

int STR_NICmp(const char* a, const char* b, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) {
        int ca = fold(a[i]);
        int cb = fold(b[i]);
        if (ca != cb) return ca - cb;
        // Equal and 0 means both texts end here; going on would read past them.
        if (ca == 0) return 0;
    }
    return 0;
}

int STR_ICmp(const char* a, const char* b) { return STR_NICmp(a, b, UINT32_MAX); }

uint32_t STR_Len(const char* text) {
    uint32_t n = 0;
    while (text[n]) ++n;
    return n;
}
