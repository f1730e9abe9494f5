// RIFF/WAVE reading by chunks and the game's 44-byte form.
#include "tools/wavwrite/wavwriter.h"

#include <cstring>

namespace wavwrite {

namespace {

constexpr size_t kHeader = 44;
constexpr size_t kTail = 44;  // the bytes the loader drops

// Little-endian: 44 AC 00 00 gives 0xAC44, or 44100. The top byte is cast first so that shifting
// it by 24 cannot reach the sign bit of an int.
uint32_t U32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

// Stops at the first data chunk. The format is stored before it is checked, so out may be changed
// even when the result is false.
bool Parse(const std::vector<uint8_t>& file, Wave* out, std::string* error) {
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0) {
        *error = "not a RIFF/WAVE file";
        return false;
    }
    bool have_format = false;
    for (size_t at = 12; at + 8 <= file.size();) {
        const uint8_t* chunk = file.data() + at;
        const size_t size = U32(chunk + 4);
        const size_t body = at + 8;
        // The loop condition keeps body within the file, so this subtraction cannot wrap, whatever
        // size the chunk claims.
        if (size > file.size() - body) {
            *error = "a chunk runs past the end of the file";
            return false;
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16) {
                *error = "format chunk too short";
                return false;
            }
            const uint8_t* f = file.data() + body;
            uint16_t tag = U16(f);
            if (tag == 0xFFFE && size >= 26) tag = U16(f + 24);  // the extensible form's sub-format
            out->format = {U32(f + 4), U16(f + 2), U16(f + 14)};
            if (tag != 1 || (out->format.bits != 8 && out->format.bits != 16) || out->format.channels == 0 ||
                out->format.channels > 2) {
                *error = "only 8- and 16-bit PCM of one or two channels";
                return false;
            }
            have_format = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!have_format) {
                *error = "data before the format chunk";
                return false;
            }
            const size_t usable = size - size % out->format.BlockAlign();
            out->pcm.assign(file.begin() + static_cast<std::ptrdiff_t>(body),
                            file.begin() + static_cast<std::ptrdiff_t>(body + usable));
            return true;
        }
        // Chunks are padded to an even length: one at 12 with 5 bytes puts the next at 12 + 8 + 5
        // + 1 = 26.
        at = body + size + (size & 1);
    }
    *error = have_format ? "no data chunk" : "no format chunk";
    return false;
}

std::vector<uint8_t> GameFile(const Wave& wave) {
    // The length in the header counts the silence too: 1000 bytes of PCM give 1044 here and a file
    // of 1088.
    const uint32_t data = static_cast<uint32_t>(wave.pcm.size() + kTail);
    // Silence is 0x80 for unsigned 8-bit samples and 0 for signed 16-bit ones. The fill covers the
    // whole buffer, and the PCM copied in after the header leaves the last 44 bytes untouched.
    std::vector<uint8_t> file(kHeader + data, wave.format.bits == 8 ? 0x80 : 0);
    sysapi::mixer::WavHeader(file.data(), wave.format, data);
    std::memcpy(file.data() + kHeader, wave.pcm.data(), wave.pcm.size());
    return file;
}

}  // namespace wavwrite
