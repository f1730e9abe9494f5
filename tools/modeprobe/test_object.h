// The test object: a generated mesh drawn untextured in one colour, queued
// into the current frame like a scene primitive: its colour is a State
// Registry entry held by the object, its mesh an execute buffer on the device.
#pragma once
#include <cstdint>

#include "engine/platform/tags.h"
#include "engine/render/object.h"
#include "tools/modeprobe/meshes.h"

constexpr int32_t TEST_OBJECT_FACETED = 1;  // a four-sided double pyramid
constexpr int32_t TEST_OBJECT_BOX = 2;
constexpr int32_t TEST_OBJECT_QUAD = 3;

struct TestObject {
    K3dDevice* device;
    ExecuteBufferHolder buffer;
    K3dMaterial material;  // colour_entry: its state, holding one reference
    MeshVertex* vertices;
    uint32_t vertex_count;
    MeshTriangle* triangles;
    uint32_t triangle_count;
};

// 0 with the object made, even when its mesh could not be (it then draws
// nothing); -1 when the record cannot be had.
int IK3d_TestObjectCreate(TestObject** out, K3dDevice* device, int32_t kind, const float colour[4],
                          const TagWord* tags);
// Queues the object under the current view's matrices; 0.
int IK3d_TestObjectDraw(TestObject* object);
int IK3d_TestObjectDestroy(TestObject* object);  // 0
