// Whole-file reads and writes for the data tools; a write replaces the old file only once it is complete.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace toolfiles {

bool ReadWhole(const std::string& path, std::vector<uint8_t>& bytes);
bool ReadText(const std::string& path, std::string& text);
// Writes to a temporary file beside `path` and renames it over `path`.
bool WriteWhole(const std::string& path, const std::vector<uint8_t>& bytes);
bool WriteText(const std::string& path, const std::string& text);

}  // namespace toolfiles
