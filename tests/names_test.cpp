// Player names fitted to a width: the initial of the first name, the squeezed
// vowels, the cut from the end; and the widest name of the database.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "foundation/options.h"
#include "foundation/sprites.h"
#include "frontend/names.h"
#include "frontend/text.h"
#include "tests/support/test_fonts.h"
#include "league/players.h"

namespace {

// Every glyph 4 wide (advance 5 in a match); "M" 9 wide (advance 10).
class Names : public ::testing::Test {
protected:
    void SetUp() override {
        // One glyph for each printable character from '!' to '~', so a character's index is its
        // code less that of '!'.
        glyphs_.assign(94, SpriteImage{});
        for (int c = 0; c < 94; ++c) glyphs_[size_t(c)].width = 4, glyphs_[size_t(c)].height = 8;
        glyphs_['M' - '!'].width = 9;
        // The swap is handed the address of the glyphs, so the vector must not grow after this.
        fonts_.emplace(glyphs_.data());
        game_options = {};
        game_options.ScreenMode = 1;
        program_state = PS_HUMAN_BATS;
    }
    // Members are destroyed in reverse order, which would free the glyphs before the swap is
    // undone. Resetting it here puts the fonts back while the glyphs still exist.
    void TearDown() override { fonts_.reset(); }
    std::optional<testfonts::FontSwap> fonts_;
    std::vector<SpriteImage> glyphs_;
};

TEST_F(Names, EachStepOfTheRule) {
    using Op = void (*)(const char*, char*);
    struct Case {
        const char* name;
        Op op;
        const char* src;
        const char* want;
    };
    // The squeeze keeps a word's first letter even if it is a vowel and drops the later ones in
    // either case; y is not a vowel. Thus "EDUARDO" becomes "EDRD".
    const Case cases[] = {
        {"abbreviate", abbreviate_first_name, "JOHN SMITH", "J. SMITH"},
        {"abbreviate, blanks after the first word go", abbreviate_first_name, "JOHN   VAN DYKE", "J. VAN DYKE"},
        {"abbreviate, initials with a full stop", abbreviate_first_name, "A.B. SMITH", "A.B. SMITH"},
        {"abbreviate, one word", abbreviate_first_name, "ICHIRO", "ICHIRO"},
        {"abbreviate, blanks only", abbreviate_first_name, "   ", "   "},
        {"abbreviate, empty", abbreviate_first_name, "", ""},
        {"last name", last_name_only, "JOHN  SMITH JR", "SMITH JR"},
        {"last name, one word", last_name_only, "ICHIRO", "ICHIRO"},
        {"last name, blanks only", last_name_only, "   ", ""},
        {"squeeze", squeeze_vowels, "J. SMITH", "J. SMTH"},
        {"squeeze, capital vowels", squeeze_vowels, "ALOU EDUARDO Uribe", "AL EDRD Urb"},
        {"squeeze, small vowels", squeeze_vowels, "aeiou Xaeiouy", "a Xy"},
        {"squeeze, blanks kept", squeeze_vowels, " A  BE ", " A  B "},
    };
    for (const Case& c : cases) {
        char dst[NAME_BUFFER];
        // Filled with letters first, so a missing terminator shows up in the comparison.
        std::memset(dst, 'x', sizeof dst);
        c.op(c.src, dst);
        EXPECT_STREQ(dst, c.want) << c.name;
    }
}

TEST_F(Names, LongNamesStayInsideTheirBuffer) {
    const std::string longer = "ABCDEFG " + std::string(100, 'Z');
    for (auto op : {abbreviate_first_name, last_name_only, squeeze_vowels}) {
        // Eight spare bytes behind the buffer catch a write past its end.
        char dst[NAME_BUFFER + 8];
        std::memset(dst, 'x', sizeof dst);
        op(longer.c_str(), dst);
        EXPECT_LE(std::strlen(dst), size_t(NAME_BUFFER - 1));
        EXPECT_EQ(dst[NAME_BUFFER], 'x');  // nothing written past the 64 bytes
    }
    char dst[NAME_BUFFER];
    abbreviate_first_name(longer.c_str(), dst);
    // The buffer has room for 63 characters and the terminator. The initial, the full stop and the
    // blank take three, which leaves 60 of the hundred letters.
    EXPECT_EQ(std::string(dst), "A. " + std::string(60, 'Z'));
}

TEST_F(Names, FittingToAWidth) {
    struct Case {
        const char* src;
        int16_t max;
        const char* want;
    };
    // The first name is shortened even when there is plenty of room; vowels go only if that is
    // still too wide, and letters are cut from the end last. A width equal to the limit fits, as
    // 45 shows.
    const Case cases[] = {
        {"JOHN SMITH", 200, "J. SMITH"},   // 8 x 5 + 5 for the M = 45
        {"JOHN SMITH", 45, "J. SMITH"},
        {"JOHN SMITH", 44, "J. SMTH"},     // squeezed: 40
        {"JOHN SMITH", 39, "J. SMT"},      // then cut: 35
        {"JOHN SMITH", 0, ""},
        {"OMAR", 30, "OMAR"},              // one word is never abbreviated
        {"OMAR", 20, "OMR"},               // 5 + 10 + 5
        {"OMAR", 19, "OM"},
        {"OMAR", 14, "O"},
    };
    for (const Case& c : cases) {
        char dst[NAME_BUFFER];
        fit_name_to_width(c.src, dst, 0, c.max);
        EXPECT_STREQ(dst, c.want) << c.src << " in " << c.max;
        EXPECT_LE(shell_text_width(dst, 0), c.max);
    }
    char text[] = "ABCDEF";
    // Cut in place: at 5 a letter two letters take 10, and a third would make 15, over the limit
    // of 12.
    truncate_to_width(text, 2, 12);
    EXPECT_STREQ(text, "AB");
}

TEST_F(Names, WidestPlayerNameIsMeasuredInCapitals) {
    std::vector<const char*> saved;
    // The player table is shared by the whole program, so its names are kept here and put back at
    // the end.
    for (const PlayerRecord& p : player_table) saved.push_back(p.name);
    // Players without a name are passed over, so just the three names set below take part.
    for (PlayerRecord& p : player_table) p.name = nullptr;
    player_table[3].name = "ann lee";       // 7 x 5
    player_table[400].name = "mo mack";     // two capital Ms: 5 x 5 + 2 x 10
    player_table[867].name = "BOB";
    // In small letters "mo mack" would measure 35 like "ann lee"; only its capitals bring it to
    // 45.
    EXPECT_EQ(max_player_name_width(0), 45);
    // The check above does not end the test when it fails, so the names are restored in that case
    // too.
    for (size_t i = 0; i < saved.size(); ++i) player_table[i].name = saved[i];
}

}  // namespace
