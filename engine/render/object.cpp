#include "engine/render/object.h"

K3dSystem* current_system = nullptr;
K3dDevice* current_device = nullptr;
