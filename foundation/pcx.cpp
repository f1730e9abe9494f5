/*
 * Decodes a run-length packed, 256-colour PCX picture straight into a 16-bit surface, at an offset
 * and clipped to it. The loader reads the header, then the palette at the end of the file, then
 * goes back for the image, because each pixel is converted through the palette table as it is
 * written. ByteSource supplies the packed bytes, the loader's loop turns them into runs, and
 * Painter places the runs. All reads share one buffered file position, so the order of the seeks
 * matters.
 */
#include "foundation/pcx.h"

#include <cstring>

#include "engine/platform/le.h"
#include "foundation/buffered.h"
#include "foundation/fatal.h"
#include "foundation/palette.h"
#include "foundation/pcxfile.h"
#include "foundation/pixels.h"
#include "foundation/stream_hold.h"

namespace {

// The image bytes, taken from the buffered reader a piece at a time.
class ByteSource {
public:
    // False once the file has no more bytes.
    bool Next(uint8_t* b) {
        // Refills only when the piece is used up; a short piece is fine, and an empty one means
        // the end.
        if (at_ == size_) {
            size_ = read_buffered(piece_, sizeof piece_);
            at_ = 0;
            if (size_ == 0) return false;
        }
        *b = piece_[at_++];
        return true;
    }

private:
    uint8_t piece_[256];
    uint32_t at_ = 0;
    uint32_t size_ = 0;
};

// Lays the decoded pixels into the destination, row after row, writing only
// what falls inside it.
class Painter {
public:
    Painter(uint16_t* dst, int32_t width, int32_t height, int32_t row_limit, int32_t pitch, int32_t dx, int32_t dy,
            bool keyed, const uint16_t* table)
        : dst_(dst), width_(width), height_(height), row_limit_(row_limit), pitch_(pitch), dx_(dx), dy_(dy),
          keyed_(keyed), table_(table) {}

    // While rows are left that can still be drawn.
    bool Open() const { return row_ < height_ && dy_ + row_ < row_limit_; }

    // A run may cross row ends: at width 10 and column 8, a run of 5 puts 2 pixels in this row and
    // 3 in the next. Keyed or clipped pixels still advance the position.
    void Put(uint32_t n, uint8_t colour) {
        const bool drawn = !(keyed_ && colour == 0);
        while (n > 0 && row_ < height_) {
            const uint32_t room = static_cast<uint32_t>(width_ - column_);
            const int32_t seg = static_cast<int32_t>(n < room ? n : room);
            const int32_t y = dy_ + row_;
            if (drawn && y >= 0 && y < row_limit_) {
                int32_t x0 = dx_ + column_, x1 = x0 + seg;
                // A segment wholly outside ends up with x0 >= x1, so the loop writes nothing.
                if (x0 < 0) x0 = 0;
                if (x1 > pitch_) x1 = pitch_;
                uint16_t* p = dst_ + static_cast<int64_t>(y) * pitch_;
                for (int32_t x = x0; x < x1; ++x) p[x] = table_[colour];
            }
            column_ += seg;
            n -= static_cast<uint32_t>(seg);
            if (column_ == width_) {
                column_ = 0;
                ++row_;
            }
        }
    }

private:
    uint16_t* dst_;
    int32_t width_, height_, row_limit_, pitch_, dx_, dy_;
    bool keyed_;
    const uint16_t* table_;
    int32_t column_ = 0;
    int32_t row_ = 0;
};

}  // namespace

int load_pcx(const char* path, uint16_t* dst, uint8_t* palette_out, int16_t /*ignored*/, int16_t row_limit,
             int16_t pitch, int16_t dx, int16_t dy, bool keyed) {
    if (!dst) fatal_error("NULL buffer pointer in load_pcx", -1);
    stream_hold_begin();
    open_buffered(path);

    PcxHeaderRaw header;
    int32_t width = 0, height = 0;
    if (read_buffered(&header, sizeof header) == sizeof header) {
        // The header stores the last column and row, so 639 means a width of 640. After a short
        // header both sizes stay 0 and nothing is drawn.
        width = LE_Get16(header.xmax) + 1;
        height = LE_Get16(header.ymax) + 1;
    }

    // Zeroed first, so palette bytes that cannot be read come out black.
    uint8_t stored[PCX_PALETTE_BYTES] = {};
    if (seek_buffered(-static_cast<int32_t>(PCX_PALETTE_BYTES), IO_SEEK_END) >= 0) read_buffered(stored, sizeof stored);
    uint8_t rgb[PCX_PALETTE_BYTES];
    // Scales 8-bit components to 6 bits, 255 becoming 63; stored keeps the full values for
    // palette_out.
    for (uint32_t i = 0; i < PCX_PALETTE_BYTES; ++i) rgb[i] = static_cast<uint8_t>(stored[i] >> 2);
    uint16_t table[PALETTE_ENTRIES];
    convert_palette_entries(rgb, PALETTE_ENTRIES, table);

    seek_buffered(PCX_HEADER_BYTES, IO_SEEK_SET);
    ByteSource in;
    Painter out(dst, width, height, row_limit, pitch, dx, dy, keyed, table);
    uint8_t b, v;
    while (out.Open() && in.Next(&b)) {
        // A byte below PCX_RUN is itself one pixel; otherwise the excess is the run length and the
        // next byte its colour, so PCX_RUN + 5 repeats it five times.
        if (b < PCX_RUN) {
            out.Put(1, b);
        } else {
            // A run cut off by the end of the file is dropped.
            if (!in.Next(&v)) break;
            out.Put(b - PCX_RUN, v);
        }
    }
    if (palette_out) std::memcpy(palette_out, stored, sizeof stored);

    close_buffered();
    stream_hold_end();
    return 1;
}
