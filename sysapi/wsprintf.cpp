// wsprintfA: the Windows subset of printf conversions, bounded at 1024 characters.
#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <cstring>

#include "sysapi/win_window.h"

namespace {

// Walks the format once, copying plain text straight out and sending each conversion through
// snprintf with a rebuilt specification. Both go through one bounded writer, so characters past
// the first 1023 are dropped while the format is still read to its end. The caller's buffer must
// have room for the result and its NUL.
constexpr size_t kMaxOut = 1024;  // with the NUL

}  // namespace

int wsprintfA(LPSTR out, LPCSTR format, ...) {
    if (!out) return 0;
    size_t n = 0;
    auto put = [&](const char* s, size_t len) {
        for (size_t i = 0; i < len && n + 1 < kMaxOut; ++i) out[n++] = s[i];
    };
    va_list ap;
    va_start(ap, format);
    const char* p = format ? format : "";
    while (*p) {
        if (*p != '%') {
            put(p++, 1);
            continue;
        }
        // One conversion: %[flags][width][.precision][l|h]type, rebuilt for snprintf.
        const char* start = p++;
        // Flags stop filling this at 8 characters and digits at 24, so with the point, the type
        // and the NUL at most 27 bytes are used. %08lX becomes %08X.
        char conv[32];
        size_t sl = 0;
        conv[sl++] = '%';
        while (*p == '-' || *p == '0' || *p == '#') {
            if (sl < 8) conv[sl++] = *p;
            ++p;
        }
        auto digits = [&] {
            while (*p >= '0' && *p <= '9') {
                if (sl < 24) conv[sl++] = *p;
                ++p;
            }
        };
        digits();
        if (*p == '.') {
            conv[sl++] = *p++;
            digits();
        }
        if (*p == 'l' || *p == 'h') ++p;  // LONG and SHORT arguments arrive as int
        const char type = *p;
        char buf[kMaxOut];
        int len = -1;
        conv[sl++] = type;
        conv[sl] = '\0';
        switch (type) {
            case 'd':
            case 'i':
            case 'u':
            case 'x':
            case 'X':
            case 'c':
                len = std::snprintf(buf, sizeof buf, conv, va_arg(ap, int));
                break;
            case 's': {
                const char* s = va_arg(ap, const char*);
                len = std::snprintf(buf, sizeof buf, conv, s ? s : "(null)");
                break;
            }
            case '%':
                put("%", 1);
                ++p;
                continue;
            // No argument is taken, and p stays on the type character: the loop copies it next, or
            // ends if it is the NUL.
            default:
                // Not a conversion: the text stands as written.
                put(start, static_cast<size_t>(p - start));
                continue;
        }
        ++p;
        // snprintf returns the full length even when buf cut the text: %2000d gives 2000, of which
        // 1023 characters are there.
        if (len > 0) put(buf, std::min(static_cast<size_t>(len), sizeof buf - 1));
    }
    va_end(ap);
    out[n] = '\0';
    return static_cast<int>(n);
}
