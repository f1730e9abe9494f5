// The object interface: the system's count, nesting of the begin/end pairs,
// devices and views that cannot be made, node data, colours, flags, sprites
// and the scene.
#include "engine/render/object.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/render/realise.h"
#include "engine/render/texture.h"
#include "sysapi/machine.h"
#include "tests/support/render_frame.h"

namespace {

using namespace dvw;

// Draws on the base fixture for the live system, device, view, list and window. Nodes are declared
// by name with Add before Open, and N looks them up by that name afterwards. The record behind a
// node is then read directly, so each test can compare what an interface call returned with what
// it left in memory. Tests that need no node tree or open file skip Open.
class ObjectTest : public RenderFrameTest {};

// A second create hands back the system that already exists and raises its count from 1 to 2. The
// matching release lowers the count to 1, and the system stays current because a reference is
// left.
TEST_F(ObjectTest, TheSystemIsCountedAndShared) {
    K3dSystem* again = nullptr;
    const TagWord other[] = {DXTAG_CHUNKED, TAG_END};
    ASSERT_EQ(IK3d_SystemCreate(&again, other), 0);
    EXPECT_EQ(again, sys);
    EXPECT_EQ(sys->refs, 2u);
    EXPECT_EQ(sys->dx->chunk_option, 0u);  // the tags of a second create are ignored
    // This release balances the create above, so the fixture still holds its own reference when
    // the test ends.
    EXPECT_EQ(IK3d_SystemRelease(again), 0);
    EXPECT_EQ(current_system, sys);
    EXPECT_EQ(sys->refs, 1u);
    EXPECT_EQ(sys->stack_depths[4], 20);
    EXPECT_EQ(sys->stack_depths[3], 0);
    EXPECT_EQ(sys->watched_counts[K3D_RENDER], 4u);
    EXPECT_EQ(sys->watched[K3D_FREE][3], 7u);

    const float grey[4] = {1.0f, 0.5f, 0.0f, 0.5f};
    EXPECT_EQ(IK3d_SystemSetBackColour(sys, grey), 0);
    // The floats are packed with the first in the lowest byte and the fourth in the highest. 1.0
    // gives FF, 0.5 gives 127.5, cut to 7F, and 0.0 gives 00, which reads from the top as 7F 00 7F
    // FF.
    EXPECT_EQ(dx->back_colour, 0x7F007FFFu);
    EXPECT_EQ(IK3d_DeviceReportStats(device), 0);
}

// The steps run as one sequence against shared state: each expected result depends on the device,
// view and list that the successful steps before it left open. Moving or dropping a step changes
// what the later ones should return.
TEST_F(ObjectTest, MisusedNestingIsRefusedAndChangesNothing) {
    Open();
    struct Step {
        const char* what;
        std::function<int()> call;
        int result;
    };
    // A second list is needed to try a begin, and a delete, while the fixture's list is the open
    // one. The refused delete names this spare list, not the current one, so having a list open is
    // enough to refuse it. The same delete succeeds as the last step, when nothing is open.
    K3dDisplayList* spare_list = nullptr;
    ASSERT_EQ(IK3d_DisplayListCreate(&spare_list, sys, nullptr), 0);
    // Building the table calls nothing. The lambdas run one by one in the loop below, and those
    // that capture do so by reference, so the spare list must stay in scope until then.
    const std::vector<Step> steps = {
        {"view begin without a device", [&] { return IK3d_ViewBegin(view); }, -1},
        {"list begin without a view", [&] { return IK3d_DisplayListBegin(list); }, -1},
        {"device end without a device", [] { return IK3d_DeviceEnd(); }, -1},
        {"view end without a view", [] { return IK3d_ViewEnd(); }, -1},
        {"clear without a view", [] { return IK3d_ViewClear(); }, -1},
        {"device begin", [&] { return IK3d_DeviceBegin(device); }, 0},
        {"second device begin", [&] { return IK3d_DeviceBegin(device); }, -1},
        {"device delete while current", [&] { return IK3d_DeviceDelete(device); }, -1},
        {"device present while current", [&] { return IK3d_DevicePresent(device); }, -1},
        {"list begin without a view", [&] { return IK3d_DisplayListBegin(list); }, -1},
        {"view begin", [&] { return IK3d_ViewBegin(view); }, 0},
        {"second view begin", [&] { return IK3d_ViewBegin(view); }, -1},
        {"device end under a view", [] { return IK3d_DeviceEnd(); }, -1},
        {"view delete while current", [&] { return IK3d_ViewDelete(view); }, -1},
        {"view present while current", [&] { return IK3d_ViewPresent(view); }, -1},
        {"list end without a list", [] { return IK3d_DisplayListEnd(); }, -1},
        {"list clear without a list", [] { return IK3d_DisplayListClear(); }, -1},
        {"list begin", [&] { return IK3d_DisplayListBegin(list); }, 0},
        {"second list begin", [&] { return IK3d_DisplayListBegin(spare_list); }, -1},
        {"view end under a list", [] { return IK3d_ViewEnd(); }, -1},
        {"list delete while current", [&] { return IK3d_DisplayListDelete(spare_list); }, -1},
        {"list clear", [] { return IK3d_DisplayListClear(); }, 0},
        {"list end", [] { return IK3d_DisplayListEnd(); }, 0},
        {"view end", [] { return IK3d_ViewEnd(); }, 0},
        {"device end", [] { return IK3d_DeviceEnd(); }, 0},
        {"list delete", [&] { return IK3d_DisplayListDelete(spare_list); }, 0},
    };
    for (const Step& s : steps) {
        // The three current pointers are noted before the call, because the check afterwards is
        // that a refusal moved none of them.
        K3dDevice* d = current_device;
        K3dView* v = current_view;
        K3dDisplayList* l = current_display_list;
        EXPECT_EQ(s.call(), s.result) << s.what;
        // Successful begins and ends are meant to move these pointers, so only the refused steps
        // are compared.
        if (s.result != 0) {
            EXPECT_EQ(current_device, d) << s.what;
            EXPECT_EQ(current_view, v) << s.what;
            EXPECT_EQ(current_display_list, l) << s.what;
        }
    }
}

TEST_F(ObjectTest, ViewsHaveHalfSizesAndRectangles) {
    K3dView* v = nullptr;
    ASSERT_EQ(IK3d_ViewCreate(&v, device, 8, 4, 40, 20, nullptr), 0);
    int32_t hw = 0, hh = 0;
    EXPECT_EQ(IK3d_ViewGetHalfSize(v, &hw, &hh), 0);
    EXPECT_EQ(hw, 20);
    EXPECT_EQ(hh, 20);  // square: both from the larger side
    EXPECT_EQ(IK3d_ViewSetRect(v, 0, 0, 33, 17), 0);
    EXPECT_EQ(IK3d_ViewGetHalfSize(v, &hw, &hh), 0);
    // 33 / 2 is cut to 16, and the new rectangle has already been halved without a separate call.
    EXPECT_EQ(hw, 16);
    // Writing the field directly recomputes nothing, so the half sizes are asked for explicitly.
    // Without the square rule the height uses its own side: 17 / 2 gives 8, where the square view
    // would have 16.
    v->square = 0;
    IK3d_ViewComputeHalfSizes(v);
    EXPECT_EQ(v->half_height, 8);
    int32_t x, y, w, h;
    // The view comes last here, after the outputs, unlike in the half-size call. The full 33 by 17
    // comes back, so the odd sizes are not lost to the halving.
    EXPECT_EQ(IK3d_ViewGetRect(&x, &y, &w, &h, v), 0);
    EXPECT_EQ(w, 33);
    EXPECT_EQ(h, 17);
    EXPECT_EQ(IK3d_ViewGetHalfSize(nullptr, &hw, &hh), -1);
    EXPECT_EQ(IK3d_ViewDelete(v), 0);
    int32_t dw = 0, dh = 0;
    EXPECT_EQ(IK3d_DeviceGetSize(device, &dw, &dh), 0);
    EXPECT_EQ(dw, kWidth);
    EXPECT_EQ(dh, kHeight);
}

TEST_F(ObjectTest, DevicesAndViewsThatCannotBeMadeAreNotHandedOut) {
    // A second device while this one holds the window subclass: the driver refuses.
    K3dDevice* second = reinterpret_cast<K3dDevice*>(1);
    const TagWord tags[] = {DVTAG_WINDOW, TAG_Ptr(window), TAG_END};
    EXPECT_EQ(IK3d_DeviceCreate(&second, sys, 0, tags), -1);
    // The pointer went in as 1, so finding null shows that the failed create wrote to it, and a
    // caller is not left with a stale value. The cases below start from the same marker.
    EXPECT_EQ(second, nullptr);
    // Full screen without a window.
    second = reinterpret_cast<K3dDevice*>(1);
    const TagWord full[] = {DVTAG_FULL_SCREEN, TAG_END};
    EXPECT_EQ(IK3d_DeviceCreate(&second, sys, 0, full), -1);
    EXPECT_EQ(second, nullptr);

    // A view on a device whose driver is gone.
    K3dDevice broken = *device;
    // The device was copied by value, so clearing the context here leaves the fixture's own device
    // working for the next case and for teardown.
    broken.context = nullptr;
    K3dView* v = reinterpret_cast<K3dView*>(1);
    EXPECT_EQ(IK3d_ViewCreateWhole(&v, &broken, nullptr), -1);
    EXPECT_EQ(v, nullptr);
    // A viewport the device refuses: a view of no size.
    v = reinterpret_cast<K3dView*>(1);
    EXPECT_EQ(IK3d_ViewCreate(&v, device, 0, 0, 0, 0, nullptr), -1);
    EXPECT_EQ(v, nullptr);
}

// One node of each kind hangs under a state node, so every call can be tried on a class it accepts
// and on one it refuses.
TEST_F(ObjectTest, NodeDataColoursAndFlags) {
    Add("root", kState, StateNodeItem(0), "");
    PixelFormatDesc f;
    // Three entries with key 2 make the last one, 0x778899, the slot that the back colour is to
    // replace.
    f.palette = {0x112233, 0x445566, 0x778899};
    f.transparent = f.colour_key = true;
    f.key = 2;
    Add("fmt", kPixelFormat, PixelFormatItem(f), "root");
    Add("img", kImage, ImageItem(2, 1, 8, {0, 1}), "root");
    NfQuad q{};
    q.quad_flags = QF_DRAWN;
    q.width = q.height = 1;
    Add("quad", kQuad, QuadItem(q), "root");
    Open();
    const float back[4] = {1, 0, 0, 0};
    // Red has to be in place before the format data is first fetched below, since the key slot
    // takes the back colour only once. Red packs to 0x000000FF, the value expected there.
    IK3d_SystemSetBackColour(sys, back);

    // Image data: only on class 9, and every call is a new version.
    ImageData d{};
    d.width = 4;
    d.height = 4;
    d.bits = 8;
    d.pitch = 4;
    EXPECT_EQ(IK3d_NodeSetType9Data(N("fmt"), &d, nullptr), -1);
    EXPECT_EQ(IK3d_NodeSetType9Data(N("img"), &d, nullptr), 0);
    auto* img = static_cast<ImageRecord*>(DX_NodeRecord(N("img")));
    ASSERT_NE(img, nullptr);
    EXPECT_EQ(img->data.width, 4u);
    // img points at the live record, so the version is copied out before the second call changes
    // it.
    const uint32_t version = img->header.version;
    EXPECT_EQ(IK3d_NodeSetType9Data(N("img"), &d, nullptr), 0);
    EXPECT_EQ(img->header.version, version + 1);

    // Pixel-format data: the key slot takes the back colour once, at first identity.
    PixelFormatData got{};
    EXPECT_EQ(IK3d_NodeGetType8Data(N("img"), &got), -1);
    EXPECT_EQ(IK3d_NodeGetType8Data(N("fmt"), &got), 0);
    EXPECT_EQ(DX_PaletteEntry(&got, 2), 0x000000FFu);
    uint8_t entries[3 * 4] = {1, 1, 1, 0, 2, 2, 2, 0, 3, 3, 3, 0};
    // Only the entry pointer is replaced; the rest stays as the get above filled it in. Entry 2 is
    // the bytes 3, 3, 3, 0, read as 0x00030303, so a second key fill written through this pointer
    // would show in the array.
    got.entries = entries;
    EXPECT_EQ(IK3d_NodeSetType8Data(N("fmt"), &got, nullptr), 0);
    EXPECT_EQ(DX_PaletteEntry(&got, 2), 0x00030303u);  // identity already given: the slot is left
    EXPECT_EQ(IK3d_NodeSetType8Data(N("img"), &got, nullptr), -1);

    // Colour: only state nodes have a material slot.
    const float rgba[4] = {0.25f, 0.5f, 0.75f, 1};
    EXPECT_EQ(IK3d_NodeSetColour(nullptr, rgba, 1), -1);
    EXPECT_EQ(IK3d_NodeSetColour(N("img"), rgba, 1), -1);
    EXPECT_EQ(IK3d_NodeSetColour(N("root"), rgba, 0), 0);  // never had one: only the flag
    auto* root = static_cast<StateNodeRecord*>(DX_NodeRecord(N("root")));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->colour, nullptr);
    // The first enabling call creates the material, which the disabling call above did not.
    EXPECT_EQ(IK3d_NodeSetColour(N("root"), rgba, 1), 0);
    ASSERT_NE(root->colour, nullptr);
    EXPECT_TRUE(root->node_flags & SNF_COLOUR);
    const D3DMATERIAL& m = root->colour->material;
    EXPECT_EQ(m.diffuse.g, 0.5f);
    EXPECT_EQ(m.emissive.b, 0.75f);
    // Diffuse and emissive take the caller's colour, but ambient does not: its red is 1.0 although
    // 0.25 was passed.
    EXPECT_EQ(m.ambient.r, 1.0f);
    EXPECT_EQ(m.power, 20.0f);
    EXPECT_EQ(m.dwRampSize, 1u);
    EXPECT_NE(root->colour->header.id, 0u);
    EXPECT_EQ(IK3d_NodeSetColour(N("root"), rgba, 0), 0);
    EXPECT_FALSE(root->node_flags & SNF_COLOUR);

    // Flags: state nodes and quads.
    EXPECT_EQ(IK3d_NodeSetFlags(N("root"), 0x4), 0);
    EXPECT_TRUE(root->node_flags & 0x4);
    EXPECT_EQ(IK3d_NodeToggleFlags(N("root"), 0x4), 0);
    EXPECT_FALSE(root->node_flags & 0x4);
    // The quad was added with QF_DRAWN set, so one toggle must clear it.
    EXPECT_EQ(IK3d_NodeToggleFlags(N("quad"), QF_DRAWN), 0);
    EXPECT_EQ(static_cast<QuadRecord*>(DX_NodeRecord(N("quad")))->data.flags & QF_DRAWN, 0u);
    EXPECT_EQ(IK3d_NodeSetFlags(N("img"), 1), -1);
    EXPECT_EQ(IK3d_NodeSetFlags(nullptr, 1), -1);

    // The free walk gives the colour back.
    IK3d_SceneAdd(sys, N("root"));
    IK3d_SceneRemove(sys, N("root"));
    // The record is read after its node has left the scene, so this test relies on the record
    // outliving the removal and only its colour being given up.
    EXPECT_EQ(root->colour, nullptr);
}

// Follows one sprite from creation under a scene node, through a drawn frame, to deletion,
// checking that its nodes use the records held inside the sprite itself.
TEST_F(ObjectTest, SpritesDrawAndComeApart) {
    Add("scene", kState, StateNodeItem(0), "");
    Open();
    K3dSprite* s = nullptr;
    ASSERT_EQ(IK3d_SpriteCreate(&s, N("scene")), 0);
    ASSERT_NE(s->state, nullptr);
    EXPECT_EQ(DV_GetClass(s->state), 3u);

    static const uint8_t pixels[4] = {1, 1, 1, 1};
    ImageData img{};
    img.width = img.height = 2;
    img.bits = 8;
    img.pitch = 2;
    img.pixels = pixels;
    uint8_t palette[2 * 4] = {0, 0, 0, 0, 0, 0xFF, 0, 0};  // index 1 green
    PixelFormatData fmt{};
    // The masks put red in the first byte of an entry, green in the second and blue in the third.
    // Every pixel is index 1, whose bytes 0, FF, 0 therefore come out as green.
    fmt.masks[0] = 0xFF;
    fmt.masks[1] = 0xFF00;
    fmt.masks[2] = 0xFF0000;
    fmt.palette_count = 2;
    fmt.entry_size = 4;
    fmt.entries = palette;
    EXPECT_EQ(IK3d_SpriteSetType9Data(s, &img, nullptr), 0);
    EXPECT_EQ(IK3d_SpriteSetType8Data(s, &fmt, nullptr), 0);
    // The texture flag is looked at only once both the image and its format have been given.
    EXPECT_TRUE(s->state_record.node_flags & SNF_TEXTURE);
    EXPECT_EQ(DX_NodeRecord(s->image), &s->image_record);
    EXPECT_NE(s->image_record.header.id, 0u);
    QuadData q{};
    q.flags = QF_DRAWN;
    q.position[2] = -100;
    q.up[1] = 1;
    q.width = q.height = 10;
    // Offsets of -5 on a 10 by 10 quad centre it on its position, so the middle of the frame falls
    // inside it.
    q.offset_side = q.offset_up = -5;
    EXPECT_EQ(IK3d_SpriteSetQuad(s, &q), 0);

    const float white[4] = {1, 1, 1, 1};
    ASSERT_EQ(IK3d_NodeSetColour(s->state, white, 1), 0);
    AddToScene("scene");
    Frame({"scene"});
    Save("object_sprite.ppm");
    // In 5-5-5 pixels green fills bits 5 to 9, and 31 << 5 is 0x03E0.
    EXPECT_EQ(At(32, 32), 0x03E0);  // a green square facing the camera
    // The opposite corners are compared with each other, so the check needs no fixed background
    // value.
    EXPECT_EQ(At(2, 2), At(62, 62));

    // Null image data takes the image node away while the sprite itself lives on.
    EXPECT_EQ(IK3d_SpriteSetType9Data(s, nullptr, nullptr), 0);
    EXPECT_EQ(s->image, nullptr);
    EXPECT_EQ(IK3d_SpriteDelete(s), 0);
    DvChildIter it;
    // No child is left under the scene node, so the delete has also detached the sprite's state
    // node.
    EXPECT_EQ(DV_FirstChild(N("scene"), &it), nullptr);
}

// Adding does two things, realising the records and linking the model, and the user value on the
// model is nonzero just while it is linked. Unlink and link switch that value alone; remove must
// clear it as well.
TEST_F(ObjectTest, ScenesAreAddedLinkedAndRemoved) {
    Add("model", kModel, "");
    Add("state", kState, StateNodeItem(0), "model");
    Add("geom", kGeometry, GeometryItem({}), "state");
    Open();
    // The refused call comes first, while the model is still untouched, so the checks after it
    // describe the real add alone.
    EXPECT_EQ(IK3d_SceneAdd(nullptr, N("model")), -1);
    EXPECT_EQ(IK3d_SceneAdd(sys, N("model")), 0);
    EXPECT_NE(DX_NodeRecord(N("state")), nullptr);  // realised
    EXPECT_NE(DV_GetUser(N("model")), 0u);          // linked
    EXPECT_EQ(IK3d_SceneUnlink(sys, N("model")), 0);
    EXPECT_EQ(DV_GetUser(N("model")), 0u);
    EXPECT_EQ(IK3d_SceneLink(sys, N("model")), 0);
    EXPECT_NE(DV_GetUser(N("model")), 0u);
    EXPECT_EQ(IK3d_SceneRemove(sys, N("model")), 0);
    EXPECT_EQ(DV_GetUser(N("model")), 0u);
}

}  // namespace
