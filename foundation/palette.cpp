/*
 * Reads a palette as raw bytes without converting it; success means only that the file opened.
 */
#include "foundation/palette.h"

#include "foundation/gamefile.h"

bool load_palette_file(const char* path, uint8_t rgb[PALETTE_BYTES]) {
    IoHandle* h = open_game_file(path, GAME_FILE_READ);
    if (!h) return false;
    IO_Read(h, rgb, PALETTE_BYTES);
    IO_Close(h);
    return true;
}
