/*
 * Installs the host driver, creates the device "PC:" and mounts the driver on it, stopping at the
 * first failure.
 */
#include "tools/modeprobe/io_host_volume.h"

#include "engine/platform/hostfile.h"
#include "engine/platform/io.h"

EngineResult IO_MountHostVolume() {
    IoDriverInstance* host = IO_InstallDriver(AIO_Driver);
    if (!host || IO_CreateDevice("PC:", nullptr) != ENG_OK || IO_Mount("PC:", host, nullptr) != ENG_OK)
        return ENG_ERR_FAILED;
    return ENG_OK;
}
