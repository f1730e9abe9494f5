// Writes demonstration tapes: the records in their 24 stored bytes.
#pragma once
#include <cstdint>
#include <vector>

#include "match/tapefile.h"

void store_tape_record(const TapeRecord& record, uint8_t* bytes);
std::vector<uint8_t> tape_bytes(const std::vector<TapeRecord>& records);
