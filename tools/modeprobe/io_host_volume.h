// The host file system as volume "PC:": names under it open relative to the
// current folder.
#pragma once
#include "engine/platform/eng_types.h"

// ENG_OK, or ENG_ERR_FAILED when a step fails.
EngineResult IO_MountHostVolume();
