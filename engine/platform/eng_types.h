// Result codes and option words shared by every engine module.
#pragma once
#include <cstddef>
#include <cstdint>

using EngineResult = uint32_t;

// 0x80000000 | code << 16 | detail
constexpr EngineResult ENG_Result(uint32_t code, uint32_t detail = 0) {
    return 0x80000000u | (code & 0xFFu) << 16 | (detail & 0xFFFFu);
}
constexpr uint32_t ENG_ResultCode(EngineResult r) { return (r >> 16) & 0xFFu; }

constexpr EngineResult ENG_OK = 0;
constexpr EngineResult ENG_ERR_BAD_OPTION = 0x80010000u;  // | tags read
constexpr EngineResult ENG_ERR_NOT_IN_HEAP = 0x80020000u;
constexpr EngineResult ENG_ERR_NO_MEMORY = 0x80030000u;
constexpr EngineResult ENG_ERR_FAILED = 0x80040000u;
constexpr EngineResult ENG_ERR_WRONG_OBJECT = 0x80060000u;
constexpr EngineResult ENG_ERR_NO_SAMPLE = 0x80070000u;
constexpr EngineResult ENG_ERR_NULL_ARG = 0x80080000u;
constexpr EngineResult ENG_ERR_STREAM = 0x80090000u;
constexpr EngineResult ENG_ERR_NOT_FOUND = 0x800a0000u;
constexpr EngineResult ENG_ERR_TOO_MANY_REGIONS = 0x800d0000u;
constexpr EngineResult ENG_ERR_NOT_SET_UP = 0x800e0000u;
constexpr EngineResult ENG_ERR_VOICE_BUSY = 0x800f0000u;
constexpr EngineResult ENG_ERR_DSOUND_INIT = 0x80110000u;
constexpr EngineResult ENG_ERR_DEVICE_BUSY = 0x80120000u;
constexpr EngineResult ENG_ERR_NO_QUEUE_NODE = 0x80140000u;
constexpr EngineResult ENG_ERR_UNEXPECTED_TAG = 0x80150000u;

// One word of an option list. Words are pointer-sized so that a link or a
// tag's data can carry an address; tags themselves are 32-bit values whose
// top byte is their data-word count.
using TagWord = uintptr_t;
constexpr TagWord TAG_END = 0;
constexpr TagWord TAG_LINK = 0xFFFFFFFFu;

inline TagWord TAG_Ptr(const void* p) { return reinterpret_cast<TagWord>(p); }
