// descwrite <source> <output>: the club description file from its source,
// refused (exit status 1) when it breaks the format.
#include <cstdio>
#include <fstream>
#include <iterator>

#include "tools/descwrite/descwriter.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: descwrite <source> <output>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "descwrite: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string image = descwrite::file_image(source);
    // The check runs on the finished image, so the line numbers in its messages count the kept
    // lines, not those of the source.
    const auto problems = descwrite::check_file(image);
    for (const std::string& p : problems) std::fprintf(stderr, "%s: %s\n", argv[1], p.c_str());
    if (!problems.empty()) return 1;
    // Opened only after the check, because opening truncates: a refused source leaves an earlier
    // output as it was. Binary mode keeps the CR LF pairs unchanged.
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out.write(image.data(), static_cast<std::streamsize>(image.size()));
    // Closing flushes the buffer, so the test below catches a failed open, write or flush.
    out.close();
    if (!out) {
        std::fprintf(stderr, "descwrite: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
