// Display lists: scene nodes walked into the frame's active states as they are
// added, then drawn into the view in one scene, opaque states before
// translucent ones; and the execute buffer of render states built from
// render-mode word 0 and the fog settings.
#pragma once
#include <cstdint>

#include "engine/render/object.h"
#include "engine/render/render_modes.h"

constexpr uint32_t DX_STATE_BUFFER_BYTES = 296;
constexpr uint32_t DX_STATE_AMBIENT = 0x145A5A5A;
constexpr uint32_t DX_TRANSLUCENT_STATES = 0x420;  // SF_TRANSLUCENT | SF_ALPHA_TEXTURE: the second pass

struct DriverDisplayList {
    IDirect3DExecuteBuffer* states;  // null before the first build
    RenderModeWord mode;             // render-mode word 0 as last applied
    uint32_t fog_mode;
    uint32_t fog_colour;  // packed
    float fog_start;
    float fog_end;
    float fog_density;
};

int DX_DisplayListCreate(K3dDisplayList* list, const TagWord* tags);  // 0
int DX_DisplayListDestroy(K3dDisplayList* list);                      // 0
void DX_DisplayListBegin();
void DX_DisplayListEnd();
void DX_DisplayListClear();
int DX_DisplayListAddNode(DvObject* node);  // -1 when no composed view transform could be had
void DX_DisplayListFlush(K3dDisplayList* list);
int IK3d_DisplayListSetState(DriverDisplayList* list, RenderModeWord mode);  // 1 or 0
void DX_DisplayListApplyState(DriverDisplayList* list);
