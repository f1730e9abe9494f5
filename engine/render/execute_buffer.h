// Execute buffers: the state buffer of a realised state and the geometry
// buffers of parts and quads, laid out instruction by instruction.
#pragma once
#include <cstdint>

#include "engine/render/dx_system.h"

// Bytes the buffer needs for these parts.
uint32_t DX_ExecuteBufferSize(bool material, const PrimitiveParts* parts);
void DX_BuildExecuteBuffer(uint32_t* flags, DxD3DDevice* device, ExecuteBufferHolder* holder,
                           const MaterialHolder* material, const TextureHolder* texture, const PrimitiveParts* parts);
void DX_ReleaseObject(ExecuteBufferHolder* holder);
