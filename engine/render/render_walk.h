// The render traversal's handlers: transforms composed into the Transform
// Registry, current image, pixel format, material and mode bits realised as
// states of the State Registry, geometry and quad buffers built once, and
// every primitive queued under its state with the transform it is drawn with.
#pragma once
#include <cstdint>

#include "engine/render/dx_system.h"
#include "engine/render/traversal.h"

constexpr uint32_t DX_CULL_VOLUME_MIN = 51;  // parts of this many vertices get a cull volume
constexpr uint32_t DX_BOX_RECORD = 1;        // the id of a bounding box's corner record

void DX_RenderContextSetUp(TraversalContext* context, DxSystem* system);

int DX_RenderStateEnter(void* node, void* system);
int DX_RenderStateVisit(void* node, void* system);
int DX_RenderStateLeave(void* node, void* system);
int DX_RenderTransformEnter(void* node, void* system);
int DX_RenderTransformLeave(void* node, void* system);
int DX_RenderMaterialEnter(void* node, void* system);
int DX_RenderMaterialLeave(void* node, void* system);
int DX_RenderFormatEnter(void* node, void* system);
int DX_RenderFormatLeave(void* node, void* system);
int DX_RenderImageEnter(void* node, void* system);
int DX_RenderImageLeave(void* node, void* system);
int DX_RenderGeometryVisit(void* node, void* system);
int DX_RenderGeometryVisitColour(void* node, void* system);  // with the chunk option
int DX_RenderQuadVisit(void* node, void* system);  // always 0: no later leaf of its group is visited
int DX_RenderBoxCull(void* node, void* system);    // 0 when the box lies outside one clip plane

// The bottom of the transform stack (the view's composed matrix) and the current transform.
void DX_RenderWalkSetBase(DxSystem* system, TransformEntry* base);
// Queues a primitive under a state; 0 when the registry cannot grow.
int DX_RenderQueue(DxSystem* system, StateEntry* state, TransformEntry* transform, IDirect3DExecuteBuffer* buffer);
// Gives a state's queued primitives back to the Primitive Registry.
void DX_RenderDropPrimitives(DxSystem* system, StateEntry* state);
// Gives back everything queued this frame and empties the active-state list.
void DX_RenderWalkReset(DxSystem* system);
// Drops a held reference to a State Registry entry (released at the last one).
void DX_StateEntryDrop(DxSystem* system, RegistryEntry** entry);
