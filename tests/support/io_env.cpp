/*
 * Turns the result of StartLayers into a gtest assertion; Stop only forwards.
 */
#include "tests/support/io_env.h"

namespace ioenv {

void Start() { ASSERT_EQ(StartLayers(), ENG_OK); }

void Stop() { StopLayers(); }

}  // namespace ioenv
