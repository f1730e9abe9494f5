// A truecolour PNG written without compression.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace sprsheet {

// rgb: w x h pixels of three bytes, row by row.
bool write_png(const std::string& path, int w, int h, const std::vector<uint8_t>& rgb);

}  // namespace sprsheet
