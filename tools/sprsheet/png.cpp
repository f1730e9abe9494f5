/*
 * Builds a whole PNG in memory and writes it to disk in one call. The rows are first gathered with
 * their filter bytes, then wrapped in a zlib stream of stored blocks, and that stream becomes the
 * single IDAT chunk. The pixel vector must hold at least w x h x 3 bytes, as its size is not
 * checked.
 */
#include "tools/sprsheet/png.h"

#include <cstdio>

#include "engine/platform/crc32.h"

namespace sprsheet {

namespace {

void put32be(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    put32be(out, uint32_t(data.size()));
    // Taken after the length is written, because the CRC covers the type and the data but not the
    // length.
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32be(out, CRC32_Final(CRC32_Update(CRC32_INIT, out.data() + start, out.size() - start)));
}

}  // namespace

bool write_png(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb) {
    // The image data: each row led by filter 0, in stored deflate blocks of a zlib stream.
    std::vector<uint8_t> raw;
    raw.reserve(size_t(h) * (size_t(w) * 3 + 1));
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), rgb.begin() + ptrdiff_t(y) * w * 3, rgb.begin() + ptrdiff_t(y + 1) * w * 3);
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    // The Adler-32 checksum of the unwrapped bytes, which ends the zlib stream.
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    // A stored block's length has 16 bits, so 100000 bytes become blocks of 65535 and 34465, the
    // last marked final. Empty data still gets one final block.
    for (size_t at = 0; at < raw.size() || at == 0;) {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        z.push_back(at + n == raw.size() ? 1 : 0);
        z.push_back(uint8_t(n));
        z.push_back(uint8_t(n >> 8));
        z.push_back(uint8_t(~n));
        z.push_back(uint8_t(~n >> 8));
        z.insert(z.end(), raw.begin() + ptrdiff_t(at), raw.begin() + ptrdiff_t(at + n));
        at += n;
        if (n == 0) break;
    }
    put32be(z, b << 16 | a);

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> ihdr;
    put32be(ihdr, uint32_t(w));
    put32be(ihdr, uint32_t(h));
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});  // 8 bits, truecolour
    chunk(out, "IHDR", ihdr);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    std::FILE* f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // Buffered bytes may reach the disk only at the close, so a failed close counts as a failed
    // write.
    if (f && std::fclose(f) != 0) ok = false;
    return ok;
}

}  // namespace sprsheet
