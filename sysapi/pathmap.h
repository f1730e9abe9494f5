// Windows-style file names on the Linux file system: '\' becomes '/', and each
// name component is matched case-insensitively against what exists.
#pragma once
#include <string>

namespace sysapi {

// Maps `name` (relative to the current folder, or absolute) to a host path.
// Components that exist are replaced by their real spelling; the first one that
// does not exist and everything after it are kept as given (so a file can be
// created). Returns false for an empty name.
bool MapPath(const char* name, std::string& out);

}  // namespace sysapi
