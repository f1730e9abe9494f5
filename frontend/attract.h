// The attract sequence: the demonstration games and pictures between the menus.
#pragma once

// Runs the whole sequence and returns when a key ends it.
void run_attract_sequence();
