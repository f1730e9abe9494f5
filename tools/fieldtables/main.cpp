// fieldtables <pitch curves> <pose table> <tables.cpp>: writes the game's pitch
// curve and sprite reference-size tables.
#include <cstdio>

#include "tools/fieldtables/fieldtablegen.h"
#include "tools/toolfiles/toolfiles.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: fieldtables <pitch curves> <pose table> <tables.cpp>\n");
        return 2;
    }
    std::string curve_text, pose_text, error;
    // The second file is not read if the first fails, and one message names both paths, so it does
    // not tell which of them was at fault.
    if (!toolfiles::ReadText(argv[1], curve_text) || !toolfiles::ReadText(argv[2], pose_text)) {
        std::fprintf(stderr, "fieldtables: cannot read %s or %s\n", argv[1], argv[2]);
        return 1;
    }
    fieldtab::CurveSource curves;
    if (!fieldtab::ParseCurves(curve_text, curves, error)) {
        std::fprintf(stderr, "fieldtables: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    animasm::PoseTable poses;
    if (!animasm::ParsePoseTable(pose_text, poses, error)) {
        std::fprintf(stderr, "fieldtables: %s: %s\n", argv[2], error.c_str());
        return 1;
    }
    // The generated heading names these fixed paths instead of the arguments, so the text is the
    // same wherever the inputs were read from.
    const std::string out = fieldtab::EmitTables(curves, fieldtab::ReferenceSizes(poses), "data/field/pitch_curves.txt",
                                                 "data/sprites/poses.txt");
    // Writing comes last, after both inputs have parsed, so a mistake in either leaves an existing
    // output file as it was.
    if (!toolfiles::WriteText(argv[3], out)) {
        std::fprintf(stderr, "fieldtables: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
