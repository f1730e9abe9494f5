// Test hooks of the joystick side of sysapi: virtual sticks that SDL reports
// like real ones.
#pragma once
#include <cstdint>

namespace sysapi_test {

// Hat bits as SDL reports them.
constexpr unsigned kHatUp = 1, kHatRight = 2, kHatDown = 4, kHatLeft = 8;

// Plugs in a stick; the result names it in the calls below (-1: failed).
// Sticks with the same name are the same model.
int AttachJoystick(const char* name, int axes, int buttons, int hats);
// Axis values -32768..32767; they take effect at the next reading.
bool SetJoystickAxis(int stick, int axis, int value);
bool SetJoystickButton(int stick, int button, bool down);
bool SetJoystickHat(int stick, int hat, unsigned bits);
// Adds a controller mapping ("a:b3,b:b0,...") for the stick's model; the
// stick reads through it from its next plugging in.
bool MapJoystick(int stick, const char* mapping);
bool DetachJoystick(int stick);
void DetachAllJoysticks();

}  // namespace sysapi_test
