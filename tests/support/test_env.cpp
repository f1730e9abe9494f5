/*
 * Gives the source and build folders from environment variables when set, else from the paths
 * compiled in.
 */
#include "tests/support/test_env.h"

#include <cstdlib>
#include <string>

namespace testenv {

std::string SourceDir() {
    const char* s = std::getenv("QM_SOURCE_DIR");
    return s ? s : QM_TEST_SOURCE_DIR;
}

std::string BinaryDir() {
    const char* s = std::getenv("QM_BINARY_DIR");
    return s ? s : QM_TEST_BINARY_DIR;
}

}  // namespace testenv
