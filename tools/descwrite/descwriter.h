// The club description file "eng_text\teamdesc.txt": one line per team id in
// id order, each ended by CR LF; words of printable characters separated by
// single blanks, at most 63 characters each; '*' stands for a double quote.
#pragma once
#include <string>
#include <vector>

namespace descwrite {

constexpr int DESCRIPTION_LINES = 30;
constexpr size_t WORD_MAX = 63;

// The problems of one description line (1-based number), each a message; none when it is sound.
std::vector<std::string> check_line(const std::string& line, int number);
// The problems of a whole file image: line endings, the number of lines, each line.
std::vector<std::string> check_file(const std::string& bytes);
// The file image of the source's lines (ended by LF or CR LF; blank lines and
// lines starting with '#' are left out).
std::string file_image(const std::string& source);

}  // namespace descwrite
