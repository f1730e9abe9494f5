/*
 * Turns DirectDraw and Direct3D result codes into text, sends messages to the debugger output, and
 * keeps the count that suspends rendering. A report runs from DX_ReportError, which looks up
 * dx_last_result through DX_ErrorText, to DX_ReportFormat, which formats into a stack buffer and
 * ends the line. The lookup is a binary search, so the table must stay sorted by unsigned code.
 * The suspend count is separate from the reporting: DX_RenderingSuspend and DX_RenderingResume
 * move it, and drawing code asks DX_RenderingAllowed before it touches the device.
 */
#include "engine/render/dx_errors.h"

#include "sysapi/d3d.h"
#include "sysapi/ddraw.h"
#include "sysapi/win_window.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>

// The result that DX_ReportError explains. It is read at the time of the report, so report a
// failure before anything else stores a newer result here, or the text will belong to the wrong
// call.
int32_t dx_last_result;
// Starts at zero as a static, which means rendering is allowed until the first suspend.
int32_t render_suspend_count;
uint32_t dx_stats_enabled;

// Reporters

void DX_DebugPrintf(const char* format, ...) {
    // Formats into a buffer on the stack, so calls never share storage and there is nothing to
    // free. Text that does not fit is cut off by vsnprintf, which still writes the terminator.
    // Unlike DX_ReportFormat, no line end is added: the caller puts one in the format if it wants
    // it.
    char buffer[DX_REPORT_BUFFER];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    OutputDebugStringA(buffer);
}

// Like DX_DebugPrintf, but always finishes with a line end, even when the text had to be cut.
// Callers therefore leave the final newline out of the format, or a blank line follows the
// message.
void DX_ReportFormat(const char* format, ...) {
    char buffer[DX_REPORT_BUFFER];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(buffer, sizeof buffer - 1, format, args);  // keep room for the line end
    va_end(args);
    // vsnprintf returns the length the whole text would have had, not what was stored, so it must
    // be clamped before it serves as an index. If the buffer had 16 bytes, a text of 40 characters
    // would be stored as 14, with the newline at index 14 and the terminator at 15. A negative
    // return means the formatting failed, and then only the line end is printed.
    size_t len = n < 0 ? 0 : std::min(static_cast<size_t>(n), sizeof buffer - 2);
    // The newline overwrites the terminator that vsnprintf left, so a new terminator has to follow
    // it. With len at most two below the buffer size, both writes stay inside.
    buffer[len] = '\n';
    buffer[len + 1] = '\0';
    OutputDebugStringA(buffer);
}

// The message is passed as an argument and not as the format, so a percent sign in it prints as it
// stands. Message and result text go out as one string, two lines in a single call, which keeps
// output from elsewhere from landing between them. A long message can use up the buffer and push
// the result text out. The message must not be null.
void DX_ReportError(const char* message) { DX_ReportFormat("%s\n%s", message, DX_ErrorText(dx_last_result)); }

// Result texts

namespace {

// The cast is needed because the DDERR constants are negative HRESULT values, and a negative
// constant may not be narrowed to an unsigned field inside braces. It also gives the unsigned
// value by which the table is ordered.
#define DD_ENTRY(name, text) {static_cast<uint32_t>(name), text}
// Uses the constant's own name as its text. The # operator takes the argument before macro
// expansion, so the text reads D3DERR_BADMAJORVERSION and not the number behind it.
#define D3D_ENTRY(name) {static_cast<uint32_t>(name), #name}

// Shared by DDERR_OUTOFMEMORY and DDERR_OUTOFVIDEOMEMORY, so a report with this text does not tell
// which of the two codes came back.
const char kOutOfMemory[] = "DirectDraw does not have enough memory to perform the operation.";

// Rows must rise strictly by unsigned code, because DX_ErrorText searches by halves and a row out
// of place can hide itself or its neighbours. The order is by number and not by name:
// DDERR_COLORKEYNOTSET stands after DDERR_PALETTEBUSY for that reason. A new code goes in at its
// numeric place, not at the end of its group. The success code 0 is the lowest and so comes first.
const DxErrorEntry kErrorTable[] = {
    {0x00000000, "No error."},

    DD_ENTRY(DDERR_UNSUPPORTED, "Action not supported."),
    DD_ENTRY(DDERR_GENERIC, "Generic failure."),
    DD_ENTRY(DDERR_OUTOFMEMORY, kOutOfMemory),
    DD_ENTRY(DDERR_INVALIDPARAMS, "One or more of the parameters passed to the function are incorrect."),
    DD_ENTRY(DDERR_ALREADYINITIALIZED, "The object has already been initialized."),
    DD_ENTRY(DDERR_CANNOTATTACHSURFACE, "A surface cannot be attached to another requested surface."),
    DD_ENTRY(DDERR_CANNOTDETACHSURFACE, "A surface cannot be detached from another requested surface."),
    DD_ENTRY(DDERR_CURRENTLYNOTAVAIL, "No support is currently available."),
    DD_ENTRY(DDERR_EXCEPTION, "An exception was encountered while performing the requested operation."),
    DD_ENTRY(DDERR_HEIGHTALIGN,
             "The height of the provided rectangle is not a multiple of the required alignment."),
    DD_ENTRY(DDERR_INCOMPATIBLEPRIMARY,
             "The primary surface creation request does not match the existing primary surface."),
    DD_ENTRY(DDERR_INVALIDCAPS,
             "One or more of the capability bits passed to the callback function are incorrect."),
    DD_ENTRY(DDERR_INVALIDCLIPLIST, "DirectDraw does not support the provided clip list."),
    DD_ENTRY(DDERR_INVALIDMODE, "DirectDraw does not support the requested mode."),
    DD_ENTRY(DDERR_INVALIDOBJECT, "DirectDraw received a pointer that was an invalid DirectDraw object."),
    DD_ENTRY(DDERR_INVALIDPIXELFORMAT, "The pixel format was invalid as specified."),
    DD_ENTRY(DDERR_INVALIDRECT, "The provided rectangle was invalid."),
    DD_ENTRY(DDERR_LOCKEDSURFACES,
             "One or more surfaces are locked, causing the failure of the requested operation."),
    DD_ENTRY(DDERR_NO3D, "No 3-D hardware or emulation is present."),
    DD_ENTRY(DDERR_NOALPHAHW,
             "No alpha-acceleration hardware is present or available, causing the failure of the requested operation."),
    DD_ENTRY(DDERR_NOCLIPLIST, "No clip list is available."),
    DD_ENTRY(DDERR_NOCOLORCONVHW, "No color-conversion hardware is present or available."),
    DD_ENTRY(DDERR_NOCOOPERATIVELEVELSET,
             "A create function was called without the SetCooperativeLevel method."),
    DD_ENTRY(DDERR_NOCOLORKEY, "The surface does not currently have a color key."),
    DD_ENTRY(DDERR_NOCOLORKEYHW, "There is no hardware support for the destination color key."),
    DD_ENTRY(DDERR_NOEXCLUSIVEMODE,
             "The operation requires the application to have exclusive mode, but the application does not have "
             "exclusive mode."),
    DD_ENTRY(DDERR_NOFLIPHW, "Flipping visible surfaces is not supported."),
    DD_ENTRY(DDERR_NOGDI, "No GDI is present."),
    DD_ENTRY(DDERR_NOMIRRORHW, "No mirroring hardware is present or available."),
    DD_ENTRY(DDERR_NOTFOUND, "The requested item was not found."),
    DD_ENTRY(DDERR_NOOVERLAYHW, "No overlay hardware is present or available."),
    DD_ENTRY(DDERR_NORASTEROPHW, "No appropriate raster-operation hardware is present or available."),
    DD_ENTRY(DDERR_NOROTATIONHW, "No rotation hardware is present or available."),
    DD_ENTRY(DDERR_NOSTRETCHHW, "There is no hardware support for stretching."),
    DD_ENTRY(DDERR_NOT4BITCOLOR,
             "The DirectDrawSurface object is not using a 4-bit color palette, and the requested operation requires "
             "a 4-bit color palette."),
    DD_ENTRY(DDERR_NOT4BITCOLORINDEX,
             "The DirectDrawSurface object is not using a 4-bit color index palette, and the requested operation "
             "requires a 4-bit color index palette."),
    DD_ENTRY(DDERR_NOT8BITCOLOR,
             "The DirectDrawSurface object is not using an 8-bit color palette, and the requested operation requires "
             "an 8-bit color palette."),
    DD_ENTRY(DDERR_NOTEXTUREHW,
             "The operation cannot be carried out because no texture-mapping hardware is present or available."),
    DD_ENTRY(DDERR_NOVSYNCHW, "There is no hardware support for vertical blank synchronized operations."),
    DD_ENTRY(DDERR_NOZBUFFERHW,
             "The operation to create a z-buffer in display memory or to perform a bitblt using a z-buffer cannot be "
             "carried out because there is no hardware support for z-buffers."),
    DD_ENTRY(DDERR_NOZOVERLAYHW,
             "The overlay surfaces cannot be z-layered, based on the z-order because the hardware does not support "
             "z-ordering of overlays."),
    DD_ENTRY(DDERR_OUTOFCAPS, "The hardware needed for the requested operation has already been allocated."),
    DD_ENTRY(DDERR_OUTOFVIDEOMEMORY, kOutOfMemory),
    DD_ENTRY(DDERR_OVERLAYCANTCLIP, "The hardware does not support clipped overlays."),
    DD_ENTRY(DDERR_OVERLAYCOLORKEYONLYONEACTIVE,
             "An attempt was made to have more than one color key active on an overlay."),
    DD_ENTRY(DDERR_PALETTEBUSY,
             "Access to this palette is refused because the palette is locked by another thread."),
    DD_ENTRY(DDERR_COLORKEYNOTSET, "No source color key is specified for this operation."),
    DD_ENTRY(DDERR_SURFACEALREADYATTACHED,
             "An attempt was made to attach a surface to another surface to which it is already attached."),
    DD_ENTRY(DDERR_SURFACEALREADYDEPENDENT,
             "An attempt was made to make a surface a dependency of another surface on which it is already dependent."),
    DD_ENTRY(DDERR_SURFACEBUSY,
             "Access to the surface is refused because the surface is locked by another thread."),
    DD_ENTRY(DDERR_SURFACEISOBSCURED, "Access to the surface is refused because the surface is obscured."),
    DD_ENTRY(DDERR_SURFACELOST,
             "Access to this surface is being refused because the surface memory is gone. The DirectDrawSurface object "
             "representing this surface should have Restore called on it."),
    DD_ENTRY(DDERR_SURFACENOTATTACHED, "The requested surface is not attached."),
    DD_ENTRY(DDERR_TOOBIGHEIGHT, "The height requested by DirectDraw is too large."),
    DD_ENTRY(DDERR_TOOBIGSIZE,
             "The size requested by DirectDraw is too large. However, the individual height and width are valid sizes."),
    DD_ENTRY(DDERR_TOOBIGWIDTH, "The width requested by DirectDraw is too large."),
    DD_ENTRY(DDERR_UNSUPPORTEDFORMAT, "The pixel format requested is not supported by DirectDraw."),
    DD_ENTRY(DDERR_UNSUPPORTEDMASK,
             "The bitmask in the pixel format requested is not supported by DirectDraw."),
    DD_ENTRY(DDERR_VERTICALBLANKINPROGRESS, "A vertical blank is in progress."),
    DD_ENTRY(DDERR_WASSTILLDRAWING,
             "Informs DirectDraw that the previous Blt which is transfering information to or from this Surface is "
             "incomplete."),
    DD_ENTRY(DDERR_XALIGN,
             "The provided rectangle was not horizontally aligned on a required boundary."),
    DD_ENTRY(DDERR_INVALIDDIRECTDRAWGUID,
             "The globally unique identifier (GUID) passed to the DirectDrawCreate function is not a valid DirectDraw "
             "driver identifier."),
    DD_ENTRY(DDERR_DIRECTDRAWALREADYCREATED,
             "A DirectDraw object representing this driver has already been created for this process."),
    DD_ENTRY(DDERR_NODIRECTDRAWHW,
             "Hardware-only DirectDraw object creation is not possible; the driver does not support any hardware."),
    DD_ENTRY(DDERR_PRIMARYSURFACEALREADYEXISTS, "This process has already created a primary surface."),
    DD_ENTRY(DDERR_NOEMULATION, "Software emulation is not available."),
    DD_ENTRY(DDERR_REGIONTOOSMALL, "The region passed to the GetClipList method is too small."),
    DD_ENTRY(DDERR_CLIPPERISUSINGHWND,
             "An attempt was made to set a clip list for a DirectDrawClipper object that is already monitoring a "
             "window handle."),
    DD_ENTRY(DDERR_NOCLIPPERATTACHED, "No DirectDrawClipper object is attached to the surface object."),
    DD_ENTRY(DDERR_NOHWND,
             "Clipper notification requires a window handle, or no window handle has been previously set as the "
             "cooperative level window handle."),
    DD_ENTRY(DDERR_HWNDSUBCLASSED,
             "DirectDraw is prevented from restoring state because the DirectDraw cooperative-level window handle has "
             "been subclassed."),
    DD_ENTRY(DDERR_HWNDALREADYSET,
             "The DirectDraw cooperative-level window handle has already been set. It cannot be reset while the "
             "process has surfaces or palettes created."),
    DD_ENTRY(DDERR_NOPALETTEATTACHED, "No palette object is attached to this surface."),
    DD_ENTRY(DDERR_NOPALETTEHW, "There is no hardware support for 16- or 256-color palettes."),
    DD_ENTRY(DDERR_BLTFASTCANTCLIP,
             "A DirectDrawClipper object is attached to a source surface that has passed into a call to the BltFast "
             "method."),
    DD_ENTRY(DDERR_NOBLTHW, "No bit block transferring hardware is present."),
    DD_ENTRY(DDERR_NODDROPSHW, "No DirectDraw raster-operation (ROP) hardware is available."),
    DD_ENTRY(DDERR_OVERLAYNOTVISIBLE, "The GetOverlayPosition method was called on a hidden overlay."),
    DD_ENTRY(DDERR_NOOVERLAYDEST,
             "The GetOverlayPosition method is called on an overlay that the UpdateOverlay method has not been called "
             "on to establish as a destination."),
    DD_ENTRY(DDERR_INVALIDPOSITION, "The position of the overlay on the destination is no longer valid."),
    DD_ENTRY(DDERR_NOTAOVERLAYSURFACE, "An overlay component is called for a nonoverlay surface."),
    DD_ENTRY(DDERR_EXCLUSIVEMODEALREADYSET,
             "An attempt was made to set the cooperative level when it was already set to exclusive."),
    DD_ENTRY(DDERR_NOTFLIPPABLE, "An attempt was made to flip a surface that cannot be flipped."),
    DD_ENTRY(DDERR_CANTDUPLICATE,
             "Primary and 3-D surfaces, or surfaces that are implicitly created, cannot be duplicated."),
    DD_ENTRY(DDERR_NOTLOCKED,
             "Surface was not locked.  An attempt to unlock a surface that was not locked at all, or by this process, "
             "has been attempted."),
    DD_ENTRY(DDERR_CANTCREATEDC,
             "Windows cannot create any more device contexts (DCs), or a DC has requested a palette-indexed surface "
             "when the surface had no palette and the display mode was not palette-indexed (in this case, DirectDraw "
             "cannot select a proper palette into the DC)."),
    DD_ENTRY(DDERR_NODC, "No device context (DC) has ever been created for this surface."),
    DD_ENTRY(DDERR_WRONGMODE, "This surface cannot be restored because it was created in a different mode."),
    DD_ENTRY(DDERR_IMPLICITLYCREATED,
             "The surface cannot be restored because it is an implicitly created surface."),
    DD_ENTRY(DDERR_NOTPALETTIZED, "The surface being used is not a palette-based surface."),

    D3D_ENTRY(D3DERR_BADMAJORVERSION),
    D3D_ENTRY(D3DERR_BADMINORVERSION),
    D3D_ENTRY(D3DERR_EXECUTE_CREATE_FAILED),
    D3D_ENTRY(D3DERR_EXECUTE_DESTROY_FAILED),
    D3D_ENTRY(D3DERR_EXECUTE_LOCK_FAILED),
    D3D_ENTRY(D3DERR_EXECUTE_UNLOCK_FAILED),
    D3D_ENTRY(D3DERR_EXECUTE_LOCKED),
    D3D_ENTRY(D3DERR_EXECUTE_NOT_LOCKED),
    D3D_ENTRY(D3DERR_EXECUTE_FAILED),
    D3D_ENTRY(D3DERR_EXECUTE_CLIPPED_FAILED),
    D3D_ENTRY(D3DERR_TEXTURE_NO_SUPPORT),
    D3D_ENTRY(D3DERR_TEXTURE_CREATE_FAILED),
    D3D_ENTRY(D3DERR_TEXTURE_DESTROY_FAILED),
    D3D_ENTRY(D3DERR_TEXTURE_LOCK_FAILED),
    D3D_ENTRY(D3DERR_TEXTURE_UNLOCK_FAILED),
    D3D_ENTRY(D3DERR_TEXTURE_LOAD_FAILED),
    D3D_ENTRY(D3DERR_TEXTURE_LOCKED),
    D3D_ENTRY(D3DERR_TEXTURE_NOT_LOCKED),
    D3D_ENTRY(D3DERR_MATRIX_CREATE_FAILED),
    D3D_ENTRY(D3DERR_MATRIX_DESTROY_FAILED),
    D3D_ENTRY(D3DERR_MATRIX_SETDATA_FAILED),
    D3D_ENTRY(D3DERR_SETVIEWPORTDATA_FAILED),
    D3D_ENTRY(D3DERR_MATERIAL_CREATE_FAILED),
    D3D_ENTRY(D3DERR_MATERIAL_DESTROY_FAILED),
    D3D_ENTRY(D3DERR_MATERIAL_SETDATA_FAILED),
    D3D_ENTRY(D3DERR_LIGHT_SET_FAILED),

    {0x8876030D, "D3DRMERR_BADOBJECT"},
    {0x8876030E, "D3DRMERR_BADTYPE"},
    {0x8876030F, "D3DRMERR_BADALLOC"},
    {0x88760310, "D3DRMERR_FACEUSED"},
    {0x88760311, "D3DRMERR_NOTFOUND"},
    {0x88760312, "D3DRMERR_NOTDONEYET"},
    {0x88760313, "The file was not found."},
    {0x88760314, "D3DRMERR_BADFILE"},
    {0x88760315, "D3DRMERR_BADDEVICE"},
    {0x88760316, "D3DRMERR_BADVALUE"},
    {0x88760317, "D3DRMERR_BADMAJORVERSION"},
    {0x88760318, "D3DRMERR_BADMINORVERSION"},
    {0x88760319, "D3DRMERR_UNABLETOEXECUTE"},
};

#undef DD_ENTRY
#undef D3D_ENTRY

// Stops the build when a row is added or lost without this number being changed too. It checks
// only the count; the order of the rows has to be kept by hand.
static_assert(std::size(kErrorTable) == 130);

}  // namespace

// Never returns null, so the result can go straight to a %s. The strings are literals that live as
// long as the program, and the caller must not free them.
const char* DX_ErrorText(int32_t result) {
    // Failure codes have the top bit set and would be negative as signed numbers, sorting below 0.
    // As unsigned values they follow it, as the table does: 0 first, then 0x80004001 and upwards.
    const uint32_t code = static_cast<uint32_t>(result);
    const auto* end = std::end(kErrorTable);
    // Finds the first row whose code is not below the one sought, in about eight comparisons for
    // 130 rows.
    const auto* it = std::lower_bound(std::begin(kErrorTable), end, code,
                                      [](const DxErrorEntry& e, uint32_t c) { return e.code < c; });
    // The search also stops at a row when there is no match, so the code has to be compared. For
    // example, 1 stops at the row for 0x80004001 and is reported as unrecognized. A code above the
    // last row gives end, which must be tested first because it may not be read.
    return it != end && it->code == code ? it->text : "Unrecognized error value.";
}

// Gives the whole table to callers that want to go through it, in ascending order of code. The
// count is written without a check, so the pointer must not be null.
const DxErrorEntry* DX_ErrorTable(int* count) {
    *count = static_cast<int>(std::size(kErrorTable));
    // Points at the static table itself, not at a copy, so it stays valid for the whole run and is
    // not to be freed.
    return kErrorTable;
}

// Render suspension

void DX_RenderingSuspend() { render_suspend_count++; }
// Each resume must match one earlier suspend. Suspensions nest: after two suspends, the first
// resume leaves the count at 1 and rendering stays off until the second.
void DX_RenderingResume() { render_suspend_count--; }
// Only a count of exactly zero allows rendering. A resume too many takes it to -1, which blocks
// drawing just as a suspend does, until another suspend brings it back to zero.
int DX_RenderingAllowed() { return render_suspend_count == 0 ? 1 : 0; }
