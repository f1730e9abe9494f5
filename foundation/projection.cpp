#include "foundation/projection.h"

// Until the stadium is drawn there is no 3D view to set.
void camera_build_view_matrix() {}
void camera_apply_projection() {}
void project_to_screen(int16_t, int16_t, int16_t, int16_t*, int16_t*) {}  // no view: nothing projects
