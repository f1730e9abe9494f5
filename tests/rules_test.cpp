// Decision scripts: graphs assembled from text against a generated built-in
// table, run through the interpreter; damaged code; the loader.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/platform/le.h"
#include "foundation/rules.h"
#include "test_builtins_table.h"
#include "tests/support/host_fixture.h"
#include "engine/platform/wad.h"
#include "tools/bleasm/bleassembler.h"
#include "tools/wadpack/wadpacker.h"

namespace {
// Built-ins receive nothing but their arguments, so they report what happened through these
// globals. Both fixtures empty the log in SetUp, and a test that runs several graphs clears it
// again where it compares the contents.
std::vector<int32_t> g_log;
uint32_t g_ticks;
int32_t g_nine[9];
}  // namespace

// The built-ins have external linkage because the generated table has to refer to them by name.
// Several simply return their first argument, which lets the graph text dictate the answer:
// "yes_no 13" answers 13.
int32_t test_rule_yes_no(const int32_t* a) { return a[0]; }
int32_t test_rule_no_yes(const int32_t* a) { return a[0]; }
// Returning 0 ends the branch successfully, as this built-in has no outcomes. That makes it the
// usual last node of a test graph.
int32_t test_rule_note(const int32_t* a) {
    g_log.push_back(a[0]);
    return 0;
}
// Logs like the one above but answers 1, so the run goes on to the target given for outcome 1.
int32_t test_rule_note_on(const int32_t* a) {
    g_log.push_back(a[0]);
    return 1;
}
int32_t test_rule_answer(const int32_t* a) { return a[0]; }
int32_t test_rule_pick(const int32_t* a) { return a[0]; }
int32_t test_rule_pick_listless(const int32_t* a) { return a[0]; }
// Its count shows how many nodes a looping graph really executed.
int32_t test_rule_tick(const int32_t*) {
    ++g_ticks;
    return 1;
}
// Copies nine 32-bit values, so the table entry must declare nine arguments for the source to be
// long enough.
int32_t test_rule_nine(const int32_t* a) {
    std::memcpy(g_nine, a, sizeof g_nine);
    return 1;
}

namespace {

// Graphs are assembled with the table parsed from text but executed with the one compiled into the
// test. The two must agree on numbering and outcome lists, which the first test checks directly.
class Rules : public ::testing::Test {
protected:
    void SetUp() override {
        std::string text, error;
        text = ioenv::ReadText(QM_RULE_TABLE);
        ASSERT_TRUE(blea::ParseTable(text, table_, error)) << error;
        init_rule_symbols(&symbols_, 1, test_rule_builtin_count, test_rule_builtins, test_rule_outcomes,
                          test_rule_outcome_count);
        g_log.clear();
        g_ticks = 0;
    }

    std::vector<uint8_t> Asm(const std::string& graph) {
        std::vector<uint8_t> code;
        std::string error;
        // A non-fatal expectation is used because the ASSERT macros cannot appear in a function
        // that returns a value. After a failure the caller still receives whatever is in the
        // vector.
        EXPECT_TRUE(blea::Assemble(table_, graph, code, error)) << error;
        return code;
    }

    // The size is passed separately from the bytes so that a test can present a shortened program
    // without cutting the vector. Each call builds a new context, so runs do not share interpreter
    // state.
    int32_t Run(const std::vector<uint8_t>& code, uint32_t size) {
        RuleCode c;
        init_rule_code(&c, size, 0, code.data());
        RuleContext ctx;
        init_rule_context(&ctx, &symbols_, &c, 0, 0);
        return run_decision_tree(&ctx);
    }
    int32_t Run(const std::vector<uint8_t>& code) { return Run(code, static_cast<uint32_t>(code.size())); }

    // Find counts from 0 while code words count from 1. An unknown name gives -1 and so becomes 0,
    // which is not a valid built-in number.
    uint16_t Number(const char* name) const { return static_cast<uint16_t>(table_.Find(name) + 1); }

    blea::Table table_;
    RuleSymbols symbols_;
};

std::vector<uint16_t> Words(const std::vector<uint8_t>& code) {
    std::vector<uint16_t> w;
    // Reads little-endian pairs, and the bound i + 1 leaves out a trailing odd byte instead of
    // reading past the end.
    for (size_t i = 0; i + 1 < code.size(); i += 2) w.push_back(LE_Get16(&code[i]));
    return w;
}

TEST_F(Rules, TheGeneratedTableIsTheSourceTable) {
    // The sizes are asserted first because the loop below uses indices from the parsed table on
    // the compiled arrays.
    ASSERT_EQ(test_rule_builtin_count, table_.builtins.size());
    ASSERT_EQ(test_rule_outcome_count, table_.outcomes.size());
    for (size_t i = 0; i < table_.builtins.size(); ++i) {
        const blea::Builtin& b = table_.builtins[i];
        EXPECT_EQ(test_rule_builtins[i].arg_count, b.args) << b.name;
        // A node that carries its own count is marked by a special value in place of the length of
        // its list.
        EXPECT_EQ(test_rule_builtins[i].outcome_count, b.node_count ? BLE_NODE_COUNT : b.outcomes.size()) << b.name;
        EXPECT_EQ(test_rule_builtins[i].first_outcome, b.first) << b.name;
        for (size_t k = 0; k < b.outcomes.size(); ++k) EXPECT_EQ(test_rule_outcomes[b.first + k], b.outcomes[k]);
    }
    EXPECT_EQ(test_rule_builtins[table_.Find("pick_listless")].first_outcome, BLE_NO_OUTCOMES);
}

TEST_F(Rules, TwoWayTargetsAreWrittenAndTakenInOutcomeListOrder) {
    // yes_no lists (13, 12) and no_yes (12, 13); the text names its targets either way round.
    struct Case {
        const char* builtin;
        int answer;
        int32_t logged;
    };
    const Case cases[] = {{"yes_no", 13, 1}, {"yes_no", 12, 2}, {"no_yes", 13, 1}, {"no_yes", 12, 2}};
    for (const Case& c : cases) {
        const std::string graph = std::string("start: ") + c.builtin + " " + std::to_string(c.answer) +
                                  " -> 12 no, 13 yes\nyes: note 1\nno: note 2\n";
        const std::vector<uint8_t> code = Asm(graph);
        const std::vector<uint16_t> w = Words(code);
        // The first node takes four words (number, two targets, argument) and each note two, which
        // makes 8 words. In bytes, "yes" starts at 8 and "no" at 12.
        ASSERT_EQ(w.size(), 8u);
        const bool yes_first = std::string(c.builtin) == "yes_no";
        // For no_yes, whose list is (12, 13), the words are 12 then 8. Answering 13 picks the
        // second one, byte 8, and logs 1.
        EXPECT_EQ(w[1], yes_first ? 8 : 12) << c.builtin;  // the first target is for the list's first value
        EXPECT_EQ(w[2], yes_first ? 12 : 8) << c.builtin;
        g_log.clear();
        EXPECT_EQ(Run(code), RULE_DONE);
        EXPECT_EQ(g_log, std::vector<int32_t>{c.logged}) << c.builtin << " answering " << c.answer;
    }
}

TEST_F(Rules, ACountedNodeCarriesItsCountThenItsTargetsThenItsArguments) {
    const std::vector<uint8_t> code = Asm("start: pick 3 -> 3 c, 1 a, 2 b\na: note 1\nb: note 2\nc: note 3\n");
    const std::vector<uint16_t> w = Words(code);
    // The node has six words: number, count, three targets and one argument. The notes follow at
    // bytes 12, 16 and 20, for 12 words in total.
    ASSERT_EQ(w.size(), 12u);
    EXPECT_EQ(w[0], Number("pick"));
    EXPECT_EQ(w[1], 3);
    // The text names target c first, yet the targets are stored in list order for 1, 2, 3. The
    // final 3 is the argument, and it leads to byte 20.
    EXPECT_EQ((std::vector<uint16_t>{w[2], w[3], w[4], w[5]}), (std::vector<uint16_t>{12, 16, 20, 3}));
    EXPECT_EQ(Run(code), RULE_DONE);
    EXPECT_EQ(g_log, std::vector<int32_t>{3});
}

TEST_F(Rules, AnAnswerOutsideTheOutcomesEndsTheRunWithFailure) {
    struct Case {
        const char* graph;
        int32_t result;
    };
    const Case cases[] = {
        {"start: answer 0", RULE_DONE},   // no outcomes: 0 ends the branch
        {"start: answer 1", RULE_FAILED},  // and anything else fails
        {"start: yes_no 5 -> 13 a, 12 a\na: note 0", RULE_FAILED},
        {"start: pick 4 -> 1 a, 2 a, 3 a\na: note 0", RULE_FAILED},  // 4 is past the node's three
        {"start: pick 2 -> 1 a, 2 b\na: note 0\nb: note_on 7 -> 1 a", RULE_DONE},
    };
    for (const Case& c : cases) EXPECT_EQ(Run(Asm(c.graph)), c.result) << c.graph;
}

TEST_F(Rules, ACountedSearchThatWouldLeaveItsListFails) {
    // Written by hand, since the assembler makes neither: a counted node of n
    // targets, all to a final "note 0" node, and its answer as its argument.
    auto node = [this](const char* builtin, uint16_t n, uint16_t answer) {
        std::vector<uint8_t> code(2 * (2 + n) + 4);
        const uint16_t end = static_cast<uint16_t>(code.size() - 4);
        LE_Put16(&code[0], Number(builtin));
        LE_Put16(&code[2], n);
        for (uint16_t i = 0; i < n; ++i) LE_Put16(&code[4 + 2 * i], end);
        LE_Put16(&code[4 + 2 * n], answer);
        LE_Put16(&code[end], Number("note"));
        return code;
    };
    EXPECT_EQ(Run(node("pick_listless", 1, 1)), RULE_FAILED);  // no list to find an outcome in
    const size_t first = test_rule_builtins[Number("pick") - 1].first_outcome;
    // Outcome lists share one array, and from the start of this list to the array's end there are
    // count - first values. One more target than that would need a value beyond the array. With 10
    // outcomes and a start of 4, six remain and this gives 7.
    const uint16_t past = static_cast<uint16_t>(test_rule_outcome_count - first + 1);
    EXPECT_EQ(Run(node("pick", past, 1)), RULE_FAILED);
    EXPECT_EQ(Run(node("pick", past, 4)), RULE_FAILED);
    EXPECT_EQ(Run(node("pick", 4, 4)), RULE_DONE);
}

TEST_F(Rules, ACycleStopsAtTheStepCap) {
    // The node leads to itself, so nothing but the step limit can end the run. The tick count then
    // shows that the limit is reached exactly, neither one step early nor one late.
    EXPECT_EQ(Run(Asm("start: tick -> 1 start")), RULE_FAILED);
    EXPECT_EQ(g_ticks, RULE_MAX_STEPS);
}

TEST_F(Rules, DamagedCodeEndsTheRunWithFailure) {
    // yes_no at 0 (8 bytes), note 1 at 8, note 2 at 12; 16 bytes.
    const std::vector<uint8_t> good = Asm("start: yes_no 12 -> 13 a, 12 b\na: note 1\nb: note 2");
    ASSERT_EQ(good.size(), 16u);
    ASSERT_EQ(Run(good), RULE_DONE);
    struct Case {
        const char* what;
        // The value is a byte offset, so 4 addresses the third word; SIZE_MAX leaves the code
        // intact and lets the size alone do the damage.
        size_t at;  // word to change, or SIZE_MAX
        uint16_t word;
        uint32_t size;
    };
    const uint32_t all = 16;
    const Case cases[] = {
        {"cut inside the first node", SIZE_MAX, 0, 5},
        {"cut inside the node the run reaches", SIZE_MAX, 0, 15},
        {"no code", SIZE_MAX, 0, 0},
        {"target past the end", 4, 200, all},
        {"target at the end", 4, 16, all},
        {"negative target", 4, 0xFFFE, all},
        {"built-in 0", 0, 0, all},
        {"built-in past the table", 0, static_cast<uint16_t>(test_rule_builtin_count + 1), all},
        {"built-in 0xFFFF", 0, 0xFFFF, all},
        {"counted node without its count", 0, Number("pick"), 2},
        {"counted node whose targets pass the end", 0, Number("pick"), all},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> code = good;
        if (c.at != SIZE_MAX) LE_Put16(&code[c.at], c.word);
        // This case needs two words changed, the number and the count. A count of 100 asks for 200
        // bytes of targets in a 16-byte program.
        if (std::string(c.what) == "counted node whose targets pass the end") LE_Put16(&code[2], 100);
        EXPECT_EQ(Run(code, c.size), RULE_FAILED) << c.what;
    }
    // A cut that leaves the reached nodes whole does not matter.
    EXPECT_EQ(Run(Asm("start: yes_no 13 -> 13 a, 12 b\na: note 1\nb: note 2"), 15), RULE_DONE);
}

TEST_F(Rules, NineArgumentsArriveSignExtendedInNodeOrder) {
    const std::vector<uint8_t> code = Asm("start: nine 1 -2 3 0xFFFF 32767 -32768 7 8 9 -> 1 end\nend: note 0");
    EXPECT_EQ(Run(code), RULE_DONE);
    // Arguments are stored in 16 bits and widened with their sign, so 0xFFFF arrives as -1 while
    // 32767 stays positive.
    const int32_t want[9] = {1, -2, 3, -1, 32767, -32768, 7, 8, 9};
    EXPECT_EQ(std::vector<int32_t>(g_nine, g_nine + 9), std::vector<int32_t>(want, want + 9));
    // A run keeps nothing: the same graph runs the same way again.
    EXPECT_EQ(Run(code), RULE_DONE);
    EXPECT_EQ(std::vector<int32_t>(g_nine, g_nine + 9), std::vector<int32_t>(want, want + 9));
}

TEST_F(Rules, TheAssemblerRefusesGraphsItCannotWriteFaithfully) {
    struct Case {
        const char* graph;
        const char* error;
    };
    // Each graph breaks one rule, and the expected text is a fragment of the message. These graphs
    // are not run, so an argument such as the 1 given to yes_no need not be a possible answer.
    const Case cases[] = {
        {"", "no node"},
        {"start: nobody 1", "unknown built-in"},
        {"start: note", "takes 1 arguments"},
        {"start: note 1 2", "takes 1 arguments"},
        {"start: note 70000", "bad argument"},
        {"start: yes_no 1 -> 13 a\na: note 0", "outcome 12 of yes_no has no target"},
        {"start: yes_no 1 -> 13 a, 12 a, 14 a\na: note 0", "14 is not an outcome"},
        {"start: yes_no 1 -> 13 a, 13 a\na: note 0", "two targets"},
        {"start: yes_no 1 -> 13 a, 12 b\na: note 0", "no node \"b\""},
        {"a: note 0\na: note 1", "used twice"},
        {"start: pick 1 -> 2 a\na: note 0", "first values of its list"},
        {"start: note 1 -> 1 a\na: note 0", "is not an outcome"},
        {"start: yes_no 1 -> 13 a 12 a\na: note 0", "commas"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> code;
        std::string error;
        EXPECT_FALSE(blea::Assemble(table_, c.graph, code, error)) << c.graph;
        // Matching the message as well as the refusal makes sure that the graph was rejected for
        // the intended reason.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.graph << ": " << error;
    }
}

TEST(RuleTable, AnEmptyEntryKeepsItsNumberWithoutAnOperation) {
    blea::Table t;
    std::string error, header, source;
    // The lone dash takes up number 2, so "b" keeps number 3 and Find, counting from 0, returns 2.
    // Without the placeholder, later built-ins would shift and existing code would call the wrong
    // ones.
    ASSERT_TRUE(blea::ParseTable("a 1 2 12 13\n-\nb 0 0", t, error)) << error;
    ASSERT_EQ(t.builtins.size(), 3u);
    EXPECT_EQ(t.Find("b"), 2);
    EXPECT_EQ(t.Find("-"), -1);
    EXPECT_EQ(t.Find(""), -1);
    ASSERT_TRUE(blea::EmitTable(t, "x_", "t.h", "t.tbl", header, source, error));
    // The empty entry still gets a row in the emitted array, with a null function, but the header
    // must not declare a function that has no name.
    EXPECT_NE(source.find("{0, 0, 0xFFFF, nullptr},  // 2"), std::string::npos) << source;
    EXPECT_EQ(header.find("x_(const"), std::string::npos) << header;
    std::vector<uint8_t> code;
    EXPECT_FALSE(blea::Assemble(t, "start: - ", code, error));
    // A symbol argument is -32768 + k.
    ASSERT_TRUE(blea::Assemble(t, "start: a $27 -> 12 e, 13 e\ne: b", code, error)) << error;
    // The argument follows the number and two targets, hence byte 6. Symbol 27 is stored as
    // -32741.
    EXPECT_EQ(static_cast<int16_t>(LE_Get16(code.data() + 6)), -32768 + 27);
    EXPECT_FALSE(blea::Assemble(t, "start: a $x -> 12 e, 13 e\ne: b", code, error));
    EXPECT_FALSE(blea::Assemble(t, "start: a $40000 -> 12 e, 13 e\ne: b", code, error));
}

TEST(RuleTable, TheCheckFollowsEveryPathOfTheCompiledCode) {
    blea::Table t;
    std::string error;
    // The numbers used in the raw words below come from this order: two is 1, the empty entry 2,
    // end 3, many 4 and go 5.
    ASSERT_TRUE(blea::ParseTable("two 0 2 12 13\n-\nend 0 0\nmany 0 * 1 2 3\ngo 0 1 1", t, error)) << error;
    std::vector<uint8_t> code;
    // Node c is reached both directly and through b. Such a meeting of paths is allowed, whereas
    // the next graph sends b back to a and is refused as a cycle.
    ASSERT_TRUE(blea::Assemble(t, "a: two -> 12 b, 13 c\nb: go -> 1 c\nc: end", code, error));
    EXPECT_TRUE(blea::Check(t, code, error)) << error;
    ASSERT_TRUE(blea::Assemble(t, "a: two -> 12 b, 13 c\nb: go -> 1 a\nc: end", code, error));
    EXPECT_FALSE(blea::Check(t, code, error));
    EXPECT_NE(error.find("leads back"), std::string::npos) << error;
    ASSERT_TRUE(blea::Assemble(t, "a: go -> 1 a", code, error));
    EXPECT_FALSE(blea::Check(t, code, error));

    // Builds code directly from words, since the assembler would refuse to produce most of the
    // broken programs below.
    auto words = [](std::vector<uint16_t> w) {
        std::vector<uint8_t> b(w.size() * 2);
        for (size_t i = 0; i < w.size(); ++i) LE_Put16(b.data() + 2 * i, w[i]);
        return b;
    };
    struct Case {
        std::vector<uint16_t> code;
        const char* error;
    };
    // Targets are byte offsets while the lists show words. In {1, 6, 40, 3} the first target, 6,
    // is the fourth word, a valid end node, but 40 lies beyond the 8 bytes.
    const Case cases[] = {
        {{}, "no node"},
        {{0}, "names no built-in"},
        {{2}, "names no built-in (2)"},
        {{9}, "names no built-in"},
        {{1, 6}, "runs past the end"},
        {{1, 6, 40, 3}, "outside the code"},
        {{1, 0xFFFF, 6, 3}, "outside the code"},
        {{4, 4, 6, 6, 6}, "more targets"},
        {{4, 2, 6, 100}, "outside the code"},
        {{5, 6, 3, 0}, "names no built-in (0)"},  // a target into the middle of a node
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(blea::Check(t, words(c.code), error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // The counterpart that passes: the counted node fills bytes 0 to 7, and its targets 8 and 10
    // are two separate end nodes.
    EXPECT_TRUE(blea::Check(t, words({4, 2, 8, 10, 3, 3}), error)) << error;
}

TEST(RuleTable, TheAssemblerRefusesTablesItCannotUse) {
    // A table line gives a name, an argument count, an outcome count and then the outcome values.
    // "a 1 2 13" thus promises two values and supplies one.
    const char* bad[] = {
        "",
        "a 1 2 13",            // one value of two
        "a 10 0",              // too many arguments
        "a 1 2 13 13",         // a value twice
        "a 0 0\na 1 0",        // a name twice
        "a 1 x",               // no count
        "9a 0 0",              // not a name
    };
    for (const char* text : bad) {
        blea::Table t;
        std::string error;
        EXPECT_FALSE(blea::ParseTable(text, t, error)) << text;
        EXPECT_FALSE(error.empty());
    }
}

// Puts a small compiled graph on disk in a test folder that the loader reaches as "PC:". Its two
// nodes log 5 and then 6, so the log shows whether a loaded file ran to its end.
class RuleFiles : public testenv::HostFolderTest {
protected:
    void SetUp() override {
        // The base class goes first because the file written below needs its folder.
        HostFolderTest::SetUp();
        init_rule_symbols(&symbols_, 1, test_rule_builtin_count, test_rule_builtins, test_rule_outcomes,
                          test_rule_outcome_count);
        std::string text, error;
        blea::Table table;
        text = ioenv::ReadText(QM_RULE_TABLE);
        ASSERT_TRUE(blea::ParseTable(text, table, error));
        ASSERT_TRUE(blea::Assemble(table, "start: note_on 5 -> 1 end\nend: note 6", code_, error)) << error;
        ioenv::WriteFile(dir_ / "sbin/Rev032/test.ble", code_);
        g_log.clear();
    }
    // A loaded file keeps a pointer to these symbols, so they must live as long as it is in use.
    RuleSymbols symbols_;
    std::vector<uint8_t> code_;
};

TEST_F(RuleFiles, AFileLoadsWholeRunsAndUnloads) {
    RuleFile f;
    ASSERT_EQ(init_rule_file(&f, "PC:sbin\\Rev032\\test.ble"), 0);
    // Initialising records the name without opening or reading anything; that is left to the load.
    EXPECT_EQ(f.handle, nullptr);
    EXPECT_EQ(f.buffer, nullptr);
    ASSERT_EQ(load_rule_file(&f, &symbols_, 77), 0);
    // The handle is needed only during the load and is closed again by the time it returns.
    EXPECT_EQ(f.handle, nullptr);
    ASSERT_EQ(f.size, code_.size());
    EXPECT_EQ(std::memcmp(f.buffer, code_.data(), code_.size()), 0);
    EXPECT_EQ(f.context.symbols, &symbols_);
    // The context points into the RuleFile itself, so a loaded one must not be copied or moved:
    // the copy's context would still refer to the original.
    EXPECT_EQ(f.context.code, &f.code);
    EXPECT_EQ(f.context.word1, 0u);
    EXPECT_EQ(f.context.user, 77u);
    EXPECT_EQ(run_decision_tree(&f.context), RULE_DONE);
    EXPECT_EQ(g_log, (std::vector<int32_t>{5, 6}));

    // Loaded already: refused, the code kept.
    uint8_t* kept = f.buffer;
    EXPECT_EQ(load_rule_file(&f, &symbols_, 1), -1);
    EXPECT_EQ(f.buffer, kept);
    EXPECT_EQ(f.context.user, 77u);

    EXPECT_EQ(unload_rule_file(&f), 0);
    EXPECT_EQ(f.buffer, nullptr);
    EXPECT_EQ(f.size, 0u);
    // After unloading, the context can still be passed to the interpreter, which reports failure
    // instead of using the old buffer.
    EXPECT_EQ(run_decision_tree(&f.context), RULE_FAILED);
    // The name survives unloading, so no new initialisation is needed before this load.
    EXPECT_EQ(load_rule_file(&f, &symbols_, 1), 0);  // and loads again
    unload_rule_file(&f);
}

TEST_F(RuleFiles, LoadFailuresLeaveTheFileUnloaded) {
    ioenv::WriteFile(dir_ / "empty.ble", {});
    // One file does not exist and the other has no bytes. Both must fail without leaving a handle
    // or buffer behind.
    for (const char* name : {"PC:missing.ble", "PC:empty.ble"}) {
        RuleFile f;
        ASSERT_EQ(init_rule_file(&f, name), 0);
        EXPECT_EQ(load_rule_file(&f, &symbols_, 0), -1) << name;
        EXPECT_EQ(f.buffer, nullptr);
        EXPECT_EQ(f.handle, nullptr);
    }
    // A handle left open is closed, and the load refused.
    RuleFile f;
    ASSERT_EQ(init_rule_file(&f, "PC:sbin\\Rev032\\test.ble"), 0);
    // Sets up a file that is already open but has no buffer, a state that init and load do not
    // leave by themselves.
    f.handle = IO_Open(f.name, 33);
    ASSERT_NE(f.handle, nullptr);
    EXPECT_EQ(load_rule_file(&f, &symbols_, 0), -1);
    EXPECT_EQ(f.handle, nullptr);
    EXPECT_EQ(f.buffer, nullptr);
}

TEST_F(RuleFiles, ANameOf127CharactersLoadsAnd128AreRefused) {
    // Names this long reach an archive member (host-file names are shorter).
    const std::string n127 = "WAD:sbin\\Rev032\\" + std::string(127 - 16 - 4, 'a') + ".ble";
    ASSERT_EQ(n127.size(), 127u);
    std::vector<uint8_t> image;
    std::string error;
    // Dropping the first four characters removes "WAD:", because the archive stores its member
    // under the path without the device name.
    ASSERT_TRUE(WadPackImage({{n127.substr(4), code_}}, {}, image, error)) << error;
    ioenv::WriteFile(dir_ / "scripts.wad", image);
    IoDriverInstance* wad = IO_InstallDriver(WAD_Driver);
    ASSERT_EQ(IO_CreateDevice("WAD:", nullptr), ENG_OK);
    const TagWord tags[] = {WAD_TAG_ARCHIVE, TAG_Ptr("PC:scripts.wad"), TAG_END};
    // The driver and the device must exist before the mount joins them. The archive itself is
    // opened through "PC:", so it has to be written to the folder first.
    ASSERT_EQ(IO_Mount("WAD:", wad, tags), ENG_OK);

    RuleFile f;
    ASSERT_EQ(init_rule_file(&f, n127.c_str()), 0);
    EXPECT_EQ(std::string(f.name), n127);
    ASSERT_EQ(load_rule_file(&f, &symbols_, 0), 0);
    EXPECT_EQ(run_decision_tree(&f.context), RULE_DONE);
    EXPECT_EQ(g_log, (std::vector<int32_t>{5, 6}));
    // The longer name is tried on a file that is still loaded, to show that a refused
    // initialisation leaves both its name and its buffer alone.
    EXPECT_EQ(init_rule_file(&f, (n127 + "x").c_str()), -1);
    EXPECT_EQ(std::string(f.name), n127);  // nothing changed
    EXPECT_NE(f.buffer, nullptr);
    unload_rule_file(&f);
}

}  // namespace
