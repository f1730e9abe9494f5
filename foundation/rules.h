// Decision scripts: compiled decision graphs loaded whole and run against a
// table of built-in operations.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/platform/io.h"
#include "foundation/blefile.h"

// Every built-in takes its node's arguments, sign-extended, in node order
// (BLE_MAX_ARGS words, the unused ones 0); the low 16 bits of the result count.
using RuleOperation = int32_t (*)(const int32_t* args);

struct RuleBuiltin {
    int16_t arg_count;       // 0..9
    uint16_t outcome_count;  // BLE_NODE_COUNT: the node carries the count
    uint16_t first_outcome;  // index of its first value in the outcome list; BLE_NO_OUTCOMES for none
    RuleOperation operation;
};

struct RuleSymbols {
    uint16_t version;
    uint16_t count;  // built-ins in the table
    const RuleBuiltin* table;
    const int16_t* outcomes;
    size_t outcome_count;  // values in the outcome list
};

struct RuleCode {
    uint32_t size;
    int16_t start;
    const uint8_t* code;
};

struct RuleContext {
    const RuleSymbols* symbols;
    const RuleCode* code;
    uint32_t word1;  // for the caller: the loader stores 0
    uint32_t user;   // and the caller's value
    uint8_t symbols_missing;
    uint8_t code_missing;
    uint8_t state[6];
};

constexpr size_t RULE_NAME_MAX = 127;

struct RuleFile {
    char name[RULE_NAME_MAX + 1];
    IoHandle* handle;  // open only while loading
    uint32_t size;
    uint8_t* buffer;   // the whole file, from MEM_Alloc
    RuleCode code;
    RuleContext context;
};

constexpr int32_t RULE_DONE = 0;
constexpr int32_t RULE_FAILED = -2;
// Built-ins with side effects can make intended cycles; a run stops after this many nodes.
constexpr uint32_t RULE_MAX_STEPS = 1000000;

// 0, or -1 (nothing changed) for a name longer than RULE_NAME_MAX.
int32_t init_rule_file(RuleFile* file, const char* name);
// Reads the named file whole and sets its code and context: 0, or -1 when it
// is already loaded or its handle is open (closed then), or it cannot be
// opened, allocated or read.
int32_t load_rule_file(RuleFile* file, const RuleSymbols* symbols, uint32_t user);
int32_t unload_rule_file(RuleFile* file);

void init_rule_symbols(RuleSymbols* symbols, uint16_t version, uint16_t count, const RuleBuiltin* table,
                       const int16_t* outcomes, size_t outcome_count);
void init_rule_code(RuleCode* code, uint32_t size, int16_t start, const uint8_t* buffer);
void init_rule_context(RuleContext* context, const RuleSymbols* symbols, const RuleCode* code, uint32_t word1,
                       uint32_t word2);

// Runs the graph from its start node: RULE_DONE when a built-in answers 0;
// RULE_FAILED when it answers a value outside its outcomes, when a node or a
// target lies outside the code or names no usable built-in, or after
// RULE_MAX_STEPS nodes.
int32_t run_decision_tree(const RuleContext* context);
