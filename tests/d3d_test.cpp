// The stand-in's Direct3D: execute buffers drawn by the software rasterizer, compared pixel by pixel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "sysapi/d3d.h"
#include "sysapi/machine.h"
#include "tests/support/test_env.h"

namespace {

// The pixel coordinates passed to Stream::At assume this size.
constexpr int kSize = 32;

// Builds the byte stream of one execute buffer: vertices first, then instructions.
struct Stream {
    // Vertices and instructions are collected apart, because instructions are added while the
    // vertex count still grows; Run joins them.
    std::vector<D3DVERTEX> verts;
    std::vector<uint8_t> ins;
    template <typename T>
    void Rec(const T& r) {
        // The record's bytes are appended as they lie in memory, so the caller must follow each
        // header with records of the size and number it states.
        const auto* p = reinterpret_cast<const uint8_t*>(&r);
        ins.insert(ins.end(), p, p + sizeof r);
    }
    void Op(BYTE op, BYTE size, WORD count) { Rec(D3DINSTRUCTION{op, size, count}); }
    void State(BYTE op, DWORD type, DWORD value) {
        Op(op, sizeof(D3DSTATE), 1);
        D3DSTATE s{};
        s.dwState = type;
        s.dwArg[0] = value;
        Rec(s);
    }
    void Render(DWORD type, DWORD value) { State(D3DOP_STATERENDER, type, value); }
    // Render states carry a DWORD, so a float travels as its bit pattern: 2.0f becomes 0x40000000.
    // A plain conversion would send the integer 2.
    void RenderF(DWORD type, float value) {
        DWORD v;
        std::memcpy(&v, &value, 4);
        Render(type, v);
    }
    // The same start is used for source and destination, so a vertex keeps its index after
    // processing and triangles can name it by the number At returned.
    void Process(DWORD flags, WORD start, DWORD count) {
        Op(D3DOP_PROCESSVERTICES, sizeof(D3DPROCESSVERTICES), 1);
        Rec(D3DPROCESSVERTICES{flags, start, start, count, 0});
    }
    // Arms the visibility test: it sets all the status bits that BranchIfOutside looks at and
    // starts the extents inside out, so the vertices processed next narrow both down.
    void CullVolumeCheck() {
        Op(D3DOP_SETSTATUS, sizeof(D3DSTATUS), 1);
        Rec(D3DSTATUS{D3DSETSTATUS_STATUS | D3DSETSTATUS_EXTENTS, 0x1FFF000, {2048, 2048, 0, 0}});
    }
    // Leaves the buffer if a tested bit is still set, that is, if all the vertices since the last
    // check lay beyond the same clip plane. The negate flag makes it branch on a nonzero result,
    // and offset 0 means exit.
    void BranchIfOutside() {
        Op(D3DOP_BRANCHFORWARD, sizeof(D3DBRANCH), 1);
        Rec(D3DBRANCH{0xFFF000, 0, TRUE, 0});
    }
    void Tris(const std::vector<D3DTRIANGLE>& t) {
        // A header takes 4 bytes, so an empty triangle instruction is put in where needed to start
        // the triangles on a multiple of 8. At offset 96, the filler ends at 100, the real header
        // at 104, and the data begins there.
        if ((ins.size() + verts.size() * 32) % 8 == 0) Op(D3DOP_TRIANGLE, sizeof(D3DTRIANGLE), 0);
        Op(D3DOP_TRIANGLE, sizeof(D3DTRIANGLE), static_cast<WORD>(t.size()));
        for (const D3DTRIANGLE& tri : t) Rec(tri);
    }
    void Exit() { Op(D3DOP_EXIT, 0, 0); }
    // A vertex at pixel position (px, py) of the 32 x 32 view, facing the camera.
    WORD At(float px, float py, float z = 0.5f, float u = 0, float v = 0) {
        // Maps 0 to 32 pixels onto -1 to 1 with y turned over: pixel (8, 8) becomes (-0.5, 0.5).
        // The normal points along -z, against the light, so such a vertex is fully lit.
        verts.push_back({(px - 16) / 16, (16 - py) / 16, z, 0, 0, -1, u, v});
        return static_cast<WORD>(verts.size() - 1);
    }
};

// Holds one device with its target, depth buffer, viewport, light and material. A test fills a
// Stream from Begin, queues triangles in pending, and Draw sends both to the device.
struct Scene : ::testing::Test {
    // Read by SetUp for the surfaces and the viewport, so another size has to be in place before
    // SetUp runs.
    int size = kSize;
    IDirectDraw* dd1 = nullptr;
    IDirectDraw2* dd = nullptr;
    IDirectDrawSurface* back = nullptr;
    IDirectDrawSurface* z = nullptr;
    IDirect3D* d3d = nullptr;
    IDirect3DDevice* dev = nullptr;
    IDirect3DViewport* vp = nullptr;
    IDirect3DMaterial* bg = nullptr;
    IDirect3DMaterial* mat = nullptr;
    IDirect3DLight* light = nullptr;
    D3DMATERIALHANDLE mat_handle = 0;

    void SetUp() override {
        ASSERT_EQ(DirectDrawCreate(nullptr, &dd1, nullptr), DD_OK);
        ASSERT_EQ(dd1->QueryInterface(IID_IDirectDraw2, reinterpret_cast<void**>(&dd)), S_OK);
        dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
        DDSURFACEDESC d{};
        d.dwSize = sizeof d;
        d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
        d.dwWidth = d.dwHeight = size;
        d.ddsCaps.dwCaps = DDSCAPS_3DDEVICE | DDSCAPS_OFFSCREENPLAIN;
        ASSERT_EQ(dd->CreateSurface(&d, &back, nullptr), DD_OK);
        // The description of the back surface is reused, so the depth buffer gets the same width
        // and height.
        d.dwFlags |= DDSD_ZBUFFERBITDEPTH;
        d.dwZBufferBitDepth = 16;
        d.ddsCaps.dwCaps = DDSCAPS_ZBUFFER | DDSCAPS_VIDEOMEMORY;
        ASSERT_EQ(dd->CreateSurface(&d, &z, nullptr), DD_OK);
        // The depth buffer is attached before the device is made from the back surface, so that
        // the device is created with it.
        ASSERT_EQ(back->AddAttachedSurface(z), DD_OK);
        ASSERT_EQ(dd->QueryInterface(IID_IDirect3D, reinterpret_cast<void**>(&d3d)), S_OK);
        ASSERT_EQ(back->QueryInterface(IID_IDirect3DHALDevice, reinterpret_cast<void**>(&dev)), S_OK);
        ASSERT_EQ(d3d->CreateViewport(&vp, nullptr), D3D_OK);
        ASSERT_EQ(dev->AddViewport(vp), D3D_OK);
        const DWORD side = static_cast<DWORD>(size);
        const float half = static_cast<float>(size / 2);
        // The scale is half the side, so -1 to 1 spans the whole surface; for 32 pixels, x = 0.5
        // lands at 0.5 * 16 + 16 = 24.
        D3DVIEWPORT v{sizeof(D3DVIEWPORT), 0, 0, side, side, half, half, 1, 1, 0, 0};
        ASSERT_EQ(vp->SetViewport(&v), D3D_OK);
        ASSERT_EQ(d3d->CreateMaterial(&bg, nullptr), D3D_OK);
        // The zeroed material gives a black background, which reads back as 0x8000 because the
        // spare top bit is set.
        D3DMATERIAL m{};
        m.dwSize = sizeof m;
        ASSERT_EQ(bg->SetMaterial(&m), D3D_OK);
        D3DMATERIALHANDLE h = 0;
        ASSERT_EQ(bg->GetHandle(dev, &h), D3D_OK);
        ASSERT_EQ(vp->SetBackground(h), D3D_OK);
        ASSERT_EQ(d3d->CreateLight(&light, nullptr), D3D_OK);
        D3DLIGHT l{};
        l.dwSize = sizeof l;
        l.dltType = D3DLIGHT_DIRECTIONAL;
        l.dcvColor = {1, 1, 1, 0};
        // The light shines along +z, so faces whose normal points to -z receive all of it.
        l.dvDirection = {0, 0, 1};
        ASSERT_EQ(light->SetLight(&l), D3D_OK);
        ASSERT_EQ(vp->AddLight(light), D3D_OK);
        ASSERT_EQ(d3d->CreateMaterial(&mat, nullptr), D3D_OK);
        SetColour(1, 1, 1, 1);
        ASSERT_EQ(mat->GetHandle(dev, &mat_handle), D3D_OK);
        Clear();
    }
    void TearDown() override {
        // Runs in the reverse order of creation and passes over null pointers, because a failed
        // ASSERT in SetUp still leads here with some objects missing.
        for (IUnknown* u : std::initializer_list<IUnknown*>{mat, light, bg, vp, dev, d3d, z, back, dd, dd1})
            if (u) u->Release();
    }
    // Changes the data behind the same material, so mat_handle stays valid and the next buffer
    // draws in the new colour. Ambient is left at zero, which makes unlit faces black.
    void SetColour(float r, float g, float b, float a) {
        D3DMATERIAL m{};
        m.dwSize = sizeof m;
        m.diffuse = {r, g, b, a};
        ASSERT_EQ(mat->SetMaterial(&m), D3D_OK);
    }
    void Clear(DWORD flags = D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER) {
        // Covers the whole target whatever its size, and by default the depth as well; without
        // that, an earlier picture could hide a later one.
        D3DRECT r{0, 0, size, size};
        ASSERT_EQ(vp->Clear(1, &r, flags), D3D_OK);
    }
    // Material, flat shading, no culling unless asked, then the caller's instructions.
    Stream Begin(DWORD cull = D3DCULL_NONE) {
        Stream s;
        s.State(D3DOP_STATELIGHT, D3DLIGHTSTATE_MATERIAL, mat_handle);
        s.Render(D3DRENDERSTATE_SHADEMODE, D3DSHADE_FLAT);
        // Only material, shading and culling are set again for each buffer. Blending, texture,
        // depth and fog states last from one buffer to the next, so a test that changes them must
        // undo them where it matters.
        s.Render(D3DRENDERSTATE_CULLMODE, cull);
        return s;
    }
    // Puts the vertices at offset 0 and the instructions right behind them, and returns the result
    // of Execute unasserted so that tests of broken buffers can look at it.
    HRESULT Run(const Stream& s, DWORD flags = D3DEXECUTE_CLIPPED) {
        const size_t vbytes = s.verts.size() * 32;
        // The buffer is exactly as large as its content, so an instruction that claims too many
        // records runs beyond the end.
        D3DEXECUTEBUFFERDESC desc{sizeof desc, D3DDEB_BUFSIZE, 0, static_cast<DWORD>(vbytes + s.ins.size()), nullptr};
        IDirect3DExecuteBuffer* eb = nullptr;
        EXPECT_EQ(dev->CreateExecuteBuffer(&desc, &eb, nullptr), D3D_OK);
        EXPECT_EQ(eb->Lock(&desc), D3D_OK);
        if (vbytes) std::memcpy(desc.lpData, s.verts.data(), vbytes);
        std::memcpy(static_cast<uint8_t*>(desc.lpData) + vbytes, s.ins.data(), s.ins.size());
        EXPECT_EQ(eb->Unlock(), D3D_OK);
        D3DEXECUTEDATA ed{};
        ed.dwSize = sizeof ed;
        ed.dwVertexCount = static_cast<DWORD>(s.verts.size());
        // Must agree with the copy above: the instructions begin where the vertices stop.
        ed.dwInstructionOffset = static_cast<DWORD>(vbytes);
        ed.dwInstructionLength = static_cast<DWORD>(s.ins.size());
        EXPECT_EQ(eb->SetExecuteData(&ed), D3D_OK);
        HRESULT hr = dev->Execute(eb, vp, flags);
        eb->Release();
        return hr;
    }
    std::vector<uint16_t> Pixels() {
        DDSURFACEDESC d{};
        d.dwSize = sizeof d;
        EXPECT_EQ(back->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
        // Rows are copied one at a time into a tight array, because the surface's pitch may be
        // larger than two bytes a pixel.
        std::vector<uint16_t> out(size * size);
        for (int y = 0; y < size; ++y)
            std::memcpy(&out[y * size], static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch, size * 2);
        back->Unlock(d.lpSurface);
        return out;
    }
    // Each call locks and copies the whole surface, so a loop over many pixels takes one copy from
    // Pixels instead.
    uint16_t At(int x, int y) { return Pixels()[y * size + x]; }
    int Drawn() {
        int n = 0;
        // The top bit is ignored, so the background 0x8000 does not count; nor does a pixel that
        // was drawn in black.
        for (uint16_t p : Pixels()) n += (p & 0x7FFF) != 0;
        return n;
    }
    // Adds the corners clockwise from the top left, with texture coordinates from 0 to 1, and
    // queues two triangles that share the diagonal a to c. Nothing enters the instructions until
    // Draw.
    void Quad(Stream& s, float x0, float y0, float x1, float y1, float z = 0.5f) {
        WORD a = s.At(x0, y0, z, 0, 0), b = s.At(x1, y0, z, 1, 0), c = s.At(x1, y1, z, 1, 1), d = s.At(x0, y1, z, 0, 1);
        pending.push_back({a, b, c, 0x300});
        pending.push_back({a, c, d, 0x600});
    }
    // Call it once for each stream: it processes all vertices, adds the queued triangles, ends the
    // buffer and runs it.
    void Draw(Stream& s) {
        s.Process(D3DPROCESSVERTICES_TRANSFORMLIGHT, 0, static_cast<DWORD>(s.verts.size()));
        s.Tris(pending);
        s.Exit();
        // The queue is emptied before the run, so a failure cannot carry triangles into the next
        // drawing.
        pending.clear();
        ASSERT_EQ(Run(s), D3D_OK);
    }
    // Writes a binary PPM next to the test program for viewing; each 5-bit channel is shifted up
    // by three, so full intensity becomes 248.
    void SavePicture(const char* name) {
        std::string path = testenv::BinaryDir() + "/" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fprintf(f, "P6\n%d %d\n255\n", size, size);
        for (uint16_t p : Pixels()) {
            const unsigned char rgb[3] = {static_cast<unsigned char>(((p >> 10) & 31) << 3),
                                          static_cast<unsigned char>(((p >> 5) & 31) << 3),
                                          static_cast<unsigned char>((p & 31) << 3)};
            std::fwrite(rgb, 1, 3, f);
        }
        std::fclose(f);
    }
    std::vector<D3DTRIANGLE> pending;
};

TEST_F(Scene, SharedEdgesAreDrawnOnceWithoutGaps) {
    // additive blending shows a pixel drawn twice; a jittered grid inside a straight border
    SetColour(16 / 255.0f, 0, 0, 1);
    // Red 16 of 255 is level 2 of 31. With source and target added, a pixel drawn once reads 2,
    // one drawn twice reads 4, and a gap reads 0.
    Stream s = Begin();
    s.Render(D3DRENDERSTATE_BLENDENABLE, 1);
    s.Render(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
    s.Render(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
    // All the triangles have the same depth, so the depth test is switched off to keep it from
    // hiding a second write.
    s.Render(D3DRENDERSTATE_ZENABLE, 0);
    WORD grid[4][4];
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i) {
            float x = 4 + i * 8.0f, y = 4 + j * 8.0f;
            // Only the inner columns shift in x and only the inner rows in y, so the outline stays
            // the square from 4 to 28 while the shared edges inside become slanted.
            if (i > 0 && i < 3) x += (i * 7 + j * 3) % 5 * 0.37f - 0.7f;
            if (j > 0 && j < 3) y += (i * 5 + j * 11) % 7 * 0.29f - 0.8f;
            grid[j][i] = s.At(x, y);
        }
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) {
            // Both triangles of a cell use the same two diagonal vertices, so each inner edge
            // belongs to exactly two triangles.
            pending.push_back({grid[j][i], grid[j][i + 1], grid[j + 1][i + 1], 0});
            pending.push_back({grid[j][i], grid[j + 1][i + 1], grid[j + 1][i], 0});
        }
    Draw(s);
    const auto px = Pixels();
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const int red = (px[y * kSize + x] >> 10) & 31;
            const bool inside = x >= 4 && x < 28 && y >= 4 && y < 28;
            EXPECT_EQ(red, inside ? 2 : 0) << x << "," << y;
        }
}

TEST_F(Scene, QuadCoversExactlyItsPixels) {
    Stream s = Begin();
    // The side edges pass right through pixel centres: the centre of column 8 is 8.5 and counts,
    // that of column 20 is 20.5 and does not. That leaves 12 columns by 4 rows, or 48 pixels.
    Quad(s, 8.5f, 8, 20.5f, 12);  // pixel centres on the left and top edges are in, right and bottom out
    Draw(s);
    const auto px = Pixels();
    int n = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const bool drawn = px[y * kSize + x] == 0xFFFF;
            n += drawn;
            EXPECT_EQ(drawn, x >= 8 && x < 20 && y >= 8 && y < 12) << x << "," << y;
        }
    EXPECT_EQ(n, 48);
}

TEST_F(Scene, NearerSurfaceWinsWhateverTheOrder) {
    for (bool near_first : {true, false}) {
        Clear();
        for (int pass = 0; pass < 2; ++pass) {
            // With near_first false, pass 0 draws the far quad and pass 1 the near one; otherwise
            // it is the other way round.
            const bool near = (pass == 0) == near_first;
            SetColour(near ? 0 : 1, near ? 1 : 0, 0, 1);
            Stream s = Begin();
            Quad(s, near ? 4 : 10, 4, near ? 20 : 28, 20, near ? 0.2f : 0.8f);
            Draw(s);
        }
        // The quads overlap from x 10 to 20, so column 15 tests the depth, column 24 lies only in
        // the far quad and column 6 only in the near one. 0x83E0 is full green and 0xFC00 full
        // red, both with the top bit set.
        EXPECT_EQ(At(15, 10), 0x83E0) << near_first;  // green, the near quad
        EXPECT_EQ(At(24, 10), 0xFC00) << near_first;
        EXPECT_EQ(At(6, 10), 0x83E0) << near_first;
    }
}

TEST_F(Scene, FaceTurnedToTheCameraIsFullyLit) {
    Stream s = Begin();
    Quad(s, 2, 2, 14, 14);
    // Only the first quad's four vertices exist at this point, so the loop must run before the
    // next Quad call.
    for (size_t i = s.verts.size(); i-- > 0;) s.verts[i].nz = -3;  // not normalised
    Quad(s, 18, 2, 30, 14);
    for (size_t i = 4; i < 8; ++i) s.verts[i].nz = 1;  // turned away
    Quad(s, 2, 18, 14, 30);
    for (size_t i = 8; i < 12; ++i) s.verts[i].nz = 0;  // no normal
    Draw(s);
    EXPECT_EQ(At(8, 8), 0xFFFF);
    // With no ambient light, a face turned away gets nothing and stays black; so does one with a
    // zero normal.
    EXPECT_EQ(At(24, 8) & 0x7FFF, 0);
    EXPECT_EQ(At(8, 24) & 0x7FFF, 0);
}

TEST_F(Scene, ClippedTriangleStaysInsideTheView) {
    Stream s = Begin();
    // This triangle reaches beyond the left, top and bottom borders while its right edge stands at
    // x 16, so column 15 is filled up to the borders and column 17 stays empty.
    WORD a = s.At(-40, 16), b = s.At(16, -30), c = s.At(16, 60, 0.5f);
    // Depth goes from -0.5 at x 20 to 0.5 at x 30, so the near plane at 0 cuts the triangle at x
    // 25.
    WORD d = s.At(20, 4, -0.5f), e = s.At(30, 4, 0.5f), f = s.At(30, 12, 0.5f);  // crosses the near plane
    pending = {{a, b, c, 0}, {d, e, f, 0}};
    Draw(s);
    EXPECT_EQ(At(0, 16), 0xFFFF);
    EXPECT_EQ(At(15, 0), 0xFFFF);
    EXPECT_EQ(At(15, 31), 0xFFFF);
    EXPECT_EQ(At(17, 16) & 0x7FFF, 0);
    EXPECT_EQ(At(29, 5), 0xFFFF);
    EXPECT_EQ(At(21, 5) & 0x7FFF, 0);  // the part before the near plane is cut away
}

TEST_F(Scene, CulledBufferDrawsNothing) {
    for (bool outside : {true, false}) {
        Clear();
        Stream s = Begin();
        // The first eight vertices only stand for the bounds. In the outside round they lie at x
        // 40 to 47, all beyond the right border at 32.
        for (int i = 0; i < 8; ++i) s.At(outside ? 40.0f + i : 8.0f + i, 8.0f + i);
        Quad(s, 4, 4, 28, 28);
        s.CullVolumeCheck();
        // Only the eight bounds vertices are transformed, without colours; if they are outside,
        // the branch ends the buffer before the quad's vertices are processed.
        s.Process(D3DPROCESSVERTICES_TRANSFORM | D3DPROCESSVERTICES_NOCOLOR, 0, 8);
        s.BranchIfOutside();
        // The status is armed again so that the second branch judges only the quad's own vertices,
        // 8 to 11.
        s.CullVolumeCheck();
        s.Process(D3DPROCESSVERTICES_TRANSFORMLIGHT, 8, 4);
        s.BranchIfOutside();
        s.Tris(pending);
        s.Exit();
        pending.clear();
        ASSERT_EQ(Run(s), D3D_OK);
        // The quad would be visible in both rounds, so the empty picture is due to the bounds
        // alone; otherwise its 24 by 24 pixels appear.
        EXPECT_EQ(Drawn(), outside ? 0 : 24 * 24) << outside;
    }
    // back faces: counter-clockwise on screen is culled
    Clear();
    Stream s = Begin(D3DCULL_CCW);
    // From the top left down to the bottom left, then up to the top right: counter-clockwise on
    // the screen.
    WORD a = s.At(4, 4), b = s.At(4, 20), c = s.At(20, 4);
    pending = {{a, b, c, 0}};
    Draw(s);
    EXPECT_EQ(Drawn(), 0);
}

TEST_F(Scene, KeyedTexelIsDroppedWhenBlending) {
    DDSURFACEDESC d{};
    d.dwSize = sizeof d;
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    d.dwWidth = d.dwHeight = 2;
    d.ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_SYSTEMMEMORY;
    // The masks give five bits of red, six of green and five of blue, so the texels below are
    // written as 5-6-5 although the target reads back as 5-5-5.
    d.ddpfPixelFormat = {sizeof(DDPIXELFORMAT), DDPF_RGB, 0, {16}, 0xF800, 0x07E0, 0x001F, 0};
    IDirectDrawSurface* tex = nullptr;
    ASSERT_EQ(dd->CreateSurface(&d, &tex, nullptr), DD_OK);
    ASSERT_EQ(tex->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    auto* row0 = static_cast<uint16_t*>(d.lpSurface);
    // The second row is found through the pitch, which may be larger than the four bytes of two
    // texels.
    auto* row1 = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(d.lpSurface) + d.lPitch);
    row0[0] = 0x0000;  // keyed
    row0[1] = 0xF800;
    row1[0] = 0x07E0;
    row1[1] = 0xFFFF;
    tex->Unlock(d.lpSurface);
    // Both ends of the key range are 0, so only the texel with the value 0 is keyed.
    DDCOLORKEY key{0, 0};
    ASSERT_EQ(tex->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    IDirect3DTexture* t = nullptr;
    ASSERT_EQ(tex->QueryInterface(IID_IDirect3DTexture, reinterpret_cast<void**>(&t)), S_OK);
    D3DTEXTUREHANDLE th = 0;
    ASSERT_EQ(t->GetHandle(dev, &th), D3D_OK);
    EXPECT_NE(th, 0u);
    for (bool blend : {true, false}) {
        Clear();
        Stream s = Begin();
        s.Render(D3DRENDERSTATE_TEXTUREHANDLE, th);
        s.Render(D3DRENDERSTATE_BLENDENABLE, blend);
        // Each texel covers 16 by 16 pixels, so the positions 8 and 24 fall well inside the four
        // quadrants.
        Quad(s, 0, 0, 32, 32);
        Draw(s);
        EXPECT_EQ(At(8, 8), 0x8000) << blend;  // the black background or the black texel
        EXPECT_EQ(At(24, 8), 0xFC00);
        EXPECT_EQ(At(8, 24), 0x83E0);
        EXPECT_EQ(At(24, 24), 0xFFFF);
        // Z shows whether the keyed texel was written
        DDSURFACEDESC zd{};
        zd.dwSize = sizeof zd;
        ASSERT_EQ(z->Lock(nullptr, &zd, DDLOCK_WAIT, nullptr), DD_OK);
        // Eight rows down and 16 bytes across is the depth of pixel (8, 8), at two bytes a pixel.
        // It still holds the cleared 0xFFFF if the keyed texel was dropped with blending on, and a
        // nearer value if it was written with blending off.
        const uint16_t zv = *reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(zd.lpSurface) + 8 * zd.lPitch + 16);
        z->Unlock(zd.lpSurface);
        EXPECT_EQ(zv == 0xFFFF, blend) << blend;
    }
    SavePicture("d3d_keyed.ppm");
    t->Release();
    tex->Release();
}

TEST_F(Scene, TranslucentFogAndWireframe) {
    SetColour(1, 0, 0, 1);
    Stream s = Begin();
    Quad(s, 0, 0, 32, 32, 0.9f);
    Draw(s);
    // Half of the blue over full red leaves each at about 15 of 31; the tolerance of 1 allows for
    // rounding.
    SetColour(0, 0, 1, 0.5f);
    s = Begin();
    s.Render(D3DRENDERSTATE_BLENDENABLE, 1);
    s.Render(D3DRENDERSTATE_ZWRITEENABLE, 0);
    // Covers only the left half, so the right half is free for the fog check that follows.
    Quad(s, 0, 0, 16, 32, 0.5f);
    Draw(s);
    const uint16_t mixed = At(4, 4);
    EXPECT_NEAR((mixed >> 10) & 31, 15, 1);
    EXPECT_NEAR(mixed & 31, 15, 1);
    // linear table fog at w = 1, halfway from start to end: half the fog colour
    SetColour(1, 1, 1, 1);
    s = Begin();
    s.Render(D3DRENDERSTATE_FOGENABLE, 1);
    s.Render(D3DRENDERSTATE_FOGTABLEMODE, D3DFOG_LINEAR);
    s.RenderF(D3DRENDERSTATE_FOGTABLESTART, 0);
    // Linear fog keeps (end - w) / (end - start) of the colour: (2 - 1) / 2 is one half, so white
    // falls to about 16 of 31 against black fog.
    s.RenderF(D3DRENDERSTATE_FOGTABLEEND, 2);
    s.Render(D3DRENDERSTATE_FOGCOLOR, 0x000000);
    Quad(s, 16, 0, 32, 16, 0.1f);
    Draw(s);
    EXPECT_NEAR((At(24, 8) >> 5) & 31, 16, 1);
    // wireframe draws only the enabled edges
    Clear();
    s = Begin();
    s.Render(D3DRENDERSTATE_FOGENABLE, 0);  // render states stay with the device
    s.Render(D3DRENDERSTATE_FILLMODE, D3DFILL_WIREFRAME);
    WORD a = s.At(4, 4), b = s.At(28, 4), c = s.At(4, 28);
    // Only the edge from a to b is enabled: 24 pixels along row 4 from x 4 up to, but not
    // including, 28. The other edges and the inside stay empty.
    pending = {{a, b, c, D3DTRIFLAG_EDGEENABLE1}};
    Draw(s);
    EXPECT_EQ(At(16, 4), 0xFFFF);
    EXPECT_EQ(At(4, 16) & 0x7FFF, 0);
    EXPECT_EQ(At(8, 8) & 0x7FFF, 0);
    EXPECT_EQ(Drawn(), 24);
}

TEST_F(Scene, ClearReadsTheBackgroundWhenItRuns) {
    D3DMATERIAL m{};
    m.dwSize = sizeof m;
    m.diffuse = {0, 1, 0, 1};
    // The material is changed after it was made the background, and the next Clear must show the
    // new colour without another SetBackground.
    ASSERT_EQ(bg->SetMaterial(&m), D3D_OK);
    Clear();
    EXPECT_EQ(At(0, 0), 0x83E0);
    m.diffuse = {1, 0, 0, 1};
    ASSERT_EQ(bg->SetMaterial(&m), D3D_OK);
    Clear(0);
    EXPECT_EQ(At(0, 0), 0x83E0);  // flags 0 do nothing
    // The right and bottom of the rectangle are not included: pixel (1, 1) turns red while (2, 2)
    // keeps the green.
    D3DRECT r{0, 0, 2, 2};
    ASSERT_EQ(vp->Clear(1, &r, D3DCLEAR_TARGET), D3D_OK);
    EXPECT_EQ(At(1, 1), 0xFC00);
    EXPECT_EQ(At(2, 2), 0x83E0);
    // A clear with no rectangles is refused, not taken to mean the whole view.
    EXPECT_EQ(vp->Clear(0, &r, D3DCLEAR_TARGET), DDERR_INVALIDPARAMS);
}

TEST_F(Scene, MatricesAreSmallHandles) {
    D3DMATRIXHANDLE world = 0, other = 0;
    ASSERT_EQ(dev->CreateMatrix(&world), D3D_OK);
    ASSERT_EQ(dev->CreateMatrix(&other), D3D_OK);
    EXPECT_LT(world, 16u);
    EXPECT_NE(world, other);
    D3DMATRIX m{};
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1;
    // With row vectors the last row is the shift: 0.5 on a range of -1 to 1 is 8 of 32 pixels, so
    // the quad drawn at 0 to 8 appears at 8 to 16.
    m.m[3][0] = 0.5f;  // a quarter of the view to the right
    ASSERT_EQ(dev->SetMatrix(world, &m), D3D_OK);
    D3DMATRIX back_m{};
    ASSERT_EQ(dev->GetMatrix(world, &back_m), D3D_OK);
    EXPECT_EQ(back_m.m[3][0], 0.5f);
    Stream s = Begin();
    s.State(D3DOP_STATETRANSFORM, D3DTRANSFORMSTATE_WORLD, world);
    Quad(s, 0, 0, 8, 8);
    Draw(s);
    EXPECT_EQ(At(2, 2) & 0x7FFF, 0);
    EXPECT_EQ(At(10, 2), 0xFFFF);
    ASSERT_EQ(dev->DeleteMatrix(other), D3D_OK);
    // A deleted handle is no longer known, so deleting it again fails.
    EXPECT_EQ(dev->DeleteMatrix(other), D3DERR_MATRIX_DESTROY_FAILED);
    // Neither 0 nor a number never handed out may be written through.
    EXPECT_EQ(dev->SetMatrix(0, &m), D3DERR_MATRIX_SETDATA_FAILED);
    EXPECT_EQ(dev->SetMatrix(1234, &m), D3DERR_MATRIX_SETDATA_FAILED);
}

TEST_F(Scene, BrokenBuffersGiveCodes) {
    Stream s = Begin();
    // The header promises 40 triangles and no byte follows, so the bounds check has to stop the
    // run before anything is read.
    s.Op(D3DOP_TRIANGLE, sizeof(D3DTRIANGLE), 40);  // runs past the end
    EXPECT_EQ(Run(s), D3DERR_EXECUTE_FAILED);
    Stream u;
    u.Op(99, 0, 0);
    EXPECT_EQ(Run(u), D3DERR_EXECUTE_FAILED);
    Stream small;
    // The record size comes from the buffer and not from the opcode; 4 bytes cannot hold a state's
    // type and value, so it is refused.
    small.Op(D3DOP_STATERENDER, 4, 1);  // records smaller than a state
    small.Rec(DWORD{1});
    EXPECT_EQ(Run(small), D3DERR_EXECUTE_FAILED);
    // triangles naming vertices that were never processed draw nothing
    Stream far;
    // This buffer has no vertices at all. The indices are within a WORD but name nothing that was
    // processed, and the run still succeeds.
    far.Tris({{500, 501, 502, 0}});
    far.Exit();
    EXPECT_EQ(Run(far), D3D_OK);
    EXPECT_EQ(Drawn(), 0);
    D3DEXECUTEBUFFERDESC desc{sizeof desc, D3DDEB_BUFSIZE, 0, 64, nullptr};
    IDirect3DExecuteBuffer* eb = nullptr;
    ASSERT_EQ(dev->CreateExecuteBuffer(&desc, &eb, nullptr), D3D_OK);
    ASSERT_EQ(eb->Lock(&desc), D3D_OK);
    // While the buffer is locked, neither a second lock nor a run is allowed, so Run unlocks
    // before it executes.
    EXPECT_EQ(eb->Lock(&desc), D3DERR_EXECUTE_LOCKED);
    EXPECT_EQ(dev->Execute(eb, vp, D3DEXECUTE_CLIPPED), D3DERR_EXECUTE_LOCKED);
    eb->Unlock();
    D3DEXECUTEDATA ed{};
    ed.dwSize = sizeof ed;
    // One byte more than the 64-byte buffer holds, so the range of instructions is refused.
    ed.dwInstructionLength = 65;
    EXPECT_EQ(eb->SetExecuteData(&ed), DDERR_INVALIDPARAMS);
    eb->Release();
    desc.dwBufferSize = 0;
    EXPECT_EQ(dev->CreateExecuteBuffer(&desc, &eb, nullptr), DDERR_INVALIDPARAMS);
    EXPECT_EQ(dev->BeginScene(), D3D_OK);
    // Scenes do not nest: a second begin and an end without a begin each give their own code.
    EXPECT_EQ(dev->BeginScene(), D3DERR_SCENE_IN_SCENE);
    EXPECT_EQ(dev->EndScene(), D3D_OK);
    EXPECT_EQ(dev->EndScene(), D3DERR_SCENE_NOT_IN_SCENE);
}

TEST_F(Scene, DevicesAndTextureFormatsAreListed) {
    struct Seen {
        int hal = 0, hel = 0;
    } seen;
    // The callback is a plain function pointer, so the lambdas here capture nothing and reach
    // their result through the context argument.
    ASSERT_EQ(d3d->EnumDevices(
                  [](GUID*, LPSTR, LPSTR, LPD3DDEVICEDESC hal, LPD3DDEVICEDESC hel, LPVOID ctx) -> HRESULT {
                      auto* s = static_cast<Seen*>(ctx);
                      // A device is described in one of the two records; a nonzero colour model in
                      // the hardware one marks the hardware device, else the software record is
                      // checked.
                      if (hal->dcmColorModel) {
                          ++s->hal;
                          EXPECT_TRUE(hal->dpcTriCaps.dwTextureCaps & D3DPTEXTURECAPS_PERSPECTIVE);
                          EXPECT_TRUE(hal->dpcTriCaps.dwTextureFilterCaps & D3DPTFILTERCAPS_LINEAR);
                          EXPECT_TRUE(hal->dwDeviceZBufferBitDepth & DDBD_16);
                      } else {
                          ++s->hel;
                          EXPECT_EQ(hel->dcmColorModel, static_cast<DWORD>(D3DCOLOR_RGB));
                      }
                      // This value asks for the next device; any other would end the listing and
                      // leave the counts short.
                      return D3DENUMRET_OK;
                  },
                  &seen),
              D3D_OK);
    EXPECT_EQ(seen.hal, 1);
    EXPECT_EQ(seen.hel, 1);
    std::vector<DDPIXELFORMAT> formats;
    ASSERT_EQ(dev->EnumTextureFormats(
                  [](LPDDSURFACEDESC d, LPVOID ctx) -> HRESULT {
                      static_cast<std::vector<DDPIXELFORMAT>*>(ctx)->push_back(d->ddpfPixelFormat);
                      return D3DENUMRET_OK;
                  },
                  &formats),
              D3D_OK);
    // The order is tested as well as the number: 8-bit and 4-bit palettes, then 16-bit colour with
    // six bits of green, with one bit of alpha and with four bits of alpha.
    ASSERT_EQ(formats.size(), 5u);
    EXPECT_TRUE(formats[0].dwFlags & DDPF_PALETTEINDEXED8);
    EXPECT_TRUE(formats[1].dwFlags & DDPF_PALETTEINDEXED4);
    EXPECT_EQ(formats[1].dwRGBBitCount, 4u);
    EXPECT_EQ(formats[2].dwGBitMask, 0x07E0u);
    EXPECT_EQ(formats[3].dwRGBAlphaBitMask, 0x8000u);
    EXPECT_EQ(formats[4].dwRGBAlphaBitMask, 0xF000u);
}

// The caller owns the surface returned and must release it; caps adds the kind of memory to the
// texture flag.
IDirectDrawSurface* MakeTexture(IDirectDraw2* dd, DWORD w, DWORD h, const DDPIXELFORMAT& pf, DWORD caps) {
    DDSURFACEDESC d{};
    d.dwSize = sizeof d;
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    d.dwWidth = w;
    d.dwHeight = h;
    d.ddsCaps.dwCaps = DDSCAPS_TEXTURE | caps;
    d.ddpfPixelFormat = pf;
    IDirectDrawSurface* s = nullptr;
    EXPECT_EQ(dd->CreateSurface(&d, &s, nullptr), DD_OK);
    return s;
}

// Takes raw bytes, so a 16-bit texel is given low byte first and packed palette indices need no
// conversion. Each row starts at its pitch.
void WriteBytes(IDirectDrawSurface* s, const std::vector<std::vector<uint8_t>>& rows) {
    DDSURFACEDESC d{};
    d.dwSize = sizeof d;
    ASSERT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT, nullptr), DD_OK);
    for (size_t y = 0; y < rows.size(); ++y)
        std::memcpy(static_cast<uint8_t*>(d.lpSurface) + y * d.lPitch, rows[y].data(), rows[y].size());
    s->Unlock(d.lpSurface);
}

// The texture interface is released before returning, so the handle is good only as long as the
// caller keeps the surface itself.
D3DTEXTUREHANDLE Handle(IDirectDrawSurface* s, IDirect3DDevice* dev) {
    IDirect3DTexture* t = nullptr;
    EXPECT_EQ(s->QueryInterface(IID_IDirect3DTexture, reinterpret_cast<void**>(&t)), S_OK);
    D3DTEXTUREHANDLE h = 0;
    EXPECT_EQ(t->GetHandle(dev, &h), D3D_OK);
    t->Release();
    return h;
}

// The engine's perspective for a 30-degree view from 10 to 100000 (row vectors).
D3DMATRIX EngineProjection() {
    // The first number is the tangent of 15 degrees, half the view angle. A point 10 units ahead
    // gets depth 0 and one 100000 ahead gets depth 1 after the division by w.
    const float t = 0.26794919f, n = 10, f = 100000, q = f * t * n / (f - n);
    D3DMATRIX proj{};
    proj.m[0][0] = 1;
    proj.m[1][1] = 1;
    proj.m[2][2] = -(f * t / (f - n));
    proj.m[2][3] = -t;
    proj.m[3][2] = -q;
    return proj;
}

TEST_F(Scene, PalettedTexturesLookUpTheirPalette) {
    PALETTEENTRY entries[256] = {};
    // Index 0 stays black from the zeroed array.
    entries[1] = {255, 0, 0, 0};
    entries[2] = {0, 255, 0, 0};
    entries[3] = {0, 0, 255, 0};
    IDirectDrawPalette* pal = nullptr;
    ASSERT_EQ(dd->CreatePalette(DDPCAPS_8BIT | DDPCAPS_INITIALIZE | DDPCAPS_ALLOW256, entries, &pal, nullptr), DD_OK);
    // The packed rows start at the high bits: with two bits, 0x60 is 01 10 and gives indices 1 and
    // 2, and 0xC0 is 11 00 and gives 3 and 0. One bit can only hold 0 and 1, so 0x80 gives 1 and
    // 0.
    struct Case {
        DWORD flag, bits;
        std::vector<std::vector<uint8_t>> rows;  // 2 x 2 texels: 1 2 / 3 0
    } cases[] = {
        {DDPF_PALETTEINDEXED8, 8, {{1, 2}, {3, 0}}},
        {DDPF_PALETTEINDEXED4, 4, {{0x12}, {0x30}}},  // the first texel in the high nibble
        {DDPF_PALETTEINDEXED2, 2, {{0x60}, {0xC0}}},
        {DDPF_PALETTEINDEXED1, 1, {{0x80}, {0x00}}},
    };
    for (const Case& k : cases) {
        DDPIXELFORMAT pf{sizeof(DDPIXELFORMAT), DDPF_RGB | k.flag, 0, {k.bits}, 0, 0, 0, 0};
        IDirectDrawSurface* tex = MakeTexture(dd, 2, 2, pf, DDSCAPS_SYSTEMMEMORY);
        ASSERT_EQ(tex->SetPalette(pal), DD_OK);
        WriteBytes(tex, k.rows);
        DDCOLORKEY key{3, 3};  // index 3 is transparent
        ASSERT_EQ(tex->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
        Clear();
        Stream s = Begin();
        s.Render(D3DRENDERSTATE_TEXTUREHANDLE, Handle(tex, dev));
        s.Render(D3DRENDERSTATE_BLENDENABLE, 1);
        Quad(s, 0, 0, 32, 32);
        Draw(s);
        EXPECT_EQ(At(8, 8), 0xFC00) << k.bits;
        // Indices 2 and 3 do not exist with a single bit, so the green and the keyed texel are
        // checked only from two bits up.
        if (k.bits >= 2) {
            EXPECT_EQ(At(24, 8), 0x83E0) << k.bits;
            EXPECT_EQ(At(8, 24), 0x8000) << k.bits;  // keyed: the background shows
        } else {
            EXPECT_EQ(At(24, 8), 0x8000) << k.bits;  // index 0 is black
        }
        tex->Release();
    }
    pal->Release();
}

TEST_F(Scene, LoadFillsASurfaceMadeOnLoad) {
    DDPIXELFORMAT pf{sizeof(DDPIXELFORMAT), DDPF_RGB, 0, {16}, 0xF800, 0x07E0, 0x001F, 0};
    IDirectDrawSurface* src = MakeTexture(dd, 2, 2, pf, DDSCAPS_SYSTEMMEMORY);
    // A surface made with this flag gets its memory only when it is loaded, so it is never locked
    // here before the load.
    IDirectDrawSurface* dst = MakeTexture(dd, 2, 2, pf, DDSCAPS_ALLOCONLOAD);
    // Low byte first: 0x00, 0xF8 is 0xF800, red. Then come green, blue and white.
    WriteBytes(src, {{0x00, 0xF8, 0xE0, 0x07}, {0x1F, 0x00, 0xFF, 0xFF}});
    DDCOLORKEY key{0xFFFF, 0xFFFF};  // the copy's own key stays through the load
    ASSERT_EQ(dst->SetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    IDirect3DTexture *ts = nullptr, *td = nullptr;
    ASSERT_EQ(src->QueryInterface(IID_IDirect3DTexture, reinterpret_cast<void**>(&ts)), S_OK);
    ASSERT_EQ(dst->QueryInterface(IID_IDirect3DTexture, reinterpret_cast<void**>(&td)), S_OK);
    ASSERT_EQ(td->Load(ts), D3D_OK);
    Stream s = Begin();
    s.Render(D3DRENDERSTATE_TEXTUREHANDLE, Handle(dst, dev));
    s.Render(D3DRENDERSTATE_BLENDENABLE, 1);
    Quad(s, 0, 0, 32, 32);
    Draw(s);
    EXPECT_EQ(At(8, 8), 0xFC00);
    EXPECT_EQ(At(24, 8), 0x83E0);
    EXPECT_EQ(At(8, 24), 0x801F);
    EXPECT_EQ(At(24, 24), 0x8000);  // the keyed white texel: the background shows
    // A source of another size cannot be loaded into the 2 by 2 surface, and a null source is
    // refused with a different code.
    IDirectDrawSurface* other = MakeTexture(dd, 4, 4, pf, DDSCAPS_SYSTEMMEMORY);
    IDirect3DTexture* to = nullptr;
    ASSERT_EQ(other->QueryInterface(IID_IDirect3DTexture, reinterpret_cast<void**>(&to)), S_OK);
    EXPECT_EQ(td->Load(to), D3DERR_TEXTURE_LOAD_FAILED);
    EXPECT_EQ(td->Load(nullptr), DDERR_INVALIDPARAMS);
    to->Release();
    other->Release();
    ts->Release();
    td->Release();
    src->Release();
    dst->Release();
}

TEST_F(Scene, FaceTowardsTheCameraIsLitThroughTheEnginesProjection) {
    // the world matrix carries camera and projection, as the engine sends it
    const D3DMATRIX proj = EngineProjection();
    D3DMATRIXHANDLE world = 0;
    ASSERT_EQ(dev->CreateMatrix(&world), D3D_OK);
    ASSERT_EQ(dev->SetMatrix(world, &proj), D3D_OK);
    // The projection's third row turns z over, so a normal of +1, towards a camera looking down
    // -z, ends up against the light and is lit; -1 ends up along it and stays dark.
    for (float nz : {1.0f, -1.0f}) {
        Clear();
        Stream s = Begin(D3DCULL_CCW);
        s.State(D3DOP_STATETRANSFORM, D3DTRANSFORMSTATE_WORLD, world);
        // camera space: the camera looks down -z; the quad stands 100 units ahead
        const float corners[4][2] = {{-10, 10}, {10, 10}, {10, -10}, {-10, -10}};
        for (auto& c : corners) s.verts.push_back({c[0], c[1], -100, 0, 0, nz, 0, 0});
        pending = {{0, 1, 2, 0}, {0, 2, 3, 0}};
        Draw(s);
        // At 100 units the half width of 10 is 10 / 26.8, about 0.37 of the half view, or 6 pixels
        // either side of the middle, so the centre pixel lies well inside the quad.
        EXPECT_EQ(At(16, 16), nz > 0 ? 0xFFFF : 0x8000) << nz;
    }
}

// The same scene on a machine whose 16-bit surfaces use six bits for green.
struct Scene565 : Scene {
    sysapi::Machine machine = sysapi::DefaultMachine();
    void SetUp() override {
        machine.rgb565 = true;
        // Set before the base class creates its surfaces, since they take their pixel format from
        // the machine.
        sysapi::SetMachineForTesting(&machine);
        Scene::SetUp();
    }
    void TearDown() override {
        Scene::TearDown();
        // The setting points at a member of this fixture, so it is taken back before the fixture
        // goes away, and only after the surfaces are released.
        sysapi::SetMachineForTesting(nullptr);
    }
};

TEST_F(Scene565, DrawsFiveSixFive) {
    DDSURFACEDESC d{};
    d.dwSize = sizeof d;
    ASSERT_EQ(back->GetSurfaceDesc(&d), DD_OK);
    EXPECT_EQ(d.ddpfPixelFormat.dwGBitMask, 0x07E0u);
    SetColour(0, 1, 0, 1);
    Stream s = Begin();
    Quad(s, 0, 0, 32, 32);
    Draw(s);
    // All 16 bits hold colour in this format, so full green is 0x07E0 without the top bit seen in
    // the other scenes.
    EXPECT_EQ(At(5, 5), 0x07E0);
}

struct BigScene : Scene {
    // Set in the constructor because SetUp already reads it. Stream::At and Quad map for 32
    // pixels, so tests at this size push their vertices directly.
    BigScene() { size = 128; }
};

TEST_F(BigScene, LitCubeThroughTheEnginesProjection) {
    // a cube turned towards the light and the camera: three faces show, the nearest brightest
    const D3DMATRIX proj = EngineProjection();
    const float ca = std::cos(0.6f), sa = std::sin(0.6f), cb = std::cos(0.5f), sb = std::sin(0.5f);
    D3DMATRIX spin{};  // about y, then about x, then 60 units ahead
    spin.m[0][0] = ca;
    spin.m[0][1] = sa * sb;
    spin.m[0][2] = -sa * cb;
    spin.m[1][1] = cb;
    spin.m[1][2] = sb;
    spin.m[2][0] = sa;
    spin.m[2][1] = -ca * sb;
    spin.m[2][2] = ca * cb;
    spin.m[3][2] = -60;
    spin.m[3][3] = 1;
    // Zeroed because the products are added up in place. With row vectors, spin times projection
    // turns and moves the cube first and projects it afterwards.
    D3DMATRIX world{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            for (int k = 0; k < 4; ++k) world.m[i][j] += spin.m[i][k] * proj.m[k][j];
    D3DMATRIXHANDLE h = 0;
    ASSERT_EQ(dev->CreateMatrix(&h), D3D_OK);
    ASSERT_EQ(dev->SetMatrix(h, &world), D3D_OK);
    D3DMATERIAL m{};
    m.dwSize = sizeof m;
    m.diffuse = {1, 0.8f, 0.3f, 1};
    m.ambient = {0.3f, 0.3f, 0.3f, 1};
    ASSERT_EQ(mat->SetMaterial(&m), D3D_OK);
    Stream s = Begin(D3DCULL_CCW);
    s.State(D3DOP_STATETRANSFORM, D3DTRANSFORMSTATE_WORLD, h);
    s.State(D3DOP_STATELIGHT, D3DLIGHTSTATE_AMBIENT, 0x00404040);
    // each face: its normal axis and sign; corners listed clockwise as seen from outside
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {1.0f, -1.0f}) {
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            const float corner[4][2] = {{-1, 1}, {1, 1}, {1, -1}, {-1, -1}};
            // Each face gets four vertices of its own, because a shared corner would need three
            // different normals; six faces make 24.
            const WORD base = static_cast<WORD>(s.verts.size());
            for (auto& c : corner) {
                float p[3], nrm[3] = {0, 0, 0};
                p[axis] = 6 * sign;
                // Multiplying one of the two side directions by the sign mirrors the opposite
                // face, which keeps its corners clockwise from outside; without it, culling would
                // remove the wrong faces.
                p[u] = 6 * c[0] * sign;
                p[v] = 6 * c[1];
                nrm[axis] = sign;
                s.verts.push_back({p[0], p[1], p[2], nrm[0], nrm[1], nrm[2], 0, 0});
            }
            pending.push_back({base, static_cast<WORD>(base + 1), static_cast<WORD>(base + 2), 0});
            pending.push_back({base, static_cast<WORD>(base + 2), static_cast<WORD>(base + 3), 0});
        }
    Draw(s);
    SavePicture("d3d_cube.ppm");
    int drawn = 0, brightest = 0;
    for (uint16_t p : Pixels()) {
        drawn += (p & 0x7FFF) != 0;
        brightest = std::max(brightest, (p >> 10) & 31);
    }
    EXPECT_GE(brightest, 24);  // the face nearly square to the camera takes most of the light
    // Loose limits on the area, from 800 up to half the picture, catch a missing face or a cube
    // that fills the view without depending on single edge pixels.
    EXPECT_GT(drawn, 800);
    EXPECT_LT(drawn, 128 * 128 / 2);
    EXPECT_NE(At(64, 64) & 0x7FFF, 0);
    EXPECT_EQ(At(2, 2) & 0x7FFF, 0);
}

// Release returns the count that is left, so adding a reference and dropping it again reads the
// count without changing it.
ULONG Refs(IUnknown* u) {
    u->AddRef();
    return u->Release();
}

TEST(Direct3DObjects, ReferenceCountsKeepWhatIsInUse) {
    IDirectDraw* dd = nullptr;
    ASSERT_EQ(DirectDrawCreate(nullptr, &dd, nullptr), DD_OK);
    dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
    DDSURFACEDESC d{};
    d.dwSize = sizeof d;
    d.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    d.dwWidth = d.dwHeight = 8;
    d.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN;
    IDirectDrawSurface* plain = nullptr;
    ASSERT_EQ(dd->CreateSurface(&d, &plain, nullptr), DD_OK);
    void* p = nullptr;
    EXPECT_EQ(plain->QueryInterface(IID_IDirect3DHALDevice, &p), DDERR_INVALIDCAPS);  // not a 3D target
    d.ddsCaps.dwCaps = DDSCAPS_3DDEVICE | DDSCAPS_OFFSCREENPLAIN;
    IDirectDrawSurface* target = nullptr;
    ASSERT_EQ(dd->CreateSurface(&d, &target, nullptr), DD_OK);
    // One reference is the test's own and two belong to the surfaces plain and target.
    EXPECT_EQ(Refs(dd), 3u);  // each surface holds its DirectDraw object
    IDirectDrawSurface2* s2 = nullptr;
    ASSERT_EQ(target->QueryInterface(IID_IDirectDrawSurface2, reinterpret_cast<void**>(&s2)), S_OK);
    // The second interface belongs to the same object and shares its count.
    EXPECT_EQ(Refs(target), 2u);
    IDirect3DDevice* dev = nullptr;
    ASSERT_EQ(target->QueryInterface(IID_IDirect3DRGBDevice, reinterpret_cast<void**>(&dev)), S_OK);
    EXPECT_EQ(Refs(target), 3u);  // the device holds its target
    IDirect3D* d3d = nullptr;
    ASSERT_EQ(dd->QueryInterface(IID_IDirect3D, reinterpret_cast<void**>(&d3d)), S_OK);
    IDirect3DViewport* vp = nullptr;
    ASSERT_EQ(d3d->CreateViewport(&vp, nullptr), D3D_OK);
    ASSERT_EQ(dev->AddViewport(vp), D3D_OK);
    // A viewport can be on a device only once, so the same one is refused the second time.
    EXPECT_EQ(dev->AddViewport(vp), DDERR_INVALIDPARAMS);
    // The width is 0, so the call is refused and stores nothing; that is why reading the viewport
    // afterwards still fails.
    D3DVIEWPORT bad{sizeof(D3DVIEWPORT), 0, 0, 0, 8, 4, 4, 1, 1, 0, 0};
    EXPECT_EQ(vp->SetViewport(&bad), DDERR_INVALIDPARAMS);
    D3DVIEWPORT got{};
    EXPECT_EQ(vp->GetViewport(&got), D3DERR_SETVIEWPORTDATA_FAILED);
    // let go of everything in an unhelpful order; what is still used stays alive
    dd->Release();
    d3d->Release();
    target->Release();
    // From here on only the device keeps the target alive.
    s2->Release();
    EXPECT_EQ(vp->Release(), 1u);  // the device keeps it
    D3DRECT r{0, 0, 8, 8};
    D3DVIEWPORT ok{sizeof(D3DVIEWPORT), 0, 0, 8, 8, 4, 4, 1, 1, 0, 0};
    // vp may still be used although the test has given up its reference, because the device holds
    // one until it is released.
    EXPECT_EQ(vp->SetViewport(&ok), D3D_OK);
    EXPECT_EQ(vp->Clear(1, &r, D3DCLEAR_TARGET), D3D_OK);
    // The device goes last of its group; a count of 0 shows that neither the viewport nor the
    // target holds it in return.
    EXPECT_EQ(dev->Release(), 0u);
    // This surface had kept the DirectDraw object alive since the test released it, and now goes
    // as the last one.
    EXPECT_EQ(plain->Release(), 0u);
}

}  // namespace
