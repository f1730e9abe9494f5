/*
 * Runs the tool from its options to its exit code. probe_main brings the engine services up, and
 * probe_run works out the request and the mask, opens the models if a database was named, and
 * picks the survey, the benchmark or the viewer. Meanwhile probe_message_hook watches window
 * messages and sets probe_quit, which the timing loops poll; it finds a display's windows through
 * probe_active_gfx. Option strings are not copied: ProbeOptions points into argv, so argv has to
 * last for the whole run.
 */
#include "tools/modeprobe/probe.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "engine/platform/dl.h"
#include "engine/platform/input.h"
#include "engine/platform/io.h"
#include "engine/platform/memory.h"
#include "engine/platform/settings.h"
#include "engine/render/model_set.h"
#include "engine/render/view.h"
#include "tools/modeprobe/io_host_volume.h"
#include "tools/modeprobe/mode_survey.h"
#include "tools/modeprobe/viewer.h"

uint32_t probe_quit = 0;
AppGfx* probe_active_gfx = nullptr;

namespace {

constexpr TagWord kHeapMinimumTag = 0x1000201;
constexpr TagWord kHeapMinimum = 0x800000;
constexpr TagWord kIoOption = 0x1000001;  // read by nothing
constexpr uint32_t kHookPriorityDrop = 10;
constexpr WPARAM kKeyEscape = 27;
constexpr WPARAM kKeyF12 = 123;
constexpr size_t kTextNameMax = INI_BLOCK_NAME - 1;  // it names every settings block of the report

MsgHandler g_hook;

const char* const kUsagePage1[] = {
    "modeprobe VERSION 1.00 usage:\n\n",
    "    [options] <kvf_database_name> <root_name>\n",
    "        <kvf_database_name> = name of .DV flat file without extension \n",
    "        <root_name> = model or scene name\n",
    "    [options] = \n",
    "        -l      : Flip Y-Axis (display left-hand switch)\n",
    "        -?<flt> : ? = x|y|z Origin of rotation (Default is 0,0,0)\n",
    "        -?<flt> : ? = X|Y|Z Axis of rotation (Default is 0,1,0)\n",
    "        -?<flt> : ? = i|j|k Point of view (Default is 0,0,0)\n",
    "        -?<flt> : ? = I|J|K Direction of view (Default is 0,0,1)\n",
    "        -w<int> : Set horizontal (width) resolution (Default 512)\n",
    "        -h<int> : Set vertical (height) resolution (Default 384)\n",
    "        -d<int> : Set depth (bits/pixel) resolution (Default 16)\n",
    "        -v<int> : Viewing duration (# of frames) 0 is interactive\n",
    "        -x<int> : Exit on first suitable mode\n",
    "        -t<int> : Minimum texture memory required\n",
    "        -f<str> : File name for .BIN (binary) report file\n",
    "        -F<str> : File name for .INI (ascii) report file \n",
    "More : Press enter to continue\n",
};

const char* const kUsagePage2[] = {
    "        -s[[?]] : Select mode options\n",
    "        -S[[?]] : Select mode option prefer/require mask\n",
    "                  ? = a : Acceleration via D3D hardware\n",
    "                  ? = z : Z buffer allocation and rendering\n",
    "                  ? = s : System memory frame buffers\n",
    "                  ? = r : RGBA Shading (MMX for SW rendering)\n",
    "                  ? = p : Primary DD display drvier only\n",
    "                  ? = f : Fullscreen display\n",
    "                  ? = w : Exact horizontal (width) resolution required\n",
    "                  ? = h : Exact vertical (height) resolution required\n",
    "                  ? = d : Exact depth (bits/pixel) resolution required\n",
    "                  ? = B : Auxilary back buffer required\n",
    "                  ? = Z : Auxilary 'Z' buffer required\n",
    "        -M      : Multiple windows (each root is displayed separately\n",
    "        -O<str> : Display models in a particular order (i.e. -01320)\n",
    "        -2      : Test out the 2d sprite stuff\n",
    "        -C      : Test out the virtual cursor and markers\n",
    "Press enter to continue\n",
};

struct FlagLetter {
    char letter;
    uint32_t flag;
};
// w, h and d are missing because probe_request sets those three flags in any case.
const FlagLetter kSelectLetters[] = {{'a', MF_HW_SW},         {'z', MF_Z_BUFFER},     {'s', MF_SYSTEM_MEMORY},
                                     {'r', MF_RGBA_SHADING},  {'p', MF_PRIMARY},      {'f', MF_FULL_SCREEN},
                                     {'B', MF_AUX_BACKGROUND}, {'Z', MF_AUX_DEPTH}};
const FlagLetter kRequireLetters[] = {{'a', MF_HW_SW},         {'z', MF_Z_BUFFER},       {'s', MF_SYSTEM_MEMORY},
                                      {'r', MF_RGBA_SHADING},  {'p', MF_PRIMARY},        {'f', MF_FULL_SCREEN},
                                      {'w', MF_ABSOLUTE_WIDTH}, {'h', MF_ABSOLUTE_HEIGHT}, {'d', MF_ABSOLUTE_DEPTH}};

// A null text gives 0, and letters outside the table are passed over; "az" gives MF_HW_SW |
// MF_Z_BUFFER with either table.
template <size_t N>
uint32_t Letters(const char* text, const FlagLetter (&table)[N]) {
    uint32_t flags = 0;
    for (; text && *text; ++text)
        for (const FlagLetter& l : table)
            if (*text == l.letter) flags |= l.flag;
    return flags;
}

// The value of -<letter>, or null when the option is absent or has none.
const char* Value(char letter, const HostArgs* args) {
    return HOST_ArgsOptionValue(HOST_ArgsFindOption('-', letter, args));
}
bool Present(char letter, const HostArgs* args) { return HOST_ArgsFindOption('-', letter, args) != nullptr; }

// An absent option, or one without text after its letter, leaves the field alone, so SetDefaults
// must run first. When an option is repeated, the first one counts.
void Float(char letter, const HostArgs* args, float* field) {
    if (const char* v = Value(letter, args)) *field = static_cast<float>(std::atof(v));
}
void Integer(char letter, const HostArgs* args, uint32_t* field) {
    if (const char* v = Value(letter, args)) *field = static_cast<uint32_t>(std::atoi(v));
}
void Text(char letter, const HostArgs* args, const char** field) {
    if (const char* v = Value(letter, args)) *field = v;
}

void SetDefaults(ProbeOptions* o) {
    *o = ProbeOptions{};
    o->width = 512;
    o->height = 384;
    o->depth = 16;
    o->min_texture_memory = 2000000;
    o->axis[1] = 1.0f;
    // With the direction below, the eye stands at z = 500 and looks along -z at the origin, the
    // default centre of the spin.
    o->eye[2] = 500.0f;
    o->direction[2] = -1.0f;
    o->binary_name = "Output.BIN";
    o->text_name = "Output.INI";
}

// The names must fit the buffers they are built into.
bool NamesFit(const ProbeOptions* o) {
    // The binary path needs room for its terminator too, hence the strict comparison;
    // write_mode_report builds it with the same prefix.
    return std::strlen(o->binary_name) + std::strlen("PC:") < PROBE_BINARY_PATH_MAX &&
           std::strlen(o->text_name) <= kTextNameMax;
}

void WaitForKey() {
    // End of input counts as the key, so a run without a terminal goes on.
    std::getchar();
}

AppFrameWindow* FrameWindowOf(AppGfx* gfx, HWND window) {
    for (uint32_t i = 0; i < gfx->window_count && i < APP_MAX_FRAME_WINDOWS; ++i)
        if (gfx->windows[i].window == window) return &gfx->windows[i];
    return nullptr;
}

}  // namespace

uint32_t probe_app_config(HINSTANCE, HINSTANCE, LPSTR, int, WNDCLASSA* wc, HostWindowParams* params) {
    wc->lpszClassName = PROBE_WINDOW_NAME;
    wc->lpszMenuName = PROBE_WINDOW_NAME;  // the title
    params->width = PROBE_WINDOW_WIDTH;
    params->height = PROBE_WINDOW_HEIGHT;
    return 0;
}

void probe_app_exit() {}

void probe_init() {
    const TagWord memory[] = {kHeapMinimumTag, kHeapMinimum, TAG_END};
    MEM_SetUp(memory);
    const TagWord none[] = {TAG_END};
    HOST_SetUp(none);
    HOST_ShowCursor();
    const TagWord io[] = {kIoOption, 30, TAG_END};
    IO_SetUp(io);
    IO_MountHostVolume();
    DL_SetUp(none);
    INP_SetUp(none);
    // The initial values must be in place before the lines below, since flags and base_priority
    // are adjusted relative to them.
    HOST_InitMsgHandler(&g_hook);
    g_hook.flags |= MSGH_ALL;
    g_hook.base_priority -= kHookPriorityDrop;
    g_hook.callback = probe_message_hook;
    HOST_AddMsgHandler(&g_hook);
}

void probe_shutdown() {
    // The exact reverse of probe_init; the hook goes first so that no message reaches it while the
    // services are being closed.
    HOST_RemoveMsgHandler(&g_hook);
    INP_ShutDown();
    DL_ShutDown();
    IO_ShutDown();
    HOST_ShutDown();
    MEM_ShutDown();
}

uint32_t probe_message_hook(MsgHandler* handler, HostMessage* msg) {
    AppGfx* gfx = probe_active_gfx;
    AppFrameWindow* w = gfx ? FrameWindowOf(gfx, msg->window) : nullptr;
    // The program window, or a window of the display being run, going away
    // ends the run; the program's own destruction of a display's windows does not.
    if (msg->message == WM_DESTROY && (msg->window == HOST_GetWindow() || w)) probe_quit = 1;
    // This stands before the test of w, so the keys end the run from any window whose messages
    // come here.
    if (msg->message == WM_KEYDOWN && (msg->wparam == kKeyEscape || msg->wparam == kKeyF12)) probe_quit = 1;
    if (!w) return 0;
    if (msg->message == WM_ACTIVATE) {
        // The low word is 0 when the window loses activation; the view is then given a null window
        // for its palette.
        w->enabled = LOWORD(msg->wparam) != 0 ? 1 : 0;
        IK3d_ViewRestorePalette(w->view, w->enabled ? w->window : nullptr);
    }
    // Null for benchmark windows and after probe_view_free, in which case the message stops here.
    if (auto handle = reinterpret_cast<ProbeWindowHandler>(w->user[1])) handle(gfx, w, handler, msg);
    return 0;
}

void probe_console_line(const char* format, ...) {
    // This call merely fails when the process has a console already, so each line may ask for one.
    AllocConsole();
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
}

void probe_show_usage() {
    AllocConsole();
    if (GetStdHandle(STD_OUTPUT_HANDLE) == INVALID_HANDLE_VALUE) return;
    // Without buffers the text and its prompt appear before the wait for input begins.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    for (const char* line : kUsagePage1) std::fputs(line, stdout);
    WaitForKey();
    for (const char* line : kUsagePage2) std::fputs(line, stdout);
    WaitForKey();
}

// Returns 0 after showing the usage. o->args is then either null or still held by o, and probe_run
// destroys it on both outcomes.
int parse_probe_options(ProbeOptions* o, int argc, char** argv) {
    SetDefaults(o);
    o->args = HOST_ArgsCreate(argc, argv);
    const HostArgs* a = o->args;
    if (!a) {
        probe_show_usage();
        return 0;
    }
    o->object_test = Present('C', a);
    o->sprite_test = Present('2', a);
    o->mirror_y = Present('l', a);
    Float('x', a, &o->origin[0]);
    Float('y', a, &o->origin[1]);
    Float('z', a, &o->origin[2]);
    Float('i', a, &o->eye[0]);
    Float('j', a, &o->eye[1]);
    Float('k', a, &o->eye[2]);
    Float('X', a, &o->axis[0]);
    Float('Y', a, &o->axis[1]);
    Float('Z', a, &o->axis[2]);
    Float('I', a, &o->direction[0]);
    Float('J', a, &o->direction[1]);
    Float('K', a, &o->direction[2]);
    Integer('w', a, &o->width);
    Integer('h', a, &o->height);
    Integer('d', a, &o->depth);
    o->selected = Letters(Value('s', a), kSelectLetters);
    o->required = Letters(Value('S', a), kRequireLetters);
    // Presence alone chooses the benchmark, so -v0 and a bare -v do too; frames is then 0 and
    // rate_mode records modes without timing them.
    o->benchmark = Present('v', a);
    Integer('v', a, &o->frames);
    o->exit_on_first = Present('x', a);
    Integer('t', a, &o->min_texture_memory);
    Text('o', a, &o->object_name);
    Text('f', a, &o->binary_name);
    Text('F', a, &o->text_name);
    o->multiple_windows = Present('M', a);
    Text('O', a, &o->display_order);
    // None, one or two positionals are accepted. Options have to come before the names: in prog db
    // -w640 the last word is neither an option nor a positional, because the split ends there.
    if (a->positional_count >= 3 || !NamesFit(o)) {
        probe_show_usage();
        return 0;
    }
    o->database_name = HOST_ArgsPositional(0, a);
    o->root_name = HOST_ArgsPositional(1, a);
    return 1;
}

uint32_t probe_required_mask(const ProbeOptions* o) { return o->required | PROBE_SAVE_FLAGS; }

ModeRequest probe_request(const ProbeOptions* o) {
    ModeRequest r{};
    r.width = o->width;
    r.height = o->height;
    r.depth = o->depth;
    r.min_texture_memory = o->min_texture_memory;
    // The exact sizes are always asked for; whether they are binding depends on the mask, which
    // has these bits only through -S or PROBE_SAVE_FLAGS.
    r.flags = MF_ABSOLUTE_WIDTH | MF_ABSOLUTE_HEIGHT | MF_ABSOLUTE_DEPTH | o->selected;
    return r;
}

int probe_main(int argc, char** argv) {
    // Reset here because the hook only ever sets it.
    probe_quit = 0;
    probe_init();
    // probe_run has closed the model set and freed the arguments by the time it returns, which
    // must happen before the memory service goes down.
    const int result = probe_run(argc, argv);
    probe_shutdown();
    return result;
}

int probe_run(int argc, char** argv) {
    ProbeOptions options;
    ModelSet* set = nullptr;
    // Stands until a run has taken place, so a bad option, a failed open or a refused window
    // layout all end with it.
    int result = PROBE_EXIT_REFUSED;
    if (parse_probe_options(&options, argc, argv)) {
        bool go = true;
        if (options.database_name) {
            go = APP_ModelSetOpen(&set, options.database_name, options.root_name, options.display_order) == 1;
            if (go && options.object_name)
                options.named_object = DV_FindByName(set->db, options.object_name, K3D_CLASS_STATE);
        }
        uint32_t mask = probe_required_mask(&options);
        ModeRequest request = probe_request(&options);
        options.window_count = 1;
        if (go && options.multiple_windows && set) {
            const ModelList* l = set->list;
            // With -O the windows follow the display order, so an order of two entries over five
            // models gives two windows.
            options.window_count = options.display_order ? l->order_length : l->count;
        }
        // Frame windows beyond the display's eight have nowhere to go.
        if (options.window_count == 0 || options.window_count > APP_MAX_FRAME_WINDOWS) go = false;
        if (go && options.window_count > 1) {
            // Several windows need a windowed display, which a set mask bit with a clear request
            // bit demands. Full screen that was selected but not required is therefore dropped,
            // and full screen both selected and required refuses the run. Required without being
            // selected already means windowed, so nothing changes.
            if (!(mask & MF_FULL_SCREEN)) {
                mask |= MF_FULL_SCREEN;
                request.flags &= ~MF_FULL_SCREEN;
            } else if (request.flags & MF_FULL_SCREEN) {
                go = false;
            }
        }
        if (go) {
            int written = 1;
            // With go still true, a null set means that no database was named.
            if (!set) written = survey_display_modes(&options);
            else if (options.benchmark) written = benchmark_display_modes(set, &request, &mask, &options);
            else start_interactive_viewer(set, &request, &mask, &options);
            // The viewer leaves written at 1, so only a failed report changes the exit code here.
            result = written ? PROBE_EXIT_OK : PROBE_EXIT_REPORT_FAILED;
        }
    }
    APP_ModelSetClose(&set);
    HOST_ArgsDestroy(options.args);
    return result;
}
