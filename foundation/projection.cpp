#include "foundation/projection.h"

// Until the stadium is drawn there is no 3D view to set.
void camera_build_view_matrix() {}
void camera_apply_projection() {}
