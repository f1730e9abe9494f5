// Direct3D materials of realised states.
#pragma once
#include <cstdint>

#include "engine/render/dx_system.h"

// Declares the calls that make and release the Direct3D material object held in a MaterialHolder.
void DX_GenerateMaterialObject(uint32_t* flags, IDirect3D* d3d, DxD3DDevice* device, MaterialHolder* holder,
                               const D3DMATERIAL* material, const TextureHolder* texture);
void DX_ReleaseMaterial(MaterialHolder* holder);
