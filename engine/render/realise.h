// The realise and free traversals: node data read from the file is checked and
// turned into native records once, image, pixel-format and material records
// get their identity and a new version on every realise, and what the render
// traversal made for a tree is released when the tree is freed.
#pragma once
#include <cstdint>

#include "engine/platform/dv.h"
#include "engine/render/dx_system.h"
#include "engine/render/traversal.h"

// Identity counters: the next id of each kind (0 is skipped on wrap).
extern uint32_t material_id_counter;
extern uint32_t format_id_counter;
extern uint32_t image_id_counter;

void DX_RealiseContextSetUp(TraversalContext* context, DxSystem* system);
void DX_FreeContextSetUp(TraversalContext* context, DxSystem* system);

// The node's native record, or null while its data is still the file's bytes
// (or it has none). Records are read only for nodes of the class asked.
void* DX_NodeRecord(const DvObject* node);
template <typename T>
T* DX_NodeRecordAs(const DvObject* node, uint32_t class_id) {
    return node && DV_GetClass(node) == class_id ? static_cast<T*>(DX_NodeRecord(node)) : nullptr;
}
// The bytes of a node whose data is still its file item, else null.
const uint8_t* DX_NodeFileBytes(const DvObject* node, uint32_t* size);
// Makes a native record the node's data.
void DX_NodeAdopt(DvObject* node, void* record, uint32_t size);

// Realise steps that the object interface also runs on its own records.
void DX_RealiseMaterialRecord(K3dMaterial* material);
void DX_RealiseImageRecord(ImageRecord* image);
void DX_RealiseFormatRecord(PixelFormatRecord* format, const DxSystem* system);

// Handlers
int IK3d_RealiseMaterial(void* node, void* system);
int DX_RealiseStateNode(void* node, void* system);
int DX_RealisePixelFormat(void* node, void* system);
int DX_RealiseImage(void* node, void* system);
int DX_RealiseTransform(void* node, void* system);
int DX_RealiseGeometry(void* node, void* system);
int DX_RealiseBox(void* node, void* system);
int DX_RealiseQuad(void* node, void* system);
int DX_FreeStateNode(void* node, void* system);
int DX_FreePixelFormat(void* node, void* system);
int DX_FreeGeometry(void* node, void* system);
int DX_FreeQuad(void* node, void* system);
