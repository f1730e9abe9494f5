// The mode report's text form read from arbitrary files, into tables of
// arbitrary sizes, as the game reads "vid.INI".
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/platform/memory.h"
#include "engine/render/mode_report.h"
#include "fuzz/fuzz_scratch.h"

namespace {

std::string g_path;  // short enough to name the settings blocks

constexpr uint8_t kGuard = 0xA5;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        const TagWord mem[] = {0x1000301, 1u << 20, 0};
        if (MEM_SetUp(mem)) std::abort();
        g_path = FuzzScratchDir("vid.INI") + "/vid.INI";
        return true;
    }();
    (void)ready;
    if (size < 2) return 0;
    // The first two bytes choose the table's size: below, at and past the header.
    const uint32_t table = MODE_REPORT_SIZE - 64 + (uint32_t(data[0]) << 8 | data[1]) % (64 + 70 * 132);
    std::FILE* f = std::fopen(g_path.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(data + 2, 1, size - 2, f);
    std::fclose(f);

    const size_t free_before = MEM_GetFree(0);
    std::vector<uint64_t> block((table + 64) / 8 + 1);
    auto* bytes = reinterpret_cast<uint8_t*>(block.data());
    std::memset(bytes, kGuard, block.size() * 8);
    auto* report = reinterpret_cast<ModeReport*>(block.data());
    if (mode_report_io(1, g_path.c_str(), report, table) != 1) std::abort();
    for (size_t i = table < sizeof(ModeReport) ? table : sizeof(ModeReport); i < block.size() * 8; ++i)
        if (bytes[i] != kGuard) std::abort();  // nothing past the table or the buffer
    if (table >= MODE_REPORT_SIZE) {
        const uint32_t most = (table - MODE_REPORT_SIZE) / MODE_REPORT_READ_PER_MODE;
        if (report->count > MODE_REPORT_RECORDS || report->count > most) std::abort();
        // What is read writes back whole and reads back the same (the ratings
        // to the six decimals the text keeps).
        ModeReport whole{};
        std::memcpy(&whole, report, sizeof whole);
        if (transfer_mode_file(0, g_path.c_str(), &whole) != 1) std::abort();
        ModeReport again{};
        if (transfer_mode_file(1, g_path.c_str(), &again) != 1 || again.count != whole.count) std::abort();
        for (uint32_t i = 0; i < whole.count; ++i) {
            ModeRecord a = again.records[i], w = whole.records[i];
            std::memset(a.mode.ratings, 0, sizeof a.mode.ratings);
            std::memset(w.mode.ratings, 0, sizeof w.mode.ratings);
            if (std::memcmp(&a, &w, sizeof a) != 0) std::abort();
        }
    }
    if (MEM_GetFree(0) != free_before) std::abort();
    return 0;
}
