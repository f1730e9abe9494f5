/*
 * Writes text into the monochrome text page at a cursor, g_col and g_row, that all calls share. A
 * cell takes two bytes, the character and then its attribute. MONO_Print handles control
 * characters, wrapping and scrolling, and MONO_Clear goes through it with a form feed. The Once
 * pair uses g_setup to turn repeated set-up or shut-down calls into no-ops.
 */
#include "engine/platform/mono.h"

#include <cstring>

#include "sysapi/mono_page.h"

[[maybe_unused]] static const char kMonoId[] = "$ID Monochrome Monitor Support V1.0 $";

namespace {
constexpr uint8_t kBright = 15;
constexpr int kRowBytes = MONO_COLS * 2;
int g_col = 0;
int g_row = 0;
bool g_setup = false;

void blank_row(uint8_t* row) {
    // Only the character bytes change; the row's attribute bytes stay as they were.
    for (int c = 0; c < MONO_COLS; ++c) row[c * 2] = ' ';
}

void scroll() {
    uint8_t* page = sysapi::MonoTextPage();
    std::memmove(page, page + kRowBytes, (MONO_ROWS - 1) * kRowBytes);
    blank_row(page + (MONO_ROWS - 1) * kRowBytes);
}
}  // namespace

void MONO_Print(const char* text) {
    uint8_t* page = sysapi::MonoTextPage();
    for (; *text; ++text) {
        const char ch = *text;
        if (ch == '\n') {
            ++g_row;
            g_col = 0;
        } else if (ch == '\f') {
            for (int r = 0; r < MONO_ROWS; ++r) blank_row(page + r * kRowBytes);
            g_row = 0;
            g_col = 0;
        } else if (ch == '\r') {
            g_col = 0;
        } else {
            uint8_t* cell = page + g_row * kRowBytes + g_col * 2;
            cell[0] = static_cast<uint8_t>(ch);
            cell[1] = kBright;
            if (++g_col == MONO_COLS) {
                g_col = 0;
                ++g_row;
            }
        }
        // Testing after each character keeps g_row at 24 or less when the next cell is written. A
        // character in the last column of row 24 makes g_row 25, which scrolls the page and brings
        // it back to 24.
        if (g_row >= MONO_ROWS) {
            scroll();
            g_row = MONO_ROWS - 1;
        }
    }
}

void MONO_Clear() {
    MONO_Print("\f");
    g_row = 0;
    g_col = 0;
}

EngineResult MONO_SetUp(const TagWord*) { return ENG_OK; }
void MONO_ShutDown() {}

EngineResult MONO_SetUpOnce(const TagWord* tags) {
    if (g_setup) return ENG_OK;
    const TagWord fwd[] = {TAG_LINK, TAG_Ptr(tags), TAG_END};
    EngineResult r = MONO_SetUp(fwd);
    if (r != ENG_OK) {
        MONO_ShutDown();
        return r;
    }
    g_setup = true;
    return ENG_OK;
}

void MONO_ShutDownOnce() {
    if (!g_setup) return;
    MONO_ShutDown();
    g_setup = false;
}

void MONO_GetCursor(int* col, int* row) {
    if (col) *col = g_col;
    if (row) *row = g_row;
}
