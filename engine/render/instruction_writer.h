/*
 * Appends Direct3D instructions and their records to a block the caller supplies and sizes
 * beforehand, since no write checks the space left.
 */
#pragma once

#include <cstdint>
#include <cstring>

#include "sysapi/d3d.h"

// Writes execute-buffer instructions and their records one after another.
struct InstructionWriter {
    uint8_t* base;
    uint32_t at;
    template <typename T>
    void Put(const T& value) {
        std::memcpy(base + at, &value, sizeof value);
        at += sizeof value;
    }
    void Bytes(const uint8_t* p, uint32_t n) {
        if (n) std::memcpy(base + at, p, n);
        at += n;
    }
    // Must be followed by exactly `count` records of `size` bytes, because the next instruction is
    // looked for after them.
    void Op(BYTE opcode, BYTE size, WORD count) { Put(D3DINSTRUCTION{opcode, size, count}); }
    void State(DWORD type, DWORD arg) {
        D3DSTATE s{};
        s.dwState = type;
        s.dwArg[0] = arg;
        Put(s);
    }
    void StateFloat(DWORD type, float value) {
        D3DSTATE s{};
        s.dwState = type;
        s.dvArg[0] = value;
        Put(s);
    }
};
