// The six process-wide render-mode words, their change callbacks, one
// attribute pointer per bit, and the fog settings beside them.
#pragma once
#include <cstdint>

// Words are pointer-sized: word 4 holds the address of a TextureScaleOptions.
using RenderModeWord = uintptr_t;
using RenderModeCallback = void (*)(RenderModeWord word, void* context);

constexpr int RENDER_MODE_WORDS = 6;
constexpr int RENDER_MODE_BITS = 32;

// Word 0
constexpr RenderModeWord RMODE_PERSPECTIVE = 0x2000;
constexpr RenderModeWord RMODE_ZBUFFER = 0x4000;
constexpr RenderModeWord RMODE_TEXTURE = 0x8000;
constexpr RenderModeWord RMODE_BILINEAR = 0x10000;
constexpr RenderModeWord RMODE_WIREFRAME = 0x20000;
constexpr RenderModeWord RMODE_DITHER = 0x40000;
constexpr RenderModeWord RMODE_SPECULAR = 0x80000;
constexpr RenderModeWord RMODE_ANTIALIAS = 0x100000;
constexpr RenderModeWord RMODE_FOG = 0x200000;  // its attribute is the fog colour (float[4])

// Word 4
constexpr int RMODE_WORD_TEXTURE_SCALE = 4;

struct FogSettings {
    uint32_t mode;
    float colour[4];
    float start;
    float end;
    float density;
};

extern FogSettings fog_settings;
extern void* render_mode_attributes[RENDER_MODE_WORDS][RENDER_MODE_BITS];

void IK3d_RenderModeReset();
void IK3d_RenderModeSetCallback(int word, RenderModeCallback callback, void* context);
RenderModeWord IK3d_RenderModeGet(int word);
void IK3d_RenderModeSet(int word, RenderModeWord bits);
void IK3d_RenderModeClear(int word, RenderModeWord bits);
void IK3d_RenderModeToggle(int word, RenderModeWord bits);
void IK3d_RenderModeNotify(int word);
int IK3d_RenderModeBitSlot(RenderModeWord mask);  // highest set bit, -1 for 0
void* IK3d_RenderModeGetAttribute(int word, RenderModeWord mask);  // null for mask 0

uint32_t IK3d_FogGetMode();
void IK3d_FogGetRange(float* start, float* end);
float IK3d_FogGetDensity();
