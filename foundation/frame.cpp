#include "foundation/frame.h"

// Until the stadium is drawn there is no background to redraw.
void request_redraw() {}
void request_redraw_new_view() {}
