/*
 * Shortens player names in steps, mildest first, until they fit a pixel width in a given font
 * style. fit_name_to_width runs the chain: the abbreviated name is kept if it fits, otherwise its
 * vowels go, and only then are characters cut from the end. The results are copied by memmove or
 * built in a local buffer first, so source and destination may be the same 64-byte buffer.
 */
#include "frontend/names.h"

#include <algorithm>
#include <cstring>

#include "frontend/text.h"
#include "league/players.h"

namespace {

// Copies at most n characters of src into the 64 bytes of dst, always ended.
void copy_name(char* dst, const char* src, size_t n = NAME_BUFFER) {
    // The length is capped at 63 whatever n says, which leaves the last byte for the terminator.
    const size_t len = std::min(std::strlen(src), std::min(n, size_t{NAME_BUFFER - 1}));
    std::memmove(dst, src, len);
    dst[len] = 0;
}

// strchr also finds the terminating zero of its string, so a zero character has to be ruled out
// separately.
bool is_vowel(char c) { return std::strchr("AEIOUaeiou", c) != nullptr && c != 0; }

}  // namespace

void abbreviate_first_name(const char* src, char* dst) {
    size_t end = 0;
    while (src[end] && src[end] != ' ' && src[end] != '.') ++end;
    // A first word of no letters (a leading blank) is no first name to shorten.
    if (end == 0 || src[end] != ' ') {
        copy_name(dst, src);
        return;
    }
    const char* rest = src + end;
    while (*rest == ' ') ++rest;
    char out[NAME_BUFFER + 3] = {src[0], '.', ' '};
    // Three characters are already in place, so 61 more and the terminator end at index 64 of the
    // 67; the last copy then cuts to 63.
    copy_name(out + 3, rest, 61);
    copy_name(dst, out);
}

void last_name_only(const char* src, char* dst) {
    const char* blank = std::strchr(src, ' ');
    if (!blank) {
        copy_name(dst, src);
        return;
    }
    while (*blank == ' ') ++blank;
    copy_name(dst, blank);
}

void squeeze_vowels(const char* src, char* dst) {
    char out[NAME_BUFFER];
    size_t n = 0;
    bool word_start = true;
    for (const char* p = src; *p && n < NAME_BUFFER - 1; ++p) {
        if (*p == ' ') {
            out[n++] = ' ';
            word_start = true;
            continue;
        }
        if (word_start || !is_vowel(*p)) out[n++] = *p;
        word_start = false;
    }
    out[n] = 0;
    copy_name(dst, out);
}

void truncate_to_width(char* text, int style, int16_t max) {
    size_t len = std::strlen(text);
    while (len > 0 && shell_text_width(text, style) > max) text[--len] = 0;
}

void fit_name_to_width(const char* src, char* dst, int style, int16_t max) {
    char name[NAME_BUFFER];
    abbreviate_first_name(src, name);
    if (shell_text_width(name, style) <= max) {
        copy_name(dst, name);
        return;
    }
    // The squeeze works on the abbreviated name, not on src: "J. SMITH" becomes "J. SMTH", while
    // "J. ADAMS" keeps its leading A as "J. ADMS".
    squeeze_vowels(name, dst);
    if (shell_text_width(dst, style) > max) truncate_to_width(dst, style, max);
    dst[NAME_BUFFER - 1] = 0;
}

int16_t max_player_name_width(int style) {
    int16_t widest = 0;
    for (const PlayerRecord& p : player_table) {
        if (!p.name) continue;
        char name[128];
        std::strncpy(name, p.name, sizeof name - 1);
        name[sizeof name - 1] = 0;
        str_upper(name);
        widest = std::max(widest, shell_text_width(name, style));
    }
    return widest;
}
