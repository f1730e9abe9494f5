// Packs files into an archive image that the archive driver mounts.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct WadPackOptions {
    bool packed = false;        // bit-packed entries instead of plain 12-byte ones
    uint32_t key_bits = 32;     // 1 to 32
    uint32_t unit = 1;          // offset unit; every member starts on a multiple of it
    bool size_in_data = false;  // each member's size as the first word of its data
};

struct WadMember {
    std::string name;  // the path inside the archive, '\' or '/' separated
    std::vector<uint8_t> data;
};

// False with a message on a key collision, a name that cannot be opened or an archive over 2 GB.
bool WadPackImage(const std::vector<WadMember>& members, const WadPackOptions& options,
                  std::vector<uint8_t>& image, std::string& error);

// Every regular file below `folder`, named by its path relative to it.
bool WadReadFolder(const std::string& folder, std::vector<WadMember>& members, std::string& error);
