// The match frame: redraws of the 3D background.
#pragma once

// The 3D background is drawn again at the next frame.
void request_redraw();
// The same, after the view matrix is rebuilt from the drawn camera.
void request_redraw_new_view();
