// Debug text on the 80 x 25 monochrome text page.
#pragma once
#include "engine/platform/eng_types.h"

constexpr int MONO_COLS = 80;
constexpr int MONO_ROWS = 25;

void MONO_Print(const char* text);
void MONO_Clear();
EngineResult MONO_SetUp(const TagWord* tags);
void MONO_ShutDown();
EngineResult MONO_SetUpOnce(const TagWord* tags);
void MONO_ShutDownOnce();
void MONO_GetCursor(int* col, int* row);
