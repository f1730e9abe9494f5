// bndwrite <points> <output.BND>: a ballpark wall profile from a list of fence points.
#include <cstdio>

#include "tools/bndwrite/bndwriter.h"
#include "tools/toolfiles/toolfiles.h"

// Exit status 2 means wrong usage, 1 a failed step and 0 a written profile.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bndwrite <points> <output.BND>\n");
        return 2;
    }
    std::string text;
    if (!toolfiles::ReadText(argv[1], text)) {
        std::fprintf(stderr, "bndwrite: cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<bndw::Point> points;
    BndProfile profile;
    std::string error;
    // The steps run left to right and stop at the first failure, so error holds that step's
    // message and nothing is written from a bad list.
    if (!bndw::ParsePoints(text, points, error) || !bndw::BuildProfile(points, profile, error) ||
        !bndw::WriteFile(argv[2], profile, error)) {
        std::fprintf(stderr, "bndwrite: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    return 0;
}
