// PCX pictures decoded into 16-bit display pixels.
#pragma once
#include <cstdint>

// Decodes the picture into dst (pitch pixels a row) with its top-left corner at
// (dx, dy). Only columns 0..pitch-1 of rows 0..row_limit-1 are written; with
// `keyed`, colour 0 is transparent and leaves the destination as it was. When
// palette_out is given it receives the picture's palette as stored (768 bytes,
// 8 bits a component). The decode ends where the file's data does. The streams
// are held while it reads. A null dst, or a file that cannot be opened, ends the
// game. Returns 1.
int load_pcx(const char* path, uint16_t* dst, uint8_t* palette_out, int16_t ignored, int16_t row_limit,
             int16_t pitch, int16_t dx, int16_t dy, bool keyed);
