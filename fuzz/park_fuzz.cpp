// Park databases: a stadium database built from the input, its parts present
// or missing, their records damaged, loaded into the scene, drawn by the
// stadium's layers and unloaded. Missing parts are skipped; damaged records
// are refused by the engine's checks.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/platform/dl.h"
#include "engine/platform/dv.h"
#include "engine/platform/host.h"
#include "engine/platform/hostfile.h"
#include "engine/platform/io.h"
#include "engine/platform/memory.h"
#include "engine/platform/tasks.h"
#include "engine/render/device.h"
#include "engine/render/view.h"
#include "foundation/modes.h"
#include "foundation/options.h"
#include "foundation/stadium.h"
#include "foundation/teams.h"
#include "onfield/camera.h"
#include "tools/bndwrite/bndwriter.h"
#include "tools/dvwrite/scene.h"

// Turns the input into a stadium database and runs it through one load, one draw and one unload.
// set_up() runs once and leaves behind what every later input shares: the "PC:" mount, the wall
// profile, the render device with its view and display list, and the options. For each input,
// Input hands out bytes in order, Node() spends them on nodes, and the result is written under
// sgmesh with team 0's prefix, the team that park_team also selects. Since every choice consumes
// bytes, changing the order of the reads changes what an existing input means.
uint32_t AppWindowHook(HINSTANCE, HINSTANCE, LPSTR, int, WNDCLASSA*, HostWindowParams*) { return 1; }
int AppMain(int, char**) { return 0; }
void AppExitHook() {}

namespace {

std::string g_root;

void set_up() {
    // The last argument 0 keeps a video driver already chosen in the environment; the 1 below
    // replaces any existing log setting.
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("QM_DEBUG_LOG", "/dev/null", 1);
    const TagWord mem[] = {0x1000301, 32u << 20, TAG_END};
    if (MEM_SetUp(mem) || TSK_SetUp() || IO_SetUp(nullptr)) std::abort();
    char tmpl[] = "/tmp/parkfuzzXXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    g_root = std::string(tmpl) + "/";
    IoDriverInstance* inst = IO_InstallDriver(AIO_Driver);
    // The tag holds a pointer into g_root, which is global and not changed after this point.
    const TagWord mount[] = {AIO_TAG_ROOT, TAG_Ptr(g_root.c_str()), TAG_END};
    if (!inst || IO_CreateDevice("PC:", nullptr) || IO_Mount("PC:", inst, mount)) std::abort();
    if (DL_SetUp(nullptr) || DL_BuildTypeTable() || KvInitialize() != 1) std::abort();
    // Both folders must exist before the profile below and the database of each input are written,
    // as neither write is preceded by another mkdir.
    std::system(("mkdir -p '" + g_root + "sgmesh' '" + g_root + "BND'").c_str());
    // A round wall profile for the park.
    std::vector<bndw::Point> fence;
    // Twelve points 30 degrees apart on a circle of radius 3000 around (1440, 1440). Point 0 is
    // (4440, 1440), and the coordinates stay between -1560 and 4440, within int16_t.
    for (int i = 0; i < 12; i++) {
        const double a = i * 3.14159265358979 / 6;
        fence.push_back({static_cast<int16_t>(1440 + 3000 * std::cos(a)), static_cast<int16_t>(1440 + 3000 * std::sin(a)), 96});
    }
    BndProfile bnd;
    std::string error;
    if (!bndw::BuildProfile(fence, bnd, error) ||
        !bndw::WriteFile(g_root + "BND/" + team_asset_prefixes[0] + ".BND", bnd, error))
        std::abort();

    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "ParkFuzz";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, "ParkFuzz", "park", WS_POPUP, 0, 0, 320, 200, nullptr, nullptr, nullptr, nullptr);
    const TagWord system_tags[] = {DXTAG_CREATION_FLAGS, CF_HARDWARE, TAG_END};
    const TagWord device_tags[] = {DVTAG_WINDOW, TAG_Ptr(window), DVTAG_SIZE, 320, 200, TAG_END};
    // Each call builds on handles filled in by earlier ones, so the order matters; a nonzero
    // result stops the chain and aborts.
    if (IK3d_SystemCreate(&gfx_system, system_tags) || IK3d_DeviceCreate(&gfx_device, gfx_system, 0, device_tags) ||
        IK3d_ViewCreateWhole(&gfx_view, gfx_device, nullptr) ||
        IK3d_DisplayListCreate(&gfx_display_list, gfx_system, nullptr))
        std::abort();
    game_options.ScreenMode = 2;
    game_options.park_team = 0;
    game_options.clouds = 1;
    prefs_head.textured_field = prefs_head.track = prefs_head.depth_test = 1;
}

// Reads the input a piece at a time; zeros once it runs out.
struct Input {
    const uint8_t* data;
    size_t size;
    // Running out isn't an error: a short input still describes a whole run, with the remaining
    // choices taken as 0.
    uint8_t Byte() {
        if (!size) return 0;
        size--;
        return *data++;
    }
    // May return fewer bytes than asked for, or none, because the count is cut to what is left.
    std::vector<uint8_t> Bytes(size_t n) {
        n = std::min(n, size);
        std::vector<uint8_t> out(data, data + n);
        data += n, size -= n;
        return out;
    }
};

dvw::Item Raw(std::vector<uint8_t> bytes) {
    dvw::Item it;
    it.bytes = std::move(bytes);
    return it;
}

// A node of one of the record classes, its data from the input: a sound
// record of the writer now and then, damaged bytes otherwise.
int32_t Node(dvw::Database& db, Input& in, const std::string& name = "") {
    static const uint16_t classes[] = {dvw::kState, dvw::kGeometry, dvw::kMaterial, dvw::kPixelFormat,
                                       dvw::kImage, dvw::kBox,      dvw::kTransform, dvw::kGroup};
    // One byte makes two choices: its value modulo 8 picks the class and its top bit picks a
    // well-formed record. 0x81 gives a well-formed geometry node, while 0x01 gives a geometry node
    // with raw bytes.
    const uint8_t pick = in.Byte();
    const uint16_t cls = classes[pick % 8];
    // Groups carry no record here, so they return before the top bit is looked at and use up no
    // more input.
    if (cls == dvw::kGroup) return dvw::AddGroup(db, cls, name);
    if (pick & 0x80) {
        const float lo[3] = {-100, 0, -100}, hi[3] = {100, 50, 100};
        dvw::PartDesc part;
        part.vertices = {{-100, 0, 200, 0, 1, 0, 0, 0}, {100, 0, 200, 0, 1, 0, 1, 0}, {0, 50, 300, 0, 1, 0, 0, 1}};
        part.triangles = {{0, 1, 2, 0x700}};
        switch (cls) {
            case dvw::kState: return dvw::AddNode(db, cls, dvw::StateNodeItem(in.Byte() & 0x8), name);
            case dvw::kGeometry: return dvw::AddNode(db, cls, dvw::GeometryItem({part}), name);
            case dvw::kMaterial: return dvw::AddNode(db, cls, dvw::MaterialItem({}), name);
            case dvw::kPixelFormat: {
                dvw::PixelFormatDesc f;
                f.palette.assign(256, 0x808080);
                return dvw::AddNode(db, cls, dvw::PixelFormatItem(f), name);
            }
            case dvw::kImage: return dvw::AddNode(db, cls, dvw::ImageItem(8, 8, 8, std::vector<uint8_t>(64, 3)), name);
            case dvw::kBox: return dvw::AddNode(db, cls, dvw::BoxItem(lo, hi), name);
            // Only kTransform gets here, since groups have already returned and the other classes
            // have their own cases.
            default: return dvw::AddNode(db, cls, dvw::TranslationItem(0, 0, 10), name);
        }
    }
    // The next byte is the length, so a raw record has 0 to 255 bytes.
    return dvw::AddNode(db, cls, Raw(in.Bytes(in.Byte())), name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (set_up(), true);
    (void)ready;
    if (size > 8192) return 0;
    Input in{data, size};
    const std::string prefix = team_asset_prefixes[0];
    dvw::Database db(1000);
    dvw::AddGroup(db, dvw::kGroup, "axis");
    const uint16_t present = static_cast<uint16_t>(in.Byte() | in.Byte() << 8);
    for (int i = 0; i < STADIUM_PARTS; i++) {
        // Bit i decides part i: among the low four bits, 0101 keeps parts 0 and 2 and leaves out 1
        // and 3.
        if (!(present & (1u << i))) continue;
        const int32_t part = dvw::AddGroup(db, dvw::kGroup, prefix + stadium_part_suffixes[i]);
        // A small tree of nodes below the part.
        std::vector<int32_t> nodes{part};
        // The count is read once and gives 0 to 5 nodes below the part.
        for (int n = in.Byte() % 6; n > 0; n--) {
            const int32_t child = Node(db, in);
            // The parent is drawn from nodes already in the tree, before the child joins the list,
            // so no cycle can form. The parent needn't be a group: a child can hang below a
            // material or an image.
            db.Link(nodes[in.Byte() % nodes.size()], child);
            nodes.push_back(child);
        }
        // These two named nodes hang directly below the board, so each needs the board's own bit
        // as well as its mask here.
        if (i == PART_BOARD && (present & 0x400)) db.Link(part, Node(db, in, prefix + "_tx3"));
        if (i == PART_BOARD && (present & 0x800)) db.Link(part, Node(db, in, prefix + "dv#1"));
    }
    std::vector<uint8_t> bytes;
    std::string error;
    // A database the writer refuses ends the run before any file is written.
    if (!db.Build(bytes, error)) return 0;
    std::FILE* f = std::fopen((g_root + "sgmesh/" + prefix + ".dv").c_str(), "wb");
    if (!f) return 0;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    load_stadium();
    // What is left of the input sets this one camera value, 0 to 29, and then the drawing flag, 0
    // or 1.
    camera_set(-175, 36, -175, in.Byte() % 30, 0, 45, 0, 0, 0, 40, 0);
    render_stadium(in.Byte() & 1);
    unload_stadium();
    // The device serves all inputs, so its caches are flushed once the stadium is unloaded instead
    // of being carried into the next run.
    IK3d_DeviceFlushCaches(gfx_device);
    return 0;
}
