/*
 * Builds a complete collection of small sprites in memory and writes it out as the files of a
 * sprite folder. MakeFolder makes each frame by formula and encodes each set, and WriteFolder then
 * joins the encoded data in the order of the load lists. Both go by set number, so the vectors of
 * a Folder must stay in SPR_SETS order.
 */
#include "tests/support/sprite_fixture.h"

#include <gtest/gtest.h>

#include "foundation/sprfile.h"
#include "tests/support/io_env.h"

namespace sprfix {

sprw::Frame FixtureFrame(int set, int frame) {
    sprw::Frame f;
    f.width = 1 + (set * 7 + frame * 3) % 13;
    f.height = 1 + (set * 5 + frame * 11) % 9;
    f.decode_w = f.width + frame % 3;
    f.decode_h = f.height;
    f.hot_x = f.width / 2;
    f.hot_y = (frame % 5) - 2;
    f.pixels.resize(size_t(f.decode_w) * size_t(f.decode_h));
    // The step 5 and the modulus 9 share no factor, so nine pixels in a row take each value from 0
    // to 8 once; set 1, frame 2 is a single row of 2, 7, 3.
    for (size_t i = 0; i < f.pixels.size(); ++i) f.pixels[i] = uint8_t((set * 31 + frame * 17 + int(i) * 5) % 9);
    return f;
}

Folder MakeFolder() {
    Folder out;
    std::string error;
    for (int s = 0; s < SPRITE_SETS; ++s) {
        sprw::Set set{SPR_SETS[s].name, {}};
        for (int f = 0; f < SPR_SETS[s].frames; ++f) set.frames.push_back(FixtureFrame(s, f));
        sprw::Encoded e;
        EXPECT_TRUE(sprw::EncodeSet(set, e, error)) << error;
        out.sets.push_back(set);
        out.encoded.push_back(e);
    }
    int k = 0;
    for (int s : {SET_GILL14, SET_FLOR24}) {
        sprw::Set font = out.sets[size_t(s)];
        // Zero stays zero, so the transparent shape is kept; the rest become 200, which the
        // pattern of FixtureFrame never reaches, so the two versions of a font can be told apart.
        for (sprw::Frame& f : font.frames)
            for (uint8_t& p : f.pixels) p = uint8_t(p ? 200 : 0);
        EXPECT_TRUE(sprw::EncodeSet(font, out.match_fonts[k++], error)) << error;
    }
    return out;
}

std::vector<uint8_t> AllHeaders(const Folder& folder) {
    std::vector<const std::vector<uint8_t>*> parts;
    for (const sprw::Encoded& e : folder.encoded) parts.push_back(&e.header);
    return sprw::Concatenate(parts);
}

void WriteFolder(const std::string& dir, const Folder& folder) {
    ioenv::WriteFile(dir + "sprhdrs.bin", AllHeaders(folder));
    for (const SprLoadFile& lf : SPR_LOAD_FILES) {
        std::vector<const std::vector<uint8_t>*> parts;
        for (const int16_t* p = lf.list; *p != SET_LIST_END; ++p) {
            // The bsk3d load alone takes the match fonts; another list that names these sets gets
            // the shell version.
            if (lf.list == bsk3d_list && *p == SET_GILL14) parts.push_back(&folder.match_fonts[0].data);
            else if (lf.list == bsk3d_list && *p == SET_FLOR24) parts.push_back(&folder.match_fonts[1].data);
            else parts.push_back(&folder.encoded[size_t(*p)].data);
        }
        ioenv::WriteFile(dir + lf.name, sprw::Concatenate(parts));
    }
    for (const int16_t* p = pitcher_list; *p != SET_LIST_END; ++p)
        ioenv::WriteFile(dir + SPR_SETS[*p].name + ".spr", folder.encoded[size_t(*p)].data);
    ioenv::WriteFile(dir + "gill14.hdr", folder.encoded[SET_GILL14].header);
    ioenv::WriteFile(dir + "flor24.hdr", folder.encoded[SET_FLOR24].header);
    ioenv::WriteFile(dir + "logill14.hdr", folder.match_fonts[0].header);
    ioenv::WriteFile(dir + "loflor24.hdr", folder.match_fonts[1].header);
}

}  // namespace sprfix
