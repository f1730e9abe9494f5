// Model sets: the models of a database, the display order of digits and the
// operations applied by index or to all.
#include "engine/render/model_set.h"

#include <gtest/gtest.h>

#include "engine/render/realise.h"
#include "tests/support/render_frame.h"

namespace {

using namespace dvw;

class ModelSetTest : public RenderFrameTest {
protected:
    // A database of three models (or groups), each a state with one triangle.
    void WriteModels(const std::string& file, uint16_t cls) {
        // The class is a parameter so that the same tree can be written with models or with plain
        // groups at the top. Each top object links to one state, and the state to one geometry.
        dvw::Database db(2);
        for (const char* name : {"m0", "m1", "m2"}) {
            const int32_t m = AddGroup(db, cls, name);
            const int32_t s = AddNode(db, kState, StateNodeItem(0), std::string(name) + ".s");
            db.Link(m, s);
            PartDesc p;
            p.vertices = {{0, 1, -50, 0, 0, 1, 0, 0}, {1, 0, -50, 0, 0, 1, 0, 0}, {-1, 0, -50, 0, 0, 1, 0, 0}};
            p.triangles = {{0, 1, 2, 0x700}};
            // Every model gets a geometry node of its own rather than a shared one. Drawn relies
            // on this: it tells the models apart by the buffer their geometry uses.
            db.Link(s, AddNode(db, kGeometry, GeometryItem({p}), std::string(name) + ".g"));
        }
        WriteDatabase(file, db);
    }
    // The models added to the display list, in order.
    std::vector<DvObject*> Drawn(ModelList* models, int32_t index) {
        // The device, the view and the display list are begun in that order and ended in reverse.
        // The list's contents are read in between, after the apply and before the list is closed
        // and drawn.
        std::vector<DvObject*> out;
        EXPECT_EQ(IK3d_DeviceBegin(device), 0);
        EXPECT_EQ(IK3d_ViewBegin(view), 0);
        EXPECT_EQ(IK3d_DisplayListBegin(list), 0);
        dx_polygon_count = 0;
        EXPECT_EQ(APP_ModelSetApply(APP_MODEL_DRAW, models, index, sys), 1);
        // Both lists are rings with a head that is not an entry: a walk ends on coming back to the
        // head, and an empty ring skips the body. The cast needs the link to be at the start of
        // StateEntry.
        for (RegLink* l = dx->state_buckets.next; l != &dx->state_buckets; l = l->next) {
            auto* s = reinterpret_cast<StateEntry*>(l);
            for (RegLink* p = s->primitives.next; p != &s->primitives; p = p->next) {
                const auto* key = REG_PayloadAs<PrimitiveKey>(reinterpret_cast<RegistryEntry*>(p));
                for (uint32_t m = 0; m < models->count; m++) {
                    DvChildIter it;
                    DvObject* state = DV_FirstChild(models->models[m], &it);
                    DvObject* geom = DV_FirstChild(state, &it);
                    auto* g = static_cast<GeometryRecord*>(DX_NodeRecord(geom));
                    // The path from a model is its first state, then that state's first geometry.
                    // A geometry without a record matches nothing, and a primitive whose buffer
                    // belongs to none of the models is left out of the result.
                    if (g && g->parts[0].buffer.buffer == key->buffer) out.push_back(models->models[m]);
                }
            }
        }
        EXPECT_EQ(IK3d_DisplayListEnd(), 0);
        EXPECT_EQ(IK3d_ViewDrawDisplayList(list), 0);
        EXPECT_EQ(IK3d_ViewEnd(), 0);
        EXPECT_EQ(IK3d_DeviceEnd(), 0);
        return out;
    }
    void TearDown() override {
        if (set) {
            // The models leave the scene while the view and the database still exist, and the set
            // closes before the base class takes the rest down.
            APP_ModelSetApply(APP_MODEL_SCENE_REMOVE, set->list, -1, sys);
            set->initialised = 0;  // the fixture shuts the object database down
            APP_ModelSetClose(&set);
        }
        RenderFrameTest::TearDown();
    }
    ModelSet* set = nullptr;
};

TEST_F(ModelSetTest, OrdersOfDigitsPickTheModels) {
    WriteModels("models", kModel);
    ASSERT_EQ(APP_ModelSetOpen(&set, "models", nullptr, "2x9"), 1);
    ModelList* l = set->list;
    ASSERT_EQ(l->count, 3u);
    ASSERT_EQ(l->order_length, 3u);
    // Each character keeps its place in the order. "2" names model 2, "x" is no digit and "9" lies
    // beyond the three models, so the last two become -1 and draw nothing.
    EXPECT_EQ(l->order[0], 2);
    EXPECT_EQ(l->order[1], -1);
    EXPECT_EQ(l->order[2], -1);
    APP_ModelSetApply(APP_MODEL_SCENE_ADD, l, -1, sys);
    EXPECT_EQ(Drawn(l, -1), (std::vector<DvObject*>{l->models[2]}));
    // With an order present the index is a position in it, not a model number: position 0 holds
    // model 2, and position 1 holds -1.
    EXPECT_EQ(Drawn(l, 0), (std::vector<DvObject*>{l->models[2]}));
    EXPECT_TRUE(Drawn(l, 1).empty());
    EXPECT_TRUE(Drawn(l, 3).empty());  // outside the order array
    EXPECT_TRUE(Drawn(l, 1000).empty());
    // Without a list current, every add is refused and the apply still answers 1.
    EXPECT_EQ(APP_ModelSetApply(APP_MODEL_DRAW, l, -1, sys), 1);
    EXPECT_EQ(APP_ModelSetApply(7, l, 0, sys), 1);
}

TEST_F(ModelSetTest, ModelsInClassOrderWithoutAnOrderString) {
    WriteModels("models", kModel);
    ASSERT_EQ(APP_ModelSetOpen(&set, "models", nullptr, "20"), 1);
    ModelList* l = set->list;
    APP_ModelSetApply(APP_MODEL_SCENE_ADD, l, -1, sys);
    EXPECT_EQ(Drawn(l, -1), (std::vector<DvObject*>{l->models[2], l->models[0]}));
    APP_ModelSetApply(APP_MODEL_SCENE_REMOVE, l, -1, sys);
    // The set is closed by hand, in the same steps as TearDown, so that another can be opened into
    // the same member.
    set->initialised = 0;
    APP_ModelSetClose(&set);
    EXPECT_EQ(set, nullptr);

    ASSERT_EQ(APP_ModelSetOpen(&set, "models", nullptr, nullptr), 1);
    // The list pointer must be fetched again, because the old one belonged to the set just closed.
    // Without an order array the index names the model directly.
    l = set->list;
    EXPECT_EQ(l->order, nullptr);
    APP_ModelSetApply(APP_MODEL_SCENE_ADD, l, -1, sys);
    EXPECT_EQ(Drawn(l, -1).size(), 3u);
    EXPECT_EQ(Drawn(l, 1), (std::vector<DvObject*>{l->models[1]}));
    EXPECT_TRUE(Drawn(l, 3).empty());
}

TEST_F(ModelSetTest, GroupsStandInForModelsAndRootsAreFoundByName) {
    WriteModels("groups", kGroup);
    ASSERT_EQ(APP_ModelSetOpen(&set, "groups", nullptr, nullptr), 1);
    EXPECT_EQ(set->list->count, 3u);
    EXPECT_EQ(DV_GetClass(set->list->models[0]), 1u);
    set->initialised = 0;
    APP_ModelSetClose(&set);

    ASSERT_EQ(APP_ModelSetOpen(&set, "groups", "m1", nullptr), 1);
    ASSERT_EQ(set->list->count, 1u);
    EXPECT_EQ(set->list->models[0], DV_FindByName(set->db, "m1", 1));
    set->initialised = 0;
    APP_ModelSetClose(&set);

    // A pointer that is neither null nor usable shows that a failed open really writes null
    // instead of leaving the caller's value alone.
    ModelSet* none = reinterpret_cast<ModelSet*>(1);
    EXPECT_EQ(APP_ModelSetOpen(&none, "groups", "m9", nullptr), 0);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(APP_ModelSetOpen(&none, "missing", nullptr, nullptr), 0);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(APP_ModelSetClose(&none), 1);
    EXPECT_EQ(KvInitialize(), 1);  // the fixture's object database still works
}

}  // namespace
