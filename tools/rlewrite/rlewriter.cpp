/*
 * Packs bytes greedily from left to right into repeat and literal runs; empty input gives empty
 * output.
 */
#include "tools/rlewrite/rlewriter.h"

#include "foundation/rle.h"

namespace rlew {

namespace {
// A repeat run takes two bytes, so a pair would save nothing.
constexpr size_t kMinRepeat = 3;

size_t RepeatAt(const uint8_t* data, size_t size, size_t at) {
    size_t n = 1;
    while (at + n < size && n < RLE_MAX_RUN && data[at + n] == data[at]) ++n;
    return n;
}
}  // namespace

std::vector<uint8_t> Encode(const uint8_t* data, size_t size) {
    std::vector<uint8_t> out;
    size_t at = 0;
    while (at < size) {
        const size_t repeat = RepeatAt(data, size, at);
        if (repeat >= kMinRepeat) {
            out.push_back(static_cast<uint8_t>(RLE_REPEAT | repeat));
            out.push_back(data[at]);
            at += repeat;
            continue;
        }
        // Holds at least one byte, as no long repeat starts here, and stops where one does.
        size_t end = at;
        while (end < size && end - at < RLE_MAX_RUN && RepeatAt(data, size, end) < kMinRepeat) ++end;
        out.push_back(static_cast<uint8_t>(end - at));
        out.insert(out.end(), data + at, data + end);
        at = end;
    }
    return out;
}

}  // namespace rlew
