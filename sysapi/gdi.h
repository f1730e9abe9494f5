// GDI of the stand-in: text into surface device contexts and the system palette.
#pragma once
#include "sysapi/ddraw.h"

// Declares the small part of Win32 GDI used to measure and draw text and to read the system
// palette. A font is created and selected into a context, colours and background mode are set
// there, and ExtTextOutA draws with that state until it is changed.
#define RGB(r, g, b) \
    (static_cast<COLORREF>(static_cast<BYTE>(r) | (static_cast<WORD>(static_cast<BYTE>(g)) << 8) | \
                           (static_cast<DWORD>(static_cast<BYTE>(b)) << 16)))
// Red is the lowest byte, so RGB(1, 2, 3) is 0x030201 and the BYTE casts cut out one component
// each.
#define GetRValue(c) (static_cast<BYTE>(c))
#define GetGValue(c) (static_cast<BYTE>((c) >> 8))
#define GetBValue(c) (static_cast<BYTE>((c) >> 16))

#define TRANSPARENT 1
#define OPAQUE 2
#define ETO_OPAQUE 0x0002u
#define ETO_CLIPPED 0x0004u
#define FW_NORMAL 400
#define FW_BOLD 700
#define DEFAULT_CHARSET 1
#define ANSI_CHARSET 0
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DEFAULT_PITCH 0
#define FF_DONTCARE 0
// RGB leaves the top byte zero, so this value cannot be mistaken for a previous colour built with
// it.
#define CLR_INVALID 0xFFFFFFFFu
#define GDI_ERROR 0xFFFFFFFFu

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strike_out, DWORD char_set, DWORD out_precision, DWORD clip_precision,
                  DWORD quality, DWORD pitch_and_family, LPCSTR face);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, SIZE* size);
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF SetBkColor(HDC dc, COLORREF colour);
int SetBkMode(HDC dc, int mode);
// count gives the length, so the text needs no terminator.
BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* dx);
UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, LPPALETTEENTRY entries);
// GetDC(NULL) is the screen's context.
HDC GetDC(HWND wnd);
int ReleaseDC(HWND wnd, HDC dc);
