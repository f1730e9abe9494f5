// picgen palettes <out folder>: the menu palette "mmenu.pal", the kit palettes
// "<prefix>_hom.pal" and "<prefix>_awy.pal" of every team and the three skin
// palettes. picgen pictures <font folder> <out folder>: "LOADING.PCX",
// "TIKLOAD.PCX", "ALSTR.PCX", "qkmow.pcx" and the pictures of the roster, moves,
// slot and attract screens. picgen table <font folder> <table> <out file>: a
// picture drawn from its source table. picgen parks <shots folder> <out folder>:
// "<prefix>.pcx" of each club's park from parkview's "park_<prefix>.ppm", the sky keyed.
#include <cstdio>
#include <cstring>
#include <string>

#include "data/teams/team_table.h"
#include "tools/picgen/picart.h"
#include "tools/picgen/screen_art.h"
#include "tools/toolfiles/toolfiles.h"

namespace {

// Gives main its exit code: 1 for a command that failed, where a wrong command line gives 2.
int Fail(const std::string& what) {
    std::fprintf(stderr, "picgen: %s\n", what.c_str());
    return 1;
}

// Encodes in memory before the file is touched, so a palette that EncodePal refuses leaves an
// existing file at path as it was. Only the write failure names the path in its message.
bool WritePal(const std::string& path, const picart::Pal6& pal, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!pcxw::EncodePal(pal.data(), bytes, error)) return false;
    if (!toolfiles::WriteWhole(path, bytes)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

// The drawn image first becomes the indexed pcxw::Picture that EncodePcx takes, and nothing is
// written unless that encoding succeeds.
bool WritePicture(const std::string& path, const picart::Image& image, std::string& error) {
    std::vector<uint8_t> bytes;
    if (!pcxw::EncodePcx(picart::to_picture(image), bytes, error)) return false;
    if (!toolfiles::WriteWhole(path, bytes)) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace

// Picks the command by name and argument count together, so a known name with the wrong number of
// arguments ends at the usage text. Each command stops at its first failure, and files written
// before it stay in the output folder.
int main(int argc, char** argv) {
    std::string error;
    if (argc == 3 && std::strcmp(argv[1], "palettes") == 0) {
        const std::string out = std::string(argv[2]) + "/";
        if (!WritePal(out + "mmenu.pal", picart::menu_palette(), error)) return Fail(error);
        // Every table entry gets its two palettes here, including those of id 28 and up that the
        // parks command skips.
        for (const TeamEntry& t : team_table) {
            if (!WritePal(out + t.prefix + "_hom.pal", picart::kit_palette(t.id, true), error) ||
                !WritePal(out + t.prefix + "_awy.pal", picart::kit_palette(t.id, false), error))
                return Fail(error);
        }
        const std::pair<const char*, picart::Skin> skins[] = {
            {"wht_skin.pal", picart::Skin::White}, {"blk_skin.pal", picart::Skin::Black}, {"lat_skin.pal", picart::Skin::Latin}};
        for (auto [name, skin] : skins)
            if (!WritePal(out + name, picart::skin_palette(skin), error)) return Fail(error);
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "pictures") == 0) {
        const std::string fonts = argv[2], out = std::string(argv[3]) + "/";
        using Draw = bool (*)(const std::string&, picart::Image&, std::string&);
        // The drawing functions share the Draw signature, so one loop serves them all; the name is
        // both the file written and the label on an error.
        const std::pair<const char*, Draw> pictures[] = {
            {"LOADING.PCX", picart::loading_picture}, {"TIKLOAD.PCX", picart::ticket_picture},
            {"ALSTR.PCX", picart::all_star_picture}, {"qkmow.pcx", picart::menu_picture},
            {"slots.pcx", picart::slots_picture}, {"mgrbook.pcx", picart::book_picture},
            {"mgrbook1.pcx", picart::book_stats_picture}, {"mgrbook2.pcx", picart::book_staff_stats_picture},
            {"playmov.pcx", picart::moves_picture}, {"tel_rels.pcx", picart::release_overlay},
            {"tel_offr.pcx", picart::offer_overlay}, {"lgl1.pcx", picart::legal_picture_1},
            {"lgl2.pcx", picart::legal_picture_2}, {"title.pcx", picart::title_picture}};
        for (auto [name, draw] : pictures) {
            // Each pass starts from a new one-by-one image, handed to draw by reference, so
            // nothing carries over from the previous picture.
            picart::Image image(1, 1, {});
            // WritePicture does not run after a failed draw, so error holds the reason from
            // whichever step failed.
            if (!draw(fonts, image, error) || !WritePicture(out + name, image, error)) return Fail(std::string(name) + ": " + error);
        }
        return 0;
    }
    if (argc == 5 && std::strcmp(argv[1], "table") == 0) {
        std::string table;
        if (!toolfiles::ReadText(argv[3], table)) return Fail(std::string("cannot read ") + argv[3]);
        picart::Image image(1, 1, {});
        // argv[4] is the full path of the file, not a folder as in the other commands, so no slash
        // or name is added.
        if (!picart::table_picture(argv[2], table, image, error) || !WritePicture(argv[4], image, error))
            return Fail(std::string(argv[3]) + ": " + error);
        return 0;
    }
    if (argc == 4 && std::strcmp(argv[1], "parks") == 0) {
        for (const TeamEntry& t : team_table) {
            if (t.id >= 28) continue;
            // parkview builds this same name from team_asset_prefixes, so the prefixes there and
            // in team_table must agree or the shot is not found.
            const std::string shot = std::string(argv[2]) + "/park_" + t.prefix + ".ppm";
            std::vector<uint8_t> file, rgb, bytes;
            uint32_t w = 0, h = 0;
            if (!toolfiles::ReadWhole(shot, file)) return Fail("cannot read " + shot);
            if (!pcxw::ReadPpm(file, w, h, rgb, error)) return Fail(shot + ": " + error);
            const std::string out = std::string(argv[3]) + "/" + t.prefix + ".pcx";
            // park_picture already yields what EncodePcx takes, so the to_picture step of
            // WritePicture is not needed here.
            if (!pcxw::EncodePcx(picart::park_picture(w, h, rgb), bytes, error)) return Fail(out + ": " + error);
            if (!toolfiles::WriteWhole(out, bytes)) return Fail("cannot write " + out);
        }
        return 0;
    }
    std::fprintf(stderr, "usage: picgen palettes <out folder>\n       picgen pictures <font folder> <out folder>\n"
                         "       picgen table <font folder> <table> <out file>\n"
                         "       picgen parks <park shots folder> <out folder>\n");
    return 2;
}
