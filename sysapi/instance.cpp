#include "sysapi/instance.h"

namespace sysapi {

HINSTANCE ProgramInstance() {
    static char instance;  // only its address is used
    return reinterpret_cast<HINSTANCE>(&instance);
}

}  // namespace sysapi
