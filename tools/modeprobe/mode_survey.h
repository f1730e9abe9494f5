// The runs that write the mode report: the survey of four fixed display modes
// without a model, and the benchmark that rates every acceptable mode with the
// model in five timed passes. The per-window view set-up and frame callbacks
// serve the viewer as well.
#pragma once
#include <cstdint>

#include "engine/math/vecmath.h"
#include "engine/platform/clock.h"
#include "engine/render/mode_report.h"
#include "tools/modeprobe/probe.h"

struct ModelSet;
struct TestObject;

constexpr uint32_t PROBE_PASSES = 5;
constexpr float PROBE_NEAR = 30.0f;
constexpr float PROBE_FAR = 100000.0f;
constexpr float PROBE_FIELD_OF_VIEW = 1.0471976f;  // pi / 3

struct BenchmarkContext {
    Stopwatch watch;
    ModelSet* models;
    ProbeOptions* options;
    ModeReport report;
};

// The user record APP_Frame hands to the callbacks.
struct SpinParams {
    float axis[3];
    float origin[3];
    int32_t frames;
    uint32_t per_window;  // window k draws model k of the display order
    ModelSet* models;
    uint32_t object_test;     // the viewer's -C
    TestObject* test_object;  // the viewer's
};

// One per frame window: what the pre-window callback hands to the view next.
struct ProbeViewState {
    DvObject* named_object;
    uint32_t resize_pending;
    uint32_t width, height;
    uint32_t projection_pending;
    float near_plane, far_plane, field_of_view;
    uint32_t camera_pending;
    Matrix4 camera;  // world to view
    uint32_t model_pending;
    Matrix4 model;
};

// The device-created callback's context.
struct ProbeViewContext {
    ProbeOptions* options;
    ProbeWindowHandler handler;  // null for the benchmark
};

// Each returns 1, or 0 when the report it wrote was not wholly written.
int survey_display_modes(ProbeOptions* options);
int benchmark_display_modes(ModelSet* models, ModeRequest* request, uint32_t* mask, ProbeOptions* options);

int rate_mode(AppGfx* gfx, ModeRequest* accepted, void* context);  // a BenchmarkContext
// 1 when appended; 0 when the table holds a record of these flags and sizes, or is full.
int add_mode_record(const ModeRequest* mode, ModeReport* report);

void probe_view_setup(AppGfx* gfx, AppFrameWindow* window, void* context);  // a ProbeViewContext
void probe_view_free(AppFrameWindow* window);
ProbeViewState* probe_view_state(const AppFrameWindow* window);

void probe_window_update(AppFrameArgs* args);
void probe_draw_roots(AppFrameArgs* args);
void probe_model_spin(AppFrameArgs* args);

// Writes the binary form ("PC:" + its name, then read back) and the text form.
// 1 when both were wholly written; else a console line says what was not, and 0.
int write_mode_report(const ProbeOptions* options, ModeReport* report);
