// Internal to sysapi: the display hardware the stand-in reports.
#pragma once
#include <string>
#include <vector>

#include "sysapi/d3d.h"

namespace sysapi {

struct MachineMode {
    DWORD width, height, bpp;
};

// Texture formats a driver can enumerate, in the order it lists them.
enum MachineTextureFormat : uint32_t {
    kTexP8 = 1u << 0,   // 8-bit palettised
    kTexP4 = 1u << 1,   // 4-bit palettised
    kTexP2 = 1u << 2,
    kTexP1 = 1u << 3,
    kTex565 = 1u << 4,
    kTex555 = 1u << 5,  // x1r5g5b5
    kTex1555 = 1u << 6,
    kTex4444 = 1u << 7,
};
constexpr uint32_t kDefaultTextureFormats = kTexP8 | kTexP4 | kTex565 | kTex1555 | kTex4444;

struct MachineDriver {
    GUID guid;
    char name[64];
    char description[128];
    D3DDEVICEDESC hal;  // colour model 0 for a software driver
    D3DDEVICEDESC hel;
    uint32_t texture_formats = kDefaultTextureFormats;
};

// The surface description of one texture format (a single bit of MachineTextureFormat).
DDSURFACEDESC TextureFormatDesc(uint32_t format);

struct MachineDevice {
    GUID guid;
    bool primary;
    char name[64];
    char description[128];
    DDCAPS caps;
    DDCAPS hel;
    DWORD video_memory;
    std::vector<MachineMode> modes;
    std::vector<MachineDriver> drivers;
};

struct Machine {
    std::vector<MachineDevice> devices;
    bool rgb565 = false;  // 16-bit display modes are 5-6-5 instead of x1r5g5b5
    std::string error;    // why the description file was refused (the default is used then)
};

constexpr size_t kMaxMachineDevices = 4;
constexpr size_t kMaxMachineDrivers = 16;
constexpr size_t kMaxMachineModes = 128;

// The machine in force: the file named by QM_MACHINE_FILE when set and valid, else the default.
const Machine& CurrentMachine();
// Parses a description; false with *error set when the text breaks a rule.
bool ParseMachine(const std::string& text, Machine* out, std::string* error);
// The default: one primary display card with 4 MB of video memory (textures share it),
// x1r5g5b5 16-bit modes 320x200, 320x240, 512x384, 640x400, 640x480, 800x600 and 1024x768,
// blits with stretch, colour fill and keys in driver and emulation (the emulation also
// system-to-video, video-to-system and system-to-system), and two Direct3D drivers:
// "Hardware 3D" (hardware: perspective, bilinear, dither, 16-bit rendering, 16-bit Z) and
// "Software 3D" (software: perspective, dither, 16-bit rendering, 16-bit Z); both list the
// texture formats 8- and 4-bit palettised, 5-6-5, 1-5-5-5 and 4-4-4-4.
// The rasterizer draws into 16-bit targets only; a driver claiming 8-bit rendering in a
// description file gets no device on an 8-bit surface.
Machine DefaultMachine();
// Reads a description file; the default (with error set) when it cannot be read or is refused.
Machine LoadMachine(const char* path);
// Tests swap machines; null goes back to the environment's choice.
void SetMachineForTesting(const Machine* machine);

}  // namespace sysapi
