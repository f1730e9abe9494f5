// The render walk over scenes written with the .dv writer: the states,
// transforms, primitives and counters it queues, culling, quads, and a
// textured part drawn through the stand-in.
#include "engine/render/render_walk.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/render/device.h"
#include "engine/render/dx_errors.h"
#include "sysapi/ddraw_internal.h"
#include "sysapi/window_internal.h"
#include "tests/support/scene_render.h"

namespace {

using namespace dvw;

class RenderWalkTest : public SceneRenderTest {
protected:
    // A 2 x 2 paletted image and its format: index 1 red, index 2 green.
    void AddTexture(const std::string& parent, uint32_t bits) {
        // Colours keep red in the low byte, so 0x0000FF is red and 0x00FF00 green. Index 0 is
        // black and is not used by the image.
        PixelFormatDesc f;
        f.palette = {0, 0x0000FF, 0x00FF00};
        Add("fmt", kPixelFormat, PixelFormatItem(f), parent);
        // At 4 bits a byte holds two texels with the left one in the high half, so 0x12 is one
        // whole row: red, then green. At 8 bits the same picture takes four bytes.
        const std::vector<uint8_t> px =
            bits == 4 ? std::vector<uint8_t>{0x12, 0x12} : std::vector<uint8_t>{1, 2, 1, 2};
        Add("img", kImage, ImageItem(2, 2, bits, px), parent);
    }
};

TEST_F(RenderWalkTest, StatesTransformsAndPrimitives) {
    Add("root", kState, StateNodeItem(SNF_TEXTURE), "");
    AddTexture("root", 8);
    Add("t1", kTransform, TranslationItem(10, 0, 0), "root");
    Add("geom1", kGeometry, GeometryItem({Square(0, 0, 1, 1, 0)}), "root");
    Add("sub", kState, StateNodeItem(0), "root");  // no texture asked: a state of its own
    Add("t2", kTransform, TranslationItem(0, 5, 0), "sub");
    Add("geom2", kGeometry, GeometryItem({Square(0, 0, 1, 1, 0), Square(0, 0, 2, 2, 0)}), "sub");
    Add("sub2", kState, StateNodeItem(SNF_TEXTURE), "root");  // the same as the root's: shared
    Add("geom3", kGeometry, GeometryItem({Square(0, 0, 1, 1, 0)}), "sub2");
    Open();
    Realise("root");
    // The counters are globals that add up over walks, so they are zeroed just before the one
    // being measured.
    dx_polygon_count = dx_vertex_count = 0;
    Render("root");

    // Child states are walked before a group's own leaves, so the order of the queue follows sub,
    // sub2 and then the root's geometry, not the order in which the nodes were added.
    const auto states = States();
    ASSERT_EQ(states.size(), 2u);
    StateEntry* untextured = states[0];  // first used by sub, whose leaves come first
    StateEntry* textured = states[1];
    EXPECT_EQ(untextured->key.mode, RWM_TEXTURE_ALLOWED | RWM_QUEUE_CURRENT);
    EXPECT_EQ(textured->key.mode, RWM_TEXTURE_ALLOWED | RWM_QUEUE_CURRENT | RWM_TEXTURE_ASKED);
    EXPECT_EQ(untextured->key.image, Record<ImageRecord>("img"));  // inherited from the root's children
    EXPECT_FALSE(untextured->flags & SF_TEXTURED);
    EXPECT_TRUE(textured->flags & SF_TEXTURED);
    EXPECT_NE(textured->texture.handle, 0u);
    EXPECT_NE(textured->buffer.buffer, nullptr);
    // A state is the payload placed directly behind its registry entry, so stepping back by one
    // entry from the state gives the entry that the node caches.
    EXPECT_EQ(Record<StateNodeRecord>("sub")->cached, reinterpret_cast<RegistryEntry*>(untextured) - 1);
    EXPECT_EQ(Record<StateNodeRecord>("sub2")->cached, Record<StateNodeRecord>("root")->cached);

    const auto under_sub = Primitives(untextured);
    ASSERT_EQ(under_sub.size(), 2u);  // one a part
    // The two parts share one queued matrix; the pointers themselves are compared, not just the
    // values.
    EXPECT_EQ(under_sub[0]->transform, under_sub[1]->transform);
    EXPECT_FLOAT_EQ(under_sub[0]->transform->matrix.m[3][0], 10);  // local x parent: t2 then t1
    EXPECT_FLOAT_EQ(under_sub[0]->transform->matrix.m[3][1], 5);
    const auto under_root = Primitives(textured);
    ASSERT_EQ(under_root.size(), 2u);  // geom3, then the root's own geom1
    EXPECT_FLOAT_EQ(under_root[1]->transform->matrix.m[3][0], 10);
    EXPECT_FLOAT_EQ(under_root[1]->transform->matrix.m[3][1], 0);
    EXPECT_EQ(under_root[1]->buffer, Record<GeometryRecord>("geom1")->parts[0].buffer.buffer);
    // Four squares were drawn: one from geom1, two from geom2 and one from geom3. At two triangles
    // and four vertices each, that makes 8 and 16.
    EXPECT_EQ(dx_polygon_count, 8u);
    EXPECT_EQ(dx_vertex_count, 16u);

    // The stacks are back where they started.
    EXPECT_EQ(dx->stacks.transform.count, 1u);
    EXPECT_EQ(dx->stacks.image.count, 0u);
    EXPECT_EQ(dx->stacks.mode.count, 0u);
    EXPECT_EQ(dx->state_key.image, nullptr);
    EXPECT_EQ(dx->state_key.mode, RWM_TEXTURE_ALLOWED | RWM_QUEUE_CURRENT);

    // Queued primitives go back; the states leave the frame's list.
    DX_RenderWalkReset(dx);
    EXPECT_TRUE(States().empty());
    EXPECT_EQ(dx->primitive_registry->in_use, 0u);

    // Linked, the same walk is replayed to the same queue.
    TRV_LinkNode(0, N("root"), sys->contexts[K3D_RENDER], 1);
    ASSERT_NE(TRV_RecordOf(N("root")), nullptr);
    Render("root");
    ASSERT_EQ(States().size(), 2u);
    EXPECT_EQ(Primitives(States()[0]).size(), 2u);
    EXPECT_EQ(Primitives(States()[1]).size(), 2u);
    TRV_UnlinkNode(N("root"), 1);
}

TEST_F(RenderWalkTest, TexturingOffGivesUntexturedStates) {
    Add("root", kState, StateNodeItem(SNF_TEXTURE), "");
    AddTexture("root", 8);
    Add("geom", kGeometry, GeometryItem({Square(0, 0, 1, 1, 0)}), "root");
    Open();
    Realise("root");
    // The walk is started by hand so that this mode is the base. The node still asks for a
    // texture, but asking without RWM_TEXTURE_ALLOWED gives a state with no texture handle.
    dx->state_key.mode = RWM_QUEUE_CURRENT;  // render-mode word 0 without texturing
    DX_RenderWalkSetBase(dx, nullptr);
    TRV_Walk(N("root"), sys->contexts[K3D_RENDER]);
    ASSERT_EQ(States().size(), 1u);
    EXPECT_EQ(States()[0]->key.mode, RWM_QUEUE_CURRENT | RWM_TEXTURE_ASKED);
    EXPECT_FALSE(States()[0]->flags & SF_TEXTURED);
    EXPECT_EQ(States()[0]->texture.handle, 0u);
}

TEST_F(RenderWalkTest, BoxesCullWholeGroups) {
    // The results fit a view that runs from -1 to 1 in x and y, with the near plane at z = 0. A
    // box is culled only when it lies wholly outside one side. The last one has no corner inside
    // the view and must still be kept, so looking for an inside corner would not do.
    struct Case {
        float lo[3], hi[3];
        bool culled;
    } cases[] = {
        {{-0.5f, -0.5f, 0.2f}, {0.5f, 0.5f, 0.8f}, false},
        {{-0.5f, -0.5f, -2}, {0.5f, 0.5f, -1}, true},   // behind the near plane
        {{-0.5f, -0.5f, -1}, {0.5f, 0.5f, 1}, false},   // across it
        {{2, -0.5f, 0.2f}, {3, 0.5f, 0.8f}, true},      // right of the view
        {{-3, 2, 0.2f}, {3, 4, 0.8f}, true},            // above it
        {{-3, -3, 0.2f}, {3, 3, 2}, false},             // around it
    };
    for (size_t i = 0; i < std::size(cases); i++) {
        const std::string n = std::to_string(i);
        // Each box has a root of its own, because it decides for the whole group it belongs to.
        Add("root" + n, kState, StateNodeItem(0), "");
        Add("box" + n, kBox, BoxItem(cases[i].lo, cases[i].hi), "root" + n);
        Add("geom" + n, kGeometry, GeometryItem({Square(0, 0, 1, 1, 0)}), "root" + n);
    }
    Open();
    for (size_t i = 0; i < std::size(cases); i++) {
        const std::string root = "root" + std::to_string(i);
        Realise(root.c_str());
        Render(root.c_str());
        // A culled group may leave no state at all or a state without primitives; both count as
        // nothing queued.
        const size_t queued = States().empty() ? 0 : Primitives(States()[0]).size();
        EXPECT_EQ(queued, cases[i].culled ? 0u : 1u) << i;
        // Without the reset, the primitive of one case would still be queued when the next is
        // counted.
        DX_RenderWalkReset(dx);
    }
}

TEST_F(RenderWalkTest, LargePartsGetACullVolume) {
    // Spreads the vertices so that the bounding box is known: x runs from 0 to n - 1, y from 0 to
    // 6 and z from 0 to 2. One triangle is enough, as only the vertices matter here.
    auto ring = [](uint32_t n) {
        PartDesc p;
        for (uint32_t i = 0; i < n; i++) p.vertices.push_back({float(i), float(i % 7), float(i % 3), 0, 0, 1, 0, 0});
        p.triangles = {{0, 1, 2, 0x700}};
        return p;
    };
    Add("root", kState, StateNodeItem(0), "");
    Add("geom", kGeometry, GeometryItem({ring(50), ring(51)}), "root");
    Open();
    Realise("root");
    Render("root");
    GeometryRecord* g = Record<GeometryRecord>("geom");
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(g->flags & RRF_BUILT);
    D3DEXECUTEDATA small{}, large{};
    g->parts[0].buffer.buffer->GetExecuteData(&small);
    g->parts[1].buffer.buffer->GetExecuteData(&large);
    EXPECT_EQ(small.dwVertexCount, 50u);
    // The limit lies between the two parts: 50 vertices stay 50, while 51 gain the eight corners
    // of a box and become 59.
    EXPECT_EQ(large.dwVertexCount, 59u);
    // the volume is the part's bounding box, after its vertices
    D3DEXECUTEBUFFERDESC d{};
    d.dwSize = sizeof d;
    ASSERT_EQ(g->parts[1].buffer.buffer->Lock(&d), D3D_OK);
    D3DVERTEX corner;
    // A D3DVERTEX is 32 bytes, and index 58 is the last of the 59, so this is the box's far
    // corner. For 51 vertices that is (50, 6, 2).
    std::memcpy(&corner, static_cast<uint8_t*>(d.lpData) + 32 * 58, sizeof corner);
    g->parts[1].buffer.buffer->Unlock();
    EXPECT_EQ(corner.x, 50);
    EXPECT_EQ(corner.y, 6);
    EXPECT_EQ(corner.z, 2);
    EXPECT_EQ(corner.nz, 1);
}

// Also shows that a quad stops the visit of its group, and that one without the drawn flag queues
// nothing and gets no buffer.
TEST_F(RenderWalkTest, QuadsFaceTheViewAndEndTheirGroup) {
    NfQuad q{};
    q.quad_flags = QF_DRAWN;
    q.position[0] = 1;
    q.position[1] = 2;
    q.position[2] = 3;
    q.up[1] = 1;
    q.width = 2;
    q.height = 3;
    q.offset_side = -1;
    Add("root", kState, StateNodeItem(0), "");
    Add("quad", kQuad, QuadItem(q), "root");
    Add("after", kGeometry, GeometryItem({Square(0, 0, 1, 1, 0)}), "root");
    NfQuad hidden = q;
    hidden.quad_flags = 0;
    Add("root2", kState, StateNodeItem(0), "");
    Add("hidden", kQuad, QuadItem(hidden), "root2");
    Open();
    // The device keeps a pointer to this local, so it is set back to null at the end of the test,
    // before the matrix goes out of scope.
    MatrixBlock projection = identity;
    dx->view_projection = &projection;
    Realise("root");
    dx_polygon_count = dx_vertex_count = 0;
    Render("root");
    ASSERT_EQ(States().size(), 1u);
    const auto prims = Primitives(States()[0]);
    ASSERT_EQ(prims.size(), 1u);  // the geometry after the quad is not visited
    EXPECT_EQ(dx_polygon_count, 2u);
    EXPECT_EQ(dx_vertex_count, 4u);
    // Side along x, up along y, scaled to the size, the corner moved back by the offset.
    const float want[4][4] = {{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 0, 0}, {0, 2, 3, 1}};
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++) EXPECT_FLOAT_EQ(prims[0]->transform->matrix.m[i][j], want[i][j]) << i << j;
    QuadRecord* rec = Record<QuadRecord>("quad");
    EXPECT_EQ(prims[0]->buffer, rec->buffer.buffer);
    D3DEXECUTEDATA data{};
    rec->buffer.buffer->GetExecuteData(&data);
    EXPECT_EQ(data.dwVertexCount, 4u);
    DX_RenderWalkReset(dx);

    Realise("root2");
    Render("root2");
    EXPECT_TRUE(States().empty() || Primitives(States()[0]).empty());
    EXPECT_EQ(Record<QuadRecord>("hidden")->buffer.buffer, nullptr);
    dx->view_projection = nullptr;
}

TEST_F(RenderWalkTest, DeepNestingKeepsTheStacksPaired) {
    // 70 nested state nodes each with a transform: deeper than the walk's 64 entries.
    std::string parent;
    // Every level adds 1 in x, so the final translation counts the transforms that were applied.
    // Only the deepest node asks for a texture, which makes it a probe for state nodes past the
    // limit.
    for (int i = 0; i < 70; i++) {
        const std::string g = "g" + std::to_string(i);
        Add(g, kState, StateNodeItem(i == 69 ? SNF_TEXTURE : 0), parent);
        Add("t" + std::to_string(i), kTransform, TranslationItem(1, 0, 0), g);
        parent = g;
    }
    Add("geom", kGeometry, GeometryItem({Square(0, 0, 1, 1, 0)}), parent);
    Open();
    Realise("g0");
    Render("g0");
    EXPECT_EQ(dx->stacks.transform.count, 1u);
    // Pushes that find no room must still be matched by their pops. If they were not, the walk
    // would take off entries belonging to outer groups on the way back, and the counts would not
    // return to their starting values.
    EXPECT_EQ(dx->stacks.transform.overflow, 0u);
    EXPECT_EQ(dx->stacks.mode.count, 0u);
    EXPECT_EQ(dx->current_transform, dx->stacks.transform.Top());
    ASSERT_EQ(States().size(), 1u);
    const auto prims = Primitives(States()[0]);
    ASSERT_EQ(prims.size(), 1u);
    // Only the transforms that found room apply: 63 above the base.
    EXPECT_FLOAT_EQ(prims[0]->transform->matrix.m[3][0], 63);
    // The state node beyond the depth is not applied either: its texture request is lost.
    EXPECT_FALSE(States()[0]->key.mode & RWM_TEXTURE_ASKED);
}

TEST_F(RenderWalkTest, FlushedCachesAreNotUsedAgain) {
    Add("root", kState, StateNodeItem(SNF_TEXTURE), "");
    AddTexture("root", 8);
    Add("geom", kGeometry, GeometryItem({Square(0, 0, 1, 1, 0)}), "root");
    Open();
    Realise("root");
    Render("root");
    StateNodeRecord* rec = Record<StateNodeRecord>("root");
    ASSERT_NE(rec->cached, nullptr);
    // The cached entry is a bare pointer into a block that the flush frees, and a new block may
    // land at the same address. The epoch is what tells an old pointer from a new one, so it is
    // compared too.
    const uint32_t epoch = rec->cached_epoch;
    // The frame end takes no argument and works on the current device, so one has to be set here
    // and cleared before the test ends.
    current_device = &device->device;
    DX_DeviceFrameEnd();
    ASSERT_EQ(IK3d_DeviceFlushCaches(&device->device), 0);
    EXPECT_EQ(dx->state_registry->in_use, 0u);
    EXPECT_TRUE(States().empty());
    // The group's entry went back with its block: the next walk finds a new one.
    Render("root");
    ASSERT_EQ(States().size(), 1u);
    EXPECT_NE(rec->cached_epoch, epoch);
    EXPECT_EQ(rec->cached, reinterpret_cast<RegistryEntry*>(States()[0]) - 1);
    EXPECT_TRUE(States()[0]->flags & SF_TEXTURED);
    current_device = nullptr;
}

TEST_F(RenderWalkTest, NewVersionsRebuildAndOtherIdsAreRefused) {
    Add("root", kState, StateNodeItem(SNF_TEXTURE), "");
    AddTexture("root", 8);
    Add("geom", kGeometry, GeometryItem({Square(0, 0, 1, 1, 0)}), "root");
    Open();
    Realise("root");
    Render("root");
    ASSERT_EQ(States().size(), 1u);
    StateEntry* s = States()[0];
    RegistryEntry* entry = reinterpret_cast<RegistryEntry*>(s) - 1;
    IDirectDrawSurface* first = s->texture.source.surface;
    ASSERT_NE(first, nullptr);
    DX_RenderWalkReset(dx);

    // The copy has the same contents and differs only in its id, so a refusal shows that the id is
    // compared and not the image data.
    ImageRecord other = *Record<ImageRecord>("img");
    other.header.id += 1000;
    StateKey key = s->key;
    key.image = &other;
    EXPECT_EQ(REG_Compare(entry, dx->state_registry, &key), 0);
    // The image is put back first, so the texture bit is the only difference left.
    key.image = s->key.image;
    key.mode &= ~RWM_TEXTURE_ASKED;  // the texture request is part of the identity
    EXPECT_EQ(REG_Compare(entry, dx->state_registry, &key), 0);

    // Realising again raises the version, not the id, so the key still matches. The entry is kept
    // and only its texture is rebuilt.
    Realise("root");  // a new version of the image and the format
    Render("root");
    ASSERT_EQ(States().size(), 1u);
    EXPECT_EQ(States()[0], s);  // the same entry, its texture made again
    EXPECT_EQ(s->versions[0], 2u);
    EXPECT_NE(s->texture.source.surface, nullptr);
    EXPECT_NE(s->texture.handle, 0u);
    // The change marks must be gone after the rebuild, or each later walk would build the texture
    // again.
    EXPECT_EQ(s->flags & (SF_CHANGED | SF_IMAGE_CHANGED), 0u);
}

TEST_F(RenderWalkTest, TexturesAreLoadedAgainWhenTheDeviceComesBack) {
    Add("root", kState, StateNodeItem(SNF_TEXTURE), "");
    AddTexture("root", 8);
    Add("geom", kGeometry, GeometryItem({Square(0, 0, 1, 1, 0)}), "root");
    Open();
    Realise("root");
    Render("root");
    ASSERT_EQ(States().size(), 1u);
    // The surface pointer is kept to show later that the texture is loaded into the same surface
    // and not into a new one.
    IDirectDrawSurface* copy = States()[0]->texture.copy.surface;  // placed in video memory
    ASSERT_NE(copy, nullptr);
    auto texels = [&] {
        DDSURFACEDESC d{};
        d.dwSize = sizeof d;
        EXPECT_EQ(copy->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
        std::vector<uint8_t> out;
        // Rows are stepped by the pitch, which can be larger than the two bytes of a row. The
        // bytes read are palette indexes, not colours.
        for (int y = 0; y < 2; y++)
            for (int x = 0; x < 2; x++) out.push_back(static_cast<uint8_t*>(d.lpSurface)[y * d.lPitch + x]);
        copy->Unlock(d.lpSurface);
        return out;
    };
    const std::vector<uint8_t> drawn = {1, 2, 1, 2};
    EXPECT_EQ(texels(), drawn);
    DX_RenderWalkReset(dx);

    // Lost while away, restored when back: the next walk loads the texture again.
    render_suspend_count = 1;
    sysapi::LoseVideoSurfaces();
    ASSERT_EQ(IK3d_DeviceCheckActive(&device->device), 0);
    // Restoring brings back the surface's memory but not its picture. This shows that the texels
    // really were lost, so the match after the walk can only come from a new load.
    EXPECT_NE(texels(), drawn);
    Render("root");
    EXPECT_EQ(States()[0]->texture.copy.surface, copy);
    EXPECT_EQ(texels(), drawn);
}

// The 4-bit path: the image chooses the enumerated 4-bit format and draws through the stand-in.
TEST_F(RenderWalkTest, FourBitTextureDrawsThroughTheStandIn) {
    Add("root", kState, StateNodeItem(SNF_TEXTURE), "");
    AddTexture("root", 4);
    // The square spans the whole view from (-1, 1) to (1, -1), so each half of the target shows
    // one column of texels.
    Add("geom", kGeometry, GeometryItem({Square(-1, 1, 1, -1, 0.5f)}), "root");
    Open();
    Realise("root");
    Render("root");
    ASSERT_EQ(States().size(), 1u);
    StateEntry* s = States()[0];
    ASSERT_NE(s->texture.drawn, nullptr);
    DDSURFACEDESC td{};
    td.dwSize = sizeof td;
    s->texture.copy.surface->GetSurfaceDesc(&td);
    // The surface itself must have the 4-bit format; the colours below would also come out right
    // had the image been widened to 8 bits.
    EXPECT_TRUE(td.ddpfPixelFormat.dwFlags & DDPF_PALETTEINDEXED4);

    IDirect3DDevice* dev = dx->device.device;
    IDirect3DViewport* vp = nullptr;
    ASSERT_EQ(dx->d3d->CreateViewport(&vp, nullptr), D3D_OK);
    ASSERT_EQ(dev->AddViewport(vp), D3D_OK);
    // Scale 16 around the centre maps -1 to 1 onto pixels 0 to 32, the full target.
    D3DVIEWPORT v{sizeof(D3DVIEWPORT), 0, 0, 32, 32, 16, 16, 1, 1, 0, 0};
    ASSERT_EQ(vp->SetViewport(&v), D3D_OK);
    D3DRECT all{0, 0, 32, 32};
    // Depth is cleared along with the colour, so old depth values cannot hide the square.
    ASSERT_EQ(vp->Clear(1, &all, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER), D3D_OK);
    ASSERT_EQ(dev->BeginScene(), D3D_OK);
    // The state's buffer runs before its primitives, since it sets up the texture they are drawn
    // with. It holds no geometry of its own to clip.
    EXPECT_EQ(dev->Execute(s->buffer.buffer, vp, D3DEXECUTE_UNCLIPPED), D3D_OK);
    for (PrimitiveKey* p : Primitives(s)) {
        D3DMATRIX m;
        std::memcpy(m.m, p->transform->matrix.m, sizeof m.m);
        // The primitive buffers refer to the shared world matrix by handle, so it is loaded anew
        // before each one runs.
        ASSERT_EQ(dev->SetMatrix(dx->world_matrix, &m), D3D_OK);
        EXPECT_EQ(dev->Execute(p->buffer, vp, D3DEXECUTE_CLIPPED), D3D_OK);
    }
    ASSERT_EQ(dev->EndScene(), D3D_OK);
    vp->Release();

    DDSURFACEDESC bd{};
    bd.dwSize = sizeof bd;
    IDirectDrawSurface* back = device->ctx()->surfaces.back;
    ASSERT_EQ(back->Lock(nullptr, &bd, DDLOCK_WAIT, nullptr), DD_OK);
    auto at = [&](int x, int y) {
        uint16_t p;
        // A pixel is 16 bits with five for each colour. The mask drops the unused top bit, whose
        // value is not fixed, leaving 0x7C00 for full red and 0x03E0 for full green.
        std::memcpy(&p, static_cast<uint8_t*>(bd.lpSurface) + y * bd.lPitch + x * 2, 2);
        return p & 0x7FFF;
    };
    // x = 8 and x = 24 are the middles of the two halves, well away from the edge between the
    // texels at 16.
    EXPECT_EQ(at(8, 16), 0x7C00);   // left texels: index 1, red
    EXPECT_EQ(at(24, 16), 0x03E0);  // right texels: index 2, green
    back->Unlock(bd.lpSurface);
}

}  // namespace
