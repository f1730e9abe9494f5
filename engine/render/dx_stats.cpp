/*
 * Collects the frame's render counts and stopwatch times and prints them as a cycle table. Render
 * code adds to the two global counters, and DX_ReportStats reads the watches and empties the
 * counters through the Take functions. DX_StatsInit has to come first; DX_StatsReset is a separate
 * call that reporting doesn't make.
 */
#include "engine/render/dx_stats.h"

#include "engine/render/dx_errors.h"

uint32_t dx_polygon_count;
uint32_t dx_vertex_count;

uint32_t DX_TakePolygonCount() {
    uint32_t n = dx_polygon_count;
    dx_polygon_count = 0;
    return n;
}

uint32_t DX_TakeVertexCount() {
    uint32_t n = dx_vertex_count;
    dx_vertex_count = 0;
    return n;
}

void DX_StatsInit(DxStats* stats) {
    CLK_Init(CLK_MODE_SET, &stats->watches[DXSTAT_FRAME]);
    for (int i = DXSTAT_POLYGON_RENDER; i < DXSTAT_COUNT; i++) CLK_Init(CLK_MODE_ADD, &stats->watches[i]);
}

void DX_StatsReset(DxStats* stats) {
    for (Stopwatch& sw : stats->watches) CLK_Reset(&sw);
}

void DX_ReportStats(DxStats* stats) {
    static const char* const kLines[DXSTAT_COUNT] = {
        nullptr,
        "POLYGON RENDER:  %5.2f   %11.0f   %5d        %11.2f \n",
        "PUSH MATRIX:     %5.2f   %11.0f   %5d        %11.2f \n",
        "POP MATRIX:      %5.2f   %11.0f   %5d        %11.2f \n",
        "STATE CHANGE:    %5.2f   %11.0f   %5d        %11.2f \n",
        "VOLUME CULL:     %5.2f   %11.0f   %5d        %11.2f \n",
        "TRANSFORM PURGE: %5.2f   %11.0f   %5d        %11.2f \n",
    };
    // Leaves before the counters are taken, so polygons and vertices keep adding up while the
    // clock is disabled.
    if (!CLK_IsEnabled()) return;
    double elapsed[DXSTAT_COUNT];
    for (int i = 0; i < DXSTAT_COUNT; i++) elapsed[i] = CLK_Elapsed(&stats->watches[i]);
    const double total = elapsed[DXSTAT_FRAME];
    const int polygons = static_cast<int>(DX_TakePolygonCount());
    const int vertices = static_cast<int>(DX_TakeVertexCount());

    DX_DebugPrintf("\nRENDERING TIME (cycles): %.0f, POLYGON TOTAL: %d, VERTEX TOTAL %d\n", total, polygons, vertices);
    // The percentages below divide by total. The counters have already been emptied at this point.
    if (!(total > 0)) return;
    DX_DebugPrintf("               PERCENT        CYCLES     OPS     AVE. CYCLES/OP \n");
    double measured = 0;
    for (int i = DXSTAT_POLYGON_RENDER; i < DXSTAT_COUNT; i++) {
        const Stopwatch* sw = &stats->watches[i];
        DX_DebugPrintf(kLines[i], elapsed[i] / total * 100.0, elapsed[i], CLK_GetCount(sw),
                       elapsed[i] / CLK_GetCountMin1(sw));
        // The purge row is printed but not summed: with a total of 1000 and 600 in the other five
        // rows, UNMEASURED shows 400 cycles and 40 percent, whatever the purge took.
        if (i != DXSTAT_TRANSFORM_PURGE) measured += elapsed[i];
    }
    const double unmeasured = total - measured;
    DX_DebugPrintf("UNMEASURED:      %5.2f   %11.0f \n", unmeasured / total * 100.0, unmeasured);
}
