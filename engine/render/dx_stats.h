// Per-frame render statistics: seven stopwatches and the polygon and vertex
// totals, printed to the debugger output as a cycle table.
#pragma once
#include <cstdint>

#include "engine/platform/clock.h"

enum DxStatWatch {
    DXSTAT_FRAME = 0,
    DXSTAT_POLYGON_RENDER,
    DXSTAT_PUSH_MATRIX,
    DXSTAT_POP_MATRIX,
    DXSTAT_STATE_CHANGE,
    DXSTAT_VOLUME_CULL,
    DXSTAT_TRANSFORM_PURGE,
    DXSTAT_COUNT
};

struct DxStats {
    Stopwatch watches[DXSTAT_COUNT];
};

// Process-wide totals the render handlers add to.
extern uint32_t dx_polygon_count;
extern uint32_t dx_vertex_count;

uint32_t DX_TakePolygonCount();  // the value; the counter becomes 0
uint32_t DX_TakeVertexCount();

void DX_StatsInit(DxStats* stats);
void DX_StatsReset(DxStats* stats);
void DX_ReportStats(DxStats* stats);
