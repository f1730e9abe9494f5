// Text helpers: case folding of 'A'..'Z' only, characters compared as signed bytes.
#pragma once
#include <cstdint>

int STR_ICmp(const char* a, const char* b);
int STR_NICmp(const char* a, const char* b, uint32_t n);
uint32_t STR_Len(const char* text);
