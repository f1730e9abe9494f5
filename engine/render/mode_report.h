// The mode report's two forms: the binary table to and from its 3344 file
// bytes, and the profile text written and read key by key through settings
// blocks. One reader of the text form serves modeprobe and the game.
#pragma once
#include <cstdint>

#include "engine/render/modefile.h"

// The table as file bytes.
void MR_Encode(const ModeReport* report, uint8_t out[MODE_REPORT_SIZE]);
// The file bytes as a table; a count above 64 is taken as 64.
void MR_Decode(const uint8_t in[MODE_REPORT_SIZE], ModeReport* report);

// The number of valid records a table holds: its count as a signed number,
// at least 0 and at most 64.
uint32_t MR_ValidCount(const ModeReport* report);

// Direction 0 writes the table as the text form `name` (a bare name lands in
// the current folder): 1 when every section was made and every key written,
// else 0. Any other direction reads the text form into the zeroed table, at
// most 64 modes; 1 when it could be read, 0 when the name is too long for a
// settings block.
int transfer_mode_file(int direction, const char* name, ModeReport* report);

// Reading (read != 0) fills the table at `report`, which holds `size` bytes:
// with fewer than 3344 nothing is read and no mode counts; otherwise one mode
// is read for each further 132 bytes, at most 64, and the count says how many.
// The rest of the table is zeroed. 1 or 0 as transfer_mode_file. Writing (read == 0) is transfer_mode_file(0, ...).
int mode_report_io(int read, const char* name, ModeReport* report, uint32_t size);
