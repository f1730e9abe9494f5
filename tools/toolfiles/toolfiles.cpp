/*
 * Reads and writes whole files, with the text versions passing through the byte versions. Failure
 * is reported by the return value alone.
 */
#include "tools/toolfiles/toolfiles.h"

#include <cstdio>
#include <fstream>
#include <iterator>

namespace toolfiles {

bool ReadWhole(const std::string& path, std::vector<uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool ReadText(const std::string& path, std::string& text) {
    std::vector<uint8_t> bytes;
    if (!ReadWhole(path, bytes)) return false;
    text.assign(bytes.begin(), bytes.end());
    return true;
}

// The old file stays in place until the rename, so a failed write leaves it as it was.
bool WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes) {
    const std::string tmp = path + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    bool ok = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Buffered bytes may reach the disk only at the close, so its result counts as well.
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok || std::rename(tmp.c_str(), path.c_str()) != 0) {
        std::remove(tmp.c_str());
        return false;
    }
    return true;
}

bool WriteText(const std::string& path, const std::string& text) {
    return WriteWhole(path, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace toolfiles
