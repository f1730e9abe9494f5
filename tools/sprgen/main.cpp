// sprgen folder <full|small> <pose table> <font folder> <output folder>: makes one
//   complete sprite folder: "sprhdrs.bin", the multi-load files, the pitcher's
//   .spr files and the four font headers.
// sprgen face <output file>: the face picture "faces\pface.bin".
// sprgen poses <pose table> <output header>: the first pose number of every
//   block, for the animation scripts.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/sprfile.h"
#include "tools/sprgen/figures.h"
#include "tools/sprgen/fonts.h"
#include "tools/sprgen/interface.h"
#include "tools/sprgen/palette.h"
#include "tools/sprwrite/sprwriter.h"
#include "tools/toolfiles/toolfiles.h"

namespace {

struct FontSpec {
    int set;
    const char* file;
    int full_px, small_px;  // the small folder's size (the shell always uses the full folder)
};

// The six text styles' fonts; the shell reads them from the full folder.
constexpr FontSpec SHELL_FONTS[] = {
    {SET_GILL14, "DejaVuSans.ttf", 14, 14},          {SET_GILL12, "DejaVuSans.ttf", 12, 12},
    {SET_GILL10, "DejaVuSans.ttf", 10, 10},          {SET_FLOR24, "DejaVuSerif-Bold.ttf", 24, 24},
    {SET_TEK14, "DejaVuSansMono-Bold.ttf", 14, 14},  {SET_GARM14, "DejaVuSerif.ttf", 14, 14},
};
// The match's two fonts.
constexpr FontSpec MATCH_FONTS[] = {
    {SET_GILL14, "DejaVuSans-Bold.ttf", 13, 9},
    {SET_FLOR24, "DejaVuSerif-Bold.ttf", 20, 12},
};

[[noreturn]] void die(const std::string& why) {
    std::fprintf(stderr, "sprgen: %s\n", why.c_str());
    std::exit(1);
}

sprw::Encoded encode(const sprw::Set& set) {
    sprw::Encoded e;
    std::string error;
    if (!sprw::EncodeSet(set, e, error)) die(error);
    return e;
}

void write(const std::string& path, const std::vector<uint8_t>& bytes) {
    if (!toolfiles::WriteWhole(path, bytes)) die("cannot write " + path);
}

// gill14's glyphs 29 to 31 (">", "?", "@") are the pieces of the border band
// that the match's panels are framed with: a left end, a run and a right end,
// one line of the font high, their hot spot on its baseline.
void add_border_pieces(sprw::Set& s) {
    int ascent = 0, descent = 0;
    for (const sprw::Frame& g : s.frames) {
        ascent = std::max(ascent, g.hot_y);
        descent = std::max(descent, g.height - g.hot_y);
    }
    const int h = ascent + descent + 2, base = ascent + 1;
    const uint8_t edge = sprgen::menu_colour(sprgen::HUE_STEEL, 13), fill = sprgen::menu_colour(sprgen::HUE_NAVY, 4),
                  shade = sprgen::menu_colour(sprgen::HUE_NAVY, 2);
    const int widths[3] = {6, 8, 6};
    for (int k = 0; k < 3; ++k) {
        const int w = widths[k];
        std::vector<uint8_t> px(size_t(w) * size_t(h), fill);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                uint8_t& p = px[size_t(y) * size_t(w) + size_t(x)];
                if (y == 0 || y == h - 1 || (k == 0 && x == 0) || (k == 2 && x == w - 1)) p = edge;
                else if (y == h - 2) p = shade;
            }
        s.frames[size_t(29 + k)] = sprw::MakeFrame(w, h, 0, base, std::move(px));
    }
}

sprw::Set font(const FontSpec& f, const std::string& dir, bool small, const char* name) {
    sprw::Set s;
    std::string error;
    if (!sprgen::render_font(dir + "/" + f.file, small ? f.small_px : f.full_px, name, s, error)) die(error);
    if (f.set == SET_GILL14) add_border_pieces(s);
    return s;
}

sprgen::PoseTable read_table(const std::string& path) {
    std::ifstream in(path);
    if (!in) die("cannot read " + path);
    std::stringstream text;
    text << in.rdbuf();
    sprgen::PoseTable table;
    std::string error;
    if (!sprgen::parse_pose_table(text.str(), table, error)) die(path + ": " + error);
    return table;
}

int make_folder(bool small, const std::string& table_path, const std::string& font_dir, const std::string& out) {
    const sprgen::PoseTable table = read_table(table_path);

    const double match_scale = small ? 0.5 : 1.0;
    // The interface art's button texts (the shell always reads the full folder).
    const sprw::Set button_font = font({-1, "DejaVuSans-Bold.ttf", 11, 11}, font_dir, false, "buttons");
    std::vector<sprw::Encoded> sets(SPRITE_SETS);
    for (int i = 0; i < SPRITE_SETS; ++i) {
        const SprSetLayout& layout = SPR_SETS[i];
        sprw::Set s;
        if (const FontSpec* f = [&]() -> const FontSpec* {
                for (const FontSpec& sf : SHELL_FONTS)
                    if (sf.set == i) return &sf;
                return nullptr;
            }()) {
            s = font(*f, font_dir, small, layout.name);
        } else if (spr_interface_set(i)) {
            s = sprgen::make_interface_set(i, match_scale, &button_font);
        } else {
            auto it = table.sets.find(layout.name);
            if (it == table.sets.end()) die(table_path + ": no poses for " + layout.name);
            const sprgen::SetPoses& poses = it->second;
            if (poses.frames() != layout.frames)
                die(table_path + ": " + layout.name + " needs " + std::to_string(layout.frames) + " frames");
            const sprgen::FigureSize size = sprgen::figure_frame_size(i, small);
            s = sprgen::draw_figure_set(poses, size.w, size.h);
        }
        if (int(s.frames.size()) != layout.frames)
            die(std::string(layout.name) + " has " + std::to_string(s.frames.size()) + " frames, not " +
                std::to_string(layout.frames));
        s.name = layout.name;
        sets[size_t(i)] = encode(s);
    }
    // The match fonts stand in for gill14 and flor24 in the match's load file.
    std::vector<sprw::Encoded> match(SPRITE_SETS);
    for (const FontSpec& f : MATCH_FONTS) {
        const std::string name = std::string("lo") + SPR_SETS[f.set].name;
        sprw::Set set = font(f, font_dir, small, name.c_str());
        if (f.set == SET_GILL14) sprgen::draw_key_arrows(set);  // the text style 0 of the match
        match[size_t(f.set)] = encode(set);
        write(out + "/" + name + ".hdr", match[size_t(f.set)].header);
    }
    for (const FontSpec& f : SHELL_FONTS)
        if (f.set == SET_GILL14 || f.set == SET_FLOR24)
            write(out + "/" + SPR_SETS[f.set].name + ".hdr", sets[size_t(f.set)].header);

    std::vector<const std::vector<uint8_t>*> headers;
    for (const sprw::Encoded& e : sets) headers.push_back(&e.header);
    write(out + "/sprhdrs.bin", sprw::Concatenate(headers));

    for (const SprLoadFile& lf : SPR_LOAD_FILES) {
        const bool match_list = lf.list == bsk3d_list;
        std::vector<const std::vector<uint8_t>*> data;
        for (const int16_t* p = lf.list; *p != SET_LIST_END; ++p) {
            const bool lo_font = match_list && (*p == SET_GILL14 || *p == SET_FLOR24);
            data.push_back(lo_font ? &match[size_t(*p)].data : &sets[size_t(*p)].data);
        }
        write(out + "/" + lf.name, sprw::Concatenate(data));
    }
    for (const int16_t* p = pitcher_list; *p != SET_LIST_END; ++p)
        write(out + "/" + SPR_SETS[*p].name + ".spr", sets[size_t(*p)].data);
    return 0;
}

int make_pose_header(const std::string& table_path, const std::string& out) {
    const std::string text = sprgen::pose_header(read_table(table_path));
    write(out, std::vector<uint8_t>(text.begin(), text.end()));
    return 0;
}

int make_face(const std::string& out) {
    std::vector<uint8_t> bytes(FACE_FILE_BYTES);
    std::vector<uint8_t> pixels;
    sprgen::draw_face_picture(bytes.data(), pixels);
    if (FACE_PALETTE_BYTES + pixels.size() != FACE_FILE_BYTES) die("the face picture has the wrong size");
    std::copy(pixels.begin(), pixels.end(), bytes.begin() + FACE_PALETTE_BYTES);
    write(out, bytes);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string cmd = argc > 1 ? argv[1] : "";
    if (cmd == "folder" && argc == 6) {
        const std::string size = argv[2];
        if (size != "full" && size != "small") die("the folder is full or small");
        return make_folder(size == "small", argv[3], argv[4], argv[5]);
    }
    if (cmd == "face" && argc == 3) return make_face(argv[2]);
    if (cmd == "poses" && argc == 4) return make_pose_header(argv[2], argv[3]);
    std::fprintf(stderr,
                 "usage: sprgen folder <full|small> <pose table> <font folder> <output folder>\n"
                 "       sprgen face <output file>\n"
                 "       sprgen poses <pose table> <output header>\n");
    return 2;
}
