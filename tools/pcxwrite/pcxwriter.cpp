/*
 * Turns a binary PPM into an indexed picture and writes that as PCX bytes, with a separate path
 * for 6-bit palettes. ReadPpm yields the RGB triples that IndexColours turns into a Picture, which
 * EncodePcx serialises; To6Bit prepares its palette for EncodePal. The functions share no state
 * and work in memory, and each public one that can refuse its input returns false with the reason
 * in error.
 */
#include "tools/pcxwrite/pcxwriter.h"

#include <cctype>
#include <cstddef>
#include <cstring>
#include <map>

#include "engine/platform/le.h"

namespace pcxw {

namespace {

constexpr uint32_t kMaxSide = 0x10000;  // xmax and ymax are 16-bit

// A byte from PCX_RUN up is read as a run count, so a lone pixel of such a colour still needs the
// two-byte form: with the format's flag 0xC0, a single 0xC5 goes out as C1 C5. n must lie between
// 1 and PCX_MAX_RUN, or the count would spill into the flag bits.
void PutRun(std::vector<uint8_t>& out, uint8_t colour, uint32_t n) {
    if (n == 1 && colour < PCX_RUN) {
        out.push_back(colour);
        return;
    }
    out.push_back(static_cast<uint8_t>(PCX_RUN | n));
    out.push_back(colour);
}

// The next number of a PPM header, after blanks and comments.
bool HeaderNumber(const std::vector<uint8_t>& f, size_t& at, uint32_t& value) {
    while (at < f.size()) {
        if (f[at] == '#') {
            while (at < f.size() && f[at] != '\n') ++at;
        } else if (std::isspace(f[at])) {
            ++at;
        } else {
            break;
        }
    }
    if (at >= f.size() || !std::isdigit(f[at])) return false;
    // Sixty-four bits leave room for one digit more than fits the result, so 4294967296 is caught
    // below instead of wrapping to 0.
    uint64_t v = 0;
    while (at < f.size() && std::isdigit(f[at])) {
        v = v * 10 + (f[at++] - '0');
        if (v > 0xFFFFFFFFu) return false;
    }
    value = static_cast<uint32_t>(v);
    return true;
}

}  // namespace

bool EncodePcx(const Picture& p, std::vector<uint8_t>& out, std::string& error) {
    if (p.width < 1 || p.height < 1 || p.width > kMaxSide || p.height > kMaxSide) {
        error = "a picture is 1 to 65536 pixels wide and high";
        return false;
    }
    if (p.pixels.size() != static_cast<size_t>(p.width) * p.height) {
        error = "the pixels do not match the picture's size";
        return false;
    }
    PcxHeaderRaw h;
    std::memset(&h, 0, sizeof h);
    h.manufacturer = PCX_MANUFACTURER;
    h.version = PCX_VERSION;
    h.encoding = PCX_RUN_LENGTH;
    h.bits_per_pixel = 8;
    // The header holds the last column and row, not the size: 640 x 400 is stored as 639 and 399.
    LE_Put16(h.xmax, static_cast<uint16_t>(p.width - 1));
    LE_Put16(h.ymax, static_cast<uint16_t>(p.height - 1));
    LE_Put16(h.hdpi, 72);
    LE_Put16(h.vdpi, 72);
    h.planes = 1;
    LE_Put16(h.bytes_per_line, static_cast<uint16_t>(p.width));
    LE_Put16(h.palette_info, 1);
    const auto* hb = reinterpret_cast<const uint8_t*>(&h);
    out.assign(hb, hb + sizeof h);
    for (uint32_t y = 0; y < p.height; ++y) {
        const uint8_t* row = p.pixels.data() + static_cast<size_t>(y) * p.width;
        // x moves on by whole runs; with the format's limit of 63, a row of 100 equal pixels
        // becomes a run of 63 and one of 37.
        for (uint32_t x = 0; x < p.width;) {
            uint32_t n = 1;
            while (x + n < p.width && n < PCX_MAX_RUN && row[x + n] == row[x]) ++n;
            PutRun(out, row[x], n);
            x += n;
        }
    }
    out.push_back(PCX_PALETTE_MARKER);
    out.insert(out.end(), p.palette.begin(), p.palette.end());
    return true;
}

bool EncodePal(const uint8_t* rgb6, std::vector<uint8_t>& out, std::string& error) {
    // Every component is checked before out is touched, so a refused palette leaves the caller's
    // bytes as they were.
    for (uint32_t i = 0; i < PALETTE_BYTES; ++i) {
        if (rgb6[i] > PALETTE_COMPONENT_MAX) {
            error = "palette component " + std::to_string(i) + " is above 63";
            return false;
        }
    }
    out.assign(rgb6, rgb6 + PALETTE_BYTES);
    return true;
}

std::array<uint8_t, PALETTE_BYTES> To6Bit(const std::array<uint8_t, PCX_PALETTE_BYTES>& rgb8) {
    std::array<uint8_t, PALETTE_BYTES> out{};
    // 255 becomes 63, the largest value EncodePal accepts, so this result always passes there.
    for (uint32_t i = 0; i < PALETTE_BYTES; ++i) out[i] = static_cast<uint8_t>(rgb8[i] >> 2);
    return out;
}

bool ReadPpm(const std::vector<uint8_t>& f, uint32_t& width, uint32_t& height, std::vector<uint8_t>& rgb,
             std::string& error) {
    size_t at = 2;
    uint32_t maxval = 0;
    if (f.size() < 2 || f[0] != 'P' || f[1] != '6' || !HeaderNumber(f, at, width) || !HeaderNumber(f, at, height) ||
        !HeaderNumber(f, at, maxval) || at >= f.size() || !std::isspace(f[at])) {
        error = "not a binary PPM picture";
        return false;
    }
    // Just one blank separates maxval from the pixels; skipping more would eat leading pixel bytes
    // that happen to equal a blank, such as 10 or 32.
    ++at;
    if (maxval != 255) {
        error = "only PPM pictures of 8 bits a channel are read";
        return false;
    }
    const uint64_t bytes = static_cast<uint64_t>(width) * height * 3;
    if (width == 0 || height == 0 || f.size() - at < bytes) {
        error = "the PPM picture is cut short";
        return false;
    }
    rgb.assign(f.begin() + static_cast<std::ptrdiff_t>(at), f.begin() + static_cast<std::ptrdiff_t>(at + bytes));
    return true;
}

bool IndexColours(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb, Picture& p,
                  std::string& error) {
    if (rgb.size() != static_cast<size_t>(width) * height * 3) {
        error = "the colours do not match the picture's size";
        return false;
    }
    p = Picture{};
    p.width = width;
    p.height = height;
    p.pixels.resize(static_cast<size_t>(width) * height);
    std::map<uint32_t, uint8_t> index;
    for (size_t i = 0; i < p.pixels.size(); ++i) {
        const uint8_t* c = &rgb[i * 3];
        const uint32_t key = static_cast<uint32_t>(c[0]) << 16 | c[1] << 8 | c[2];
        auto it = index.find(key);
        if (it == index.end()) {
            // The map's size is the next free index: the 256th colour gets 255, which still fits a
            // byte, and a 257th is refused, leaving p partly filled.
            if (index.size() == PALETTE_ENTRIES) {
                error = "the picture has more than 256 colours";
                return false;
            }
            const uint8_t n = static_cast<uint8_t>(index.size());
            std::memcpy(&p.palette[n * 3u], c, 3);
            it = index.emplace(key, n).first;
        }
        p.pixels[i] = it->second;
    }
    return true;
}

}  // namespace pcxw
