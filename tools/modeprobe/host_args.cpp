/*
 * Splits argv in one pass into a run of options and the run of positionals behind it, kept as
 * counts over the caller's array, which must outlive the object because the lookups return
 * pointers into its strings.
 */
#include "tools/modeprobe/host_args.h"

#include "engine/platform/memory.h"

namespace {

bool IsOption(const char* arg) { return arg && (arg[0] == '-' || arg[0] == '+'); }

}  // namespace

HostArgs* HOST_ArgsCreate(int argc, char** argv) {
    auto* args = static_cast<HostArgs*>(MEM_Alloc(sizeof(HostArgs), 0));
    if (!args) return nullptr;
    args->argc = argc;
    args->argv = argv;
    int32_t i = 1;
    while (i < argc && IsOption(argv[i])) ++i;
    args->option_count = i - 1;
    args->first_positional = 1 + args->option_count;
    while (i < argc && !IsOption(argv[i])) ++i;
    // For prog -w640 -h480 db root, i ends at 5: two options, the first positional at 3, two
    // positionals.
    args->positional_count = i - args->first_positional;
    return args;
}

void HOST_ArgsDestroy(HostArgs* args) {
    if (args) MEM_Free(args);
}

const char* HOST_ArgsFindOption(char first, char second, const HostArgs* args) {
    if (!args) return nullptr;
    for (int32_t i = 1; i <= args->option_count; ++i) {
        const char* a = args->argv[i];
        // An option has at least its sign, so a[1] is at worst the terminator.
        if (a[0] == first && a[1] == second) return a;
    }
    return nullptr;
}

const char* HOST_ArgsOptionValue(const char* option) {
    if (!option || !option[0] || !option[1] || !option[2]) return nullptr;
    return option + 2;
}

const char* HOST_ArgsPositional(int32_t index, const HostArgs* args) {
    if (!args || index < 0 || index >= args->positional_count) return nullptr;
    return args->argv[args->first_positional + index];
}
