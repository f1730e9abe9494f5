// Decision scripts: code loaded through the loader and run against a table of
// built-ins whose shape and answers come from the input.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/platform/host.h"
#include "foundation/rules.h"
#include "fuzz/fuzz_io_env.h"

// WinMain is not run here, but the loader's file calls link the host, which names the program hooks.
uint32_t AppWindowHook(HINSTANCE, HINSTANCE, LPSTR, int, WNDCLASSA*, HostWindowParams*) { return 1; }
int AppMain(int, char**) { return 0; }
void AppExitHook() {}

namespace {

std::string g_root;
const uint8_t* g_answers;
size_t g_answer_count;
size_t g_next;
volatile int32_t g_sink;

// Every built-in: the next answer of the input, then 0 once they run out, so every run ends.
int32_t Answer(const int32_t* args) {
    for (int i = 0; i < BLE_MAX_ARGS; ++i) g_sink = g_sink + args[i];
    if (g_next + 1 >= g_answer_count) return 0;
    const int32_t v = static_cast<int16_t>(g_answers[g_next] | g_answers[g_next + 1] << 8);
    g_next += 2;
    return v;
}

}  // namespace

// Input: built-in count k (1..16); k entries of {args, outcome kind, first index};
// outcome list length m and m values (i16); answer count a and 2a answer bytes; then the code.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (g_root = FuzzStartHost("blefuzz"), true);
    (void)ready;
    size_t at = 0;
    auto byte = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    const int k = byte() % 16 + 1;
    std::vector<RuleBuiltin> table(static_cast<size_t>(k));
    for (RuleBuiltin& b : table) {
        b.arg_count = static_cast<int16_t>(byte() % 11);  // 10 is not a valid count
        const uint8_t kind = byte();
        b.outcome_count = kind >= 0xF0 ? BLE_NODE_COUNT : static_cast<uint16_t>(kind % 4);
        const uint8_t first = byte();
        b.first_outcome = first == 0xFF ? BLE_NO_OUTCOMES : first;
        b.operation = (kind & 0x0F) == 0x0E ? nullptr : Answer;
    }
    const size_t m = byte();
    std::vector<int16_t> outcomes(m ? m : 1);
    for (size_t i = 0; i < m; ++i) outcomes[i] = static_cast<int16_t>(byte() | byte() << 8);
    const size_t answers = byte();
    g_answers = data + (at < size ? at : size);
    g_answer_count = 2 * answers < size - (at < size ? at : size) ? 2 * answers : size - (at < size ? at : size);
    at += g_answer_count;
    const uint8_t* code = data + (at < size ? at : size);
    const size_t code_size = size - (at < size ? at : size);

    RuleSymbols symbols;
    init_rule_symbols(&symbols, 1, static_cast<uint16_t>(k), table.data(), outcomes.data(), m);
    RuleCode rc;
    init_rule_code(&rc, static_cast<uint32_t>(code_size), 0, code);
    RuleContext ctx;
    init_rule_context(&ctx, &symbols, &rc, 0, 0);
    g_next = 0;
    const int32_t r = run_decision_tree(&ctx);
    if (r != RULE_DONE && r != RULE_FAILED) std::abort();

    // The same code through a file, loaded whole.
    std::FILE* f = std::fopen((g_root + "f.ble").c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(code, 1, code_size, f);
    std::fclose(f);
    RuleFile file;
    if (init_rule_file(&file, "PC:f.ble") != 0) std::abort();
    if (load_rule_file(&file, &symbols, 7) == 0) {
        g_next = 0;
        if (run_decision_tree(&file.context) != r) std::abort();  // the same answers give the same run
        unload_rule_file(&file);
    } else if (code_size != 0) {
        std::abort();
    }
    return 0;
}
