// The realise and free walks: native records built once from checked file
// data, identities and versions, the back colour in the key slot, and what
// the free walk gives back.
#include "engine/render/realise.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "engine/platform/memory.h"
#include "engine/render/texture.h"
#include "tests/support/scene_render.h"

namespace {

using namespace dvw;

using RealiseTest = SceneRenderTest;

// Follows scene data from the file into native records and back out. A test adds named items and
// opens the scene, then realises it, which checks each item and builds a record apart from the
// file's bytes. Render then makes the buffers and queues primitives, and Free gives the buffers
// back. Records outlast the free walk, so pointers taken before it still serve when the scene is
// realised and rendered a second time.
std::vector<uint8_t> ItemBytes(const DvObject* node) {
    const DlEntry* e = DL_GetEntry(node->data_handle);
    if (!e) return {};
    return std::vector<uint8_t>(e->address, e->address + e->size);
}

TEST_F(RealiseTest, RecordsAreBuiltOnceAndVersionsRise) {
    PixelFormatDesc f;
    f.masks[3] = 0xFF000000u;  // whatever the file holds, the realised alpha mask is 0
    f.palette = {0x11, 0x22, 0x33};
    f.transparent = f.colour_key = true;
    // Entry 1, 0x22 in the file, is the key slot, so it is the one the back colour replaces.
    f.key = 1;
    Add("root", kState, StateNodeItem(SNF_TEXTURE), "");
    Add("fmt", kPixelFormat, PixelFormatItem(f), "root");
    Add("img", kImage, ImageItem(2, 2, 8, {1, 2, 3, 4}), "root");
    MaterialDesc m;
    m.diffuse[3] = 0.5f;
    Add("mat", kMaterial, MaterialItem(m), "root");
    Add("tr", kTransform, TranslationItem(1, 2, 3), "root");
    Add("geom", kGeometry, GeometryItem({Square(0, 0, 1, 1, 0)}), "root");
    Open();
    const DlEntry* fmt_item = DL_GetEntry(N("fmt")->data_handle);
    ASSERT_NE(fmt_item, nullptr);
    const std::vector<uint8_t> fmt_bytes = ItemBytes(N("fmt"));
    EXPECT_EQ(Record<PixelFormatRecord>("fmt"), nullptr);  // still the file's bytes

    const float grey[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    // The key slot is filled when the record is first built, so the colour must be set before
    // Realise.
    DX_SystemSetBackColour(dx, grey);
    Realise("root");
    auto* format = Record<PixelFormatRecord>("fmt");
    auto* image = Record<ImageRecord>("img");
    auto* material = Record<K3dMaterial>("mat");
    auto* transform = Record<TransformRecord>("tr");
    auto* geometry = Record<GeometryRecord>("geom");
    auto* state = Record<StateNodeRecord>("root");
    // A missing record ends the test here, before the lines below read through its pointer.
    ASSERT_TRUE(format && image && material && transform && geometry && state);
    EXPECT_EQ(format->data.masks[3], 0u);
    EXPECT_EQ(format->data.palette_count, 3u);
    EXPECT_EQ(DX_PaletteEntry(&format->data, 0), 0x11u);
    EXPECT_EQ(DX_PaletteEntry(&format->data, 1), dx->back_colour);  // the key slot shows the back colour
    EXPECT_EQ(DX_PaletteEntry(&format->data, 2), 0x33u);
    EXPECT_EQ(std::memcmp(fmt_item->address, fmt_bytes.data(), fmt_bytes.size()), 0);  // the file is as it was
    EXPECT_EQ(image->data.width, 2u);
    EXPECT_EQ(image->data.pixels[3], 4);
    EXPECT_EQ(material->material.diffuse.a, 0.5f);
    EXPECT_FLOAT_EQ(transform->local.m[3][2], 3);
    EXPECT_EQ(geometry->part_count, 1u);
    EXPECT_EQ(geometry->parts[0].vertex_count, 4u);
    EXPECT_EQ(state->node_flags, SNF_TEXTURE);
    for (const RenderHeader* h : {&format->header, &image->header, &material->header}) {
        EXPECT_EQ(h->flags, RRF_RESOLVED | RRF_IDENTITY);
        EXPECT_NE(h->id, 0u);
        EXPECT_EQ(h->version, 1u);
    }

    // Added again: the same records, a new version, the key slot not written again.
    const uint32_t image_id = image->header.id;
    const float white[4] = {1, 1, 1, 1};
    DX_SystemSetBackColour(dx, white);
    // This is neither white nor the file's 0x22, so a second fill of the slot could not pass
    // unseen.
    format->data.entries[4] = 0x44;  // the slot's bytes, as some change left them
    Realise("root");
    EXPECT_EQ(Record<PixelFormatRecord>("fmt"), format);
    EXPECT_EQ(Record<ImageRecord>("img"), image);
    // The identity stays the same over both walks, while the version goes from 1 to 2 with the
    // second.
    EXPECT_EQ(image->header.id, image_id);
    EXPECT_EQ(image->header.version, 2u);
    EXPECT_EQ(format->header.version, 2u);
    EXPECT_EQ(material->header.version, 2u);
    EXPECT_EQ(format->data.entries[4], 0x44);
}

TEST_F(RealiseTest, DamagedDataIsRefusedBeforeAnythingIsWritten) {
    auto geometry = [](uint32_t vertices, std::vector<NfTriangle> tris) {
        PartDesc p;
        p.vertices.assign(vertices, NfVertex{});
        p.triangles = std::move(tris);
        return GeometryItem({p});
    };
    // The item comes by value, so the patch changes one 32-bit word of a copy. The offset must
    // leave four bytes before the item's end.
    auto patched = [](Item item, size_t at, uint32_t value) {
        std::memcpy(&item.bytes[at], &value, 4);
        return item;
    };
    PixelFormatDesc f;
    f.palette = {1, 2, 3, 4};
    // Each item breaks a rule. Index 3 is past three vertices numbered 0 to 2, a 4 x 4 image of 8
    // bits needs 16 bytes but has 15, and a row of 4 bytes cannot have a pitch of 3. A count of
    // 65530 would still fit in 16 bits, yet it too is refused, so the limit lies lower.
    struct Case {
        const char* name;
        uint16_t cls;
        Item item;
    } cases[] = {
        {"index past the vertices", kGeometry, geometry(3, {{0, 1, 3, 0}})},
        {"vertices past the item", kGeometry, patched(geometry(3, {{0, 1, 2, 0}}), 16, 1000)},
        {"parts past the item", kGeometry, patched(geometry(3, {}), 4, 100000)},
        {"too many vertices for 16-bit indices", kGeometry, geometry(65530, {})},
        {"rows past the item", kImage, ImageItem(4, 4, 8, std::vector<uint8_t>(15, 0))},
        {"pitch below the row", kImage, ImageItem(4, 1, 8, std::vector<uint8_t>(8, 0), 3)},
        {"palette past the item", kPixelFormat, patched(PixelFormatItem(f), 32, 100)},
        {"palette with no entry size", kPixelFormat, patched(PixelFormatItem(f), 36, 0)},
        {"short transform", kTransform, Item{std::vector<uint8_t>(40, 0)}},
        {"short material", kMaterial, Item{std::vector<uint8_t>(60, 0)}},
        {"short state", kState, Item{std::vector<uint8_t>(8, 0)}},
        {"box list past the item", kBox, patched(BoxItem(std::array<float, 3>{}.data(), std::array<float, 3>{}.data()),
                                                 8, 500)},
        {"short quad", kQuad, Item{std::vector<uint8_t>(40, 0)}},
    };
    Add("root", kGroup);
    for (Case& c : cases) {
        if (c.cls == kState) Add(c.name, kState, std::move(c.item), "root");
        else Add(c.name, c.cls, std::move(c.item), "root");
    }
    Open();
    // Copied after Open and before Realise, so that each refused item can be shown to keep its
    // bytes.
    std::vector<std::vector<uint8_t>> before;
    for (const Case& c : cases) before.push_back(ItemBytes(N(c.name)));
    Realise("root");
    for (size_t i = 0; i < std::size(cases); i++) {
        EXPECT_EQ(DX_NodeRecord(N(cases[i].name)), nullptr) << cases[i].name;
        EXPECT_EQ(ItemBytes(N(cases[i].name)), before[i]) << cases[i].name;
    }
    // The walks pass refused nodes by.
    Render("root");
    Free("root");
    // Refused nodes stay in the scene without a record, and after both walks no state may hold a
    // primitive made from them.
    for (StateEntry* s : States()) EXPECT_TRUE(Primitives(s).empty());
}

TEST_F(RealiseTest, FreeGivesBackWhatTheRenderWalkMade) {
    NfQuad q{};
    q.quad_flags = QF_DRAWN;
    q.up[1] = 1;
    q.width = q.height = 1;
    PixelFormatDesc f;
    f.palette = {0, 0xFF};
    // The state node's colour word is garbage in the file: realise starts it empty.
    Item state = StateNodeItem(SNF_TEXTURE);
    const uint32_t garbage = 0x12345678;
    std::memcpy(&state.bytes[12], &garbage, 4);
    Add("root", kState, std::move(state), "");
    Add("fmt", kPixelFormat, PixelFormatItem(f), "root");
    Add("img", kImage, ImageItem(1, 1, 8, {1}), "root");
    Add("geom", kGeometry, GeometryItem({Square(0, 0, 1, 1, 0)}), "root");
    Add("inner", kState, StateNodeItem(0), "root");
    Add("quad", kQuad, QuadItem(q), "inner");
    Open();
    MatrixBlock projection = identity;
    // dx holds only a pointer to this local, so it is set back to null at the end of the test.
    dx->view_projection = &projection;
    Realise("root");
    StateNodeRecord* rec = Record<StateNodeRecord>("root");
    // The free walk releases what this field points to, so the file's 0x12345678 left here would
    // be taken for memory to free.
    EXPECT_EQ(rec->colour, nullptr);
    Render("root");
    GeometryRecord* geom = Record<GeometryRecord>("geom");
    QuadRecord* quad = Record<QuadRecord>("quad");
    PixelFormatRecord* fmt = Record<PixelFormatRecord>("fmt");
    ASSERT_NE(geom->parts[0].buffer.buffer, nullptr);
    ASSERT_NE(quad->buffer.buffer, nullptr);
    ASSERT_NE(fmt->data.palette, nullptr);  // made when the walk entered it
    DX_RenderWalkReset(dx);

    // A colour given to the node is freed with it.
    auto* colour = static_cast<K3dMaterial*>(MEM_Alloc(sizeof(K3dMaterial), 0x2200));
    rec->colour = colour;
    Free("root");
    EXPECT_EQ(rec->colour, nullptr);
    EXPECT_EQ(rec->cached, nullptr);
    EXPECT_EQ(geom->parts[0].buffer.buffer, nullptr);
    // The record itself outlives Free and loses its buffer and its built flag together, and the
    // next Render makes a new buffer.
    EXPECT_FALSE(geom->flags & RRF_BUILT);
    EXPECT_EQ(quad->buffer.buffer, nullptr);
    EXPECT_FALSE(quad->flags & RRF_BUILT);
    EXPECT_EQ(fmt->data.palette, nullptr);

    // Added back, it draws again.
    Realise("root");
    Render("root");
    EXPECT_NE(geom->parts[0].buffer.buffer, nullptr);
    EXPECT_NE(quad->buffer.buffer, nullptr);
    size_t queued = 0;
    for (StateEntry* s : States()) queued += Primitives(s).size();
    // One is for the geometry and one for the quad. Had the first Render's primitives stayed
    // queued, the sum would be larger.
    EXPECT_EQ(queued, 2u);
    dx->view_projection = nullptr;
}

TEST_F(RealiseTest, IdentityCountersSkipZero) {
    Add("root", kGroup);
    Add("img", kImage, ImageItem(1, 1, 8, {0}), "root");
    Open();
    // One step up from the top of 32 bits gives 0, which no identity may be, so the count goes on
    // to 1.
    image_id_counter = 0xFFFFFFFFu;
    Realise("root");
    EXPECT_EQ(Record<ImageRecord>("img")->header.id, 1u);
    ImageRecord* image = Record<ImageRecord>("img");
    // The version wraps in the same way, from the top value past 0 to 1.
    image->header.version = 0xFFFFFFFFu;
    Realise("root");
    EXPECT_EQ(image->header.version, 1u);
}

}  // namespace
