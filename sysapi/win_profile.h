// Profile (INI) files.
#pragma once
#include "sysapi/win_types.h"

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, int def, LPCSTR file);
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR def, LPSTR out, DWORD size,
                               LPCSTR file);
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);
