// Direct3D immediate mode of the stand-in: execute buffers interpreted into the
// software rasterizer. Handles are 32-bit indices into tables, never pointers.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "sysapi/ddraw_internal.h"
#include "sysapi/raster.h"

const IID IID_IDirect3D = {0x51d00002, 0x1997, 0x0001, {0x71, 0x6d, 0x33, 0x64, 0, 0, 0, 1}};
const IID IID_IDirect3DTexture = {0x51d00002, 0x1997, 0x0001, {0x71, 0x6d, 0x33, 0x64, 0, 0, 0, 2}};
const IID IID_IDirect3DHALDevice = {0x51d00002, 0x1997, 0x0001, {0x71, 0x6d, 0x33, 0x64, 0, 0, 0, 3}};
const IID IID_IDirect3DRGBDevice = {0x51d00002, 0x1997, 0x0001, {0x71, 0x6d, 0x33, 0x64, 0, 0, 0, 4}};

namespace sysapi {

// A surface's pixels converted to 32-bit texels, with the surface version, palette and palette
// version they were built from. TextureOf compares these stamps to decide whether the texels are
// still current.
struct TextureCache {
    raster::Texture texture;
    uint32_t surface_version = 0;
    const PaletteObject* palette = nullptr;
    uint32_t palette_version = 0;
};

namespace {

struct MaterialObject;

// Slot 0 is never used, so handle 0 means "none".
template <typename T>
struct HandleTable {
    // The table holds plain pointers and takes no reference, so an object must be removed before
    // it is destroyed or its handle would dangle.
    std::vector<T*> slots{nullptr};
    DWORD Add(T* p) {
        // The lowest free slot is reused before the table grows. With slots {null, A, null, C} the
        // next object gets handle 2, so a handle kept after its object is gone can later name
        // another one.
        for (size_t i = 1; i < slots.size(); ++i)
            if (!slots[i]) {
                slots[i] = p;
                return static_cast<DWORD>(i);
            }
        slots.push_back(p);
        return static_cast<DWORD>(slots.size() - 1);
    }
    // Handle 0, a freed slot and a number past the end all give null, so callers need a single
    // test for a handle that names nothing.
    T* Get(DWORD h) const { return h < slots.size() ? slots[h] : nullptr; }
    // Empties the slot without closing the gap, because moving later entries down would change
    // handles already given out.
    void Remove(T* p) {
        for (auto& s : slots)
            if (s == p) s = nullptr;
    }
};

// Both tables are global, so a handle means the same object whichever device it was requested
// with.
HandleTable<MaterialObject> g_materials;
HandleTable<SurfaceObject> g_textures;

// Shared QueryInterface of the objects below: each answers to IUnknown and to its own interface. A
// match adds a reference that the caller must release; a miss stores null.
template <typename T, typename Obj>
HRESULT QuerySelf(Obj* self, REFIID riid, void** out, const IID& own) {
    if (!out) return E_POINTER;
    if (riid == IID_IUnknown || riid == own) {
        *out = static_cast<T*>(self);
        self->AddRef();
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

// Internal identifiers, passed to QuerySelf as each object's own interface.
const IID IID_Material = {0x51d00002, 0x1997, 0x0002, {0x71, 0x6d, 0x33, 0x64, 0, 0, 0, 1}};
const IID IID_Light = {0x51d00002, 0x1997, 0x0002, {0x71, 0x6d, 0x33, 0x64, 0, 0, 0, 2}};
const IID IID_Viewport = {0x51d00002, 0x1997, 0x0002, {0x71, 0x6d, 0x33, 0x64, 0, 0, 0, 3}};
const IID IID_ExecuteBuffer = {0x51d00002, 0x1997, 0x0002, {0x71, 0x6d, 0x33, 0x64, 0, 0, 0, 4}};
const IID IID_Device = {0x51d00002, 0x1997, 0x0002, {0x71, 0x6d, 0x33, 0x64, 0, 0, 0, 5}};

struct MaterialObject final : IDirect3DMaterial {
    ULONG refs = 1;
    D3DMATERIAL data{};
    DWORD handle = 0;
    HRESULT QueryInterface(REFIID riid, void** out) override {
        return QuerySelf<IDirect3DMaterial>(this, riid, out, IID_Material);
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override {
        ULONG r = --refs;
        if (r == 0) {
            // The slot has to be emptied before the delete, or a handle still set as a device's
            // material or a viewport's background would lead to freed memory.
            g_materials.Remove(this);
            delete this;
        }
        return r;
    }
    HRESULT SetMaterial(LPD3DMATERIAL m) override {
        if (!m) return DDERR_INVALIDPARAMS;
        data = *m;
        return D3D_OK;
    }
    HRESULT GetHandle(LPDIRECT3DDEVICE device, D3DMATERIALHANDLE* out) override {
        if (!device || !out) return DDERR_INVALIDPARAMS;
        // The handle is assigned on the first request and kept for the material's lifetime, so
        // repeated calls return the same number and use one slot.
        if (!handle) handle = g_materials.Add(this);
        *out = handle;
        return D3D_OK;
    }
};

struct LightObject final : IDirect3DLight {
    ULONG refs = 1;
    D3DLIGHT data{};
    // Becomes true with the first accepted SetLight. ProcessVertices skips a light added to a
    // viewport before that, as its data is still all zeros.
    bool set = false;
    HRESULT QueryInterface(REFIID riid, void** out) override {
        return QuerySelf<IDirect3DLight>(this, riid, out, IID_Light);
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override {
        ULONG r = --refs;
        if (r == 0) delete this;
        return r;
    }
    HRESULT SetLight(LPD3DLIGHT l) override {
        if (!l) return DDERR_INVALIDPARAMS;
        // Relies on the light types being consecutive numbers. A rejected type leaves the previous
        // data in force.
        if (l->dltType < D3DLIGHT_POINT || l->dltType > D3DLIGHT_PARALLELPOINT) return D3DERR_LIGHT_SET_FAILED;
        data = *l;
        set = true;
        return D3D_OK;
    }
};

struct DeviceObject;

struct ViewportObject final : IDirect3DViewport {
    ULONG refs = 1;
    D3DVIEWPORT vp{};
    bool vp_set = false;
    D3DMATERIALHANDLE background = 0;
    std::vector<LightObject*> lights;
    // Carries no reference: the device holds one on the viewport, and one in return would form a
    // cycle that keeps both alive. The device's destructor clears it.
    DeviceObject* device = nullptr;  // set while added to a device
    HRESULT QueryInterface(REFIID riid, void** out) override {
        return QuerySelf<IDirect3DViewport>(this, riid, out, IID_Viewport);
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override {
        ULONG r = --refs;
        if (r == 0) {
            // Gives back the references taken by AddLight. A light that the caller still holds
            // survives the viewport.
            for (LightObject* l : lights) l->Release();
            delete this;
        }
        return r;
    }
    HRESULT GetViewport(LPD3DVIEWPORT data) override {
        if (!data) return DDERR_INVALIDPARAMS;
        if (!vp_set) return D3DERR_SETVIEWPORTDATA_FAILED;
        // The structure is copied whole, so the caller's own dwSize is saved first and restored
        // afterwards.
        const DWORD size = data->dwSize;
        *data = vp;
        data->dwSize = size;
        return D3D_OK;
    }
    HRESULT SetViewport(LPD3DVIEWPORT data) override {
        // Zero sizes, non-positive scales and non-positive clip limits are refused because
        // projection and clipping depend on them. A refused call leaves the earlier viewport in
        // place.
        if (!data || data->dwWidth == 0 || data->dwHeight == 0 || data->dvScaleX <= 0 || data->dvScaleY <= 0 ||
            data->dvMaxX <= 0 || data->dvMaxY <= 0 || data->dwWidth > 4096 || data->dwHeight > 4096 ||
            data->dwX > 4096 || data->dwY > 4096)
            return DDERR_INVALIDPARAMS;
        vp = *data;
        // A depth range left at 0 to 0 is taken as unset and becomes 0 to 1.
        if (vp.dvMinZ == 0 && vp.dvMaxZ == 0) vp.dvMaxZ = 1.0f;
        vp_set = true;
        return D3D_OK;
    }
    HRESULT SetBackground(D3DMATERIALHANDLE material) override {
        // Handle 0 is accepted and means no background material, in which case Clear fills with
        // black. The viewport stores the number without a reference, so Clear looks the material
        // up again.
        if (material && !g_materials.Get(material)) return DDERR_INVALIDPARAMS;
        background = material;
        return D3D_OK;
    }
    HRESULT Clear(DWORD count, LPD3DRECT rects, DWORD flags) override;
    HRESULT AddLight(LPDIRECT3DLIGHT light) override {
        auto* l = light ? dynamic_cast<LightObject*>(light) : nullptr;
        if (!l) return DDERR_INVALIDPARAMS;
        // A light may be listed once per viewport; a second entry would add its brightness twice.
        if (std::find(lights.begin(), lights.end(), l) != lights.end()) return DDERR_INVALIDPARAMS;
        l->AddRef();
        lights.push_back(l);
        return D3D_OK;
    }
};

struct ExecuteBufferObject final : IDirect3DExecuteBuffer {
    ULONG refs = 1;
    // Sized once by CreateExecuteBuffer. That fixed size keeps the pointer given out by Lock valid
    // and keeps offsets accepted by SetExecuteData within range.
    std::vector<uint8_t> data;
    bool locked = false;
    D3DEXECUTEDATA exec{};
    HRESULT QueryInterface(REFIID riid, void** out) override {
        return QuerySelf<IDirect3DExecuteBuffer>(this, riid, out, IID_ExecuteBuffer);
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override {
        ULONG r = --refs;
        if (r == 0) delete this;
        return r;
    }
    HRESULT Lock(LPD3DEXECUTEBUFFERDESC desc) override {
        if (!desc) return DDERR_INVALIDPARAMS;
        // One lock at a time. Execute refuses a locked buffer, so instructions are not interpreted
        // while the caller may still be writing them.
        if (locked) return D3DERR_EXECUTE_LOCKED;
        locked = true;
        desc->dwFlags = D3DDEB_BUFSIZE | D3DDEB_CAPS | D3DDEB_LPDATA;
        desc->dwCaps = D3DDEBCAPS_SYSTEMMEMORY;
        desc->dwBufferSize = static_cast<DWORD>(data.size());
        desc->lpData = data.data();
        return D3D_OK;
    }
    HRESULT Unlock() override {
        if (!locked) return D3DERR_EXECUTE_NOT_LOCKED;
        locked = false;
        return D3D_OK;
    }
    HRESULT SetExecuteData(LPD3DEXECUTEDATA d) override {
        if (!d) return DDERR_INVALIDPARAMS;
        const uint64_t size = data.size();
        // The sums are done in 64 bits because 32-bit ones could wrap: offset 0xFFFFFFF0 plus
        // length 0x20 would come out as 0x10 and pass. Vertices count 32 bytes each. Run relies on
        // this check and does not repeat it for the whole ranges.
        if (static_cast<uint64_t>(d->dwVertexOffset) + static_cast<uint64_t>(d->dwVertexCount) * 32 > size ||
            static_cast<uint64_t>(d->dwInstructionOffset) + d->dwInstructionLength > size)
            return DDERR_INVALIDPARAMS;
        exec = *d;
        return D3D_OK;
    }
    HRESULT GetExecuteData(LPD3DEXECUTEDATA d) override {
        if (!d) return DDERR_INVALIDPARAMS;
        *d = exec;
        return D3D_OK;
    }
};

// A vertex after PROCESSVERTICES: clip-space position and its lit colour.
struct ClipVertex {
    // For a copied vertex x, y and z are already screen coordinates and w holds the reciprocal
    // (rhw), so Project passes them through unchanged.
    float x, y, z, w;
    float r, g, b, a;
    float u, v;
    // D3DCLIP_ bits of the planes the vertex lies outside; 0 means inside all six, and copied
    // vertices are always given 0.
    uint32_t clip;
    bool screen;  // copied screen-space vertex (no projection)
};

D3DMATRIX Identity() {
    D3DMATRIX m{};
    for (int i = 0; i < 4; ++i) m.m[i][i] = 1;
    return m;
}

// Vectors are rows multiplied from the left, so the product applies a first and b second.
D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a.m[i][k] * b.m[k][j];
            r.m[i][j] = s;
        }
    return r;
}

// The inverse of the upper 3 x 3 of m; false when it is singular.
bool Invert3(const D3DMATRIX& m, D3DMATRIX* out) {
    // Divides the cofactors by the determinant. Only the upper 3 x 3 of the result is written, and
    // nothing at all when the matrix is singular.
    const float(*a)[4] = m.m;
    const float c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1], c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2],
                c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    const float det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
    // Written as a negated comparison so that a NaN determinant is rejected along with one too
    // close to zero.
    if (!(std::fabs(det) > 1e-30f)) return false;
    const float k = 1.0f / det;
    out->m[0][0] = c00 * k;
    out->m[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * k;
    out->m[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * k;
    out->m[1][0] = c01 * k;
    out->m[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * k;
    out->m[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * k;
    out->m[2][0] = c02 * k;
    out->m[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * k;
    out->m[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * k;
    return true;
}

struct D3DLVertexRecord {
    D3DVALUE x, y, z;
    DWORD reserved;
    D3DCOLOR color, specular;
    D3DVALUE tu, tv;
};
// ProcessVertices steps through the vertex data 32 bytes at a time whatever the record type, so
// this layout must match that stride exactly.
static_assert(sizeof(D3DLVertexRecord) == 32);

// The rendering device. Execute runs a buffer's instructions, which set state here, transform
// vertices into the vertices array and draw triangles from it by index. State, matrices and
// transformed vertices persist from one Execute to the next.
struct DeviceObject final : IDirect3DDevice {
    ULONG refs = 1;
    SurfaceObject* target = nullptr;
    MachineDriver driver{};
    std::vector<ViewportObject*> viewports;
    std::vector<D3DMATRIX> matrices;
    std::vector<bool> matrix_used;
    // Handles rather than matrices: ProcessVertices resolves them on use, so a SetMatrix between
    // two batches affects the second without the handle being set again. Handle 0 acts as the
    // identity.
    D3DMATRIXHANDLE world = 0, view = 0, projection = 0;
    D3DMATERIALHANDLE material = 0;
    D3DCOLOR ambient = 0;
    // Indexed by render state number. Float-valued states are kept as their bit patterns.
    DWORD render[64] = {};
    DWORD status = 0;
    D3DRECT extents{};
    bool in_scene = false;
    // Grows when a batch needs more room and never shrinks, so a triangle may use vertices
    // processed by an earlier instruction or buffer.
    std::vector<ClipVertex> vertices;

    DeviceObject() {
        render[D3DRENDERSTATE_TEXTUREPERSPECTIVE] = 1;
        render[D3DRENDERSTATE_ZENABLE] = 1;
        render[D3DRENDERSTATE_ZWRITEENABLE] = 1;
        render[D3DRENDERSTATE_FILLMODE] = D3DFILL_SOLID;
        render[D3DRENDERSTATE_SHADEMODE] = D3DSHADE_GOURAUD;
        render[D3DRENDERSTATE_TEXTUREMAG] = D3DFILTER_NEAREST;
        render[D3DRENDERSTATE_TEXTUREMIN] = D3DFILTER_NEAREST;
        render[D3DRENDERSTATE_SRCBLEND] = D3DBLEND_SRCALPHA;
        render[D3DRENDERSTATE_DESTBLEND] = D3DBLEND_INVSRCALPHA;
        render[D3DRENDERSTATE_TEXTUREMAPBLEND] = D3DTBLEND_MODULATE;
        render[D3DRENDERSTATE_CULLMODE] = D3DCULL_CCW;
        render[D3DRENDERSTATE_ZFUNC] = D3DCMP_LESSEQUAL;
        float one = 1.0f;
        // The bits of 1.0f are copied in, since an assignment would convert the value to the
        // integer 1, which MakeState would read back as a tiny float.
        std::memcpy(&render[D3DRENDERSTATE_FOGTABLEEND], &one, 4);
        std::memcpy(&render[D3DRENDERSTATE_FOGTABLEDENSITY], &one, 4);
    }
    ~DeviceObject() {
        for (ViewportObject* v : viewports) {
            // Cleared before Release, which may delete the viewport. One that survives can then be
            // added to another device.
            v->device = nullptr;
            v->Release();
        }
        if (target) target->Release();
    }
    HRESULT QueryInterface(REFIID riid, void** out) override {
        return QuerySelf<IDirect3DDevice>(this, riid, out, IID_Device);
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override {
        ULONG r = --refs;
        if (r == 0) delete this;
        return r;
    }
    HRESULT AddViewport(LPDIRECT3DVIEWPORT viewport) override {
        auto* v = viewport ? dynamic_cast<ViewportObject*>(viewport) : nullptr;
        if (!v) return DDERR_INVALIDPARAMS;
        // A viewport belongs to one device at a time, because it has a single back pointer and
        // Clear draws through it.
        if (v->device) return DDERR_INVALIDPARAMS;
        v->AddRef();
        v->device = this;
        viewports.push_back(v);
        return D3D_OK;
    }
    HRESULT EnumTextureFormats(LPD3DENUMTEXTUREFORMATSCALLBACK callback, LPVOID context) override {
        if (!callback) return DDERR_INVALIDPARAMS;
        // Walks the 32 format bits from the lowest up; shifting the last one out leaves 0 and ends
        // the loop. The callback gets a fresh description each time, so changes it makes do not
        // carry over.
        for (uint32_t bit = 1; bit; bit <<= 1) {
            if (!(driver.texture_formats & bit)) continue;
            DDSURFACEDESC d = TextureFormatDesc(bit);
            if (callback(&d, context) == D3DENUMRET_CANCEL) break;
        }
        return D3D_OK;
    }
    HRESULT CreateExecuteBuffer(LPD3DEXECUTEBUFFERDESC desc, LPDIRECT3DEXECUTEBUFFER* out, IUnknown* outer) override {
        if (!desc || !out) return DDERR_INVALIDPARAMS;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        // The caller must flag the size as given, and it has to lie between 1 byte and 16 MiB. The
        // memory then starts zeroed.
        if (!(desc->dwFlags & D3DDEB_BUFSIZE) || desc->dwBufferSize == 0 || desc->dwBufferSize > (16u << 20))
            return DDERR_INVALIDPARAMS;
        auto* b = new ExecuteBufferObject;
        b->data.assign(desc->dwBufferSize, 0);
        *out = b;
        return D3D_OK;
    }
    HRESULT Execute(LPDIRECT3DEXECUTEBUFFER buffer, LPDIRECT3DVIEWPORT viewport, DWORD flags) override;
    HRESULT BeginScene() override {
        if (in_scene) return D3DERR_SCENE_IN_SCENE;
        in_scene = true;
        return D3D_OK;
    }
    HRESULT EndScene() override {
        if (!in_scene) return D3DERR_SCENE_NOT_IN_SCENE;
        in_scene = false;
        return D3D_OK;
    }
    HRESULT CreateMatrix(D3DMATRIXHANDLE* out) override {
        if (!out) return DDERR_INVALIDPARAMS;
        // Reuses a deleted slot before growing and resets it to the identity, so no old contents
        // show through. Handles are the index plus one: slot 0 has handle 1, leaving 0 for none.
        for (size_t i = 0; i < matrix_used.size(); ++i)
            if (!matrix_used[i]) {
                matrix_used[i] = true;
                matrices[i] = Identity();
                *out = static_cast<DWORD>(i + 1);
                return D3D_OK;
            }
        matrices.push_back(Identity());
        matrix_used.push_back(true);
        *out = static_cast<DWORD>(matrices.size());
        return D3D_OK;
    }
    // Turns a handle into its matrix, or null for 0, a number out of range or a deleted slot. The
    // pointer holds until CreateMatrix next grows the array.
    D3DMATRIX* Matrix(D3DMATRIXHANDLE h) {
        if (h == 0 || h > matrices.size() || !matrix_used[h - 1]) return nullptr;
        return &matrices[h - 1];
    }
    HRESULT SetMatrix(D3DMATRIXHANDLE h, const D3DMATRIX* m) override {
        D3DMATRIX* dst = Matrix(h);
        if (!dst || !m) return D3DERR_MATRIX_SETDATA_FAILED;
        *dst = *m;
        return D3D_OK;
    }
    HRESULT GetMatrix(D3DMATRIXHANDLE h, LPD3DMATRIX m) override {
        D3DMATRIX* src = Matrix(h);
        if (!src || !m) return D3DERR_MATRIX_GETDATA_FAILED;
        *m = *src;
        return D3D_OK;
    }
    HRESULT DeleteMatrix(D3DMATRIXHANDLE h) override {
        if (!Matrix(h)) return D3DERR_MATRIX_DESTROY_FAILED;
        // The slot is only marked free, because erasing it would shift the handles after it. A
        // deleted matrix still selected as world, view or projection then acts as the identity.
        matrix_used[h - 1] = false;
        return D3D_OK;
    }

    HRESULT Run(ExecuteBufferObject* eb, ViewportObject* vp, bool clipped);
    void ProcessVertices(const D3DPROCESSVERTICES& pv, const uint8_t* verts, DWORD vcount, const ViewportObject* vp);
    void DrawTriangles(const D3DTRIANGLE* tris, DWORD count, const ViewportObject* vp);
    bool MakeTarget(raster::Target* t);
    raster::State MakeState();
};

struct Direct3DObject final : IDirect3D {
    ULONG refs = 1;
    DDrawObject* dd = nullptr;
    ~Direct3DObject() {
        // Returns the reference that CreateDirect3D took on the DirectDraw object, which
        // EnumDevices reads for its driver list.
        if (dd) dd->Release();
    }
    HRESULT QueryInterface(REFIID riid, void** out) override {
        return QuerySelf<IDirect3D>(this, riid, out, IID_IDirect3D);
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override {
        ULONG r = --refs;
        if (r == 0) delete this;
        return r;
    }
    HRESULT EnumDevices(LPD3DENUMDEVICESCALLBACK callback, LPVOID context) override {
        if (!callback) return DDERR_INVALIDPARAMS;
        for (const MachineDriver& drv : dd->device.drivers) {
            // The callback takes writable pointers, so it is given local copies and cannot alter
            // the driver table.
            GUID guid = drv.guid;
            char name[64], description[128];
            std::memcpy(name, drv.name, sizeof name);
            std::memcpy(description, drv.description, sizeof description);
            D3DDEVICEDESC hal = drv.hal, hel = drv.hel;
            if (callback(&guid, description, name, &hal, &hel, context) == D3DENUMRET_CANCEL) break;
        }
        return D3D_OK;
    }
    HRESULT CreateLight(LPDIRECT3DLIGHT* out, IUnknown* outer) override {
        if (!out) return DDERR_INVALIDPARAMS;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        *out = new LightObject;
        return D3D_OK;
    }
    HRESULT CreateMaterial(LPDIRECT3DMATERIAL* out, IUnknown* outer) override {
        if (!out) return DDERR_INVALIDPARAMS;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        *out = new MaterialObject;
        return D3D_OK;
    }
    HRESULT CreateViewport(LPDIRECT3DVIEWPORT* out, IUnknown* outer) override {
        if (!out) return DDERR_INVALIDPARAMS;
        *out = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        *out = new ViewportObject;
        return D3D_OK;
    }
};

// ---- textures ----

int MaskShift(DWORD mask) {
    // Counts the zero bits below the mask: 0x07E0 gives 5. An empty mask returns early, as the
    // loop would otherwise never find a set bit.
    int s = 0;
    if (!mask) return 0;
    while (!(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

int MaskBits(DWORD mask) {
    // Counts the run of ones once the mask is moved down to bit 0: 0x07E0 becomes 0x3F, which
    // gives 6.
    mask >>= MaskShift(mask);
    int n = 0;
    while (mask & 1) {
        mask >>= 1;
        ++n;
    }
    return n;
}

// Extracts one channel and scales it to 8 bits so that full intensity maps to 255. A missing
// channel gives 0.
uint32_t Expand(uint32_t value, DWORD mask) {
    if (!mask) return 0;
    const int bits = MaskBits(mask);
    const uint32_t v = (value & mask) >> MaskShift(mask);
    if (bits >= 8) return (v >> (bits - 8)) & 0xFF;
    // replicate the channel's bits down to fill 8
    const uint32_t top = v << (8 - bits);
    // With 5 bits, 31 is shifted up to 248 and 248 >> 5 = 7 fills the low bits, giving 255; 16
    // gives 128 | 4 = 132. A 1-bit channel needs the loop to repeat and yields 0 or 255.
    uint32_t out = top;
    for (int s = bits; s < 8; s += bits) out |= top >> s;
    return out & 0xFF;
}

// Rebuilds the whole texel array from the surface's pixels, then records the versions used.
// Palette and colour key are resolved here, so sampling needs neither.
void BuildCache(SurfaceObject* s, TextureCache* cache) {
    raster::Texture& t = cache->texture;
    t.width = static_cast<int>(s->width);
    t.height = static_cast<int>(s->height);
    t.texels.assign(static_cast<size_t>(t.width) * t.height, 0);
    const DDPIXELFORMAT& pf = s->format;
    const DWORD bpp = s->bits_per_pixel;
    const bool paletted = (pf.dwFlags & (DDPF_PALETTEINDEXED1 | DDPF_PALETTEINDEXED2 | DDPF_PALETTEINDEXED4 |
                                         DDPF_PALETTEINDEXED8)) != 0;
    t.has_alpha = !paletted && (pf.dwFlags & DDPF_ALPHAPIXELS) && pf.dwRGBAlphaBitMask;
    t.has_key = s->has_src_key;
    for (int y = 0; y < t.height; ++y) {
        const uint8_t* row = s->Row(y);
        for (int x = 0; x < t.width; ++x) {
            uint32_t raw;
            if (bpp < 8) {
                // sub-byte pixels: the first pixel sits in the most significant bits
                const int per_byte = 8 / static_cast<int>(bpp);
                // For 4 bits per pixel, x = 0 shifts by 4 (high nibble) and x = 1 by 0. For 1 bit,
                // x = 10 reads byte 1 shifted by 8 - 3 = 5.
                const int shift = 8 - static_cast<int>(bpp) * (x % per_byte + 1);
                raw = (row[x / per_byte] >> shift) & ((1u << bpp) - 1);
            } else if (bpp == 8) {
                raw = row[x];
            } else if (bpp == 16) {
                raw = static_cast<uint32_t>(row[2 * x] | row[2 * x + 1] << 8);
            } else if (bpp == 24) {
                raw = static_cast<uint32_t>(row[3 * x] | row[3 * x + 1] << 8 | row[3 * x + 2] << 16);
            } else {
                std::memcpy(&raw, row + 4 * x, 4);
            }
            uint32_t argb;
            if (paletted) {
                // An index at or past the palette's count, or a surface with no palette, gives
                // opaque black rather than a read outside the entries.
                const PALETTEENTRY e = s->palette && raw < s->palette->count ? s->palette->entries[raw]
                                                                            : PALETTEENTRY{0, 0, 0, 0};
                argb = 0xFF000000u | e.peRed << 16 | e.peGreen << 8 | e.peBlue;
            } else {
                argb = Expand(raw, pf.dwRBitMask) << 16 | Expand(raw, pf.dwGBitMask) << 8 | Expand(raw, pf.dwBBitMask);
                argb |= (t.has_alpha ? Expand(raw, pf.dwRGBAlphaBitMask) : 0xFFu) << 24;
            }
            // The key flag shares the 32-bit texel with the colour, so its bit is cleared first;
            // otherwise an ordinary colour could pass for a keyed one.
            argb &= ~raster::kKeyBit;
            // The key range is inclusive and is compared with the raw pixel, a palette index on
            // paletted surfaces, before any expansion to 8-bit channels.
            if (t.has_key && raw >= s->src_key.dwColorSpaceLowValue && raw <= s->src_key.dwColorSpaceHighValue)
                argb |= raster::kKeyBit;
            t.texels[static_cast<size_t>(y) * t.width + x] = argb;
        }
    }
    cache->surface_version = s->version;
    cache->palette = s->palette;
    cache->palette_version = s->palette ? s->palette->version : 0;
}

// Gives the surface's current texels, converting them on first use or when a stamp is out of date.
// The pointer belongs to the surface's cache and lasts until FreeTextureCache. Null, for a
// missing, lost or depth surface, means drawing without a texture.
const raster::Texture* TextureOf(SurfaceObject* s) {
    if (!s || s->IsZ() || s->lost) return nullptr;
    if (!s->texture_cache) s->texture_cache = new TextureCache;
    TextureCache* c = s->texture_cache;
    // The palette pointer catches a swapped palette and its version catches edited entries;
    // neither has to change the surface's own version.
    if (c->surface_version != s->version || c->palette != s->palette ||
        (s->palette && c->palette_version != s->palette->version))
        BuildCache(s, c);
    return &c->texture;
}

float Channel(D3DCOLOR c, int shift) { return static_cast<float>((c >> shift) & 0xFF) / 255.0f; }

// ---- the interpreter ----

bool DeviceObject::MakeTarget(raster::Target* t) {
    SurfaceObject* s = target;
    if (!s || s->bits_per_pixel != 16 || s->IsZ()) return false;
    t->pixels = s->memory.data();
    t->pitch = s->pitch;
    t->width = static_cast<int>(s->width);
    t->height = static_cast<int>(s->height);
    t->rgb565 = s->Rgb565();
    SurfaceObject* z = s->zbuffer;
    // A depth buffer of another size is ignored, because the rasterizer would address it with the
    // target's coordinates.
    if (z && !z->lost && z->width == s->width && z->height == s->height) {
        t->z = z->memory.data();
        t->z_pitch = z->pitch;
        t->z_bytes = static_cast<int>(z->bits_per_pixel / 8);
        // The largest depth value: 16 bits give 0xFFFF and 24 bits 0xFFFFFF. Depth 32 is handled
        // apart because shifting a 32-bit value by 32 is undefined.
        t->z_max = z->z_depth >= 32 ? 0xFFFFFFFFu : (1u << z->z_depth) - 1;
    }
    return true;
}

raster::State DeviceObject::MakeState() {
    // A snapshot of the render states taken once per triangle instruction. A state change affects
    // later triangle instructions, not one already being drawn.
    raster::State st;
    st.z_enable = render[D3DRENDERSTATE_ZENABLE] != 0;
    st.z_write = render[D3DRENDERSTATE_ZWRITEENABLE] != 0;
    st.z_func = static_cast<int>(render[D3DRENDERSTATE_ZFUNC]);
    st.blend = render[D3DRENDERSTATE_BLENDENABLE] != 0;
    st.src_blend = static_cast<int>(render[D3DRENDERSTATE_SRCBLEND]);
    st.dest_blend = static_cast<int>(render[D3DRENDERSTATE_DESTBLEND]);
    st.tex_blend = static_cast<int>(render[D3DRENDERSTATE_TEXTUREMAPBLEND]);
    st.perspective = render[D3DRENDERSTATE_TEXTUREPERSPECTIVE] != 0;
    st.bilinear = render[D3DRENDERSTATE_TEXTUREMAG] == D3DFILTER_LINEAR;
    st.gouraud = render[D3DRENDERSTATE_SHADEMODE] != D3DSHADE_FLAT;
    st.fill = static_cast<int>(render[D3DRENDERSTATE_FILLMODE]);
    st.texture = TextureOf(g_textures.Get(render[D3DRENDERSTATE_TEXTUREHANDLE]));
    // Fog needs both the enable state and a table mode; either one alone leaves it off.
    st.fog = render[D3DRENDERSTATE_FOGENABLE] != 0 && render[D3DRENDERSTATE_FOGTABLEMODE] != D3DFOG_NONE;
    st.fog_mode = static_cast<int>(render[D3DRENDERSTATE_FOGTABLEMODE]);
    std::memcpy(&st.fog_start, &render[D3DRENDERSTATE_FOGTABLESTART], 4);
    std::memcpy(&st.fog_end, &render[D3DRENDERSTATE_FOGTABLEEND], 4);
    std::memcpy(&st.fog_density, &render[D3DRENDERSTATE_FOGTABLEDENSITY], 4);
    st.fog_color = render[D3DRENDERSTATE_FOGCOLOR] & 0xFFFFFF;
    return st;
}

uint32_t ClipCode(float x, float y, float z, float w, const D3DVIEWPORT& vp) {
    uint32_t c = 0;
    // Tests against w before any division, so points behind the eye are classified correctly too.
    // With dvMaxX = 1 and w = 2, x = 3 is outside on the right and x = -1 is inside. Depth must
    // lie within 0 to w.
    if (x < -vp.dvMaxX * w) c |= D3DCLIP_LEFT;
    if (x > vp.dvMaxX * w) c |= D3DCLIP_RIGHT;
    if (y > vp.dvMaxY * w) c |= D3DCLIP_TOP;
    if (y < -vp.dvMaxY * w) c |= D3DCLIP_BOTTOM;
    if (z < 0) c |= D3DCLIP_FRONT;
    if (z > w) c |= D3DCLIP_BACK;
    return c;
}

// Transforms, and lights if asked, one run of 32-byte source records into the vertices array
// starting at wDest. Clip bits are set for each transformed vertex and summed up in the status
// word, which a later branch instruction can test.
void DeviceObject::ProcessVertices(const D3DPROCESSVERTICES& pv, const uint8_t* verts, DWORD vcount,
                                   const ViewportObject* vp) {
    const DWORD op = pv.dwFlags & D3DPROCESSVERTICES_OPMASK;
    // Limits the run to the vertices present: start 10 and count 5 with 12 in the buffer leaves 2.
    // A start past the end leaves 0 and avoids an unsigned wrap.
    const DWORD count = std::min<DWORD>(pv.dwCount, pv.wStart < vcount ? vcount - pv.wStart : 0);
    const size_t need = static_cast<size_t>(pv.wDest) + count;
    if (vertices.size() < need) vertices.resize(need);
    const D3DMATRIX* wm = Matrix(world);
    const D3DMATRIX* vm = Matrix(view);
    const D3DMATRIX* pm = Matrix(projection);
    const D3DMATRIX w = wm ? *wm : Identity();
    // Model space goes through world, then view, then projection. A handle that names no matrix
    // contributes the identity.
    const D3DMATRIX m = Multiply(Multiply(w, vm ? *vm : Identity()), pm ? *pm : Identity());
    // Lights shine in world space and are taken into model space through the inverse of the
    // world matrix, where the normals are: the engine folds camera and projection into the
    // world matrix, and a scale along the light's axis then drops out with the light's length.
    D3DMATRIX inv3{};
    const bool invertible = Invert3(w, &inv3);
    const MaterialObject* mat = g_materials.Get(material);
    // Without a valid material the surface is white for diffuse and ambient light, with no
    // emission.
    const D3DMATERIAL md = mat ? mat->data
                               : D3DMATERIAL{sizeof(D3DMATERIAL), {1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 0, 0},
                                             {0, 0, 0, 0}, 0, 0, 0};
    struct Dir {
        float x, y, z, r, g, b;
    };
    std::vector<Dir> dirs;
    for (const LightObject* l : vp->lights) {
        // Only lights with a direction common to all vertices are used here; the other types add
        // nothing.
        if (!l->set || (l->data.dltType != D3DLIGHT_DIRECTIONAL && l->data.dltType != D3DLIGHT_PARALLELPOINT)) continue;
        D3DVECTOR d = l->data.dltType == D3DLIGHT_DIRECTIONAL ? l->data.dvDirection : l->data.dvPosition;
        // With a singular world matrix no direction can be taken into model space, so vertices get
        // emissive and ambient colour alone.
        if (!invertible) continue;
        d = {d.x * inv3.m[0][0] + d.y * inv3.m[1][0] + d.z * inv3.m[2][0],
             d.x * inv3.m[0][1] + d.y * inv3.m[1][1] + d.z * inv3.m[2][1],
             d.x * inv3.m[0][2] + d.y * inv3.m[1][2] + d.z * inv3.m[2][2]};
        float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (len <= 0) continue;
        // Dividing by the negated length normalizes and reverses in one step: a point at (0, 0, 5)
        // gives the direction (0, 0, -1).
        if (l->data.dltType == D3DLIGHT_PARALLELPOINT) len = -len;  // light travels away from the point
        dirs.push_back({d.x / len, d.y / len, d.z / len, l->data.dcvColor.r, l->data.dcvColor.g, l->data.dcvColor.b});
    }
    const float ar = Channel(ambient, 16), ag = Channel(ambient, 8), ab = Channel(ambient, 0);
    // uni gathers bits set in at least one vertex by OR. inter keeps those set in every vertex by
    // AND, so it must start with all 12 bits on.
    uint32_t uni = 0, inter = 0xFFFu;
    for (DWORD i = 0; i < count; ++i) {
        const uint8_t* rec = verts + static_cast<size_t>(pv.wStart + i) * 32;
        ClipVertex& out = vertices[pv.wDest + i];
        // These vertices are already on screen. They take their place in the array without
        // matrices, lighting or clip bits, and do not enter the status totals.
        if (op == D3DPROCESSVERTICES_COPY) {
            D3DTLVERTEX tl;
            std::memcpy(&tl, rec, sizeof tl);
            out = {tl.sx, tl.sy, tl.sz, tl.rhw, Channel(tl.color, 16), Channel(tl.color, 8), Channel(tl.color, 0),
                   Channel(tl.color, 24), tl.tu, tl.tv, 0, true};
            continue;
        }
        D3DVERTEX v;
        // Copied out because nothing guarantees the record's alignment. Position and texture
        // coordinates sit at the same offsets in lit and unlit records, so reading both kinds as
        // D3DVERTEX is enough for them; colour is read separately below.
        std::memcpy(&v, rec, sizeof v);
        out.x = v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0] + m.m[3][0];
        out.y = v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1] + m.m[3][1];
        out.z = v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2] + m.m[3][2];
        out.w = v.x * m.m[0][3] + v.y * m.m[1][3] + v.z * m.m[2][3] + m.m[3][3];
        out.u = v.tu;
        out.v = v.tv;
        out.screen = false;
        out.clip = ClipCode(out.x, out.y, out.z, out.w, vp->vp);
        uni |= out.clip;
        inter &= out.clip;
        if (pv.dwFlags & D3DPROCESSVERTICES_NOCOLOR) {
            out.r = out.g = out.b = out.a = 1;
        } else if (op == D3DPROCESSVERTICES_TRANSFORM) {
            D3DLVertexRecord lv;
            std::memcpy(&lv, rec, sizeof lv);
            out.r = Channel(lv.color, 16);
            out.g = Channel(lv.color, 8);
            out.b = Channel(lv.color, 0);
            out.a = Channel(lv.color, 24);
        } else {
            float nx = v.nx, ny = v.ny, nz = v.nz;
            // Normals are rescaled to unit length here, so models may store them at any length. A
            // zero normal skips the directional lights and keeps emissive and ambient light.
            const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
            float r = md.emissive.r + ar * md.ambient.r, g = md.emissive.g + ag * md.ambient.g,
                  b = md.emissive.b + ab * md.ambient.b;
            if (len > 0) {
                nx /= len;
                ny /= len;
                nz /= len;
                for (const Dir& d : dirs) {
                    // d points the way the light travels, so a surface facing it has a negative
                    // dot product. Normal (0, 0, -1) with light (0, 0, 1) gives k = 1; k of 0 or
                    // less is lit from behind and adds nothing.
                    const float k = -(nx * d.x + ny * d.y + nz * d.z);
                    if (k <= 0) continue;
                    r += k * d.r * md.diffuse.r;
                    g += k * d.g * md.diffuse.g;
                    b += k * d.b * md.diffuse.b;
                }
            }
            // Several lights can add up to more than full brightness, so each channel is capped at
            // 1 here.
            out.r = std::min(r, 1.0f);
            out.g = std::min(g, 1.0f);
            out.b = std::min(b, 1.0f);
            out.a = md.diffuse.a;
        }
    }
    if (count > 0 && op != D3DPROCESSVERTICES_COPY) {
        status |= uni;
        // The complement binds tighter than the OR, so bits outside the intersection field are
        // kept. Inside it a bit survives only if it was already set and this batch has it too. The
        // field can therefore only lose bits here, and SETSTATUS has to set them before a new
        // test.
        status &= ~D3DSTATUS_CLIPINTERSECTIONALL | (inter << 12);
    }
}

// Divides by w and maps to pixels around the viewport's centre. With dwX 0, width 640, scale 320
// and x/w = 0.5, sx is 320 + 160 = 480. The y term is subtracted because screen y grows downwards.
raster::Vertex Project(const ClipVertex& c, const D3DVIEWPORT& vp) {
    if (c.screen) return {c.x, c.y, c.z, c.w, c.r, c.g, c.b, c.a, c.u, c.v};
    // A zero w gives a reciprocal of 0, which puts the point at the viewport's centre instead of
    // dividing by zero.
    const float rhw = c.w != 0 ? 1.0f / c.w : 0;
    const float sx = vp.dwX + vp.dwWidth * 0.5f + vp.dvScaleX * c.x * rhw;
    const float sy = vp.dwY + vp.dwHeight * 0.5f - vp.dvScaleY * c.y * rhw;
    return {sx, sy, c.z * rhw, rhw, c.r, c.g, c.b, c.a, c.u, c.v};
}

// Signed distance to each clip plane; inside is >= 0.
float PlaneDistance(const ClipVertex& v, int plane, const D3DVIEWPORT& vp) {
    // Plane numbers follow the order of the D3DCLIP_ bits that ClipCode sets (left, right, top,
    // bottom, front, back), which lets ClipPolygon test plane n with 1 << n. The two must change
    // together.
    switch (plane) {
        case 0: return v.x + vp.dvMaxX * v.w;
        case 1: return vp.dvMaxX * v.w - v.x;
        case 2: return vp.dvMaxY * v.w - v.y;
        case 3: return v.y + vp.dvMaxY * v.w;
        case 4: return v.z;
        default: return v.w - v.z;
    }
}

// Interpolates in clip space, before the division by w, where position, colour and texture
// coordinates all vary linearly along an edge. The new vertex is marked as not yet projected.
ClipVertex Lerp(const ClipVertex& a, const ClipVertex& b, float t) {
    auto mix = [t](float p, float q) { return p + (q - p) * t; };
    return {mix(a.x, b.x), mix(a.y, b.y), mix(a.z, b.z), mix(a.w, b.w), mix(a.r, b.r), mix(a.g, b.g),
            mix(a.b, b.b), mix(a.a, b.a), mix(a.u, b.u), mix(a.v, b.v), 0, false};
}

// Clips a convex polygon against the six planes (Sutherland-Hodgman).
void ClipPolygon(std::vector<ClipVertex>& poly, uint32_t codes, const D3DVIEWPORT& vp) {
    std::vector<ClipVertex> out;
    for (int plane = 0; plane < 6 && !poly.empty(); ++plane) {
        // Planes that no vertex lies outside are skipped: points cut between existing vertices
        // cannot fall outside them either.
        if (!(codes & (1u << plane))) continue;
        out.clear();
        for (size_t i = 0; i < poly.size(); ++i) {
            const ClipVertex& a = poly[i];
            const ClipVertex& b = poly[(i + 1) % poly.size()];
            const float da = PlaneDistance(a, plane, vp), db = PlaneDistance(b, plane, vp);
            if (da >= 0) out.push_back(a);
            // Added when the edge crosses the plane. The signs differ, so da - db is never 0: da =
            // 3 and db = -1 cut at t = 0.75. Each plane can add one vertex to a convex shape, so a
            // triangle may end with up to nine.
            if ((da >= 0) != (db >= 0)) out.push_back(Lerp(a, b, da / (da - db)));
        }
        poly.swap(out);
    }
}

// Clips a segment against the planes; false when nothing is left.
bool ClipSegment(ClipVertex* a, ClipVertex* b, const D3DVIEWPORT& vp) {
    // Narrows the visible part of the segment to t0..t1. An end outside a plane moves its own
    // limit inwards: da = -1 and db = 3 raise t0 to 0.25. If the limits cross, the segment misses
    // the view volume.
    float t0 = 0, t1 = 1;
    for (int plane = 0; plane < 6; ++plane) {
        const float da = PlaneDistance(*a, plane, vp), db = PlaneDistance(*b, plane, vp);
        if (da < 0 && db < 0) return false;
        if (da < 0) t0 = std::max(t0, da / (da - db));
        else if (db < 0) t1 = std::min(t1, da / (da - db));
    }
    if (t0 > t1) return false;
    // Both ends are computed from the originals, so these are copied before *a is overwritten.
    const ClipVertex oa = *a, ob = *b;
    *a = Lerp(oa, ob, t0);
    *b = Lerp(oa, ob, t1);
    return true;
}

// Draws indexed triangles from the vertices array: reject, clip, project, cull, then rasterize.
// Vertices must have been processed beforehand, and an index past the array skips its triangle.
void DeviceObject::DrawTriangles(const D3DTRIANGLE* tris, DWORD count, const ViewportObject* vp) {
    raster::Target t;
    if (!MakeTarget(&t)) return;
    const raster::State st = MakeState();
    const DWORD cull = render[D3DRENDERSTATE_CULLMODE];
    const bool flat = !st.gouraud;
    std::vector<ClipVertex> poly;
    std::vector<raster::Vertex> screen;
    for (DWORD i = 0; i < count; ++i) {
        D3DTRIANGLE tri;
        // Triangle records may start at an unaligned offset in the buffer, so each is copied out
        // before its fields are read.
        std::memcpy(&tri, reinterpret_cast<const uint8_t*>(tris) + i * sizeof(D3DTRIANGLE), sizeof tri);
        if (tri.v1 >= vertices.size() || tri.v2 >= vertices.size() || tri.v3 >= vertices.size()) continue;
        const ClipVertex* in[3] = {&vertices[tri.v1], &vertices[tri.v2], &vertices[tri.v3]};
        const bool screen_space = in[0]->screen && in[1]->screen && in[2]->screen;
        // A bit common to all three codes means they lie outside the same plane, so nothing can be
        // visible. Corners outside different planes may still span the view and go on to clipping.
        if (!screen_space && (in[0]->clip & in[1]->clip & in[2]->clip)) continue;
        if (st.fill == raster::kWireframe || st.fill == raster::kPoint) {
            if (st.fill == raster::kPoint) {
                for (const ClipVertex* v : in)
                    if (v->screen || !v->clip) raster::DrawPoint(t, st, Project(*v, vp->vp));
                continue;
            }
            for (int e = 0; e < 3; ++e) {
                // The three edge flags are consecutive bits: e = 0 is the edge v1-v2, 1 is v2-v3
                // and 2 is v3-v1.
                if (!(tri.wFlags & (D3DTRIFLAG_EDGEENABLE1 << e))) continue;
                ClipVertex a = *in[e], b = *in[(e + 1) % 3];
                // Both ends take the first vertex's colour before clipping, so any cut point
                // inherits it too.
                if (flat) {
                    b.r = a.r = in[0]->r;
                    b.g = a.g = in[0]->g;
                    b.b = a.b = in[0]->b;
                    b.a = a.a = in[0]->a;
                }
                if (!screen_space && (a.clip | b.clip) && !ClipSegment(&a, &b, vp->vp)) continue;
                raster::DrawLine(t, st, Project(a, vp->vp), Project(b, vp->vp));
            }
            continue;
        }
        poly.assign({*in[0], *in[1], *in[2]});
        if (!screen_space) {
            const uint32_t codes = in[0]->clip | in[1]->clip | in[2]->clip;
            if (codes) ClipPolygon(poly, codes, vp->vp);
        }
        // Clipping can leave nothing at all, and a fan needs at least three corners.
        if (poly.size() < 3) continue;
        screen.clear();
        for (const ClipVertex& c : poly) screen.push_back(Project(c, vp->vp));
        float area = 0;
        for (size_t k = 0; k < screen.size(); ++k) {
            const raster::Vertex &p = screen[k], &q = screen[(k + 1) % screen.size()];
            // Shoelace sum, twice the signed area: (0,0), (10,0), (0,10) gives +100. It runs over
            // the whole clipped polygon, since its first three corners alone may be nearly in
            // line.
            area += p.x * q.y - q.x * p.y;
        }
        // y grows downwards: a positive area is clockwise on screen
        if ((cull == D3DCULL_CCW && area < 0) || (cull == D3DCULL_CW && area > 0)) continue;
        // Applied after clipping because cut vertices carry blended colours; flat shading uses the
        // first vertex's colour throughout.
        if (flat)
            for (raster::Vertex& v : screen) {
                v.r = in[0]->r;
                v.g = in[0]->g;
                v.b = in[0]->b;
                v.a = in[0]->a;
            }
        // A convex polygon is split into a fan around corner 0: five corners give 0-1-2, 0-2-3 and
        // 0-3-4.
        for (size_t k = 1; k + 1 < screen.size(); ++k) raster::DrawTriangle(t, st, screen[0], screen[k], screen[k + 1]);
    }
}

// Interprets the instruction range as headers, each followed by wCount records of bSize bytes.
// State changes and drawing done before a failing instruction stay in effect.
HRESULT DeviceObject::Run(ExecuteBufferObject* eb, ViewportObject* vp, bool) {
    const D3DEXECUTEDATA& ed = eb->exec;
    const uint8_t* base = eb->data.data();
    const uint8_t* verts = base + ed.dwVertexOffset;
    const DWORD vcount = ed.dwVertexCount;
    size_t pos = ed.dwInstructionOffset;
    const size_t end = static_cast<size_t>(ed.dwInstructionOffset) + ed.dwInstructionLength;
    bool drew = false;
    // Also ends the run when fewer bytes remain than a header takes, and when a branch has moved
    // past the end.
    while (pos + sizeof(D3DINSTRUCTION) <= end) {
        D3DINSTRUCTION ins;
        std::memcpy(&ins, base + pos, sizeof ins);
        const size_t start = pos;
        const size_t data = pos + sizeof ins;
        const size_t bytes = static_cast<size_t>(ins.bSize) * ins.wCount;
        // The records must fit in the instruction range, so the copies below need no bounds test
        // of their own once the record size is checked.
        if (data + bytes > end) return D3DERR_EXECUTE_FAILED;
        // Moves to the next instruction before this one is handled, so that a taken branch can
        // overwrite the position.
        pos = data + bytes;
        // Records may be larger than the structure, as the loops step by bSize, but not smaller.
        // With no records the size does not matter.
        auto need = [&](size_t record) { return ins.wCount == 0 || ins.bSize >= record; };
        switch (ins.bOpcode) {
            case D3DOP_EXIT: return D3D_OK;
            case D3DOP_STATETRANSFORM:
            case D3DOP_STATELIGHT:
            case D3DOP_STATERENDER: {
                if (!need(sizeof(D3DSTATE))) return D3DERR_EXECUTE_FAILED;
                for (DWORD i = 0; i < ins.wCount; ++i) {
                    D3DSTATE s;
                    std::memcpy(&s, base + data + i * ins.bSize, sizeof s);
                    const DWORD arg = s.dwArg[0];
                    if (ins.bOpcode == D3DOP_STATETRANSFORM) {
                        if (s.dwState == D3DTRANSFORMSTATE_WORLD) world = arg;
                        else if (s.dwState == D3DTRANSFORMSTATE_VIEW) view = arg;
                        else if (s.dwState == D3DTRANSFORMSTATE_PROJECTION) projection = arg;
                    } else if (ins.bOpcode == D3DOP_STATELIGHT) {
                        if (s.dwState == D3DLIGHTSTATE_MATERIAL) material = arg;
                        else if (s.dwState == D3DLIGHTSTATE_AMBIENT) ambient = arg;
                    } else if (s.dwState < 64) {
                        render[s.dwState] = arg;
                    }
                }
                break;
            }
            case D3DOP_PROCESSVERTICES:
                if (!need(sizeof(D3DPROCESSVERTICES))) return D3DERR_EXECUTE_FAILED;
                for (DWORD i = 0; i < ins.wCount; ++i) {
                    D3DPROCESSVERTICES pv;
                    std::memcpy(&pv, base + data + i * ins.bSize, sizeof pv);
                    ProcessVertices(pv, verts, vcount, vp);
                }
                break;
            case D3DOP_SETSTATUS:
                if (!need(sizeof(D3DSTATUS))) return D3DERR_EXECUTE_FAILED;
                for (DWORD i = 0; i < ins.wCount; ++i) {
                    D3DSTATUS st;
                    std::memcpy(&st, base + data + i * ins.bSize, sizeof st);
                    if (st.dwFlags & D3DSETSTATUS_STATUS) status = st.dwStatus;
                    if (st.dwFlags & D3DSETSTATUS_EXTENTS) extents = st.drExtent;
                }
                break;
            case D3DOP_BRANCHFORWARD: {
                if (!need(sizeof(D3DBRANCH))) return D3DERR_EXECUTE_FAILED;
                if (ins.wCount == 0) break;
                D3DBRANCH br;
                std::memcpy(&br, base + data, sizeof br);
                const bool equal = (status & br.dwMask) == br.dwValue;
                // Branches on a match, or on a mismatch when bNegate is set. With mask 0xF and
                // value 0 a status of 0x10 matches, so it jumps only without negation. Offset 0
                // ends the run, and a non-zero unsigned offset always moves forward, so no loop
                // can form.
                if (equal != (br.bNegate != 0)) {
                    if (br.dwOffset == 0) return D3D_OK;
                    // the offset counts from the start of this instruction
                    pos = start + br.dwOffset;
                }
                break;
            }
            case D3DOP_TRIANGLE:
                if (!need(sizeof(D3DTRIANGLE))) return D3DERR_EXECUTE_FAILED;
                // DrawTriangles steps by sizeof(D3DTRIANGLE) and not by bSize, so it is given only
                // records of exactly that size.
                if (ins.wCount && ins.bSize == sizeof(D3DTRIANGLE)) {
                    DrawTriangles(reinterpret_cast<const D3DTRIANGLE*>(base + data), ins.wCount, vp);
                    drew = true;
                }
                break;
            case D3DOP_POINT:
            case D3DOP_LINE:
            case D3DOP_MATRIXLOAD:
            case D3DOP_MATRIXMULTIPLY:
            case D3DOP_TEXTURELOAD:
            case D3DOP_SPAN:
                break;  // not sent by the engine
            default: return D3DERR_EXECUTE_FAILED;
        }
    }
    if (drew) target->Touch();
    return D3D_OK;
}

HRESULT DeviceObject::Execute(LPDIRECT3DEXECUTEBUFFER buffer, LPDIRECT3DVIEWPORT viewport, DWORD flags) {
    // The dynamic casts accept only objects of this implementation, whose fields Run reads
    // directly; null or foreign pointers are refused.
    auto* eb = buffer ? dynamic_cast<ExecuteBufferObject*>(buffer) : nullptr;
    auto* vp = viewport ? dynamic_cast<ViewportObject*>(viewport) : nullptr;
    if (!eb || !vp) return DDERR_INVALIDPARAMS;
    if (eb->locked) return D3DERR_EXECUTE_LOCKED;
    // The viewport must hold data and be attached to this very device, since projection and
    // clipping divide up the target by it.
    if (!vp->vp_set || vp->device != this) return DDERR_INVALIDPARAMS;
    if (target->lost) return DDERR_SURFACELOST;
    HRESULT hr = Run(eb, vp, (flags & D3DEXECUTE_CLIPPED) != 0);
    // Done whatever Run returned, because drawing before a failure may already have changed depth
    // values.
    if (target->zbuffer) target->zbuffer->Touch();
    return hr;
}

// Fills n 16-bit samples, eight bytes at a time between the ragged ends.
void Fill16(uint16_t* p, size_t n, uint16_t value) {
    // Single samples are written until p is 8-byte aligned; n is tested first, so a short run can
    // end here.
    while (n && (reinterpret_cast<uintptr_t>(p) & 7)) {
        *p++ = value;
        --n;
    }
    // The multiplication repeats the sample in all four 16-bit lanes: 0x1234 becomes
    // 0x1234123412341234.
    const uint64_t quad = value * 0x0001000100010001ull;
    for (; n >= 4; n -= 4, p += 4) std::memcpy(p, &quad, sizeof quad);
    while (n--) *p++ = value;
}

// Fills rectangles of the target with the background material's diffuse colour, and of the depth
// buffer with its farthest value. It needs the viewport to be attached to a device.
HRESULT ViewportObject::Clear(DWORD count, LPD3DRECT rects, DWORD flags) {
    if (!rects || count == 0) return DDERR_INVALIDPARAMS;
    if (!device) return DDERR_INVALIDPARAMS;
    if (!(flags & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER))) return D3D_OK;
    raster::Target t;
    if (!device->MakeTarget(&t)) return DDERR_INVALIDPARAMS;
    if (device->target->lost) return DDERR_SURFACELOST;
    uint16_t colour = 0;
    if (const MaterialObject* m = g_materials.Get(background)) {
        // Clamps first and then rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128, and values above
        // 1 stay at 255.
        auto ch = [](float f) { return static_cast<uint32_t>(std::clamp(f, 0.0f, 1.0f) * 255.0f + 0.5f); };
        colour = raster::Pack(t, ch(m->data.diffuse.r), ch(m->data.diffuse.g), ch(m->data.diffuse.b));
    } else {
        colour = raster::Pack(t, 0, 0, 0);
    }
    for (DWORD i = 0; i < count; ++i) {
        // Rectangles are cut to the surface, so a negative or oversized one cannot write outside
        // its memory.
        const LONG x1 = std::max<LONG>(0, rects[i].x1), y1 = std::max<LONG>(0, rects[i].y1);
        const LONG x2 = std::min<LONG>(t.width, rects[i].x2), y2 = std::min<LONG>(t.height, rects[i].y2);
        // Must precede the fills: an inverted rectangle has a negative width, which would turn
        // into a huge count as size_t.
        if (x1 >= x2 || y1 >= y2) continue;
        for (LONG y = y1; y < y2; ++y) {
            if (flags & D3DCLEAR_TARGET)
                Fill16(reinterpret_cast<uint16_t*>(t.pixels + static_cast<size_t>(y) * t.pitch) + x1,
                       static_cast<size_t>(x2 - x1), colour);
            // A depth clear without a usable depth buffer is skipped quietly, and the colour fill
            // still takes place.
            if ((flags & D3DCLEAR_ZBUFFER) && t.z) {
                uint8_t* zrow = t.z + static_cast<size_t>(y) * t.z_pitch;
                if (t.z_bytes == 4)
                    std::fill_n(reinterpret_cast<uint32_t*>(zrow) + x1, x2 - x1, t.z_max);
                else
                    Fill16(reinterpret_cast<uint16_t*>(zrow) + x1, static_cast<size_t>(x2 - x1),
                           static_cast<uint16_t>(t.z_max));
            }
        }
    }
    device->target->Touch();
    if (device->target->zbuffer) device->target->zbuffer->Touch();
    return D3D_OK;
}

}  // namespace

// ---- the texture interface of surfaces ----

HRESULT SurfaceTexture::QueryInterface(REFIID riid, void** out) { return surface->QueryInterface(riid, out); }
// The texture interface has no count of its own. References to it keep the surface alive, and
// releasing the last one can destroy the surface.
ULONG SurfaceTexture::AddRef() { return surface->AddRef(); }
ULONG SurfaceTexture::Release() { return surface->Release(); }

HRESULT SurfaceTexture::GetHandle(LPDIRECT3DDEVICE device, D3DTEXTUREHANDLE* out) {
    if (!device || !out) return DDERR_INVALIDPARAMS;
    if (surface->IsZ()) return D3DERR_TEXTURE_NO_SUPPORT;
    // An existing entry is looked for first, so a surface keeps one handle however often it is
    // asked for. The table takes no reference; ForgetTexture removes the entry.
    for (size_t i = 1; i < g_textures.slots.size(); ++i)
        if (g_textures.slots[i] == surface) {
            *out = static_cast<DWORD>(i);
            return D3D_OK;
        }
    *out = g_textures.Add(surface);
    return D3D_OK;
}

// Copies another surface's pixels and palette into this one. Size and pixel layout must agree
// because rows are copied as raw bytes, with no conversion.
HRESULT SurfaceTexture::Load(LPDIRECT3DTEXTURE source) {
    SurfaceObject* src = AsSurface(source);
    if (!src) return DDERR_INVALIDPARAMS;
    SurfaceObject* dst = surface;
    if (src == dst) return D3D_OK;
    if (src->width != dst->width || src->height != dst->height || src->bits_per_pixel != dst->bits_per_pixel ||
        src->format.dwFlags != dst->format.dwFlags || src->format.dwRBitMask != dst->format.dwRBitMask ||
        src->format.dwGBitMask != dst->format.dwGBitMask || src->format.dwBBitMask != dst->format.dwBBitMask)
        return D3DERR_TEXTURE_LOAD_FAILED;
    if (src->lost || dst->lost) return DDERR_SURFACELOST;
    // Rounded up to whole bytes: 5 pixels at 4 bits are 20 bits, so 3 bytes. Copying row by row
    // lets the two surfaces have different pitches.
    const size_t row = (static_cast<size_t>(dst->width) * dst->bits_per_pixel + 7) / 8;
    for (DWORD y = 0; y < dst->height; ++y) std::memcpy(dst->Row(y), src->Row(y), row);
    if (src->palette && dst->palette && src->palette != dst->palette) {
        std::memcpy(dst->palette->entries, src->palette->entries, sizeof dst->palette->entries);
        // The palette object stays the same, so its version must change for TextureOf to notice
        // the new entries, also on other surfaces sharing it.
        ++dst->palette->version;
    } else if (src->palette && !dst->palette) {
        dst->SetPalette(src->palette);
    }
    // Raises the surface's version, without which TextureOf would go on using texels converted
    // before the copy.
    dst->Touch();  // the destination keeps its own colour key
    return D3D_OK;
}

HRESULT CreateDirect3D(DDrawObject* dd, void** out) {
    auto* d3d = new Direct3DObject;
    d3d->dd = dd;
    // Held until the Direct3D object's destructor. The new object starts with one reference, which
    // passes to the caller.
    dd->AddRef();
    *out = static_cast<IDirect3D*>(d3d);
    return S_OK;
}

HRESULT CreateDevice(SurfaceObject* target, const MachineDriver& driver, void** out) {
    *out = nullptr;
    if (!(target->caps & DDSCAPS_3DDEVICE)) return DDERR_INVALIDCAPS;
    // Capabilities come from the hardware description if it names a colour model, otherwise from
    // the software one.
    const D3DDEVICEDESC& desc = driver.hal.dcmColorModel ? driver.hal : driver.hel;
    DWORD depth_bit = target->bits_per_pixel == 16 ? DDBD_16 : target->bits_per_pixel == 8 ? DDBD_8 : 0;
    // Both the driver and the renderer must support the depth. MakeTarget handles 16-bit targets
    // only, so an 8-bit one is refused even when the driver lists it.
    if (!(desc.dwDeviceRenderBitDepth & depth_bit) || target->bits_per_pixel != 16) return DDERR_INVALIDPIXELFORMAT;
    auto* dev = new DeviceObject;
    dev->target = target;
    // The device keeps its target alive until its destructor releases it; Run and Execute use the
    // pointer without a null test.
    target->AddRef();
    dev->driver = driver;
    *out = static_cast<IDirect3DDevice*>(dev);
    return S_OK;
}

// Has to run before the surface is destroyed, since the table holds a plain pointer. Its handle
// then finds null and draws untextured until the slot is reused.
void ForgetTexture(SurfaceObject* surface) { g_textures.Remove(surface); }

void FreeTextureCache(SurfaceObject* surface) {
    delete surface->texture_cache;
    // Reset so that a later TextureOf builds a new cache, and a second call here deletes null,
    // which does nothing.
    surface->texture_cache = nullptr;
}

}  // namespace sysapi
