/*
 * Builds the description file image from an editable source and checks such an image. file_image
 * drops comments and empty lines and ends the rest with CR LF; check_file cuts an image at each LF
 * and hands the text before the CR LF to check_line. Problems are gathered as messages instead of
 * stopping at the first bad line.
 */
#include "tools/descwrite/descwriter.h"

#include <sstream>

namespace descwrite {

std::vector<std::string> check_line(const std::string& line, int number) {
    std::vector<std::string> problems;
    const std::string where = "line " + std::to_string(number) + ": ";
    if (line.empty()) problems.push_back(where + "no description");
    if (!line.empty() && (line.front() == ' ' || line.back() == ' '))
        problems.push_back(where + "a blank at its start or end");
    if (line.find("  ") != std::string::npos) problems.push_back(where + "two blanks in a row");
    size_t word = 0;
    // word counts the characters since the last blank. Testing for equality reports a long word
    // once, at its 64th character.
    for (char c : line) {
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E || c == '"') {
            problems.push_back(where + "a character outside printable ASCII (or a double quote: write '*')");
            // Ends the scan, so a line gets one message for bad characters and the words after it
            // are not measured.
            break;
        }
        word = c == ' ' ? 0 : word + 1;
        if (word == WORD_MAX + 1) problems.push_back(where + "a word longer than 63 characters");
    }
    return problems;
}

std::vector<std::string> check_file(const std::string& bytes) {
    std::vector<std::string> problems;
    int number = 0;
    size_t start = 0;
    while (start < bytes.size()) {
        const size_t lf = bytes.find('\n', start);
        ++number;
        if (lf == std::string::npos) {
            problems.push_back("line " + std::to_string(number) + ": not ended by CR LF");
            break;
        }
        // The empty case is tested first, so bytes[lf - 1] is read only within the current line.
        if (lf == start || bytes[lf - 1] != '\r') {
            problems.push_back("line " + std::to_string(number) + ": not ended by CR LF");
        } else {
            const std::vector<std::string> p = check_line(bytes.substr(start, lf - 1 - start), number);
            problems.insert(problems.end(), p.begin(), p.end());
        }
        start = lf + 1;
    }
    // An unended last line is counted too.
    if (number != DESCRIPTION_LINES)
        problems.push_back(std::to_string(number) + " lines, not " + std::to_string(DESCRIPTION_LINES));
    return problems;
}

std::string file_image(const std::string& source) {
    std::istringstream in(source);
    std::string line, image;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // A line of blanks alone is not empty here, so it is kept and check_line reports it. '#'
        // counts only in the first column.
        if (line.empty() || line.front() == '#') continue;
        image += line + "\r\n";
    }
    return image;
}

}  // namespace descwrite
