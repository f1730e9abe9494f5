// DirectPlay 1 of the stand-in: sessions and players over UDP (sysapi/net/udp.h).
// The discovery address is QM_DPLAY_ADDRESS (the local broadcast 255.255.255.255
// unless set) and its port QM_DPLAY_PORT (47624 unless set): a created session
// listens there, and EnumSessions asks there.
#pragma once
#include "sysapi/com.h"

using DPID = DWORD;
using LPDPID = DPID*;

constexpr DPID DPID_SYSMSG = 0;    // the sender of system messages
constexpr DPID DPID_ALLPLAYERS = 0;

#define DPSESSIONNAMELEN 32
#define DPUSERRESERVED 16
#define DPPASSWORDLEN 16
#define DPSHORTNAMELEN 20
#define DPLONGNAMELEN 52

struct DPSESSIONDESC {
    DWORD dwSize;
    GUID guidSession;  // the application's identity
    DWORD dwSession;   // the session's id
    DWORD dwMaxPlayers;
    DWORD dwCurrentPlayers;
    DWORD dwFlags;
    char szSessionName[DPSESSIONNAMELEN];
    char szUserField[DPUSERRESERVED];
    DWORD dwReserved1;
    char szPassword[DPPASSWORDLEN];
    DWORD dwReserved2;
    DWORD dwUser1;
    DWORD dwUser2;
    DWORD dwUser3;
    DWORD dwUser4;
};
static_assert(sizeof(DPSESSIONDESC) == 124, "the session description is 124 bytes");
using LPDPSESSIONDESC = DPSESSIONDESC*;

#define DPOPEN_OPENSESSION 0x00000001u
#define DPOPEN_CREATESESSION 0x00000002u
#define DPENUMSESSIONS_AVAILABLE 0x00000001u
#define DPENUMSESSIONS_ALL 0x00000002u
#define DPESC_TIMEDOUT 0x00000001u
#define DPRECEIVE_ALL 0x00000001u
#define DPSEND_GUARANTEE 0x00000001u

// System messages, from DPID_SYSMSG.
#define DPSYS_ADDPLAYER 0x0003u
#define DPSYS_DELETEPLAYER 0x0005u

struct DPMSG_ADDPLAYER {
    DWORD dwType;
    DWORD dwPlayerType;
    DPID dpId;
    char szLongName[DPLONGNAMELEN];
    char szShortName[DPSHORTNAMELEN];
    DWORD dwCurrentPlayers;
};
struct DPMSG_DELETEPLAYER {
    DWORD dwType;
    DPID dpId;
};

#define DP_OK S_OK
#define DPERR_GENERIC E_FAIL
#define DPERR_INVALIDPARAMS E_INVALIDARG
#define DPERR_OUTOFMEMORY E_OUTOFMEMORY
#define DPERR_BUFFERTOOSMALL ((HRESULT)0x8877001E)
#define DPERR_CANTCREATEPLAYER ((HRESULT)0x88770046)
#define DPERR_INVALIDPLAYER ((HRESULT)0x88770096)
#define DPERR_NOCONNECTION ((HRESULT)0x887700AA)
#define DPERR_NOMESSAGES ((HRESULT)0x887700BE)
#define DPERR_NOSESSIONS ((HRESULT)0x887700C8)
#define DPERR_SENDTOOBIG ((HRESULT)0x887700E6)
#define DPERR_TIMEOUT ((HRESULT)0x887700F0)
#define DPERR_UNAVAILABLE ((HRESULT)0x887700FA)

// The largest message Send takes.
constexpr DWORD DP_MAX_MESSAGE = 512;

using LPDPENUMDPCALLBACK = BOOL (*)(LPGUID provider, char* name, DWORD major, DWORD minor, void* context);
using LPDPENUMSESSIONSCALLBACK = BOOL (*)(LPDPSESSIONDESC session, void* context, DWORD* timeout, DWORD flags);

struct IDirectPlay : IUnknown {
    virtual HRESULT Close() = 0;
    virtual HRESULT CreatePlayer(LPDPID id, char* short_name, char* long_name, HANDLE* event) = 0;
    virtual HRESULT EnumSessions(LPDPSESSIONDESC desc, DWORD timeout_ms, LPDPENUMSESSIONSCALLBACK callback,
                                 void* context, DWORD flags) = 0;
    virtual HRESULT Open(LPDPSESSIONDESC desc) = 0;
    virtual HRESULT Receive(LPDPID from, LPDPID to, DWORD flags, void* data, DWORD* size) = 0;
    virtual HRESULT Send(DPID from, DPID to, DWORD flags, void* data, DWORD size) = 0;

protected:
    ~IDirectPlay() = default;
};
using LPDIRECTPLAY = IDirectPlay*;

// The one service provider: "IPX Connection For DirectPlay" (UDP here).
extern const GUID DPSPGUID_IPX;

HRESULT DirectPlayEnumerateA(LPDPENUMDPCALLBACK callback, void* context);
HRESULT DirectPlayCreate(LPGUID provider, LPDIRECTPLAY* out, IUnknown* outer);
