/*
 * Keeps a Direct3D material and its device handle in step with a state's flags. Change bits send
 * new values to the material, and handle bits fetch the handle again and request a rebuild, since
 * the state buffer stores that handle. It therefore has to run before DX_BuildExecuteBuffer, and
 * after the texture's handle is known.
 */
#include "engine/render/material.h"

#include "engine/render/dx_errors.h"

namespace {

D3DMATERIAL DefaultMaterial() {
    D3DMATERIAL m{};
    m.dwSize = sizeof(D3DMATERIAL);
    // Diffuse alpha 1 makes a state without a material of its own count as opaque.
    m.diffuse = {1, 1, 1, 1};
    m.ambient = {1, 1, 1, 0};
    m.specular = {1, 1, 1, 0};
    m.emissive = {1, 1, 1, 0};
    m.power = 20.0f;
    m.dwRampSize = 1;
    return m;
}

}  // namespace

void DX_GenerateMaterialObject(uint32_t* flags, IDirect3D* d3d, DxD3DDevice* device, MaterialHolder* holder,
                               const D3DMATERIAL* material, const TextureHolder* texture) {
    uint32_t f = *flags;
    if (!(f & (SF_RECREATE | SF_MATERIAL_HANDLE | SF_MATERIAL_CHANGED | SF_MATERIAL_CHANGED2))) return;
    if (f & (SF_MATERIAL_CHANGED | SF_MATERIAL_CHANGED2)) {
        if (!holder->material) {
            if (!d3d || DX_Failed(d3d->CreateMaterial(&holder->material, nullptr)) || !holder->material) {
                // The change bits are dropped so the creation is not retried on each call, and the
                // rebuild replaces the old handle with 0.
                DX_DebugPrintf("DX_GenerateMaterialObject Could not make a material.\n");
                *holder = {};
                *flags = (f & ~(SF_MATERIAL_HANDLE | SF_MATERIAL_CHANGED | SF_MATERIAL_CHANGED2)) | SF_REBUILD;
                return;
            }
            // A new object has no handle yet, so the handle step below must run even if nobody
            // asked for it.
            f |= SF_MATERIAL_HANDLE;
        }
        D3DMATERIAL m = material ? *material : DefaultMaterial();
        m.dwSize = sizeof m;
        m.hTexture = texture && (f & SF_TEXTURED) ? texture->handle : 0;
        if (DX_Failed(holder->material->SetMaterial(&m))) DX_ReportError("");
        // Recomputed each time: a material back at alpha 1.0 stops blending.
        f &= ~SF_TRANSLUCENT;
        if (m.diffuse.a != 1.0f) f |= SF_TRANSLUCENT;
        f &= ~(SF_MATERIAL_CHANGED | SF_MATERIAL_CHANGED2);
    }
    if (f & (SF_MATERIAL_HANDLE | SF_RECREATE)) {
        holder->handle = 0;
        if (holder->material) {
            f |= SF_REBUILD;
            if (!device->device || DX_Failed(holder->material->GetHandle(device->device, &holder->handle))) {
                holder->handle = 0;
                DX_ReportError("");
            }
        }
        // SF_RECREATE stays set, because DX_BuildExecuteBuffer tests it too and clears it.
        f &= ~SF_MATERIAL_HANDLE;
    }
    *flags = f;
}

void DX_ReleaseMaterial(MaterialHolder* holder) {
    if (holder->material) holder->material->Release();
    *holder = {};
}
