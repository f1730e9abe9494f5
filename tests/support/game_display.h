// The game display on the stand-in for tests: a host window (inside WinMain),
// memory, the file layer with a scratch "PC:" folder holding the menu palette,
// the object database, and the mode slots a test gives, then init_video.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "foundation/modes.h"
#include "sysapi/machine.h"
#include "tests/support/io_env.h"

namespace gamedisplay {

// A slot's mode as the report would give it.
ModeSlot Slot(uint32_t width, uint32_t height, bool hardware = false, bool z_buffer = true);

struct Options {
    std::vector<std::pair<int, ModeSlot>> slots = {{2, Slot(640, 400)}};
    const char* machine = nullptr;  // a description, or the default machine
    uint8_t program_state = 10;
    uint8_t full_screen = 1;
    uint8_t hardware = 0;
    bool menu_palette = true;  // "pal\mmenu.pal" in the folder
};

// Runs body with the display made (init_video returned 1), then shuts it down.
// `folder` is the scratch game folder, ending in '/'.
void WithDisplay(const Options& options, const std::function<void(const std::string& folder)>& body);

// The pixel at (x, y) of a buffer of the display, read through a lock.
uint16_t PixelOf(DxImageBuffer* buffer, int x, int y);
// Every pixel of rows y0..y1-1 (and the width) of the buffer set to the value.
void FillRows(DxImageBuffer* buffer, int y0, int y1, uint16_t value);

}  // namespace gamedisplay
