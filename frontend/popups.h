// Pop-ups, help and screen tasks.
#pragma once

// A message to show at the next frame (caret heading, CR line breaks), or null.
extern const char* popup_message;
