// Chunked meshes: the generated shapes, the checks of chunk data from files,
// and chunk nodes drawn through the whole path with the chunk option.
#include "engine/render/chunks.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "engine/render/node_file.h"
#include "engine/render/realise.h"
#include "tests/support/render_frame.h"

namespace {

using namespace dvw;

// Copies the floats' raw bytes, since the shape functions take untyped data and a length in bytes,
// the way chunk data comes from a file.
std::vector<uint8_t> Bytes(const std::vector<float>& f) {
    std::vector<uint8_t> b(f.size() * sizeof(float));
    std::memcpy(b.data(), f.data(), b.size());
    return b;
}

// Lays out a head of four floats (count, flags, width, 0) and then four floats a point, so three
// points make 16 floats or 64 bytes. The count is passed apart from the points so that a test can
// claim more points than it stores, or a count that is no valid number.
std::vector<float> Ribbon(float count, float flags, float width, const std::vector<std::array<float, 3>>& pts) {
    std::vector<float> f = {count, flags, width, 0};
    for (const auto& p : pts) f.insert(f.end(), {p[0], p[1], p[2], 0});
    return f;
}

// Each segment of a ribbon has its own 4 vertices and 2 triangles. Three points make two segments
// when open (8 and 4) and three when flag 2 closes the loop (12 and 6). A single point still
// yields one segment's worth. A count of 2.9 is cut to 2, not rounded to 3, hence 4 and 2.
TEST(ChunkShapes, VertexAndTriangleCounts) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::array<float, 3>> three = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}};
    struct Case {
        const char* what;
        uint32_t id;
        std::vector<float> data;
        bool drawn;
        size_t vertices, triangles;
    } cases[] = {
        {"sphere", NF_SHAPE_SPHERE, {1, 2, 3, 2}, true, 12, 20},
        {"prism up", NF_SHAPE_PRISM_UP, {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 5}, true, 8, 10},
        {"prism down", NF_SHAPE_PRISM_DOWN, {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 5}, true, 8, 10},
        {"quad", NF_SHAPE_QUAD, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}, true, 4, 2},
        {"wall", NF_SHAPE_WALL, {0, 0, 0, 1, 0, 0, 3}, true, 4, 2},
        {"triangle", NF_SHAPE_TRIANGLE, {0, 0, 0, 1, 0, 0, 1, 1, 0}, true, 3, 1},
        {"ribbon of 3 open", NF_SHAPE_RIBBON, Ribbon(3, 0, 2, three), true, 8, 4},
        {"ribbon of 3 closed", NF_SHAPE_RIBBON, Ribbon(3, 2, 2, three), true, 12, 6},
        {"ribbon of one point", NF_SHAPE_RIBBON, Ribbon(1, 0, 2, {{0, 0, 0}}), true, 4, 2},
        {"ribbon count 2.9", NF_SHAPE_RIBBON, Ribbon(2.9f, 0, 2, three), true, 4, 2},
        {"unknown shape", 5, {0, 0, 0, 1}, false, 0, 0},
        // Data from files is checked.
        {"sphere without its radius", NF_SHAPE_SPHERE, {1, 2, 3}, false, 0, 0},
        {"prism without its height", NF_SHAPE_PRISM_UP, {0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1}, false, 0, 0},
        {"quad of three points", NF_SHAPE_QUAD, {0, 0, 0, 1, 0, 0, 1, 1, 0}, false, 0, 0},
        {"wall without its height", NF_SHAPE_WALL, {0, 0, 0, 1, 0, 0}, false, 0, 0},
        {"triangle of two points", NF_SHAPE_TRIANGLE, {0, 0, 0, 1, 0, 0}, false, 0, 0},
        {"ribbon without its head", NF_SHAPE_RIBBON, {3, 0, 2}, false, 0, 0},
        {"ribbon of more points than it holds", NF_SHAPE_RIBBON, Ribbon(4, 0, 2, three), false, 0, 0},
        {"ribbon of no points", NF_SHAPE_RIBBON, Ribbon(0, 0, 2, three), false, 0, 0},
        {"ribbon of a negative count", NF_SHAPE_RIBBON, Ribbon(-3, 0, 2, three), false, 0, 0},
        {"ribbon counted by no number", NF_SHAPE_RIBBON, Ribbon(nan, 0, 2, three), false, 0, 0},
        {"ribbon of too many points", NF_SHAPE_RIBBON, Ribbon(16384, 0, 2, three), false, 0, 0},
    };
    for (const Case& c : cases) {
        const auto bytes = Bytes(c.data);
        // A fresh shape for each case, so the zero counts expected of refused data show that a
        // failed build leaves no vertices or triangles behind.
        ChunkShape s;
        EXPECT_EQ(DX_ChunkShapeOf(&s, c.id, bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr), c.drawn)
            << c.what;
        EXPECT_EQ(s.vertices.size(), c.vertices) << c.what;
        EXPECT_EQ(s.triangles.size(), c.triangles) << c.what;
        // Every index must stay inside the vertex list, whatever the shape.
        for (const D3DTRIANGLE& t : s.triangles)
            EXPECT_TRUE(t.v1 < s.vertices.size() && t.v2 < s.vertices.size() && t.v3 < s.vertices.size()) << c.what;
    }

    // The most points a ribbon may have, closed: 65532 vertices.
    std::vector<std::array<float, 3>> many(NF_MAX_RIBBON_POINTS, {0, 0, 0});
    // Spaces the points one unit apart along x, so that neighbours differ and each segment but the
    // closing one is of length 1.
    for (size_t i = 0; i < many.size(); i++) many[i] = {static_cast<float>(i), 0, 0};
    const auto big = Bytes(Ribbon(static_cast<float>(many.size()), 2, 2, many));
    ChunkShape s;
    ASSERT_TRUE(DX_BuildRibbon(&s, big.data(), static_cast<uint32_t>(big.size()), nullptr));
    // Closed, each point starts a segment of 4 vertices: 4 * 16383 = 65532. The table above
    // refuses 16384 points, which would make 65536, one more than a 16-bit count can hold.
    EXPECT_EQ(s.vertices.size(), 4u * NF_MAX_RIBBON_POINTS);
}

TEST(ChunkShapes, PointsOfThePrismsTheSphereAndTheRibbon) {
    // One shape object is reused for every build in this test, so each build has to replace the
    // old contents. If the second prism were appended to the first, vertex 4 would still read 5.
    ChunkShape s;
    // The base lies at y = 2, not 0, to tell the two meanings of the last float apart: upwards the
    // top is at 5 and not 2 + 5 = 7, downwards it is 2 - 5 = -3.
    const auto prism = Bytes({0, 2, 0, 1, 2, 0, 1, 2, 1, 0, 2, 1, 5});
    ASSERT_TRUE(DX_ChunkShapeOf(&s, NF_SHAPE_PRISM_UP, prism.data(), static_cast<uint32_t>(prism.size()), nullptr));
    EXPECT_EQ(s.vertices[4].y, 5.0f);  // up: the height itself
    ASSERT_TRUE(DX_ChunkShapeOf(&s, NF_SHAPE_PRISM_DOWN, prism.data(), static_cast<uint32_t>(prism.size()), nullptr));
    EXPECT_EQ(s.vertices[4].y, -3.0f);  // down: the depth below each point
    EXPECT_EQ(s.triangles[0].v2, 2);
    // In Direct3D's edge flags 0x600 enables the second and third edges and leaves out the one
    // from v1 to v2.
    EXPECT_EQ(s.triangles[0].wFlags, 0x600);

    const auto sphere = Bytes({10, 0, 0, 2});
    ASSERT_TRUE(DX_ChunkShapeOf(&s, NF_SHAPE_SPHERE, sphere.data(), static_cast<uint32_t>(sphere.size()), nullptr));
    // The two factors are the coordinates of a unit icosahedron's corner, scaled by the radius 2
    // and moved by the centre: x is about 8.949 and z about 1.701.
    EXPECT_NEAR(s.vertices[0].x, 10 - 2 * 0.525731f, 1e-5f);
    EXPECT_NEAR(s.vertices[0].z, 2 * 0.850651f, 1e-5f);
    EXPECT_EQ(s.triangles[0].v1, 1);  // (0, 4, 1) written reversed
    EXPECT_EQ(s.triangles[0].v3, 0);
    EXPECT_EQ(s.triangles[0].wFlags, 0x700);

    // A segment along x is widened along z; a width under 0.2 follows the clip-space depth.
    const auto ribbon = Bytes(Ribbon(2, 0, 4, {{0, 0, 0}, {10, 0, 0}}));
    ASSERT_TRUE(DX_BuildRibbon(&s, ribbon.data(), static_cast<uint32_t>(ribbon.size()), nullptr));
    EXPECT_FLOAT_EQ(s.vertices[0].z, 2);
    EXPECT_FLOAT_EQ(s.vertices[1].z, -2);
    EXPECT_EQ(s.vertices[0].ny, 1.0f);
    // An identity matrix but for m[3][2]. Both points of the thin ribbon have z = 0, so the depth
    // that sets their width comes from that -100 alone. The wide ribbon needs no transform and
    // passes null.
    TransformEntry t{};
    for (int i = 0; i < 4; i++) t.matrix.m[i][i] = 1;
    t.matrix.m[3][2] = -100;
    const auto thin = Bytes(Ribbon(2, 0, 0, {{0, 0, 0}, {10, 0, 0}}));
    ASSERT_TRUE(DX_BuildRibbon(&s, thin.data(), static_cast<uint32_t>(thin.size()), &t));
    EXPECT_FLOAT_EQ(s.vertices[0].z, 1.8f);
}

// Draws chunk nodes with the chunk option on. Frame() runs a whole frame, while Walk() and
// Finish() split one in two, so that a test can look at the queued states and primitives before
// drawing uses them up.
class ChunkTest : public RenderFrameTest {
protected:
    // Set in the constructor, which runs before SetUp and before a test calls Open().
    ChunkTest() { kWidth = kHeight = 96; }
    std::vector<TagWord> SystemTags() override { return {DXTAG_CREATION_FLAGS, CF_HARDWARE | CF_CHUNKED, TAG_END}; }

    // Diffuse and ambient are zero and the colour is purely emissive, so the pixel expected does
    // not depend on any light.
    static ChunkDesc Shape(uint32_t id, std::vector<float> data, float r, float g, float b) {
        ChunkDesc c;
        c.shape = id;
        c.data = std::move(data);
        const float rgb[3] = {r, g, b};
        for (int i = 0; i < 3; i++) {
            c.material.diffuse[i] = 0;
            c.material.ambient[i] = 0;
            c.material.emissive[i] = rgb[i];
        }
        return c;
    }
    // The pixel a view-space point lands on.
    uint16_t PixelAt(float x, float y, float z) {
        const float p[3] = {x, y, z};
        float out[4];
        IK3d_ViewProjectPoint(out, p, view);
        // The projected point is homogeneous and must be divided by its w before the fraction is
        // dropped to give a pixel.
        return At(static_cast<int>(out[0] / out[3]), static_cast<int>(out[1] / out[3]));
    }
    std::vector<StateEntry*> States() const {
        std::vector<StateEntry*> out;
        // The list is a ring whose head is not an entry, so the walk ends on coming back to it.
        // The cast relies on the link being the first member of StateEntry.
        for (RegLink* l = dx->state_buckets.next; l != &dx->state_buckets; l = l->next)
            out.push_back(reinterpret_cast<StateEntry*>(l));
        return out;
    }
    size_t Queued() const {
        size_t n = 0;
        for (StateEntry* s : States())
            for (RegLink* l = s->primitives.next; l != &s->primitives; l = l->next) n++;
        return n;
    }
    // Leaves the device and view open, so Finish() must follow before the next Walk(). A failed
    // ASSERT here leaves only this helper, and the calling test carries on.
    void Walk(const char* node) {
        ASSERT_EQ(IK3d_DeviceBegin(device), 0);
        ASSERT_EQ(IK3d_ViewBegin(view), 0);
        ASSERT_EQ(IK3d_DisplayListBegin(list), 0);
        ASSERT_EQ(IK3d_DisplayListAddNode(N(node)), 0);
        ASSERT_EQ(IK3d_DisplayListEnd(), 0);
    }
    void Finish() {
        ASSERT_EQ(IK3d_ViewDrawDisplayList(list), 0);
        ASSERT_EQ(IK3d_ViewEnd(), 0);
        ASSERT_EQ(IK3d_DeviceEnd(), 0);
    }
};

TEST_F(ChunkTest, APictureOfEachShape) {
    const float z = -100;
    Add("root", kState, StateNodeItem(0), "");
    Add("shapes", kChunksAlways,
        ChunkNodeItem({
            Shape(NF_SHAPE_SPHERE, {-14, 14, z, 5}, 1, 0, 0),
            // Seen from the camera: counter-clockwise points, drawn reversed.
            Shape(NF_SHAPE_QUAD, {-4, 10, z, 4, 10, z, 4, 18, z, -4, 18, z}, 0, 1, 0),
            Shape(NF_SHAPE_TRIANGLE, {10, 10, z, 20, 10, z, 15, 19, z}, 0, 0, 1),
            Shape(NF_SHAPE_WALL, {-19, -4, z, -9, -4, z, 4}, 1, 1, 0),
            // Front side between points 0 and 1: right to left.
            Shape(NF_SHAPE_PRISM_UP, {4, -10, z + 5, -4, -10, z + 5, -4, -10, z - 5, 4, -10, z - 5, -4}, 0, 1, 1),
            Shape(NF_SHAPE_RIBBON, Ribbon(2, 0, 6, {{8, -16, z}, {20, -16, z}}), 1, 0, 1),
        }),
        "root");
    Open();
    AddToScene("root");
    Frame({"root"});
    Save("chunks_shapes.ppm");
    EXPECT_EQ(PixelAt(-14, 14, z + 5), 0x7C00);  // the sphere's near side
    EXPECT_EQ(PixelAt(0, 14, z), 0x03E0);
    EXPECT_EQ(PixelAt(15, 13, z), 0x001F);
    // The middle of the wall: x halfway between -19 and -9, y halfway up from -4 to 0.
    EXPECT_EQ(PixelAt(-14, -2, z), 0x7FE0);
    // The prism's last float, -4, is the height of its top, so its front runs from y = -10 to -4
    // with its middle at -7.
    EXPECT_EQ(PixelAt(0, -7, z + 5), 0x03FF);  // the prism's front side
    EXPECT_EQ(PixelAt(14, -16, z), 0x7C1F);
    EXPECT_EQ(PixelAt(0, 0, z), (2 << 5) | 2);  // between them, the background
    // Nothing stays queued once the frame is over, so the next one starts with an empty list.
    EXPECT_EQ(States().size(), 0u);
}

// A kChunks node is queued only if its state node has SNF_CHUNKS, while a kChunksAlways node needs
// no flag. Each root is walked in a frame of its own to keep the counts apart.
TEST_F(ChunkTest, ClassSeventeenNeedsItsStateNodesFlag) {
    Add("off", kState, StateNodeItem(0), "");
    Add("off.c", kChunks, ChunkNodeItem({Shape(NF_SHAPE_TRIANGLE, {0, 0, -50, 1, 0, -50, 0, 1, -50}, 1, 0, 0)}), "off");
    Add("on", kState, StateNodeItem(SNF_CHUNKS), "");
    Add("on.c", kChunks, ChunkNodeItem({Shape(NF_SHAPE_TRIANGLE, {0, 0, -50, 1, 0, -50, 0, 1, -50}, 1, 0, 0)}), "on");
    Add("odd", kState, StateNodeItem(0), "");
    Add("odd.c", kChunksAlways, ChunkNodeItem({Shape(5, {0, 0, 0}, 1, 0, 0)}), "odd");
    Open();
    for (const char* n : {"off", "on", "odd"}) AddToScene(n);
    Walk("off");
    EXPECT_EQ(Queued(), 0u);
    Finish();
    Walk("on");
    EXPECT_EQ(Queued(), 1u);
    Finish();
    // An unknown shape gets a state, but no buffer, and queues nothing.
    Walk("odd");
    ASSERT_EQ(States().size(), 1u);
    EXPECT_EQ(Queued(), 0u);
    auto* rec = static_cast<ChunkNodeRecord*>(DX_NodeRecord(N("odd.c")));
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->chunks[0].buffer.buffer, nullptr);
    // The material's colour is taken even though the shape gave no buffer.
    EXPECT_NE(rec->chunks[0].material.colour_entry, nullptr);
    Finish();
}

TEST_F(ChunkTest, ChunksSwitchedOffOrFreedGiveBackWhatTheyHeld) {
    Add("root", kState, StateNodeItem(0), "");
    Add("c", kChunksAlways,
        ChunkNodeItem({Shape(NF_SHAPE_SPHERE, {0, 0, -50, 3}, 1, 0, 0), Shape(NF_SHAPE_SPHERE, {5, 0, -50, 3}, 0, 1, 0)}),
        "root");
    Open();
    AddToScene("root");
    Frame({"root"});
    auto* rec = static_cast<ChunkNodeRecord*>(DX_NodeRecord(N("c")));
    ASSERT_NE(rec, nullptr);
    ChunkRecord& a = rec->chunks[0];
    ASSERT_NE(a.buffer.buffer, nullptr);
    ASSERT_NE(a.material.colour_entry, nullptr);
    // The two spheres differ in colour, so the single reference is chunk 0's own.
    EXPECT_EQ(a.material.colour_entry->refs, 1u);
    EXPECT_EQ(a.flags & (SF_CHANGED | SF_REBUILD), 0u);  // built once
    IDirect3DExecuteBuffer* built = a.buffer.buffer;
    Frame({"root"});
    EXPECT_EQ(a.buffer.buffer, built);  // reused

    // Clearing the flag frees nothing by itself. The next frame finds it clear and gives back the
    // buffer and colour of this chunk, leaving its neighbour's alone.
    a.flags &= ~SF_CHUNK_DRAWN;
    Frame({"root"});
    EXPECT_EQ(a.buffer.buffer, nullptr);
    EXPECT_EQ(a.material.colour_entry, nullptr);
    EXPECT_NE(rec->chunks[1].buffer.buffer, nullptr);

    // Removal from the scene releases at once, without a frame. The record itself outlives it,
    // which is why rec can still be read.
    ASSERT_EQ(IK3d_SceneRemove(sys, N("root")), 0);
    EXPECT_EQ(rec->chunks[1].buffer.buffer, nullptr);
    EXPECT_EQ(rec->chunks[1].material.colour_entry, nullptr);
    EXPECT_EQ(rec->chunks[1].flags, DX_CHUNK_REALISED);
    EXPECT_EQ(dx->state_registry->in_use, 0u);
    // Added back, it draws again with a new version of its material.
    const uint32_t version = rec->chunks[1].material.header.version;
    ASSERT_EQ(IK3d_SceneAdd(sys, N("root")), 0);
    EXPECT_EQ(rec->chunks[1].material.header.version, version + 1);
    // Adding the node back resets the flags, which also undoes the drawn flag cleared by hand
    // above, so chunk 0 gets a buffer again in the next frame.
    EXPECT_EQ(rec->chunks[0].flags, DX_CHUNK_REALISED);
    Frame({"root"});
    EXPECT_NE(rec->chunks[0].buffer.buffer, nullptr);
}

TEST_F(ChunkTest, AChunkArrayShortOfItsRecordsIsRefused) {
    Item item = ChunkNodeItem({Shape(NF_SHAPE_SPHERE, {0, 0, -50, 3}, 1, 0, 0), Shape(NF_SHAPE_SPHERE, {5, 0, -50, 3}, 0, 1, 0)});
    // One byte short spoils only the second record, yet the whole node is refused and the intact
    // first chunk is not kept.
    item.bytes.resize(item.bytes.size() - 1);
    Add("root", kState, StateNodeItem(0), "");
    Add("c", kChunksAlways, item, "root");
    Open();
    AddToScene("root");
    EXPECT_EQ(DX_NodeRecord(N("c")), nullptr);
    Frame({"root"});
    EXPECT_EQ(dx->state_registry->in_use, 0u);
}

class NoChunkTest : public ChunkTest {
protected:
    std::vector<TagWord> SystemTags() override { return {DXTAG_CREATION_FLAGS, CF_HARDWARE, TAG_END}; }
};

TEST_F(NoChunkTest, WithoutTheOptionChunksAreNeitherRealisedNorDrawn) {
    // The state node has SNF_CHUNKS set, so only the missing creation flag can hold back the
    // kChunks node.
    Add("root", kState, StateNodeItem(SNF_CHUNKS), "");
    Add("c", kChunksAlways, ChunkNodeItem({Shape(NF_SHAPE_SPHERE, {0, 0, -50, 3}, 1, 0, 0)}), "root");
    Add("d", kChunks, ChunkNodeItem({Shape(NF_SHAPE_SPHERE, {0, 0, -50, 3}, 1, 0, 0)}), "root");
    Open();
    AddToScene("root");
    EXPECT_EQ(DX_NodeRecord(N("c")), nullptr);
    Walk("root");
    EXPECT_EQ(Queued(), 0u);
    Finish();
}

}  // namespace
