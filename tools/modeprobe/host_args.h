// The command-line options object: the arguments that lead with '-' or '+'
// are options, the ones after them up to the next option are positionals.
#pragma once
#include <cstdint>

struct HostArgs {
    int32_t argc;
    char** argv;
    int32_t option_count;      // from argv[1] on
    int32_t positional_count;  // after the options, up to the next option
    int32_t first_positional;  // 1 + option count
};

// Null when the allocation fails.
HostArgs* HOST_ArgsCreate(int argc, char** argv);
void HOST_ArgsDestroy(HostArgs* args);
// The first option whose first two characters are these, or null.
const char* HOST_ArgsFindOption(char first, char second, const HostArgs* args);
// The text after an option's first two characters; null when there is none.
const char* HOST_ArgsOptionValue(const char* option);
// Positional number `index` from 0, or null.
const char* HOST_ArgsPositional(int32_t index, const HostArgs* args);
