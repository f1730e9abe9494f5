// Where the tests find the repository and the build.
#pragma once
#include <string>

namespace testenv {
std::string SourceDir();
std::string BinaryDir();
}  // namespace testenv
