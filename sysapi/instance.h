// The program's instance handle (there is one module: the program).
#pragma once
#include "sysapi/win_types.h"

namespace sysapi {
HINSTANCE ProgramInstance();
}
