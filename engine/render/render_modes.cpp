/*
 * Keeps the mode words with one callback each, plus read access to the fog settings. Set, Clear
 * and Toggle change the word first and then go through Notify, so a callback is handed the new
 * value, even when no bit actually changed. Word indices go straight into the arrays and must lie
 * between 0 and RENDER_MODE_WORDS - 1.
 */
#include "engine/render/render_modes.h"

#include <cstring>

namespace {

struct RenderModes {
    RenderModeWord words[RENDER_MODE_WORDS];
    RenderModeCallback callbacks[RENDER_MODE_WORDS];
    void* contexts[RENDER_MODE_WORDS];
};

RenderModes render_modes;

}  // namespace

FogSettings fog_settings = {0, {0, 0, 0, 0}, 1000.0f, 3000.0f, 1.0f};
void* render_mode_attributes[RENDER_MODE_WORDS][RENDER_MODE_BITS];

// Forgets the callbacks along with the words and calls none of them, so they must be registered
// again afterwards. The fog settings keep their values.
void IK3d_RenderModeReset() {
    render_modes = RenderModes{};
    std::memset(render_mode_attributes, 0, sizeof render_mode_attributes);
}

void IK3d_RenderModeSetCallback(int word, RenderModeCallback callback, void* context) {
    render_modes.callbacks[word] = callback;
    render_modes.contexts[word] = context;
}

RenderModeWord IK3d_RenderModeGet(int word) { return render_modes.words[word]; }

void IK3d_RenderModeSet(int word, RenderModeWord bits) {
    render_modes.words[word] |= bits;
    IK3d_RenderModeNotify(word);
}

void IK3d_RenderModeClear(int word, RenderModeWord bits) {
    render_modes.words[word] &= ~bits;
    IK3d_RenderModeNotify(word);
}

void IK3d_RenderModeToggle(int word, RenderModeWord bits) {
    render_modes.words[word] ^= bits;
    IK3d_RenderModeNotify(word);
}

void IK3d_RenderModeNotify(int word) {
    if (render_modes.callbacks[word]) render_modes.callbacks[word](render_modes.words[word], render_modes.contexts[word]);
}

// Later hits overwrite earlier ones: mask 0x6000 has bits 13 and 14 and gives 14.
int IK3d_RenderModeBitSlot(RenderModeWord mask) {
    int slot = -1;
    for (int i = 0; i < RENDER_MODE_BITS; i++)
        if (mask >> i & 1) slot = i;
    return slot;
}

void* IK3d_RenderModeGetAttribute(int word, RenderModeWord mask) {
    int slot = IK3d_RenderModeBitSlot(mask);
    return slot < 0 ? nullptr : render_mode_attributes[word][slot];
}

uint32_t IK3d_FogGetMode() { return fog_settings.mode; }

void IK3d_FogGetRange(float* start, float* end) {
    *start = fog_settings.start;
    *end = fog_settings.end;
}

float IK3d_FogGetDensity() { return fog_settings.density; }
