/*
 * Turns frames of colour indices into the two byte blocks of a sprite set. A first pass checks
 * each frame, run-length encodes its pixels and notes where its code begins in the data. A second
 * pass then fills the header, which needs the total data size and those offsets. On failure the
 * error names the set, and the outputs may be left part filled.
 */
#include "tools/sprwrite/sprwriter.h"

#include "engine/platform/le.h"
#include "foundation/sprfile.h"
#include "tools/rlewrite/rlewriter.h"

namespace sprw {

bool EncodeSet(const Set& set, Encoded& out, std::string& error) {
    const auto n = static_cast<uint32_t>(set.frames.size());
    out.header.assign(spr_header_size(n), 0);
    out.data.clear();
    std::vector<uint32_t> offsets;
    for (uint32_t i = 0; i < n; ++i) {
        const Frame& f = set.frames[i];
        // A negative size wraps to a huge size_t here; the test below refuses sizes under 1,
        // whatever the product came to.
        const size_t raster = size_t(f.decode_w) * size_t(f.decode_h);
        if (f.decode_w < 1 || f.decode_h < 1 || f.pixels.size() != raster) {
            error = set.name + ": frame " + std::to_string(i) + " has no raster of its size";
            return false;
        }
        if (f.width < 0 || f.height < 0 || f.width > f.decode_w || f.decode_w > int(SPR_MAX_DIM) ||
            f.decode_h > int(SPR_MAX_DIM) || f.height > int(SPR_MAX_DIM)) {
            error = set.name + ": frame " + std::to_string(i) + " is larger than the format allows";
            return false;
        }
        if (f.hot_x < -32768 || f.hot_x > 32767 || f.hot_y < -32768 || f.hot_y > 32767) {
            error = set.name + ": frame " + std::to_string(i) + " has its hot spot out of range";
            return false;
        }
        // Taken before the code is appended: codes of 10 and 7 bytes give offsets 0 and 10.
        offsets.push_back(static_cast<uint32_t>(out.data.size()));
        const std::vector<uint8_t> code = rlew::Encode(f.pixels);
        out.data.insert(out.data.end(), code.begin(), code.end());
        // Tested after each frame, so an offset taken on the next pass still fits SPR_OFFSET_MASK.
        if (out.data.size() > SPR_OFFSET_MASK) {
            error = set.name + ": the set's data passes 16 MB";
            return false;
        }
    }
    uint8_t* h = out.header.data();
    LE_Put32(h, n);
    LE_Put32(h + 4, static_cast<uint32_t>(out.data.size()));
    for (uint32_t i = 0; i < n; ++i) {
        const Frame& f = set.frames[i];
        uint8_t* rec = h + sizeof(SprFileHead) + sizeof(SprFileFrame) * i;
        LE_Put32(rec + offsetof(SprFileFrame, width), static_cast<uint32_t>(f.width));
        LE_Put32(rec + offsetof(SprFileFrame, height), static_cast<uint32_t>(f.height));
        // A negative hot spot keeps its two's complement bits: -5 is stored as 0xFFFB.
        LE_Put16(rec + offsetof(SprFileFrame, hot_x), static_cast<uint16_t>(f.hot_x));
        LE_Put16(rec + offsetof(SprFileFrame, hot_y), static_cast<uint16_t>(f.hot_y));
        LE_Put16(rec + offsetof(SprFileFrame, decode_width), static_cast<uint16_t>(f.decode_w));
        LE_Put16(rec + offsetof(SprFileFrame, decode_height), static_cast<uint16_t>(f.decode_h));
        // The offset table follows all n records, so its start depends on the frame count.
        LE_Put32(h + sizeof(SprFileHead) + sizeof(SprFileFrame) * n + SPR_OFFSET_SIZE * i, offsets[i]);
    }
    return true;
}

std::vector<uint8_t> Concatenate(const std::vector<const std::vector<uint8_t>*>& parts) {
    std::vector<uint8_t> out;
    for (const auto* p : parts) out.insert(out.end(), p->begin(), p->end());
    return out;
}

}  // namespace sprw
