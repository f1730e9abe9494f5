/*
 * Creates displays, records the modes they accepted and writes the table as a report. The survey
 * tries fixed requests one after another; the benchmark makes one APP_GfxCreate call that prepares
 * windows through probe_view_setup and rates accepted modes through rate_mode, whose return of 1
 * ends the walk. During timed frames probe_model_spin changes the camera in a window's
 * ProbeViewState and marks it pending, and probe_window_update passes pending values to the view.
 * probe_quit cuts the passes short, and probe_active_gfx names the display while it is being
 * timed.
 */
#include "tools/modeprobe/mode_survey.h"

#include <cstdio>
#include <cstring>

#include "engine/platform/input.h"
#include "engine/platform/io.h"
#include "engine/platform/memory.h"
#include "engine/platform/tasks.h"
#include "engine/render/model_set.h"
#include "engine/render/render_modes.h"
#include "engine/render/view.h"

namespace {

constexpr float kTurn = 6.2831855f;
constexpr MemFlags kViewStateFlags = 0x200;

struct SurveyRequest {
    uint32_t primary;
    uint32_t hardware;
    uint32_t width, height;
    bool needs_texture_memory;
};
const SurveyRequest kSurvey[] = {
    {1, 0, 320, 200, false},
    {0, 1, 320, 200, true},
    {0, 0, 640, 400, false},
    {0, 1, 640, 400, true},
};

constexpr uint32_t kSurveyFlags =
    MF_Z_BUFFER | MF_HW_SW | MF_FULL_SCREEN | MF_ABSOLUTE_WIDTH | MF_ABSOLUTE_HEIGHT | MF_ABSOLUTE_DEPTH | MF_AUX_BACKGROUND;
constexpr uint32_t kSurveyMask =
    MF_HW_SW | MF_FULL_SCREEN | MF_ABSOLUTE_WIDTH | MF_ABSOLUTE_DEPTH | MF_AUX_BACKGROUND | MF_AUX_DEPTH;

// The program-wide up vector the view set-up keeps.
Vector3 g_up(0, 1, 0);

// Frames a second of one timed pass; the frames run so far when quit cuts it short.
float TimedPass(BenchmarkContext* c, const AppFrameArgs* args) {
    CLK_Sync();
    CLK_Start(&c->watch);
    uint32_t n = 0;
    // Quit is tested before the frame is counted, so n holds only frames that are run.
    while (n < c->options->frames) {
        if (probe_quit) break;
        ++n;
        INP_Update();
        APP_Frame(args);
        TSK_Run();
    }
    CLK_Stop(&c->watch);
    const double elapsed = CLK_Elapsed(&c->watch);
    // With the clock off there is no rating. Otherwise it is ticks per second times frames over
    // ticks: at 1000 ticks a second, 60 frames in 2000 ticks rate 30.
    if (!CLK_IsEnabled()) return 0.0f;
    const float rating = elapsed > 0 ? static_cast<float>(CLK_GetRate() * n / elapsed) : 0.0f;
    IK3d_DeviceReportStats(args->gfx->device);
    return rating;
}

int WalkResult(const ProbeOptions* o) { return probe_quit || o->exit_on_first ? 1 : 0; }

Matrix4 Camera(const ProbeOptions* o) {
    const Vector3 back(-o->direction[0], -o->direction[1], -o->direction[2]);
    // Up cross back gives right, and back cross right gives an up square to both, which stays in
    // g_up for the next call. Starting from (0, 1, 0), the default direction (0, 0, -1) gives back
    // (0, 0, 1), right (1, 0, 0) and the same up again.
    const Vector3 right = g_up.Cross(back);
    g_up = back.Cross(right);
    const Matrix4 r(Vector4(right.x, right.y, right.z, 0), Vector4(g_up.x, g_up.y, g_up.z, 0),
                    Vector4(back.x, back.y, back.z, 0), Vector4(0, 0, 0, 1));
    Matrix4 camera = r * Matrix4::Translation(Vector3(-o->eye[0], -o->eye[1], -o->eye[2]));
    // Standing on the right, the scale negates world z before the eye is subtracted.
    if (o->mirror_y) camera = camera * Matrix4::Scale(Vector3(1, 1, -1));
    return camera;
}

}  // namespace

// Flags and all three sizes must agree for a duplicate, so one set of flags may appear again at
// another resolution.
int add_mode_record(const ModeRequest* mode, ModeReport* report) {
    const uint32_t count = MR_ValidCount(report);
    for (uint32_t i = 0; i < count; ++i) {
        const ModeRequest& m = report->records[i].mode;
        if (m.flags == mode->flags && m.width == mode->width && m.height == mode->height && m.depth == mode->depth)
            return 0;
    }
    if (count >= MODE_REPORT_RECORDS) return 0;
    report->records[count].mode = *mode;
    report->records[count].used_texture_memory = 0;
    report->count = count + 1;
    return 1;
}

int survey_display_modes(ProbeOptions* o) {
    ModeReport report{};
    ModeRequest templ{};
    templ.flags = kSurveyFlags;
    templ.depth = 16;
    const uint32_t mask = kSurveyMask;
    for (const SurveyRequest& s : kSurvey) {
        templ.flags = (templ.flags & ~(MF_PRIMARY | MF_HW_SW)) | (s.primary ? MF_PRIMARY : 0) | (s.hardware ? MF_HW_SW : 0);
        templ.width = s.width;
        templ.height = s.height;
        templ.min_texture_memory = s.needs_texture_memory ? o->min_texture_memory : 0;
        // Creation works on a copy, which is then what gets recorded, and the template stays
        // intact for the next request.
        ModeRequest copy = templ;
        AppGfx* gfx = nullptr;
        if (APP_GfxCreate(&gfx, &copy, &mask, 0, 1, nullptr, nullptr, nullptr, nullptr)) {
            INP_Update();
            add_mode_record(&copy, &report);
            APP_GfxDestroy(&gfx);
        }
    }
    report.version = MODE_REPORT_VERSION;
    report.data_size = MODE_REPORT_SIZE;
    return write_mode_report(o, &report);
}

int benchmark_display_modes(ModelSet* models, ModeRequest* request, uint32_t* mask, ProbeOptions* o) {
    auto* c = new BenchmarkContext{};
    c->models = models;
    c->options = o;
    c->report.duration = o->frames;
    c->report.count = 0;
    CLK_Enable(1);
    CLK_Init(CLK_MODE_SET, &c->watch);
    ProbeViewContext view{o, nullptr};
    AppGfx* gfx = nullptr;
    // rate_mode and probe_view_setup run inside this call and c->report is filled before it
    // returns. The view context can live on the stack because probe_view_setup takes the handler
    // and the option values out of it.
    const int ended = APP_GfxCreate(&gfx, request, mask, 0, o->window_count, probe_view_setup, &view, rate_mode, c);
    int written = 1;
    // Ended by the quit key: nothing is written.
    if (!ended || o->exit_on_first) {
        // exit_on_first ends the walk by itself, so a nonzero ended alone does not mean quit.
        c->report.version = MODE_REPORT_VERSION;
        c->report.data_size = MODE_REPORT_SIZE;
        written = write_mode_report(o, &c->report);
    }
    APP_GfxDestroy(&gfx);
    delete c;
    return written;
}

int rate_mode(AppGfx* gfx, ModeRequest* accepted, void* context) {
    auto* c = static_cast<BenchmarkContext*>(context);
    ModeReport& report = c->report;
    const ProbeOptions* o = c->options;
    const uint32_t count = MR_ValidCount(&report);
    // Here the flags alone mark a mode as measured, unlike in add_mode_record; returning 0 lets
    // the walk go on.
    for (uint32_t i = 0; i < count; ++i)
        if (report.records[i].mode.flags == accepted->flags) return 0;  // measured already
    if (count >= MODE_REPORT_RECORDS) return 0;
    ModeRecord& rec = report.records[count];
    rec.mode = *accepted;
    rec.used_texture_memory = 0;
    report.count = count + 1;
    // Zero frames only lists the modes, with no models added and no passes run.
    if (o->frames == 0) return WalkResult(o);

    SpinParams spin{};
    std::memcpy(spin.axis, o->axis, sizeof spin.axis);
    std::memcpy(spin.origin, o->origin, sizeof spin.origin);
    // A step turns kTurn / frames, so as many steps as a pass has frames make a whole turn: with
    // 100 frames a step is 3.6 degrees.
    spin.frames = static_cast<int32_t>(o->frames);
    spin.models = c->models;
    AppFrameArgs args{reinterpret_cast<uintptr_t>(&spin), probe_window_update, probe_draw_roots, probe_model_spin,
                      gfx, nullptr};
    probe_active_gfx = gfx;
    APP_ModelSetApply(APP_MODEL_SCENE_ADD, c->models->list, -1, gfx->system);
    static constexpr uint32_t kRatingOfPass[PROBE_PASSES] = {MR_RATING, MR_RENDER_RATING, MR_DITHER_RATING,
                                                             MR_BILINEAR_RATING, MR_AFFINE_RATING};
    for (uint32_t pass = 0; pass < PROBE_PASSES; ++pass) {
        if (probe_quit) break;
        // Each pass starts with perspective on and dithering and bilinear off, whatever the pass
        // before left, so passes 2 to 4 differ from pass 1 in one setting each.
        IK3d_RenderModeSet(0, RMODE_PERSPECTIVE);
        IK3d_RenderModeClear(0, RMODE_BILINEAR | RMODE_DITHER);
        switch (pass) {
            case 0:
                // Draw once and keep the picture: the timed frames only restore it.
                APP_BufferSetCapture(&gfx->buffers);
                APP_Frame(&args);
                args.draw = nullptr;
                break;
            case 1:
                APP_BufferSetStopRestore(&gfx->buffers);
                args.draw = probe_draw_roots;
                break;
            case 2:
                // continue goes to the next pass, so a mode without this ability is not timed and
                // its rating slot keeps the value copied from accepted.
                if (!(accepted->flags & MF_DITHER)) continue;
                IK3d_RenderModeSet(0, RMODE_DITHER);
                break;
            case 3:
                if (!(accepted->flags & MF_BILINEAR_FILTER)) continue;
                IK3d_RenderModeSet(0, RMODE_BILINEAR);
                break;
            default:
                IK3d_RenderModeClear(0, RMODE_PERSPECTIVE);
                break;
        }
        rec.mode.ratings[kRatingOfPass[pass]] = TimedPass(c, &args);
    }
    K3dDeviceInfo info{};
    // Read while the models are still in the scene. The comparison keeps the unsigned difference
    // from wrapping: 8000000 free in the record and 6500000 free now give 1500000 used.
    if (IK3d_DeviceGetInfo(gfx->device, &info) == 0 && info.texture_free <= rec.mode.texture_free)
        rec.used_texture_memory = rec.mode.texture_free - info.texture_free;
    APP_ModelSetApply(APP_MODEL_SCENE_REMOVE, c->models->list, -1, gfx->system);
    IK3d_DeviceFlushCaches(gfx->device);
    // Cleared before the caller destroys the windows: probe_message_hook would otherwise find them
    // through it and take their WM_DESTROY for a quit.
    probe_active_gfx = nullptr;
    return WalkResult(o);
}

// Views

ProbeViewState* probe_view_state(const AppFrameWindow* w) {
    return w ? reinterpret_cast<ProbeViewState*>(w->user[0]) : nullptr;
}

void probe_view_free(AppFrameWindow* w) {
    if (ProbeViewState* s = probe_view_state(w)) MEM_Free(s);
    w->user[0] = 0;
    w->user[1] = 0;
}

void probe_view_setup(AppGfx*, AppFrameWindow* w, void* context) {
    const auto* c = static_cast<const ProbeViewContext*>(context);
    const ProbeOptions* o = c->options;
    // Set before the allocation. If that fails, user[0] holds null and probe_window_update and
    // probe_model_spin return early, while the handler in user[1] remains.
    w->destroy = probe_view_free;
    w->user[1] = reinterpret_cast<uintptr_t>(c->handler);
    const float black[4] = {0, 0, 0, 1};
    IK3d_ViewSetBackColour(w->view, black);
    auto* s = static_cast<ProbeViewState*>(MEM_Alloc(sizeof(ProbeViewState), kViewStateFlags));
    w->user[0] = reinterpret_cast<uintptr_t>(s);
    if (!s) return;
    s->named_object = o->named_object;
    s->camera = Camera(o);
    // The pending marks make the first probe_window_update hand camera, model and projection to
    // the view.
    s->camera_pending = 1;
    s->model = Matrix4::Identity();
    s->model_pending = 1;
    s->near_plane = PROBE_NEAR;
    s->far_plane = PROBE_FAR;
    s->field_of_view = PROBE_FIELD_OF_VIEW;
    s->projection_pending = 1;
}

void probe_window_update(AppFrameArgs* args) {
    AppFrameWindow* w = args->window;
    ProbeViewState* s = probe_view_state(w);
    K3dView* view = w ? w->view : nullptr;
    if (!s || !view) return;
    if (s->resize_pending) {
        int32_t width = 0, height = 0;
        IK3d_DeviceGetSize(args->gfx->device, &width, &height);
        // The view rectangle is held to the device's size, but the window rectangle keeps the full
        // one: an 800 by 600 window on a 640 by 480 device gets a 640 by 480 view rectangle.
        if (static_cast<uint32_t>(width) > s->width) width = static_cast<int32_t>(s->width);
        if (static_cast<uint32_t>(height) > s->height) height = static_cast<int32_t>(s->height);
        IK3d_ViewSetRect(view, 0, 0, width, height);
        DX_ViewSetWindowRect(view, 0, 0, static_cast<int32_t>(s->width), static_cast<int32_t>(s->height), 0);
        s->resize_pending = 0;
    }
    if (s->camera_pending) {
        IK3d_ViewSetCameraMatrix(view, &s->camera);
        s->camera_pending = 0;
    }
    if (s->model_pending) {
        IK3d_ViewSetModelMatrix(view, &s->model);
        s->model_pending = 0;
    }
    if (s->projection_pending) {
        IK3d_ViewSetPerspective(view, s->near_plane, s->far_plane, s->field_of_view);
        s->projection_pending = 0;
    }
}

void probe_draw_roots(AppFrameArgs* args) {
    const auto* spin = reinterpret_cast<const SpinParams*>(args->user);
    if (!spin || !spin->models) return;
    const int32_t index = spin->per_window && args->window ? static_cast<int32_t>(args->window->index) : -1;
    APP_ModelSetApply(APP_MODEL_DRAW, spin->models->list, index, args->gfx->system);
}

void probe_model_spin(AppFrameArgs* args) {
    const auto* spin = reinterpret_cast<const SpinParams*>(args->user);
    ProbeViewState* s = probe_view_state(args->window);
    if (!spin || !s || spin->frames <= 0) return;
    // The spin origin in view space. Each step applies the old camera, moves this point to zero,
    // turns, and moves it back, so the axis is in view directions and the origin keeps its place
    // from step to step.
    const Vector3 p = s->camera * Vector3(spin->origin[0], spin->origin[1], spin->origin[2]);
    Vector3 axis(spin->axis[0], spin->axis[1], spin->axis[2]);
    s->camera = Matrix4::Translation(p) * Matrix4::Rotation(axis, kTurn / static_cast<float>(spin->frames)) *
                Matrix4::Translation(Vector3(-p.x, -p.y, -p.z)) * s->camera;
    s->camera_pending = 1;
}

// The report's two files

int write_mode_report(const ProbeOptions* o, ModeReport* report) {
    int ok = 1;
    char path[PROBE_BINARY_PATH_MAX];
    // A name that does not fit makes n reach the size, and that counts as a failed open instead of
    // opening a cut-off name.
    const int n = std::snprintf(path, sizeof path, "PC:%s", o->binary_name);
    IoHandle* f = n > 0 && static_cast<size_t>(n) < sizeof path
                      ? IO_Open(path, IOM_READ | IOM_WRITE | IOM_TRUNCATE | IOM_CREATE | IOM_STANDARD)
                      : nullptr;
    if (!f) {
        probe_console_line("modeprobe: cannot open %s for the binary mode report", path);
        ok = 0;
    } else {
        static uint8_t bytes[MODE_REPORT_SIZE];
        MR_Encode(report, bytes);
        const int32_t wrote = IO_Write(f, bytes, MODE_REPORT_SIZE);
        // Stays -1 when the seek fails, which then fails the length check.
        int32_t read = -1;
        if (IO_Seek(f, 0, IO_SEEK_SET) == 0) read = IO_Read(f, bytes, MODE_REPORT_SIZE);
        if (IO_Close(f) != ENG_OK) ok = 0;
        if (wrote != static_cast<int32_t>(MODE_REPORT_SIZE) || read != static_cast<int32_t>(MODE_REPORT_SIZE)) ok = 0;
        // The text form is then made from what the file gave back; after a short read the report
        // in memory is used as it was.
        if (read == static_cast<int32_t>(MODE_REPORT_SIZE)) MR_Decode(bytes, report);
        if (!ok) probe_console_line("modeprobe: the binary mode report %s was not wholly written", path);
    }
    // Tried even when the binary form failed, so one bad path does not cost both files.
    if (!transfer_mode_file(0, o->text_name, report)) {
        probe_console_line("modeprobe: the mode report %s was not wholly written", o->text_name);
        ok = 0;
    }
    return ok;
}
