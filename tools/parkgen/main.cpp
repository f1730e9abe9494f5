// parkgen <description> <game folder>: a club park's stadium database
// "sgmesh\<prefix>.dv" and wall profile "BND\<prefix>.BND".
#include <cstdio>

#include "tools/parkgen/parkgen.h"
#include "tools/toolfiles/toolfiles.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: parkgen <description> <game folder>\n");
        return 2;
    }
    std::string text, error;
    parkg::ParkDesc desc;
    if (!toolfiles::ReadText(argv[1], text)) {
        std::fprintf(stderr, "parkgen: cannot read %s\n", argv[1]);
        return 1;
    }
    if (!parkg::ParseDesc(text, desc, error) || !parkg::WritePark(desc, argv[2], error)) {
        std::fprintf(stderr, "parkgen: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    return 0;
}
