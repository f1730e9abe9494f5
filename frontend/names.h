// Player names fitted to a width in the bitmap fonts: the first name cut to its
// initial, the vowels squeezed out, characters cut from the end; and the widest
// name of the player database.
#pragma once
#include <cstdint>

constexpr int NAME_BUFFER = 64;  // every name operation writes into 64 bytes

// "JOHN SMITH" -> "J. SMITH" when the first word ends at a blank; otherwise the
// name unchanged (so initials such as "A.B. SMITH" are kept).
void abbreviate_first_name(const char* src, char* dst);
// What follows the first word and its blanks; the name itself without a blank.
void last_name_only(const char* src, char* dst);
// Each word keeps its first character; its later vowels (either case) go.
void squeeze_vowels(const char* src, char* dst);
// Drops characters from the end until the text fits max pixels in the style.
void truncate_to_width(char* text, int style, int16_t max);
// The one rule of every name column: abbreviated, then squeezed, then cut.
void fit_name_to_width(const char* src, char* dst, int style, int16_t max);

// The widest of the players' names in the style, measured in capitals.
int16_t max_player_name_width(int style);
