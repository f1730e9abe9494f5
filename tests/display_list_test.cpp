// Display lists and the frame flush, checked on the calls the device receives
// and on the pictures the stand-in draws from .dv scenes.
#include "engine/render/display_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "engine/render/device.h"
#include "engine/render/render_walk.h"
#include "tools/dvwrite/park.h"
#include "tests/support/recording_device.h"
#include "tests/support/render_frame.h"

namespace {

using namespace dvw;

// A square in view space around (cx, cy) at depth z, clockwise as the camera
// sees it, with its normal towards the camera unless turned by `tilt` radians
// about the y axis.
PartDesc Facing(float cx, float cy, float half, float z, float tilt = 0) {
    const float nx = std::sin(tilt), nz = std::cos(tilt);
    PartDesc p;
    p.vertices = {{cx - half, cy + half, z, nx, 0, nz, 0, 0},
                  {cx + half, cy + half, z, nx, 0, nz, 1, 0},
                  {cx + half, cy - half, z, nx, 0, nz, 1, 1},
                  {cx - half, cy - half, z, nx, 0, nz, 0, 1}};
    p.triangles = {{0, 1, 2, 0x300}, {0, 2, 3, 0x600}};
    return p;
}

PartDesc Reversed(PartDesc p) {
    for (NfTriangle& t : p.triangles) std::swap(t.v1, t.v3);
    return p;
}

MaterialDesc Colour(float r, float g, float b, float a = 1) {
    MaterialDesc m;
    const float c[4] = {r, g, b, a};
    for (int i = 0; i < 4; i++) {
        m.diffuse[i] = c[i];
        m.emissive[i] = 0;
        m.ambient[i] = 0;
    }
    return m;
}

// The render states a state buffer sets, by state.
std::map<DWORD, DWORD> RenderStates(IDirect3DExecuteBuffer* b) {
    std::map<DWORD, DWORD> out;
    D3DEXECUTEDATA data{};
    b->GetExecuteData(&data);
    D3DEXECUTEBUFFERDESC desc{};
    desc.dwSize = sizeof desc;
    if (b->Lock(&desc) != D3D_OK) return out;
    const auto* base = static_cast<const uint8_t*>(desc.lpData);
    for (size_t at = data.dwInstructionOffset; at + 4 <= data.dwInstructionOffset + data.dwInstructionLength;) {
        D3DINSTRUCTION ins;
        std::memcpy(&ins, base + at, sizeof ins);
        at += sizeof ins;
        if (ins.bOpcode == D3DOP_EXIT) break;
        for (WORD i = 0; i < ins.wCount; i++, at += ins.bSize) {
            if (ins.bOpcode != D3DOP_STATERENDER) continue;
            D3DSTATE s;
            std::memcpy(&s, base + at, sizeof s);
            out[s.dwState] = s.dwArg[0];
        }
    }
    b->Unlock();
    return out;
}

class DisplayListTest : public RenderFrameTest {
protected:
    // A state group of one colour holding squares.
    void Group(const std::string& name, const MaterialDesc& m, const std::vector<PartDesc>& parts,
               const std::string& transform_name = "") {
        Add(name, kState, StateNodeItem(0), "");
        Add(name + ".m", kMaterial, MaterialItem(m), name);
        std::string parent = name;
        if (!transform_name.empty()) {
            Add(transform_name, kTransform, TranslationItem(0, 0, 0), name);
            Add(name + ".inner", kState, StateNodeItem(0), name);
            parent = name + ".inner";
        }
        Add(name + ".g", kGeometry, GeometryItem(parts), parent);
    }
    std::vector<StateEntry*> States() const {
        std::vector<StateEntry*> out;
        for (RegLink* l = dx->state_buckets.next; l != &dx->state_buckets; l = l->next)
            out.push_back(reinterpret_cast<StateEntry*>(l));
        return out;
    }
    // Begins a frame and adds the nodes, leaving the list to be drawn.
    void BeginAndAdd(const std::vector<const char*>& nodes) {
        ASSERT_EQ(IK3d_DeviceBegin(device), 0);
        ASSERT_EQ(IK3d_ViewBegin(view), 0);
        ASSERT_EQ(IK3d_DisplayListBegin(list), 0);
        for (const char* n : nodes) ASSERT_EQ(IK3d_DisplayListAddNode(N(n)), 0);
        ASSERT_EQ(IK3d_DisplayListEnd(), 0);
    }
    void DrawAndEnd() {
        ASSERT_EQ(IK3d_ViewDrawDisplayList(list), 0);
        ASSERT_EQ(IK3d_ViewEnd(), 0);
        ASSERT_EQ(IK3d_DeviceEnd(), 0);
    }
    void ExpectNothingQueued() {
        EXPECT_TRUE(States().empty());
        EXPECT_EQ(dx->primitive_registry->in_use, 0u);
    }
};

TEST_F(DisplayListTest, StateBufferCarriesOnlyWhatChanged) {
    Group("a", Colour(1, 0, 0), {Facing(0, 0, 5, -100)});
    Open();
    AddToScene("a");
    RecordingDevice rec(dx);
    Frame({"a"});
    IDirect3DExecuteBuffer* states = list->driver->states;
    ASSERT_NE(states, nullptr);
    ASSERT_FALSE(rec.Executed().empty());
    EXPECT_EQ(rec.Executed()[0], states);  // the device open marked the states dirty
    auto first = RenderStates(states);
    EXPECT_EQ(first.size(), 10u + 10u + 5u);
    EXPECT_EQ(first[D3DRENDERSTATE_CULLMODE], static_cast<DWORD>(D3DCULL_CCW));
    EXPECT_EQ(first[D3DRENDERSTATE_SHADEMODE], static_cast<DWORD>(D3DSHADE_FLAT));
    EXPECT_EQ(first[D3DRENDERSTATE_FILLMODE], static_cast<DWORD>(D3DFILL_SOLID));
    EXPECT_EQ(first[D3DRENDERSTATE_ZENABLE], 1u);
    EXPECT_EQ(render_state_dirty, 0u);

    // An unchanged word sends no state buffer.
    rec.calls.clear();
    Frame({"a"});
    for (IDirect3DExecuteBuffer* b : rec.Executed()) EXPECT_NE(b, states);
    // A word set to what it was sends an empty one.
    rec.calls.clear();
    IK3d_RenderModeSet(0, RMODE_ZBUFFER);
    Frame({"a"});
    EXPECT_EQ(rec.Executed()[0], states);
    EXPECT_TRUE(RenderStates(states).empty());

    // Wireframe alone sends FILLMODE only.
    rec.calls.clear();
    IK3d_RenderModeToggle(0, RMODE_WIREFRAME);
    Frame({"a"});
    EXPECT_EQ(rec.Executed()[0], states);
    const auto wire = RenderStates(states);
    ASSERT_EQ(wire.size(), 1u);
    EXPECT_EQ(wire.at(D3DRENDERSTATE_FILLMODE), static_cast<DWORD>(D3DFILL_WIREFRAME));
    IK3d_RenderModeToggle(0, RMODE_WIREFRAME);
    Frame({"a"});
    EXPECT_EQ(RenderStates(states).at(D3DRENDERSTATE_FILLMODE), static_cast<DWORD>(D3DFILL_SOLID));

    // Fog values go when they change, and the colour comes from the fog bit's attribute.
    float fog_colour[4] = {10, 20, 30, 0};
    render_mode_attributes[0][IK3d_RenderModeBitSlot(RMODE_FOG)] = fog_colour;
    const FogSettings fog_before = fog_settings;
    fog_settings.end = 5000;
    IK3d_RenderModeSet(0, RMODE_FOG);
    Frame({"a"});
    const auto fog = RenderStates(states);
    EXPECT_EQ(fog.size(), 3u);
    EXPECT_EQ(fog.at(D3DRENDERSTATE_FOGENABLE), 1u);
    EXPECT_EQ(fog.at(D3DRENDERSTATE_FOGCOLOR), 10u << 16 | 20u << 8 | 30u);
    EXPECT_TRUE(fog.count(D3DRENDERSTATE_FOGTABLEEND));
    render_mode_attributes[0][IK3d_RenderModeBitSlot(RMODE_FOG)] = nullptr;
    fog_settings = fog_before;
}

TEST_F(DisplayListTest, AFailedStateBuildKeepsTheStatesDirty) {
    Group("a", Colour(1, 0, 0), {Facing(0, 0, 5, -100)});
    Open();
    AddToScene("a");
    {
        RecordingDevice rec(dx);
        rec.fail_create_buffer = true;
        Frame({"a"});
        EXPECT_EQ(list->driver->states, nullptr);
        EXPECT_EQ(render_state_dirty, 1u);
    }
    RecordingDevice rec(dx);
    Frame({"a"});
    ASSERT_NE(list->driver->states, nullptr);
    EXPECT_EQ(rec.Executed()[0], list->driver->states);
    EXPECT_EQ(RenderStates(list->driver->states).size(), 25u);  // built anew, with the fixed states
    EXPECT_EQ(render_state_dirty, 0u);
}

TEST_F(DisplayListTest, TranslucentStatesAreDrawnAfterEveryOpaqueOne) {
    Group("glass", Colour(0, 0, 1, 0.5f), {Facing(0, 0, 5, -90)});
    Group("red", Colour(1, 0, 0), {Facing(-4, 0, 3, -100)});
    Group("green", Colour(0, 1, 0), {Facing(4, 0, 3, -100)});
    Open();
    for (const char* n : {"glass", "red", "green"}) AddToScene(n);
    RecordingDevice rec(dx);
    BeginAndAdd({"glass", "red", "green"});
    const auto states = States();
    ASSERT_EQ(states.size(), 3u);
    ASSERT_TRUE(states[0]->flags & SF_TRANSLUCENT);  // first used
    IDirect3DExecuteBuffer* glass = states[0]->buffer.buffer;
    IDirect3DExecuteBuffer* red = states[1]->buffer.buffer;
    IDirect3DExecuteBuffer* green = states[2]->buffer.buffer;
    rec.calls.clear();
    DrawAndEnd();
    std::vector<IDirect3DExecuteBuffer*> order;
    for (IDirect3DExecuteBuffer* b : rec.Executed())
        if (b == glass || b == red || b == green) order.push_back(b);
    EXPECT_EQ(order, (std::vector<IDirect3DExecuteBuffer*>{red, green, glass}));
    ExpectNothingQueued();
    EXPECT_EQ(rec.calls.front().kind, RecordingDevice::kBeginScene);
    EXPECT_EQ(rec.calls.back().kind, RecordingDevice::kEndScene);
}

TEST_F(DisplayListTest, OneSetMatrixPerTransformStamp) {
    Group("one", Colour(1, 0, 0), {Facing(-4, 0, 1, -100), Facing(0, 0, 1, -100), Facing(4, 0, 1, -100)}, "t1");
    Open();
    AddToScene("one");
    RecordingDevice rec(dx);
    Frame({"one"});
    EXPECT_EQ(rec.Count(RecordingDevice::kSetMatrix), 1u);
    EXPECT_EQ(rec.calls.size(), 1u + 1u + 1u + 3u + 1u + 1u);  // begin, states, state, matrix, parts, end

    // The same tree added twice: each walk composes its own transform.
    rec.calls.clear();
    Frame({"one", "one"});
    EXPECT_EQ(rec.Count(RecordingDevice::kSetMatrix), 2u);
    EXPECT_EQ(rec.Count(RecordingDevice::kExecute), 1u + 6u);
}

TEST_F(DisplayListTest, AFailedBeginSceneGivesTheQueueBack) {
    Group("a", Colour(1, 0, 0), {Facing(0, 0, 5, -100)});
    Open();
    AddToScene("a");
    {
        RecordingDevice rec(dx);
        rec.fail_begin_scene = true;
        BeginAndAdd({"a"});
        ASSERT_EQ(States().size(), 1u);
        StateEntry* s = States()[0];
        DrawAndEnd();
        ExpectNothingQueued();
        EXPECT_FALSE(REG_ListNotEmpty(&s->primitives));
        EXPECT_EQ(s->active.next, &s->active);
        EXPECT_EQ(rec.Count(RecordingDevice::kExecute), 0u);
    }
    Frame({"a"});
    EXPECT_EQ(Red(At(32, 32)), 28);
}

TEST_F(DisplayListTest, ASuspensionBeforeTheFlushGivesTheQueueBack) {
    Group("a", Colour(1, 0, 0), {Facing(0, 0, 5, -100)});
    Open();
    AddToScene("a");
    RecordingDevice rec(dx);
    BeginAndAdd({"a"});
    ASSERT_EQ(States().size(), 1u);
    DX_RenderingSuspend();
    DrawAndEnd();
    ExpectNothingQueued();
    EXPECT_EQ(rec.Count(RecordingDevice::kBeginScene), 0u);

    // While suspended nothing is queued at all.
    ASSERT_EQ(IK3d_DeviceBegin(device), 0);  // the check finds the window back: rendering resumes
    ASSERT_EQ(IK3d_ViewBegin(view), 0);
    ASSERT_EQ(IK3d_DisplayListBegin(list), 0);
    DX_RenderingSuspend();
    ASSERT_EQ(IK3d_DisplayListAddNode(N("a")), 0);
    ExpectNothingQueued();
    ASSERT_EQ(IK3d_DisplayListEnd(), 0);
    DrawAndEnd();
    Frame({"a"});
    EXPECT_EQ(Red(At(32, 32)), 28);
}

// Pictures through the whole path: faces towards the camera are clockwise on
// screen, shading is flat, and a face turned to the camera is fully lit.
TEST_F(DisplayListTest, LitFacesCullingAndTextures) {
    Group("lit", Colour(1, 0, 0), {Facing(-18, 18, 6, -100)});
    Group("turned", Colour(0, 1, 0), {Facing(18, 18, 6, -100, 1.0471976f)});  // 60 degrees: half the light
    Group("back", Colour(1, 1, 1), {Reversed(Facing(-18, -18, 6, -100))});
    Add("tex", kState, StateNodeItem(SNF_TEXTURE), "");
    PixelFormatDesc f;
    f.palette = {0, 0x0000FF, 0x00FF00, 0xFF0000};
    Add("tex.f", kPixelFormat, PixelFormatItem(f), "tex");
    Add("tex.i", kImage, ImageItem(2, 2, 8, {1, 2, 3, 1}), "tex");
    MaterialDesc white;
    Add("tex.m", kMaterial, MaterialItem(white), "tex");
    Add("tex.g", kGeometry, GeometryItem({Facing(18, -18, 6, -100)}), "tex");
    Open();
    for (const char* n : {"lit", "turned", "back", "tex"}) AddToScene(n);
    Frame({"lit", "turned", "back", "tex"});
    Save("display_list_faces.ppm");

    // Screen x = 32 + 32 x / (100 tan 15 degrees): the squares' centres lie at 10 and 54.
    const uint16_t lit = At(10, 10), turned = At(54, 10), back = At(10, 54);
    EXPECT_EQ(lit, (28 << 10)) << std::hex << lit;  // 0.9 of full red: the light's colour
    EXPECT_EQ(Green(turned), 14) << std::hex << turned;
    EXPECT_EQ(Red(turned) | Blue(turned), 0);
    EXPECT_EQ(back, At(32, 32));       // culled: the background
    EXPECT_EQ(back, (2 << 5) | 2);     // (0, 0.08, 0.08)
    // Texels modulated by a white, fully lit material: palette red, green, blue.
    EXPECT_EQ(At(50, 50), 0x7C00);
    EXPECT_EQ(At(58, 50), 0x03E0);
    EXPECT_EQ(At(50, 58), 0x001F);
    // Flat: one colour across each face.
    for (int y = 6; y < 15; y++)
        for (int x = 6; x < 15; x++) ASSERT_EQ(At(x, y), lit) << x << "," << y;
}

TEST_F(DisplayListTest, AddingWithoutAListIsRefused) {
    Group("a", Colour(1, 0, 0), {Facing(0, 0, 5, -100)});
    Open();
    AddToScene("a");
    EXPECT_EQ(IK3d_DisplayListAddNode(N("a")), -1);
    ASSERT_EQ(IK3d_DeviceBegin(device), 0);
    ASSERT_EQ(IK3d_ViewBegin(view), 0);
    EXPECT_EQ(IK3d_DisplayListAddNode(N("a")), -1);
    EXPECT_EQ(IK3d_ViewDrawDisplayList(nullptr), -1);
    ASSERT_EQ(IK3d_ViewEnd(), 0);
    EXPECT_EQ(IK3d_ViewDrawDisplayList(list), -1);
    ASSERT_EQ(IK3d_DeviceEnd(), 0);
    ExpectNothingQueued();
}

// The benchmark's park, drawn as the benchmark draws it.
class ParkTest : public RenderFrameTest {
protected:
    ParkTest() {
        kWidth = 640;
        kHeight = 400;
    }
};

TEST_F(ParkTest, ThePictureOfThePark) {
    Name("park", AddPark(desc_));
    Open();
    AddToScene("park");
    ASSERT_EQ(IK3d_ViewSetPerspective(view, kParkNear, kParkFar, kParkFieldOfView), 0);
    const Matrix4 camera = ParkCamera(45.0f);
    ASSERT_EQ(IK3d_ViewSetCameraMatrix(view, &camera), 0);
    dx_polygon_count = 0;
    Frame({"park"});
    Save("park.ppm");
    EXPECT_GT(dx_polygon_count, 300u);  // culled groups leave the rest out
    EXPECT_LT(dx_polygon_count, 1536u);
    const auto px = Pixels();
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * kWidth + x]; };
    // Grass below, the wall, and the stands above it up to the top of the view.
    for (int x : {10, 320, 630}) {
        EXPECT_GT(Green(at(x, 395)), Red(at(x, 395))) << x;
        EXPECT_GT(Green(at(x, 395)), Blue(at(x, 395))) << x;
    }
    int wall = 0, crowd = 0;
    for (int y = 0; y < kHeight; y++) {
        const uint16_t p = at(320, y);
        wall += p != at(320, 399) && Blue(p) < 8 && Green(p) > Red(p) && Green(p) < 16;
        crowd += Red(p) > Green(p) + 4;
    }
    EXPECT_GT(wall, 3);
    EXPECT_GT(crowd, 20);
}

}  // namespace
