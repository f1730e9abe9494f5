// The test object: its mesh by kind, the state it holds in the State
// Registry, its primitive queued into the frame's flush under the view's
// matrices, and what it gives back.
#include "tools/modeprobe/test_object.h"

#include <gtest/gtest.h>

#include "engine/render/dx_stats.h"
#include "engine/render/render_walk.h"
#include "tests/support/render_frame.h"

namespace {

class TestObjectTest : public RenderFrameTest {
protected:
    void SetUp() override {
        RenderFrameTest::SetUp();
        IK3d_ViewSetPerspective(view, 1.0f, 100.0f, 1.0f);
        const Matrix4 camera = Matrix4::Translation(Vector3(0, 0, -5));  // the object 5 ahead
        IK3d_ViewSetCameraMatrix(view, &camera);
    }
    // The primitives queued this frame under each state.
    static uint32_t Queued(const StateEntry* s) {
        uint32_t n = 0;
        for (const RegLink* l = s->primitives.next; l != &s->primitives; l = l->next) ++n;
        return n;
    }
    bool Active(const StateEntry* s) {
        for (const RegLink* l = dx->state_buckets.next; l != &dx->state_buckets; l = l->next)
            if (l == &s->active) return true;
        return false;
    }
};

const float kRed[4] = {1, 0, 0, 1};

TEST_F(TestObjectTest, KindsMakeTheirMeshesAndUnknownKindsNone) {
    struct Case {
        int32_t kind;
        uint32_t vertices, triangles;
    } cases[] = {{TEST_OBJECT_FACETED, 10, 16}, {TEST_OBJECT_BOX, 8, 12}, {TEST_OBJECT_QUAD, 4, 4}, {0, 0, 0}, {4, 0, 0}};
    const uint32_t states_before = dx->state_registry->in_use;
    for (const Case& c : cases) {
        TestObject* o = nullptr;
        ASSERT_EQ(IK3d_TestObjectCreate(&o, device, c.kind, kRed, nullptr), 0) << c.kind;
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->vertex_count, c.vertices);
        EXPECT_EQ(o->triangle_count, c.triangles);
        EXPECT_EQ(o->buffer.buffer != nullptr, c.vertices > 0);
        EXPECT_EQ(o->material.colour_entry != nullptr, c.vertices > 0);
        if (o->material.colour_entry) {
            EXPECT_EQ(o->material.colour_entry->refs, 1u);
        }
        EXPECT_EQ(IK3d_TestObjectDestroy(o), 0);
        EXPECT_EQ(dx->state_registry->in_use, states_before);
    }
    // The double pyramid stands on its point after its quarter turn: the poles lie on x.
    TestObject* o = nullptr;
    ASSERT_EQ(IK3d_TestObjectCreate(&o, device, TEST_OBJECT_FACETED, kRed, nullptr), 0);
    EXPECT_NEAR(o->vertices[0].x, 1.0f, 1e-6);
    EXPECT_NEAR(o->vertices[0].y, 0.0f, 1e-6);
    EXPECT_NEAR(o->vertices[9].x, -1.0f, 1e-6);
    IK3d_TestObjectDestroy(o);
    IK3d_TestObjectDestroy(nullptr);
    EXPECT_EQ(IK3d_TestObjectCreate(nullptr, device, 1, kRed, nullptr), -1);
}

TEST_F(TestObjectTest, DrawingQueuesAPrimitiveUnderItsStateAndTheFlushDrawsIt) {
    TestObject* o = nullptr;
    const TagWord tags[] = {0x1000099, 7, 5, TAG_END};  // read, and not understood
    ASSERT_EQ(IK3d_TestObjectCreate(&o, device, TEST_OBJECT_BOX, kRed, tags), 0);
    auto* state = REG_PayloadAs<StateEntry>(o->material.colour_entry);

    // Outside a view nothing is queued.
    EXPECT_EQ(IK3d_TestObjectDraw(o), 0);
    EXPECT_EQ(Queued(state), 0u);

    dx_polygon_count = dx_vertex_count = 0;
    ASSERT_EQ(IK3d_DeviceBegin(device), 0);
    ASSERT_EQ(IK3d_ViewBegin(view), 0);
    ASSERT_EQ(IK3d_ViewClear(), 0);
    ASSERT_EQ(IK3d_DisplayListBegin(list), 0);
    EXPECT_EQ(IK3d_TestObjectDraw(o), 0);
    const Matrix4 right = Matrix4::Translation(Vector3(1.5f, 0, 0));
    IK3d_ViewSetModelMatrix(view, &right);
    EXPECT_EQ(IK3d_TestObjectDraw(o), 0);
    EXPECT_TRUE(Active(state));
    ASSERT_EQ(Queued(state), 2u);
    // Each under the composition it was drawn with.
    const auto* first = REG_PayloadAs<PrimitiveKey>(reinterpret_cast<RegistryEntry*>(state->primitives.next));
    const auto* second = REG_PayloadAs<PrimitiveKey>(reinterpret_cast<RegistryEntry*>(state->primitives.next->next));
    EXPECT_NE(first->transform, second->transform);
    EXPECT_EQ(first->buffer, o->buffer.buffer);
    EXPECT_EQ(dx_polygon_count, 24u);
    EXPECT_EQ(dx_vertex_count, 16u);
    ASSERT_EQ(IK3d_DisplayListEnd(), 0);
    ASSERT_EQ(IK3d_ViewDrawDisplayList(list), 0);
    EXPECT_EQ(Queued(state), 0u);
    EXPECT_FALSE(Active(state));
    ASSERT_EQ(IK3d_ViewEnd(), 0);
    ASSERT_EQ(IK3d_DeviceEnd(), 0);

    // Red in the middle (the first box) and to its right (the second), not at the edge.
    for (uint16_t p : {At(kWidth / 2, kHeight / 2), At(kWidth / 2 + 20, kHeight / 2)}) {
        EXPECT_GT(Red(p), 20);
        EXPECT_GT(Red(p), Green(p) + 10);
    }
    EXPECT_LT(Red(At(1, 1)), 10);
    IK3d_TestObjectDestroy(o);
}

TEST_F(TestObjectTest, AFlushedRegistryGivesTheObjectANewState) {
    TestObject* o = nullptr;
    ASSERT_EQ(IK3d_TestObjectCreate(&o, device, TEST_OBJECT_QUAD, kRed, nullptr), 0);
    // The held state keeps the registry from emptying; once it is dropped a
    // draw enters the object anew.
    DX_StateEntryDrop(dx, &o->material.colour_entry);
    EXPECT_EQ(IK3d_DeviceFlushCaches(device), 0);
    ASSERT_EQ(IK3d_DeviceBegin(device), 0);
    ASSERT_EQ(IK3d_ViewBegin(view), 0);
    ASSERT_EQ(IK3d_DisplayListBegin(list), 0);
    EXPECT_EQ(IK3d_TestObjectDraw(o), 0);
    ASSERT_NE(o->material.colour_entry, nullptr);
    EXPECT_EQ(Queued(REG_PayloadAs<StateEntry>(o->material.colour_entry)), 1u);
    IK3d_DisplayListEnd();
    IK3d_ViewDrawDisplayList(list);
    IK3d_ViewEnd();
    IK3d_DeviceEnd();
    IK3d_TestObjectDestroy(o);
    EXPECT_EQ(IK3d_DeviceFlushCaches(device), 0);
}

}  // namespace
