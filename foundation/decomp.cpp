/*
 * Holds the storage for the one scratch buffer and its size.
 */
#include "foundation/decomp.h"

uint8_t* decomp_buffer = nullptr;
size_t decomp_buffer_size = 0;
