// The menu engine.
#pragma once

// Clears every menu, node and frame task.
void menu_clear_all();
