// Scene trees on an open device: the realise, render and free walks of the
// rendering system, with the render walk's mode bits and base transform set
// as a display list sets them, and what the walk queued read back.
#pragma once
#include <vector>

#include "engine/render/device.h"
#include "engine/render/realise.h"
#include "engine/render/render_walk.h"
#include "engine/render/scene_link.h"
#include "tests/support/render_env.h"
#include "tests/support/scene_tree.h"

class SceneRenderTest : public SceneTreeTest {
protected:
    void SetUp() override {
        SceneTreeTest::SetUp();
        sys = renderenv::CreateSystem({DXTAG_CREATION_FLAGS, CF_HARDWARE, TAG_END});
        window = renderenv::MakeWindow(200, 200);
        device = new renderenv::Device(sys, {DVTAG_WINDOW, TAG_Ptr(window), DVTAG_SIZE, 32, 32, TAG_END});
        ASSERT_EQ(device->result, 0);
        dx = sys->dx;
        for (int i = 0; i < 4; i++) identity.m[i][i] = 1;
    }
    void TearDown() override {
        DX_RenderWalkReset(dx);
        // What the render walk made, as removing the scenes would give it back.
        for (uint32_t i = 0; db_ && i < db_->object_count; i++) {
            DvObject* o = &db_->objects[i];
            TRV_UnlinkNode(o, 1);
            if (TrvHandler free = sys->contexts[K3D_FREE]->visit[DV_GetClass(o)]) free(o, dx);
            if (TrvHandler free = sys->contexts[K3D_FREE]->enter[DV_GetClass(o)]) free(o, dx);
        }
        delete device;
        renderenv::DestroySystem(sys);
        DestroyWindow(window);
        SceneTreeTest::TearDown();
    }

    void Realise(const char* node) { TRV_Walk(N(node), sys->contexts[K3D_REALISE]); }
    void Free(const char* node) { TRV_Walk(N(node), sys->contexts[K3D_FREE]); }
    // The walk of one display-list node: mode bits 18 (texturing on) and the base transform.
    void Render(const char* node, const MatrixBlock* base = nullptr) {
        dx->state_key.mode = RWM_TEXTURE_ALLOWED | RWM_QUEUE_CURRENT;
        const TransformKey key{nullptr, base ? base : &identity};
        RegistryEntry* e = nullptr;
        ASSERT_EQ(REG_Insert(&e, nullptr, dx->transform_registry, &key), 1);
        DX_RenderWalkSetBase(dx, REG_PayloadAs<TransformEntry>(e));
        TRV_Walk(N(node), sys->contexts[K3D_RENDER]);
    }
    // The frame's active states in order, and the primitives queued under one.
    std::vector<StateEntry*> States() const {
        std::vector<StateEntry*> out;
        for (RegLink* l = dx->state_buckets.next; l != &dx->state_buckets; l = l->next)
            out.push_back(reinterpret_cast<StateEntry*>(l));
        return out;
    }
    static std::vector<PrimitiveKey*> Primitives(StateEntry* s) {
        std::vector<PrimitiveKey*> out;
        for (RegLink* l = s->primitives.next; l != &s->primitives; l = l->next)
            out.push_back(REG_PayloadAs<PrimitiveKey>(reinterpret_cast<RegistryEntry*>(l)));
        return out;
    }
    template <typename T>
    T* Record(const char* node) {
        return static_cast<T*>(DX_NodeRecord(N(node)));
    }

    K3dSystem* sys = nullptr;
    DxSystem* dx = nullptr;
    HWND window = nullptr;
    renderenv::Device* device = nullptr;
    MatrixBlock identity{};
};

// A square of two triangles in clip space, from its top-left corner (x0, y0) to
// its bottom-right (x1, y1) at depth z, clockwise on screen.
inline dvw::PartDesc Square(float x0, float y0, float x1, float y1, float z) {
    dvw::PartDesc p;
    p.vertices = {{x0, y0, z, 0, 0, -1, 0, 0}, {x1, y0, z, 0, 0, -1, 1, 0}, {x1, y1, z, 0, 0, -1, 1, 1},
                  {x0, y1, z, 0, 0, -1, 0, 1}};
    p.triangles = {{0, 1, 2, 0x300}, {0, 2, 3, 0x600}};
    return p;
}
