// The scene link: which nodes get compiled records, how nested groups are
// referred to, and what unlinking gives back.
#include "engine/render/scene_link.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/scene_tree.h"

namespace {

using dvw::kGeometry;
using dvw::kGroup;
using dvw::kModel;
using dvw::kState;
using dvw::kTransform;

class LinkTest : public SceneTreeTest {
protected:
    static int Visit(void* n, void* a) {
        auto* t = static_cast<LinkTest*>(a);
        t->log.push_back(t->NameOf(n));
        return 1;
    }
    TraversalContext* Context(bool models, bool handlers = true) {
        ctx = TRV_CreateContext(30, nullptr, 0, nullptr);
        if (handlers) TRV_SetVisit(kGeometry, Visit, ctx);
        TRV_SetArgument(this, ctx);
        TRV_SetCompiledGroups(1, ctx);
        TRV_SetCompiledModels(models ? 1 : 0, ctx);
        TRV_SetLateBinding(1, ctx);
        return ctx;
    }
    void TearDown() override {
        TRV_DestroyContext(ctx);
        SceneTreeTest::TearDown();
    }
    std::vector<std::string> Replay(const std::string& node) {
        log.clear();
        TRV_Walk(N(node), ctx);
        return log;
    }
    TraversalContext* ctx = nullptr;
    std::vector<std::string> log;
};

TEST_F(LinkTest, AGroupWithoutHandlersGetsNoRecord) {
    Add("g", kGroup);
    Add("t", kTransform, "g");
    Open();
    Context(true, false);
    TRV_LinkNode(0, N("g"), ctx, 1);
    EXPECT_EQ(DV_GetUser(N("g")), 0u);
    TRV_LinkNode(0, N("t"), ctx, 1);  // not a group: nothing
    EXPECT_EQ(DV_GetUser(N("t")), 0u);
}

TEST_F(LinkTest, ModelsWithoutModelReplayAreMarkedOnly) {
    Add("m", kModel);
    Add("g", kGroup, "m");
    Add("geom", kGeometry, "g");
    Open();
    Context(false);
    TRV_LinkNode(0, N("m"), ctx, 1);
    EXPECT_EQ(DV_GetUser(N("m")), TRV_LINKED_UNCOMPILED);
    EXPECT_NE(TRV_RecordOf(N("g")), nullptr);  // with recurse, its groups are linked
    EXPECT_EQ(Replay("m"), std::vector<std::string>{"geom"});
    TRV_UnlinkNode(N("m"), 1);
    EXPECT_EQ(DV_GetUser(N("m")), 0u);
    EXPECT_EQ(DV_GetUser(N("g")), 0u);
}

TEST_F(LinkTest, RelinkingAReferredGroupChangesTheParentsReplay) {
    Add("root", kState);
    Add("g", kGroup, "root");
    Add("a", kGeometry, "g");
    Add("p", kGroup, "root");  // a class-1 group inside a class-1 group is part of its record
    Add("c", kGroup, "p");
    Add("b", kGeometry, "c");
    Open();
    Context(true);
    TRV_LinkNode(0, N("root"), ctx, 1);
    CompiledRecord* root = TRV_RecordOf(N("root"));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Replay("root"), (std::vector<std::string>{"a", "b"}));

    // Both g and c get a new child and are relinked; the root is not.
    for (const char* group : {"g", "c"}) {
        DvObject* extra = DV_NewChild(N(group), 0, kGeometry);
        ASSERT_NE(extra, nullptr);
        TRV_UnlinkNode(N(group), 1);
        TRV_LinkNode(0, N(group), ctx, 0);
    }
    EXPECT_EQ(TRV_RecordOf(N("root")), root);
    // g is referred to by node: its new child shows. c was inlined into p's record: it does not.
    EXPECT_EQ(Replay("root"), (std::vector<std::string>{"?", "a", "b"}));  // a new child comes first
    EXPECT_EQ(Replay("c"), (std::vector<std::string>{"?", "b"}));

    TRV_UnlinkNode(N("root"), 1);
    for (const char* n : {"root", "g", "p", "c"}) EXPECT_EQ(DV_GetUser(N(n)), 0u) << n;
}

}  // namespace
