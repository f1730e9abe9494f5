// The display hardware the stand-in reports: a good machine of its day by default,
// or a description file named by QM_MACHINE_FILE.
//
// Description file, one statement a line ('#' starts a comment):
//   rgb565 0|1                             16-bit modes as 5-6-5 (default x1r5g5b5)
//   device <name> primary|secondary <video memory bytes>
//   caps <caps> <SV caps> <VS caps> <SS caps>     driver caps of the last device (hex)
//   helcaps <caps> <SV caps> <VS caps> <SS caps>  emulation caps of the last device
//   mode <width> <height> <bits>
//   driver <name> hal|hel <render depths> <Z depths> <perspective> <bilinear> <dither>
//   textures <formats>                     texture formats of the last driver, comma-separated:
//                                          p8 p4 p2 p1 (palettised) 565 555 1555 4444
// Depth lists are comma-separated bit counts (8,16,24,32; Z only 16 and 32) or 0 for none.
#include "sysapi/machine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>

namespace sysapi {
namespace {

// Builds the same GUID on each run from a kind (1 for devices, 2 for drivers) and an index; driver
// 1 gets Data1 0x51d00102 and Data3 1. Driver indexes start again at 0 for each device, so a
// driver's GUID is meaningful only together with its device.
GUID MakeGuid(uint32_t kind, uint32_t index) {
    GUID g{};
    g.Data1 = 0x51d00100u + kind;
    g.Data2 = 0x1997;
    g.Data3 = static_cast<uint16_t>(index);
    const uint8_t tail[8] = {0x71, 0x6d, 0x6d, 0x63, 0, 0, 0, 0};
    std::memcpy(g.Data4, tail, 8);
    return g;
}

void CopyName(char* dst, size_t size, const std::string& src) {
    // Cuts a name that is too long and still ends it with a zero. The "%s" keeps percent signs in
    // names from a description file from being read as formats.
    std::snprintf(dst, size, "%s", src.c_str());
}

D3DDEVICEDESC MakeDeviceDesc(DWORD render_depths, DWORD z_depths, bool perspective, bool bilinear,
                             bool dither) {
    D3DDEVICEDESC d{};
    d.dwSize = sizeof(d);
    d.dcmColorModel = D3DCOLOR_RGB;
    d.bClipping = TRUE;
    d.dpcTriCaps.dwSize = sizeof(D3DPRIMCAPS);
    d.dpcTriCaps.dwRasterCaps = D3DPRASTERCAPS_FOGTABLE | (dither ? D3DPRASTERCAPS_DITHER : 0);
    d.dpcTriCaps.dwZCmpCaps = 0xFF;
    d.dpcTriCaps.dwSrcBlendCaps = 0x1FFF;
    d.dpcTriCaps.dwDestBlendCaps = 0x1FFF;
    d.dpcTriCaps.dwShadeCaps = 0xFF;
    d.dpcTriCaps.dwTextureCaps = D3DPTEXTURECAPS_TRANSPARENCY | (perspective ? D3DPTEXTURECAPS_PERSPECTIVE : 0);
    d.dpcTriCaps.dwTextureFilterCaps = D3DPTFILTERCAPS_NEAREST | (bilinear ? D3DPTFILTERCAPS_LINEAR : 0);
    d.dpcTriCaps.dwTextureBlendCaps = 0xFF;
    // Lines get the same abilities as triangles; the copy must come after the last change to
    // dpcTriCaps.
    d.dpcLineCaps = d.dpcTriCaps;
    d.dwDeviceRenderBitDepth = render_depths;
    d.dwDeviceZBufferBitDepth = z_depths;
    d.dwMaxBufferSize = 0;
    d.dwMaxVertexCount = 65535;
    return d;
}

// Both kinds of driver fill the emulation description, but only a hal driver fills the hardware
// one. The texture formats stay at their default here and are set later by a textures statement.
MachineDriver MakeDriver(uint32_t index, const std::string& name, bool hal, DWORD render_depths,
                         DWORD z_depths, bool perspective, bool bilinear, bool dither) {
    MachineDriver drv{};
    drv.guid = MakeGuid(2, index);
    CopyName(drv.name, sizeof drv.name, name);
    CopyName(drv.description, sizeof drv.description,
             hal ? "Hardware rasterizer of the display card" : "Software rasterizer");
    D3DDEVICEDESC desc = MakeDeviceDesc(render_depths, z_depths, perspective, bilinear, dither);
    D3DDEVICEDESC none{};
    // The empty description still carries its size, as DirectX structures are expected to.
    none.dwSize = sizeof(none);
    drv.hal = hal ? desc : none;
    drv.hel = desc;
    return drv;
}

// Sets the four words that the caps and helcaps statements can replace, plus palette and surface
// abilities common to both sets. Other fields, such as video memory and Z depths, are left for the
// caller.
void SetCaps(DDCAPS* caps, DWORD flags, DWORD sv, DWORD vs, DWORD ss) {
    caps->dwSize = sizeof(DDCAPS);
    caps->dwCaps = flags;
    caps->dwSVBCaps = sv;
    caps->dwVSBCaps = vs;
    caps->dwSSBCaps = ss;
    caps->dwPalCaps = DDPCAPS_8BIT | DDPCAPS_4BIT;
    caps->ddsCaps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_ZBUFFER | DDSCAPS_3DDEVICE | DDSCAPS_FLIP |
                           DDSCAPS_OFFSCREENPLAIN | DDSCAPS_PRIMARYSURFACE | DDSCAPS_VIDEOMEMORY |
                           DDSCAPS_SYSTEMMEMORY;
}

// Returns a device without modes or drivers; the caller adds them. The driver caps and emulation
// caps start out different: only the emulation set allows blits between system and video memory.
MachineDevice MakeDevice(uint32_t index, const std::string& name, bool primary, DWORD video_memory) {
    MachineDevice dev{};
    dev.guid = MakeGuid(1, index);
    dev.primary = primary;
    CopyName(dev.name, sizeof dev.name, name);
    CopyName(dev.description, sizeof dev.description, primary ? "Primary display driver" : "Display driver");
    dev.video_memory = video_memory;
    const DWORD blt = DDCAPS_BLT | DDCAPS_BLTSTRETCH | DDCAPS_BLTCOLORFILL | DDCAPS_COLORKEY | DDCAPS_CANCLIP;
    SetCaps(&dev.caps, blt | DDCAPS_3D | DDCAPS_GDI | DDCAPS_PALETTE | DDCAPS_BLTDEPTHFILL, 0, 0, 0);
    SetCaps(&dev.hel, blt | DDCAPS_3D | DDCAPS_PALETTE, DDCAPS_BLT, DDCAPS_BLT, DDCAPS_BLT);
    dev.caps.dwVidMemTotal = video_memory;
    // 16-bit Z is the starting set; each driver statement can only add depths to it.
    dev.caps.dwZBufferBitDepths = DDBD_16;
    dev.hel.dwZBufferBitDepths = DDBD_16;
    return dev;
}

bool ParseHex(const std::string& s, DWORD* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    unsigned long v = std::strtoul(s.c_str(), &end, 16);
    // The whole word must be a number, so "12g" fails. The range test matters where unsigned long
    // has 64 bits: without it a longer value would be cut silently. A failure leaves *out alone.
    if (*end != '\0' || v > 0xFFFFFFFFul) return false;
    *out = static_cast<DWORD>(v);
    return true;
}

bool ParseUnsigned(const std::string& s, DWORD max, DWORD* out) {
    // strtoul accepts a minus sign and wraps the value round, so it is refused beforehand.
    if (s.empty() || s[0] == '-') return false;
    char* end = nullptr;
    unsigned long v = std::strtoul(s.c_str(), &end, 10);
    if (*end != '\0' || v > max) return false;
    *out = static_cast<DWORD>(v);
    return true;
}

bool ParseFlag(const std::string& s, bool* out) {
    if (s != "0" && s != "1") return false;
    *out = s == "1";
    return true;
}

// Turns a list into a mask: "16,32" gives DDBD_16 | DDBD_32. A lone "0" succeeds with an empty
// mask, so a caller that needs at least one depth must check for that itself. An empty item, as in
// "16,,32", fails in ParseUnsigned.
bool ParseDepths(const std::string& s, DWORD* out) {
    *out = 0;
    if (s == "0") return true;
    std::stringstream in(s);
    std::string item;
    while (std::getline(in, item, ',')) {
        DWORD bits = 0;
        if (!ParseUnsigned(item, 32, &bits) || DDBD_FromDepth(bits) == 0) return false;
        *out |= DDBD_FromDepth(bits);
    }
    return *out != 0;
}

struct TextureFormatName {
    const char* name;
    uint32_t format;
};
const TextureFormatName kTextureFormatNames[] = {{"p8", kTexP8},   {"p4", kTexP4},   {"p2", kTexP2},
                                                 {"p1", kTexP1},   {"565", kTex565}, {"555", kTex555},
                                                 {"1555", kTex1555}, {"4444", kTex4444}};

// Works like ParseDepths but has no word for none: at least one known name is needed, and names
// must match exactly, in lower case. The mask starts from zero, so a second textures statement for
// a driver replaces the first.
bool ParseTextureFormats(const std::string& s, uint32_t* out) {
    *out = 0;
    std::stringstream in(s);
    std::string item;
    while (std::getline(in, item, ',')) {
        uint32_t found = 0;
        for (const TextureFormatName& n : kTextureFormatNames)
            if (item == n.name) found = n.format;
        if (!found) return false;
        *out |= found;
    }
    return *out != 0;
}

// Guards the test machine pointer and the cached machine in CurrentMachine.
std::mutex g_machine_lock;
// Borrowed, not owned: the machine must outlive its use here.
const Machine* g_test_machine = nullptr;

}  // namespace

// Describes one format. The match is by equality, so a caller holding a mask must ask for its
// formats one by one; an unknown value returns a description with no pixel flags, bit count or
// masks.
DDSURFACEDESC TextureFormatDesc(uint32_t format) {
    struct Layout {
        uint32_t format;
        DWORD flags, bits, r, g, b, a;
    };
    // 555 and 1555 have the same colour masks; only the alpha flag and the mask 0x8000 tell them
    // apart.
    static const Layout layouts[] = {
        {kTexP8, DDPF_PALETTEINDEXED8 | DDPF_RGB, 8, 0, 0, 0, 0},
        {kTexP4, DDPF_PALETTEINDEXED4 | DDPF_RGB, 4, 0, 0, 0, 0},
        {kTexP2, DDPF_PALETTEINDEXED2 | DDPF_RGB, 2, 0, 0, 0, 0},
        {kTexP1, DDPF_PALETTEINDEXED1 | DDPF_RGB, 1, 0, 0, 0, 0},
        {kTex565, DDPF_RGB, 16, 0xF800, 0x07E0, 0x001F, 0},
        {kTex555, DDPF_RGB, 16, 0x7C00, 0x03E0, 0x001F, 0},
        {kTex1555, DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x7C00, 0x03E0, 0x001F, 0x8000},
        {kTex4444, DDPF_RGB | DDPF_ALPHAPIXELS, 16, 0x0F00, 0x00F0, 0x000F, 0xF000},
    };
    DDSURFACEDESC d{};
    d.dwSize = sizeof d;
    d.dwFlags = DDSD_CAPS | DDSD_PIXELFORMAT;
    d.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
    d.ddpfPixelFormat.dwSize = sizeof(DDPIXELFORMAT);
    for (const Layout& l : layouts) {
        if (l.format != format) continue;
        d.ddpfPixelFormat.dwFlags = l.flags;
        d.ddpfPixelFormat.dwRGBBitCount = l.bits;
        d.ddpfPixelFormat.dwRBitMask = l.r;
        d.ddpfPixelFormat.dwGBitMask = l.g;
        d.ddpfPixelFormat.dwBBitMask = l.b;
        d.ddpfPixelFormat.dwRGBAlphaBitMask = l.a;
    }
    return d;
}

Machine DefaultMachine() {
    Machine m;
    // 4 * 1024 * 1024 is 4194304 bytes of video memory.
    MachineDevice dev = MakeDevice(0, "display", true, 4u * 1024 * 1024);
    const DWORD sizes[][2] = {{320, 200}, {320, 240}, {512, 384}, {640, 400}, {640, 480}, {800, 600}, {1024, 768}};
    for (auto& s : sizes) dev.modes.push_back({s[0], s[1], 16});
    dev.drivers.push_back(MakeDriver(0, "Hardware 3D", true, DDBD_16, DDBD_16, true, true, true));
    // Differs from the hardware driver in lacking bilinear filtering and a hardware description.
    dev.drivers.push_back(MakeDriver(1, "Software 3D", false, DDBD_16, DDBD_16, true, false, true));
    // Stores a copy, so modes and drivers must be added to dev before this point.
    m.devices.push_back(dev);
    return m;
}

// Reads the statements in order, each applying to the latest device or driver, so a device must
// come before its caps, modes and drivers. The result is built in a local machine and moved to
// *out only at the end; on failure *out is untouched and *error names the line. Text without
// statements succeeds and gives a machine with no devices.
bool ParseMachine(const std::string& text, Machine* out, std::string* error) {
    Machine m;
    std::stringstream lines(text);
    std::string line;
    int number = 0;
    auto fail = [&](const char* why) {
        *error = "line " + std::to_string(number) + ": " + why;
        return false;
    };
    while (std::getline(lines, line)) {
        ++number;
        size_t hash = line.find('#');
        // Cutting the comment before the split turns a comment-only line into an empty one, which
        // is skipped. It also means that a name cannot contain '#'.
        if (hash != std::string::npos) line.resize(hash);
        std::stringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty()) continue;
        const std::string& key = w[0];
        // Fetched anew for each line, because adding a device can move the vector's elements and
        // leave an older pointer dangling.
        MachineDevice* dev = m.devices.empty() ? nullptr : &m.devices.back();
        if (key == "rgb565") {
            if (w.size() != 2 || !ParseFlag(w[1], &m.rgb565)) return fail("rgb565 takes 0 or 1");
        } else if (key == "device") {
            DWORD mem = 0;
            if (w.size() != 4 || (w[2] != "primary" && w[2] != "secondary") ||
                !ParseUnsigned(w[3], 0x7FFFFFFF, &mem))
                return fail("device <name> primary|secondary <video memory>");
            if (m.devices.size() >= kMaxMachineDevices) return fail("too many devices");
            // The vector's size before the push is the new device's index, so the first device
            // gets 0.
            m.devices.push_back(MakeDevice(static_cast<uint32_t>(m.devices.size()), w[1], w[2] == "primary", mem));
        } else if (key == "caps" || key == "helcaps") {
            DWORD v[4];
            if (!dev) return fail("caps before any device");
            if (w.size() != 5) return fail("caps takes four hex words");
            // All four words are parsed before the first is stored.
            for (int i = 0; i < 4; ++i)
                if (!ParseHex(w[i + 1], &v[i])) return fail("bad hex number");
            DDCAPS* caps = key == "caps" ? &dev->caps : &dev->hel;
            // Only these words are replaced; the palette, surface, memory and Z depth fields keep
            // their values from MakeDevice and the driver statements.
            caps->dwCaps = v[0];
            caps->dwSVBCaps = v[1];
            caps->dwVSBCaps = v[2];
            caps->dwSSBCaps = v[3];
        } else if (key == "mode") {
            MachineMode mode{};
            if (!dev) return fail("mode before any device");
            // The word count is tested first so that the indexing after it stays in range. Sizes
            // run from 1 to 4096.
            if (w.size() != 4 || !ParseUnsigned(w[1], 4096, &mode.width) || !ParseUnsigned(w[2], 4096, &mode.height) ||
                !ParseUnsigned(w[3], 32, &mode.bpp) || mode.width == 0 || mode.height == 0 ||
                (mode.bpp != 8 && mode.bpp != 16))
                return fail("mode <width> <height> 8|16");
            if (dev->modes.size() >= kMaxMachineModes) return fail("too many modes");
            dev->modes.push_back(mode);
        } else if (key == "driver") {
            DWORD render = 0, z = 0;
            bool persp = false, bilinear = false, dither = false;
            if (!dev) return fail("driver before any device");
            // A driver needs at least one render depth but may have no Z buffer, given as 0.
            // "driver Card hal 16 16,32 1 1 0" has the eight words required.
            if (w.size() != 8 || (w[2] != "hal" && w[2] != "hel") || !ParseDepths(w[3], &render) ||
                render == 0 || !ParseDepths(w[4], &z) || !ParseFlag(w[5], &persp) || !ParseFlag(w[6], &bilinear) ||
                !ParseFlag(w[7], &dither))
                return fail("driver <name> hal|hel <render depths> <Z depths> <persp> <bilinear> <dither>");
            // ParseDepths also accepts depths that only rendering may use, such as 24, so they are
            // refused here.
            if ((z & ~(DDBD_16 | DDBD_32)) != 0) return fail("Z depths are 16 or 32");
            if (dev->drivers.size() >= kMaxMachineDrivers) return fail("too many drivers");
            dev->drivers.push_back(MakeDriver(static_cast<uint32_t>(dev->drivers.size()), w[1], w[2] == "hal", render,
                                              z, persp, bilinear, dither));
            // The device reports the union of its drivers' Z depths: with the initial 16, a driver
            // offering 32 makes it 16 and 32.
            dev->caps.dwZBufferBitDepths |= z;
            dev->hel.dwZBufferBitDepths |= z;
        } else if (key == "textures") {
            // The formats go to the last driver of the last device, so a new device needs a driver
            // of its own first.
            if (!dev || dev->drivers.empty()) return fail("textures before any driver");
            if (w.size() != 2 || !ParseTextureFormats(w[1], &dev->drivers.back().texture_formats))
                return fail("textures <formats>: p8,p4,p2,p1,565,555,1555,4444");
        } else {
            return fail("unknown statement");
        }
    }
    *out = std::move(m);
    return true;
}

// Passing null goes back to the machine chosen by the environment.
void SetMachineForTesting(const Machine* machine) {
    std::lock_guard<std::mutex> hold(g_machine_lock);
    g_test_machine = machine;
}

// Returns a usable machine even on failure: if the file cannot be opened or parsed, it is the
// default one with the reason in its error field and on stderr. The path must not be null.
Machine LoadMachine(const char* path) {
    Machine m;
    std::string text, error;
    FILE* f = std::fopen(path, "rb");
    if (!f) {
        m = DefaultMachine();
        m.error = std::string("cannot open ") + path;
        std::fprintf(stderr, "machine description: %s\n", m.error.c_str());
        return m;
    }
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    if (!ParseMachine(text, &m, &error)) {
        // Drops the whole file on any bad statement; nothing from the lines before it is kept.
        m = DefaultMachine();
        m.error = error;
        std::fprintf(stderr, "machine description %s: %s\n", path, error.c_str());
    }
    return m;
}

const Machine& CurrentMachine() {
    // read again whenever the variable names another file
    static std::string loaded_path = "\x01";
    // Callers get a reference to this object, and loading another file assigns over it, so copy
    // anything that must outlast a change of the variable.
    static Machine loaded;
    std::lock_guard<std::mutex> hold(g_machine_lock);
    // A test machine wins over the environment and leaves the cache as it was.
    if (g_test_machine) return *g_test_machine;
    const char* env = std::getenv("QM_MACHINE_FILE");
    // An unset variable and an empty one both mean the default machine.
    const std::string path = env ? env : "";
    // The initial loaded_path is not empty, so the first call loads even when no file is named.
    // Only the name is compared: editing the file does not cause another read, and a failed load
    // is kept and not retried until the name changes.
    if (path != loaded_path) {
        loaded = path.empty() ? DefaultMachine() : LoadMachine(path.c_str());
        loaded_path = path;
    }
    return loaded;
}

}  // namespace sysapi
