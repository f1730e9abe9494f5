/*
 * Stores tape records in their disk layout, low byte first on any host. tape_bytes lays them end
 * to end through store_tape_record, which writes into room the caller provides.
 */
#include "tools/taperec/tapewriter.h"

namespace {

void put32(uint8_t* b, uint32_t v) {
    // Shifting, not copying memory, fixes the order: 0x01020304 becomes 04 03 02 01.
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
}
void put16(uint8_t* b, uint16_t v) {
    b[0] = static_cast<uint8_t>(v);
    b[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

void store_tape_record(const TapeRecord& r, uint8_t* bytes) {
    auto* d = reinterpret_cast<TapeRecordDisk*>(bytes);
    put32(d->one_held, r.one_held);
    put32(d->one_pressed, r.one_pressed);
    put32(d->two_held, r.two_held);
    put32(d->two_pressed, r.two_pressed);
    put32(d->repeat, r.repeat);
    put16(d->step_ticks, r.step_ticks);
    put16(d->step_fraction, r.step_fraction);
}

std::vector<uint8_t> tape_bytes(const std::vector<TapeRecord>& records) {
    std::vector<uint8_t> out(records.size() * TAPE_RECORD_SIZE);
    for (size_t i = 0; i < records.size(); ++i) store_tape_record(records[i], out.data() + i * TAPE_RECORD_SIZE);
    return out;
}
