// Display-mode negotiation: a wanted mode and a mask of the flags that must
// come out as asked turned into a working display (system, device, frame
// windows, display list and buffer set), trying the variants the mask leaves
// free until one is achieved and accepted.
#pragma once
#include <cstdint>

#include "engine/render/app_frame.h"

// ModeFlags: bits 0-17 named by the mode report's keys.
constexpr uint32_t MF_Z_BUFFER = 1u << 0;
constexpr uint32_t MF_SYSTEM_MEMORY = 1u << 1;
constexpr uint32_t MF_RGBA_SHADING = 1u << 2;
constexpr uint32_t MF_PRIMARY = 1u << 3;
constexpr uint32_t MF_HW_SW = 1u << 4;
constexpr uint32_t MF_FULL_SCREEN = 1u << 5;
constexpr uint32_t MF_ABSOLUTE_WIDTH = 1u << 6;
constexpr uint32_t MF_ABSOLUTE_HEIGHT = 1u << 7;
constexpr uint32_t MF_ABSOLUTE_DEPTH = 1u << 8;
constexpr uint32_t MF_DOUBLE_BUFFER = 1u << 9;
constexpr uint32_t MF_VV = 1u << 10;
constexpr uint32_t MF_SV = 1u << 11;
constexpr uint32_t MF_VS = 1u << 12;
constexpr uint32_t MF_SS = 1u << 13;
constexpr uint32_t MF_BILINEAR_FILTER = 1u << 14;
constexpr uint32_t MF_DITHER = 1u << 15;
constexpr uint32_t MF_AUX_BACKGROUND = 1u << 16;
constexpr uint32_t MF_AUX_DEPTH = 1u << 17;
constexpr uint32_t MF_AUX_BACKGROUND_SYSTEM = 1u << 18;
constexpr uint32_t MF_AUX_DEPTH_SYSTEM = 1u << 19;
constexpr uint32_t MF_DEVICE_BITS = 0x3F;  // bits 0-5: the variants tried
constexpr uint32_t APP_VARIANTS = 64;

struct ModeRequest {
    uint32_t width;
    uint32_t height;
    uint32_t depth;
    uint32_t min_texture_memory;
    uint32_t texture_total;  // out
    uint32_t texture_free;   // out
    uint32_t flags;          // ModeFlags: in wanted, out achieved
    float ratings[5];        // RATING, RENDER, DITHER, BILINEAR, AFFINE_TEXTURE: carried through
};
static_assert(sizeof(ModeRequest) == 48);

struct AppGfx {
    K3dSystem* system;
    K3dDevice* device;
    K3dDisplayList* list;
    AppBufferSet buffers;
    uint32_t window_count;
    uint32_t capacity;  // APP_MAX_FRAME_WINDOWS
    uint32_t reserved;
    AppFrameWindow windows[APP_MAX_FRAME_WINDOWS];
};

using AppAcceptFn = int (*)(AppGfx* gfx, ModeRequest* achieved, void* argument);

int APP_GfxFeasible(const ModeRequest* request, const uint32_t* mask);
int APP_GfxCreate(AppGfx** out, ModeRequest* request, const uint32_t* mask, uint32_t base_flags,
                  uint32_t window_count, AppWindowCreatedFn created, void* context, AppAcceptFn accept,
                  void* argument);
// The flips of bits 0-5 the walk tries, in order: each subset of the bits the
// mask leaves free once, rising, the request itself first. Returns the count.
uint32_t APP_VariantFlips(uint32_t mask, uint32_t out[APP_VARIANTS]);
int APP_AcceptFirstMode(AppGfx* gfx, ModeRequest* achieved, void* argument);  // 1
int APP_Create(AppGfx* gfx, uint32_t flags, uint32_t width, uint32_t height, uint32_t depth, uint32_t creation_flags,
               uint32_t min_texture_memory, uint32_t window_count, AppWindowCreatedFn created, void* context);
int APP_Destroy(AppGfx* gfx);
int APP_GfxDestroy(AppGfx** gfx);
// The achieved flags of a made variant of `candidate`.
uint32_t APP_AchievedFlags(const AppGfx* gfx, uint32_t candidate, const ModeRequest* request,
                           const K3dDeviceInfo& info);
