// The compiled decision graph (".ble") as it lies on disk: 16-bit little-endian
// words at any byte offset; a position is a byte offset from the start, and the
// start node is at offset 0. A node is:
//   u16 built-in number b (1-based)
//   u16 target count n     only when b's outcome count is BLE_NODE_COUNT
//   i16 targets t[n]       byte offsets of the next node, in outcome-list order
//   i16 arguments a[k]     k = b's argument count
// Shared by the game's interpreter and the assembler.
#pragma once
#include <cstdint>

constexpr uint16_t BLE_NODE_COUNT = 0xFFFF;  // outcome count: the node carries its own
constexpr uint16_t BLE_NO_OUTCOMES = 0xFFFF;  // first outcome index of a built-in without any
constexpr int BLE_MAX_ARGS = 9;
constexpr uint32_t BLE_WORD = 2;
constexpr int32_t BLE_MAX_OFFSET = 0x7FFF;  // targets are signed words
