// Internal to sysapi: how a command line becomes a child's argument vector.
#pragma once
#include <string>
#include <vector>

namespace sysapi {

// Splits a command line as the C runtime of the original platform does: blanks
// and tabs separate arguments; the first one (the program) takes quotes only as
// grouping; in the others double quotes group, "" inside a quoted part is a
// literal quote, and backslashes are literal unless they run into a quote
// (2n backslashes + quote: n backslashes and a grouping quote; 2n+1: n
// backslashes and a literal quote).
std::vector<std::string> SplitCommandLine(const char* line);

}  // namespace sysapi
