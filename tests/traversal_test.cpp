// The node walker: kinds, handler order, stacks and the replay of compiled walks.
#include "engine/render/traversal.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/render/scene_link.h"
#include "tests/support/scene_tree.h"

namespace {

using dvw::kBox;
using dvw::kGeometry;
using dvw::kGroup;
using dvw::kMaterial;
using dvw::kModel;
using dvw::kQuad;
using dvw::kState;
using dvw::kTransform;

// Exercises the fixed-size integer stack first, then the scene walker that relies on such stacks.
// WalkTest builds a tree by node names, opens it and makes a context whose handlers write lines
// such as "enter root" to a shared Recorder. TRV_Walk then runs the tree, and the tests compare
// the log with the expected order or with the log of another run. TRV_LinkNode compiles a node so
// that TRV_Walk replays it, whereas TRV_WalkAside still walks it. Whatever the handlers refuse,
// the context's stacks have to be empty afterwards.
TEST(IntStack, PushPopPeekAndDroppedPushes) {
    const TagWord mem[] = {0x1000301, 1 << 20, TAG_END};
    ASSERT_EQ(MEM_SetUp(mem), ENG_OK);
    IntStack* s = STK_Create(2);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(STK_IsEmpty(s), 1);
    EXPECT_EQ(STK_Pop(s), 0u);
    EXPECT_EQ(STK_Peek(s), 0u);
    EXPECT_EQ(STK_Push(5, s), 1);
    EXPECT_EQ(STK_Push(6, s), 1);
    // The push is lost but remembered. With 5 and 6 stored, the next pop answers for the lost 7
    // and returns 0, and only then do 6 and 5 come out, which keeps pushes and pops paired.
    EXPECT_EQ(STK_Push(7, s), 0);  // full: dropped
    EXPECT_EQ(STK_Top(s), 2u);
    EXPECT_EQ(STK_Pop(s), 0u);  // the pop of the dropped push pops nothing
    EXPECT_EQ(STK_Peek(s), 6u);
    EXPECT_EQ(STK_Pop(s), 6u);
    EXPECT_EQ(STK_Pop(s), 5u);
    EXPECT_EQ(STK_IsEmpty(s), 1);
    STK_Destroy(s);
    // A null stack refuses pushes and otherwise behaves as an empty one.
    EXPECT_EQ(STK_Push(1, nullptr), 0);
    EXPECT_EQ(STK_Pop(nullptr), 0u);
    EXPECT_EQ(STK_IsEmpty(nullptr), 1);
    STK_Destroy(nullptr);
    MEM_ShutDown();
}

// A context whose handlers write what they are called with.
class WalkTest : public SceneTreeTest {
protected:
    // Reaches the handlers as their untyped argument, set through TRV_SetArgument; `test` is
    // needed to turn a node back into its name.
    struct Recorder {
        WalkTest* test;
        std::vector<std::string> log;
        std::set<std::string> refuse;  // enters and tests that answer 0
    };

    static Recorder* R(void* a) { return static_cast<Recorder*>(a); }
    static int Note(const char* what, void* node, void* arg) {
        Recorder* r = R(arg);
        const std::string name = r->test->NameOf(node);
        // Logged before the answer is given, so a refused node still shows up in the log.
        r->log.push_back(std::string(what) + " " + name);
        return r->refuse.count(name) ? 0 : 1;
    }
    static int Enter(void* n, void* a) { return Note("enter", n, a); }
    static int Leave(void* n, void* a) { return Note("leave", n, a); }
    static int Visit(void* n, void* a) { return Note("visit", n, a); }
    static int State(void* n, void* a) { return Note("state", n, a); }
    static int Watch(void* n, void* a) { return Note("watch", n, a); }
    // Answers 0 whatever `refuse` holds, which ends the leaves of its group: geometry behind a
    // quad is not visited.
    static int Quad(void* n, void* a) {
        Note("quad", n, a);
        return 0;
    }

    TraversalContext* MakeContext(uint32_t replay = 1) {
        // Indexed by class: classes 4, 7, 8 and 9 get a depth of 20 and the rest stay at 0. The
        // same four are passed as the watched classes below.
        uint8_t depths[30] = {};
        for (int c : {4, 7, 8, 9}) depths[c] = 20;
        const uint32_t watched[] = {4, 8, 9, 7};
        TraversalContext* ctx = TRV_CreateContext(30, depths, 4, watched);
        for (uint32_t c : {1, 2, 3, 4, 7, 8, 9}) {
            TRV_SetEnter(c, Enter, ctx);
            TRV_SetLeave(c, Leave, ctx);
        }
        // Classes 3 and 4 log under words of their own, which tells the state and watch calls
        // before a leaf apart from the leaf's visit.
        TRV_SetVisit(3, State, ctx);
        TRV_SetVisit(4, Watch, ctx);
        TRV_SetVisit(kGeometry, Visit, ctx);
        TRV_SetVisit(kBox, Visit, ctx);
        TRV_SetVisit(kQuad, Quad, ctx);
        TRV_SetArgument(&rec, ctx);
        // 0 has the tree walked node by node; 1 lets linked groups and models be replayed.
        TRV_SetCompiledGroups(replay, ctx);
        TRV_SetCompiledModels(replay, ctx);
        TRV_SetLateBinding(1, ctx);
        contexts.push_back(ctx);
        return ctx;
    }
    void TearDown() override {
        // Contexts are destroyed before the base class takes the tree down.
        for (TraversalContext* c : contexts) TRV_DestroyContext(c);
        SceneTreeTest::TearDown();
    }
    static bool StacksEmpty(const TraversalContext* ctx) {
        for (uint32_t s = 0; s < ctx->slots; s++)
            if (!STK_IsEmpty(ctx->stacks[s])) return false;
        return true;
    }
    // Moves the log out and leaves an empty one, so the next walk starts afresh.
    std::vector<std::string> Take() { return std::exchange(rec.log, {}); }
    bool Logged(const std::string& line) const {
        return std::find(rec.log.begin(), rec.log.end(), line) != rec.log.end();
    }

    Recorder rec{this, {}, {}};
    std::vector<TraversalContext*> contexts;
};

TEST_F(WalkTest, OrderOfAGroup) {
    Add("root", kState);
    Add("geom", kGeometry, "root");  // leaves come last whatever their place
    Add("sub", kGroup, "root");
    Add("tr", kTransform, "root");
    Add("box", kBox, "root");
    Add("leaf", kGeometry, "sub");
    Add("geom2", kGeometry, "root");
    Open();
    TraversalContext* ctx = MakeContext(0);
    TRV_Walk(N("root"), ctx);
    // The watch call comes with the first leaf, which lies inside `sub`, and not when the
    // transform is entered. Leaving runs in reverse order.
    const std::vector<std::string> want = {
        "enter root", "enter tr", "visit box",                                                          // states, tests
        "enter sub", "watch tr", "state sub", "visit leaf", "leave sub",                                // sub-groups
        "state root", "visit geom", "visit geom2",  // the watched transform is visited once: no change since
        "leave tr", "leave root"};
    EXPECT_EQ(Take(), want);
    EXPECT_TRUE(StacksEmpty(ctx));
    EXPECT_EQ(trv_current_context, ctx);
}

TEST_F(WalkTest, RefusalsSkipWhatTheyShould) {
    Add("root", kState);
    Add("t1", kTransform, "root");
    Add("t2", kTransform, "root");
    Add("box", kBox, "root");
    Add("sub", kGroup, "root");
    Add("geom", kGeometry, "root");
    Add("skipped", kGroup, "sub");
    Add("inner", kGeometry, "skipped");
    Open();
    TraversalContext* ctx = MakeContext(0);

    rec.refuse = {"skipped"};  // a refused group is skipped with its leave
    TRV_Walk(N("root"), ctx);
    auto log = Take();
    EXPECT_NE(std::find(log.begin(), log.end(), "enter skipped"), log.end());
    EXPECT_EQ(std::find(log.begin(), log.end(), "leave skipped"), log.end());
    EXPECT_EQ(std::find(log.begin(), log.end(), "visit inner"), log.end());

    rec.refuse = {"box"};  // a culled box: no sub-groups, no leaves, but the states and the group are left
    TRV_Walk(N("root"), ctx);
    EXPECT_EQ(Take(), (std::vector<std::string>{"enter root", "enter t1", "enter t2", "visit box", "leave t2",
                                                "leave t1", "leave root"}));
    EXPECT_TRUE(StacksEmpty(ctx));

    rec.refuse = {"t2"};  // a refused state leaves itself and those before it
    TRV_Walk(N("root"), ctx);
    // Neither the box nor the sub-group is reached, because the refusal ends the group while its
    // states are still being entered.
    EXPECT_EQ(Take(), (std::vector<std::string>{"enter root", "enter t1", "enter t2", "leave t2", "leave t1",
                                                "leave root"}));
    EXPECT_TRUE(StacksEmpty(ctx));
}

TEST_F(WalkTest, DeepStatesStayPaired) {
    // 25 nested transforms: the class's stack holds 20.
    std::string parent;
    // Each group hangs under the one before, and the first has no parent, so all 25 transforms are
    // in force at the leaf.
    for (int i = 0; i < 25; i++) {
        const std::string g = "g" + std::to_string(i);
        Add(g, kState, parent);
        Add("t" + std::to_string(i), kTransform, g);
        parent = g;
    }
    Add("leaf", kGeometry, parent);
    Open();
    TraversalContext* ctx = MakeContext(0);
    TRV_Walk(N("g0"), ctx);
    auto log = Take();
    for (int i = 0; i < 25; i++) {
        const std::string t = "t" + std::to_string(i);
        EXPECT_EQ(std::count(log.begin(), log.end(), "enter " + t), 1) << t;
        EXPECT_EQ(std::count(log.begin(), log.end(), "leave " + t), 1) << t;
    }
    EXPECT_TRUE(StacksEmpty(ctx));
    // The five pushes beyond 20 were dropped, and their five pops paid that off before any stored
    // entry was taken.
    EXPECT_EQ(ctx->stacks[4]->dropped, 0u);
}

TEST_F(WalkTest, ReplayDoesWhatTheWalkDoes) {
    Add("root", kState);
    Add("t1", kTransform, "root");
    Add("g1", kGroup, "root");
    Add("g1_geom", kGeometry, "g1");
    Add("m1", kModel, "root");
    Add("m1_geom", kGeometry, "m1");
    Add("inner", kState, "root");
    Add("t2", kTransform, "inner");
    Add("t3", kTransform, "inner");
    Add("mat", kMaterial, "inner");
    Add("geom_a", kGeometry, "inner");
    Add("quad", kQuad, "inner");
    Add("geom_b", kGeometry, "inner");  // after the quad: never visited
    Add("culled", kState, "root");
    Add("box_culled", kBox, "culled");  // a culled box before the last test child
    Add("box_last", kBox, "culled");
    Add("geom_c", kGeometry, "culled");
    Add("nested", kState, "inner");
    Add("t4", kTransform, "nested");
    Add("geom_n", kGeometry, "nested");
    Add("geom_root", kGeometry, "root");
    Open();
    rec.refuse = {"box_culled"};
    TraversalContext* ctx = MakeContext();

    // `m1` is linked on its own before `root`, so the compiled root meets a model that already has
    // a record.
    TRV_LinkNode(0, N("m1"), ctx, 1);
    TRV_LinkNode(0, N("root"), ctx, 1);
    EXPECT_TRUE(Take().empty());  // linking runs no handler
    ASSERT_NE(TRV_RecordOf(N("root")), nullptr);
    ASSERT_NE(TRV_RecordOf(N("g1")), nullptr);  // class-1 groups inside get records of their own
    ASSERT_NE(TRV_RecordOf(N("m1")), nullptr);

    TRV_WalkAside(N("root"), ctx);  // walked, with the compiled groups inside replayed
    const auto walked = Take();
    EXPECT_TRUE(StacksEmpty(ctx));
    TRV_Walk(N("root"), ctx);  // replayed
    const auto replayed = Take();
    EXPECT_EQ(replayed, walked);
    EXPECT_TRUE(StacksEmpty(ctx));
    for (const char* absent : {"visit geom_b", "visit box_last", "visit geom_c"})
        EXPECT_EQ(std::find(walked.begin(), walked.end(), absent), walked.end()) << absent;
    // A culled box does not cost the group its leave call, hence "leave culled" in this list.
    for (const char* present : {"visit g1_geom", "visit m1_geom", "quad quad", "visit geom_n", "leave culled",
                                "visit geom_root", "leave t4"})
        EXPECT_NE(std::find(walked.begin(), walked.end(), present), walked.end()) << present;
    TRV_UnlinkNode(N("root"), 1);
    TRV_UnlinkNode(N("m1"), 1);
    // Unlinking the root also clears the record of `g1`, which was never linked by itself.
    EXPECT_EQ(DV_GetUser(N("root")), 0u);
    EXPECT_EQ(DV_GetUser(N("g1")), 0u);
    EXPECT_EQ(DV_GetUser(N("m1")), 0u);
}

TEST_F(WalkTest, DeepTestsOverflowTheSkipStackSafely) {
    // 60 nested groups, each with a test child: more than the compiler's 50 skip entries.
    std::string parent;
    for (int i = 0; i < 60; i++) {
        const std::string g = "g" + std::to_string(i);
        Add(g, kState, parent);
        Add("b" + std::to_string(i), kBox, g);
        Add("l" + std::to_string(i), kGeometry, g);
        parent = g;
    }
    Open();
    // A test that fails within the skip stack's depth: the pops of the deeper
    // groups' dropped pushes must not take its skip.
    rec.refuse = {"b45"};
    // Counting from 0, g45 is the 46th group and its skip entry still fits into the 50. Groups g46
    // to g49 fill the rest, and the ten from g50 to g59 overflow.
    TraversalContext* ctx = MakeContext();
    TRV_WalkAside(N("g0"), ctx);
    const auto walked = Take();
    EXPECT_EQ(std::find(walked.begin(), walked.end(), "visit l45"), walked.end());
    // Sub-groups come after the tests, so the failed box shuts out g46 and all below it, while g0
    // to g44 still visit their leaves.
    EXPECT_EQ(std::find(walked.begin(), walked.end(), "enter g46"), walked.end());
    TRV_LinkNode(0, N("g0"), ctx, 1);
    ASSERT_NE(TRV_RecordOf(N("g0")), nullptr);
    TRV_Walk(N("g0"), ctx);
    EXPECT_EQ(Take(), walked);
    EXPECT_TRUE(StacksEmpty(ctx));
    TRV_UnlinkNode(N("g0"), 1);
}

}  // namespace
