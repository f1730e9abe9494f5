// Mode reports for tests, written in their text form with the report's own writer.
#pragma once
#include <string>
#include <vector>

#include "engine/platform/memory.h"
#include "engine/render/mode_report.h"

namespace modereports {

// The flags modeprobe records for a mode the stand-in's drivers made full screen.
constexpr uint32_t kSurveyed = MF_FULL_SCREEN | MF_VV | MF_SV | MF_ABSOLUTE_WIDTH | MF_ABSOLUTE_HEIGHT |
                               MF_ABSOLUTE_DEPTH | MF_PRIMARY | MF_RGBA_SHADING | MF_DOUBLE_BUFFER | MF_Z_BUFFER;

inline ModeRequest Mode(uint32_t width, uint32_t height, uint32_t flags = kSurveyed, uint32_t free_texture = 0) {
    ModeRequest m{};
    m.width = width;
    m.height = height;
    m.depth = 16;
    m.texture_free = free_texture;
    m.texture_total = free_texture;
    m.flags = flags;
    return m;
}

// Writes the modes as the text form at path; false when it could not be written.
// The writer's settings blocks need the memory system: with `own_memory` it is
// set up for the call.
inline bool WriteReport(const std::string& path, const std::vector<ModeRequest>& modes, bool own_memory = false) {
    const TagWord mem[] = {0x1000301, 1u << 20, TAG_END};
    if (own_memory && MEM_SetUp(mem) != ENG_OK) return false;
    struct Down {
        bool on;
        ~Down() {
            if (on) MEM_ShutDown();
        }
    } down{own_memory};
    static ModeReport report;
    report = {};
    report.version = MODE_REPORT_VERSION;
    report.data_size = MODE_REPORT_SIZE;
    report.count = static_cast<uint32_t>(modes.size());
    for (size_t i = 0; i < modes.size() && i < MODE_REPORT_RECORDS; ++i) report.records[i].mode = modes[i];
    return transfer_mode_file(0, path.c_str(), &report) == 1;
}

}  // namespace modereports
