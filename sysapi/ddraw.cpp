// DirectDraw objects of the stand-in.
#include "sysapi/ddraw.h"

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const IID IID_IDirectDraw = {0x51d00001, 0x1997, 0x0001, {0x71, 0x6d, 0x64, 0x64, 0, 0, 0, 1}};
const IID IID_IDirectDraw2 = {0x51d00001, 0x1997, 0x0001, {0x71, 0x6d, 0x64, 0x64, 0, 0, 0, 2}};
const IID IID_IDirectDrawSurface = {0x51d00001, 0x1997, 0x0001, {0x71, 0x6d, 0x64, 0x64, 0, 0, 0, 3}};
const IID IID_IDirectDrawSurface2 = {0x51d00001, 0x1997, 0x0001, {0x71, 0x6d, 0x64, 0x64, 0, 0, 0, 4}};
const IID IID_IDirectDrawPalette = {0x51d00001, 0x1997, 0x0001, {0x71, 0x6d, 0x64, 0x64, 0, 0, 0, 5}};
const IID IID_IDirectDrawClipper = {0x51d00001, 0x1997, 0x0001, {0x71, 0x6d, 0x64, 0x64, 0, 0, 0, 6}};

HRESULT WINAPI DirectDrawEnumerateA(LPDDENUMCALLBACKA, LPVOID) { return DDERR_UNSUPPORTED; }
HRESULT WINAPI DirectDrawCreate(GUID*, LPDIRECTDRAW* out, IUnknown*) {
    if (out) *out = nullptr;
    return DDERR_UNSUPPORTED;
}
