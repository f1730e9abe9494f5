// schedgen [--seed N] <output.cpp>: writes the 162-game schedule source.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/schedule/schedule_gen.h"

int main(int argc, char** argv) {
    uint32_t seed = SCHEDULE_162_SEED;
    const char* out = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
        else out = argv[i];
    }
    if (!out) {
        std::fprintf(stderr, "usage: schedgen [--seed N] <output.cpp>\n");
        return 2;
    }
    Rows162 rows{};
    std::string error;
    // The schedule is complete before the output is opened, so a failed generation leaves an
    // existing file as it was.
    if (!generate_schedule_162(seed, rows, error)) {
        std::fprintf(stderr, "schedgen: %s\n", error.c_str());
        return 1;
    }
    const std::string text = schedule_162_source(rows, seed);
    FILE* f = std::fopen(out, "wb");
    // The order matters: nothing is written without a file, and fclose comes after a full write.
    // Its result counts because buffered text may fail only then.
    if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "schedgen: cannot write %s\n", out);
        return 1;
    }
    return 0;
}
