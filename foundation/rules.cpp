/*
 * Loads a compiled decision script into one buffer and walks its graph. init_rule_file names the
 * file, load_rule_file reads it and ties code and context to the buffer, and run_decision_tree
 * then follows the context from node to node. Each node holds a built-in's number, for some
 * built-ins an outcome count, then one target per outcome, then the arguments. The built-in's
 * result selects the target to go to next.
 */
#include "foundation/rules.h"

#include <cstring>

#include "engine/platform/le.h"
#include "engine/platform/memory.h"
#include "foundation/gamefile.h"

namespace {

// The loader's way out: the file stays unloaded.
int32_t FailLoad(RuleFile* file) {
    // Closes the handle and frees any buffer, so a later load can start afresh.
    unload_rule_file(file);
    return -1;
}

int32_t Word(const uint8_t* code, uint32_t at) { return static_cast<int16_t>(LE_Get16(code + at)); }

}  // namespace

// The record is reset without freeing anything, so a loaded file must be unloaded before it is
// named again.
int32_t init_rule_file(RuleFile* file, const char* name) {
    const size_t n = std::strlen(name);
    if (n > RULE_NAME_MAX) return -1;
    *file = RuleFile{};
    std::memcpy(file->name, name, n + 1);
    return 0;
}

int32_t load_rule_file(RuleFile* file, const RuleSymbols* symbols, uint32_t user) {
    if (file->handle) {
        IO_Close(file->handle);
        file->handle = nullptr;
        return -1;
    }
    if (file->buffer) return -1;
    file->handle = open_game_file(file->name, GAME_FILE_READ);
    if (!file->handle) return -1;
    const int32_t size = IO_Seek(file->handle, 0, IO_SEEK_END);
    // An empty file counts as a failure.
    if (size <= 0 || IO_Seek(file->handle, 0, IO_SEEK_SET) != 0) return FailLoad(file);
    file->buffer = static_cast<uint8_t*>(MEM_Alloc(static_cast<size_t>(size), 0));
    if (!file->buffer || IO_Read(file->handle, file->buffer, size) != size) return FailLoad(file);
    file->size = static_cast<uint32_t>(size);
    init_rule_code(&file->code, file->size, 0, file->buffer);
    // The context points at the code member of this same record and keeps the symbols by pointer.
    // A loaded RuleFile must therefore stay where it is, and the symbols must outlive it.
    init_rule_context(&file->context, symbols, &file->code, 0, user);
    IO_Close(file->handle);
    file->handle = nullptr;
    return 0;
}

// Also serves as cleanup for a load that stopped halfway, when the buffer may still be null. The
// context keeps pointing at the emptied code, so running it afterwards gives RULE_FAILED.
int32_t unload_rule_file(RuleFile* file) {
    IO_Close(file->handle);
    file->handle = nullptr;
    MEM_Free(file->buffer);
    file->buffer = nullptr;
    file->size = 0;
    init_rule_code(&file->code, 0, 0, nullptr);
    return 0;
}

void init_rule_symbols(RuleSymbols* symbols, uint16_t version, uint16_t count, const RuleBuiltin* table,
                       const int16_t* outcomes, size_t outcome_count) {
    *symbols = RuleSymbols{version, count, table, outcomes, outcome_count};
}

void init_rule_code(RuleCode* code, uint32_t size, int16_t start, const uint8_t* buffer) {
    *code = RuleCode{size, start, buffer};
}

void init_rule_context(RuleContext* context, const RuleSymbols* symbols, const RuleCode* code, uint32_t word1,
                       uint32_t word2) {
    *context = RuleContext{};
    context->symbols = symbols;
    context->code = code;
    context->word1 = word1;
    context->user = word2;
    context->symbols_missing = symbols ? 0 : 1;
    context->code_missing = code ? 0 : 1;
}

int32_t run_decision_tree(const RuleContext* context) {
    if (!context || !context->symbols || !context->code || !context->code->code) return RULE_FAILED;
    const RuleSymbols& sym = *context->symbols;
    const uint8_t* code = context->code->code;
    // Offsets are 64-bit so that the sums in the bounds checks cannot overflow.
    const int64_t size = context->code->size;
    int64_t offset = context->code->start;
    for (uint32_t step = 0; step < RULE_MAX_STEPS; ++step) {
        // Every word of the node must lie inside the code.
        if (offset < 0 || offset + BLE_WORD > size) return RULE_FAILED;
        const uint32_t b = LE_Get16(code + offset);
        // Built-ins are numbered from 1, so number 3 uses table[2] and 0 is invalid.
        if (b < 1 || b > sym.count || !sym.table) return RULE_FAILED;
        const RuleBuiltin& entry = sym.table[b - 1];
        if (!entry.operation || entry.arg_count < 0 || entry.arg_count > BLE_MAX_ARGS) return RULE_FAILED;
        int64_t at = offset + BLE_WORD;
        uint32_t n = entry.outcome_count;
        if (n == BLE_NODE_COUNT) {
            if (at + BLE_WORD > size) return RULE_FAILED;
            n = LE_Get16(code + at);
            at += BLE_WORD;
        }
        const int64_t targets = at;
        // The arguments begin after the last target, so the outcome count must be settled before
        // they can be found.
        const int64_t args = targets + static_cast<int64_t>(n) * BLE_WORD;
        if (args + static_cast<int64_t>(entry.arg_count) * BLE_WORD > size) return RULE_FAILED;

        int32_t values[BLE_MAX_ARGS] = {};
        for (int i = 0; i < entry.arg_count; ++i) values[i] = Word(code, static_cast<uint32_t>(args + i * BLE_WORD));
        const int16_t result = static_cast<int16_t>(entry.operation(values));
        // Zero is tested before the outcome list, which lets a built-in without outcomes end the
        // run. Only the low 16 bits matter: 0x10000 ends it as well.
        if (result == 0) return RULE_DONE;

        if (n == 0 || entry.first_outcome == BLE_NO_OUTCOMES || !sym.outcomes) return RULE_FAILED;
        if (static_cast<size_t>(entry.first_outcome) + n > sym.outcome_count) return RULE_FAILED;
        // Outcomes and targets match by position: with outcomes 1, 2, 5 a result of 5 takes the
        // third target. If a value is listed twice, the first one wins.
        const int16_t* list = sym.outcomes + entry.first_outcome;
        uint32_t p = 0;
        while (p < n && list[p] != result) ++p;
        if (p == n) return RULE_FAILED;
        // Targets are signed offsets from the start of the code, not from the node. One outside
        // the code is caught at the top of the next step.
        offset = Word(code, static_cast<uint32_t>(targets + p * BLE_WORD));
    }
    return RULE_FAILED;
}
