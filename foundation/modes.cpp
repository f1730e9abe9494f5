#include "foundation/modes.h"

AppGfx* gfx_app;
K3dSystem* gfx_system;
K3dDevice* gfx_device;
K3dView* gfx_view;
K3dDisplayList* gfx_display_list;
DxImageBuffer* gfx_front;
DxImageBuffer* gfx_back;
DxImageBuffer* gfx_back_save;
