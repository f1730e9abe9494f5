// The animation player over the built-in scripts: every script against the
// table it was written from, played at 1 and at 7 ticks a frame; the telling
// rows byte for byte; restarts, switches, stops, damaged indices and lengths.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <set>
#include <utility>
#include <vector>

#include "foundation/sprites.h"
#include "match/game_frame.h"
#include "onfield/anim.h"
#include "onfield/animfile.h"
#include "onfield/events.h"

namespace {

// How an event reaches the game: NOW is in the current list alone, BOTH is in the current and the
// next list, and RET is handed back as the return value of the call.
enum Kind { NOW, BOTH, RET };
// One command pair from the start of a script: the code that selects the command, then its
// operand.
struct Header {
    uint8_t code, value;
};
// The tick is the sum of the frame lengths that stand before the event in the script, so an event
// ahead of the first frame has tick 0 and fires in anim_start.
struct Event {
    Kind kind;
    int16_t event, tick;
};
// One row: header commands, frame pairs, ticks (the last looping pair once),
// events with the ticks at which they fire, loop marks, how it ends.
struct Row {
    int animation;
    std::vector<Header> header;
    // A frame pair of 0 ticks still counts as a frame, which is why rows such as 56 have one frame
    // and no ticks.
    int frames, ticks;
    std::vector<Event> events;
    // Ticks at which the two loop marks stand, or -1 in both when the script does not have the
    // pair of them.
    int loop_from, loop_to;
    // ANIM_BACK or ANIM_GOTO, the code of the script's last pair.
    uint8_t end;
    // For ANIM_BACK the number of pairs to step back, for ANIM_GOTO the animation to switch to.
    int end_value;
};

// The rows must stay in animation order without gaps, because Expected looks up the target of an
// ANIM_GOTO by its position here.
const std::vector<Row>& Rows() {
    // Row 8 shows how the numbers arise. Its script has two frames of 1 tick, event 117, two more
    // frames, event 116 and a last frame, so the events fall at ticks 2 and 4 and the total is 5.
    // Going back 2 pairs from the end lands on event 116, which therefore repeats with each loop.
    static const std::vector<Row> rows = {
    {0, {{ANIM_SET, 17}}, 4, 8, {}, -1, -1, ANIM_BACK, 4},
    {1, {{ANIM_SET, 17}}, 2, 5, {{RET, 68, 3}}, -1, -1, ANIM_GOTO, 0},
    {2, {{ANIM_OPCODE, 1}}, 2, 4, {}, -1, -1, ANIM_BACK, 1},
    {3, {{ANIM_OPCODE, 1}}, 12, 14, {{BOTH, 68, 13}}, -1, -1, ANIM_BACK, 1},
    {4, {{ANIM_OPCODE, 1}}, 12, 14, {{BOTH, 68, 13}}, -1, -1, ANIM_BACK, 1},
    {5, {{ANIM_OPCODE, 1}}, 12, 14, {{BOTH, 68, 13}}, -1, -1, ANIM_BACK, 1},
    {6, {{ANIM_OPCODE, 1}}, 7, 17, {{BOTH, 114, 16}}, -1, -1, ANIM_BACK, 1},
    {7, {{ANIM_OPCODE, 1}}, 6, 6, {{BOTH, 115, 5}}, -1, -1, ANIM_BACK, 1},
    {8, {{ANIM_OPCODE, 1}}, 5, 5, {{BOTH, 117, 2}, {BOTH, 116, 4}}, -1, -1, ANIM_BACK, 2},
    {9, {{ANIM_OPCODE, 1}}, 2, 3, {}, -1, -1, ANIM_BACK, 1},
    {10, {{ANIM_OPCODE, 1}}, 1, 2, {}, -1, -1, ANIM_GOTO, 8},
    {11, {{ANIM_OPCODE, 1}}, 2, 3, {}, -1, -1, ANIM_BACK, 1},
    {12, {{ANIM_OPCODE, 1}}, 2, 3, {}, -1, -1, ANIM_BACK, 1},
    {13, {{ANIM_OPCODE, 1}}, 1, 2, {}, -1, -1, ANIM_GOTO, 8},
    {14, {{ANIM_OPCODE, 1}}, 2, 3, {}, -1, -1, ANIM_BACK, 1},
    {15, {{ANIM_OPCODE, 1}}, 1, 1, {}, -1, -1, ANIM_BACK, 1},
    {16, {{ANIM_OPCODE, 1}}, 3, 8, {{BOTH, 118, 7}}, -1, -1, ANIM_BACK, 1},
    {17, {{ANIM_OPCODE, 1}}, 10, 52, {{BOTH, 119, 51}}, -1, -1, ANIM_BACK, 1},
    {18, {{ANIM_OPCODE, 1}, {ANIM_SET, 25}}, 10, 19, {{BOTH, 145, 18}}, -1, -1, ANIM_BACK, 2},
    {19, {{ANIM_OPCODE, 1}, {ANIM_SET, 25}}, 10, 19, {{BOTH, 145, 18}}, -1, -1, ANIM_BACK, 2},
    {20, {{ANIM_OPCODE, 1}}, 6, 14, {{BOTH, 122, 13}}, -1, -1, ANIM_BACK, 1},
    {21, {{ANIM_GROUPS, 7}}, 7, 14, {}, -1, -1, ANIM_BACK, 7},
    {22, {{ANIM_OPCODE, 1}, {ANIM_SET, 26}}, 10, 20, {{BOTH, 71, 5}, {BOTH, 68, 11}}, -1, -1, ANIM_BACK, 1},
    {23, {{ANIM_OPCODE, 1}}, 1, 1, {}, -1, -1, ANIM_BACK, 1},
    {24, {{ANIM_OPCODE, 1}, {ANIM_GROUPS, 4}}, 4, 8, {}, -1, -1, ANIM_BACK, 1},
    {25, {{ANIM_OPCODE, 1}}, 6, 6, {{BOTH, 70, 0}, {BOTH, 69, 5}}, -1, -1, ANIM_BACK, 1},
    {26, {{ANIM_SET, 20}}, 4, 34, {{BOTH, 104, 25}}, -1, -1, ANIM_BACK, 1},
    {27, {{ANIM_SET, 20}}, 4, 34, {{BOTH, 104, 25}}, -1, -1, ANIM_BACK, 1},
    {28, {{ANIM_SET, 20}}, 4, 34, {{BOTH, 104, 25}}, -1, -1, ANIM_BACK, 1},
    {29, {{ANIM_SET, 20}}, 4, 34, {{BOTH, 104, 25}}, -1, -1, ANIM_BACK, 1},
    {30, {{ANIM_OPCODE, 1}}, 18, 42, {}, -1, -1, ANIM_GOTO, 25},
    {31, {{ANIM_OPCODE, 1}}, 16, 50, {{BOTH, 106, 3}, {BOTH, 107, 49}}, 0, 3, ANIM_BACK, 1},
    {32, {}, 8, 16, {}, -1, -1, ANIM_GOTO, 34},
    {33, {{ANIM_OPCODE, 1}}, 8, 20, {}, -1, -1, ANIM_BACK, 1},
    {34, {{ANIM_OPCODE, 1}}, 12, 24, {{BOTH, 175, 12}}, -1, -1, ANIM_GOTO, 25},
    {35, {{ANIM_OPCODE, 1}}, 6, 59, {{BOTH, 112, 50}}, -1, -1, ANIM_BACK, 1},
    {36, {{ANIM_OPCODE, 1}}, 7, 29, {{BOTH, 111, 20}}, -1, -1, ANIM_BACK, 1},
    {37, {{ANIM_OPCODE, 1}, {ANIM_GROUPS, 2}}, 7, 57, {{BOTH, 112, 48}}, -1, -1, ANIM_BACK, 1},
    {38, {{ANIM_OPCODE, 1}, {ANIM_GROUPS, 2}}, 7, 57, {{BOTH, 112, 48}}, -1, -1, ANIM_BACK, 1},
    {39, {{ANIM_OPCODE, 1}, {ANIM_GROUPS, 2}}, 7, 33, {{BOTH, 112, 24}}, -1, -1, ANIM_BACK, 1},
    {40, {{ANIM_OPCODE, 1}, {ANIM_GROUPS, 2}}, 7, 27, {{BOTH, 112, 18}}, -1, -1, ANIM_BACK, 1},
    {41, {{ANIM_OPCODE, 1}, {ANIM_GROUPS, 2}}, 6, 24, {}, -1, -1, ANIM_GOTO, 30},
    {42, {{ANIM_OPCODE, 1}, {ANIM_GROUPS, 2}}, 6, 18, {}, -1, -1, ANIM_GOTO, 30},
    {43, {{ANIM_OPCODE, 1}, {ANIM_GROUPS, 2}}, 3, 40, {{BOTH, 113, 31}}, -1, -1, ANIM_BACK, 1},
    {44, {{ANIM_OPCODE, 1}, {ANIM_GROUPS, 2}}, 3, 40, {{BOTH, 113, 31}}, -1, -1, ANIM_BACK, 1},
    {45, {{ANIM_OPCODE, 9}, {ANIM_GROUPS, 1}}, 1, 1, {}, -1, -1, ANIM_BACK, 1},
    {46, {{ANIM_OPCODE, 9}, {ANIM_GROUPS, 3}}, 3, 9, {{BOTH, 123, 9}}, -1, -1, ANIM_GOTO, 48},
    {47, {{ANIM_OPCODE, 9}, {ANIM_GROUPS, 3}}, 3, 9, {{BOTH, 123, 9}}, -1, -1, ANIM_GOTO, 48},
    {48, {{ANIM_OPCODE, 5}, {ANIM_GROUPS, 7}}, 7, 14, {}, -1, -1, ANIM_BACK, 7},
    {49, {{ANIM_OPCODE, 9}, {ANIM_GROUPS, 2}, {ANIM_GROUPS, 1}}, 4, 12, {}, -1, -1, ANIM_BACK, 5},
    {50, {{ANIM_OPCODE, 9}, {ANIM_GROUPS, 2}, {ANIM_GROUPS, 1}}, 4, 12, {}, -1, -1, ANIM_BACK, 5},
    {51, {{ANIM_OPCODE, 9}, {ANIM_GROUPS, 3}}, 3, 6, {}, -1, -1, ANIM_GOTO, 45},
    {52, {{ANIM_OPCODE, 9}, {ANIM_GROUPS, 3}}, 3, 6, {}, -1, -1, ANIM_GOTO, 45},
    {53, {{ANIM_OPCODE, 9}, {ANIM_GROUPS, 4}}, 4, 4, {}, -1, -1, ANIM_GOTO, 45},
    {54, {{ANIM_OPCODE, 5}, {ANIM_GROUPS, 6}}, 6, 19, {{NOW, 125, 6}, {BOTH, 124, 10}}, 0, 6, ANIM_BACK, 1},
    {55, {{ANIM_OPCODE, 5}, {ANIM_GROUPS, 5}, {ANIM_OPCODE, 9}, {ANIM_GROUPS, 4}}, 14, 29, {{NOW, 125, 10}, {BOTH, 124, 20}}, 0, 10, ANIM_BACK, 1},
    {56, {}, 1, 0, {}, -1, -1, ANIM_BACK, 1},
    {57, {{ANIM_OPCODE, 10}, {ANIM_GROUPS, 7}}, 7, 14, {}, -1, -1, ANIM_BACK, 7},
    {58, {{ANIM_OPCODE, 10}, {ANIM_GROUPS, 1}}, 1, 1, {}, -1, -1, ANIM_BACK, 1},
    {59, {}, 0, 0, {}, -1, -1, ANIM_GOTO, 57},
    {60, {{ANIM_OPCODE, 10}, {ANIM_GROUPS, 5}}, 6, 21, {{BOTH, 126, 10}, {BOTH, 127, 12}}, -1, -1, ANIM_BACK, 1},
    {61, {{ANIM_OPCODE, 10}, {ANIM_GROUPS, 4}}, 6, 20, {{BOTH, 106, 8}, {BOTH, 73, 11}}, 0, 8, ANIM_BACK, 1},
    {62, {{ANIM_OPCODE, 10}, {ANIM_GROUPS, 6}}, 8, 24, {{BOTH, 106, 7}, {BOTH, 73, 15}}, 0, 7, ANIM_BACK, 1},
    {63, {{ANIM_OPCODE, 10}, {ANIM_GROUPS, 2}}, 3, 16, {{BOTH, 106, 3}, {BOTH, 73, 6}}, -1, -1, ANIM_BACK, 1},
    {64, {{ANIM_OPCODE, 10}, {ANIM_GROUPS, 5}}, 11, 22, {{BOTH, 129, 1}, {BOTH, 129, 2}, {BOTH, 129, 3}, {BOTH, 129, 4}, {BOTH, 129, 6}, {BOTH, 129, 8}, {BOTH, 129, 10}, {NOW, 128, 13}}, 0, 10, ANIM_BACK, 1},
    {65, {{ANIM_OPCODE, 10}, {ANIM_GROUPS, 5}}, 7, 10, {{BOTH, 129, 1}, {BOTH, 129, 2}, {BOTH, 129, 3}, {BOTH, 129, 4}, {NOW, 125, 9}}, 0, 4, ANIM_GOTO, 66},
    {66, {{ANIM_OPCODE, 10}, {ANIM_GROUPS, 4}}, 4, 21, {{NOW, 128, 12}}, -1, -1, ANIM_BACK, 1},
    {67, {{ANIM_OPCODE, 10}, {ANIM_GROUPS, 3}}, 9, 19, {{BOTH, 130, 3}, {BOTH, 130, 4}, {BOTH, 130, 5}, {BOTH, 130, 6}, {BOTH, 130, 7}, {BOTH, 130, 8}, {BOTH, 131, 10}}, 0, 7, ANIM_BACK, 1},
    {68, {{ANIM_GROUPS, 7}}, 7, 14, {}, -1, -1, ANIM_BACK, 7},
    {69, {{ANIM_GROUPS, 7}}, 7, 14, {}, -1, -1, ANIM_BACK, 7},
    {70, {{ANIM_OPCODE, 10}, {ANIM_GROUPS, 4}}, 5, 16, {{BOTH, 126, 2}, {BOTH, 127, 7}}, -1, -1, ANIM_BACK, 1},
    {71, {{ANIM_OPCODE, 10}, {ANIM_GROUPS, 5}}, 7, 19, {{BOTH, 106, 8}, {BOTH, 73, 10}}, 0, 8, ANIM_BACK, 1},
    {72, {{ANIM_GROUPS, 3}}, 3, 6, {}, -1, -1, ANIM_BACK, 1},
    {73, {{ANIM_GROUPS, 4}, {ANIM_GROUPS, 5}}, 10, 34, {{BOTH, 106, 16}, {BOTH, 73, 25}}, 0, 16, ANIM_BACK, 1},
    {74, {}, 1, 0, {}, -1, -1, ANIM_BACK, 1},
    {75, {}, 1, 0, {}, -1, -1, ANIM_BACK, 1},
    {76, {{ANIM_GROUPS, 5}}, 6, 23, {{BOTH, 106, 8}, {NOW, 125, 10}, {BOTH, 73, 14}}, 0, 8, ANIM_BACK, 1},
    {77, {}, 1, 0, {}, -1, -1, ANIM_BACK, 1},
    {78, {{ANIM_OPCODE, 2}, {ANIM_GROUPS, 1}}, 2, 3, {{BOTH, 136, 2}}, -1, -1, ANIM_BACK, 1},
    {79, {{ANIM_OPCODE, 1}, {ANIM_GROUPS, 1}, {ANIM_SET, 40}}, 1, 1, {{BOTH, 136, 0}}, -1, -1, ANIM_BACK, 1},
    {80, {{ANIM_OPCODE, 2}, {ANIM_GROUPS, 4}}, 4, 15, {}, -1, -1, ANIM_GOTO, 78},
    {81, {{ANIM_OPCODE, 2}, {ANIM_GROUPS, 4}}, 6, 12, {}, -1, -1, ANIM_GOTO, 78},
    {82, {{ANIM_OPCODE, 2}, {ANIM_GROUPS, 3}}, 3, 12, {}, -1, -1, ANIM_GOTO, 78},
    {83, {{ANIM_OPCODE, 2}, {ANIM_GROUPS, 3}}, 3, 12, {}, -1, -1, ANIM_GOTO, 78},
    {84, {{ANIM_OPCODE, 1}, {ANIM_GROUPS, 5}, {ANIM_OPCODE, 1}, {ANIM_GROUPS, 1}}, 5, 15, {{BOTH, 136, 14}}, -1, -1, ANIM_BACK, 1},
    {85, {{ANIM_OPCODE, 1}, {ANIM_GROUPS, 5}}, 5, 13, {}, -1, -1, ANIM_GOTO, 79},
    {86, {{ANIM_OPCODE, 1}, {ANIM_GROUPS, 8}}, 8, 24, {}, -1, -1, ANIM_GOTO, 79},
    {87, {{ANIM_OPCODE, 1}, {ANIM_GROUPS, 5}}, 5, 16, {}, -1, -1, ANIM_GOTO, 79},
    {88, {{ANIM_OPCODE, 10}, {ANIM_GROUPS, 4}}, 8, 18, {{BOTH, 130, 3}, {BOTH, 130, 4}, {BOTH, 130, 5}, {BOTH, 130, 6}, {BOTH, 130, 7}, {BOTH, 131, 9}}, 0, 7, ANIM_BACK, 1},
    {89, {{ANIM_OPCODE, 1}, {ANIM_GROUPS, 4}, {ANIM_SET, 44}}, 4, 8, {}, -1, -1, ANIM_BACK, 1},
    {90, {{ANIM_OPCODE, 1}, {ANIM_GROUPS, 12}}, 13, 33, {{BOTH, 135, 24}}, -1, -1, ANIM_BACK, 1},
    {91, {{ANIM_OPCODE, 1}, {ANIM_SET, 41}, {ANIM_GROUPS, 1}}, 1, 1, {}, -1, -1, ANIM_BACK, 1},
    {92, {{ANIM_OPCODE, 1}, {ANIM_GROUPS, 5}, {ANIM_SET, 41}}, 5, 20, {}, -1, -1, ANIM_GOTO, 95},
    {93, {{ANIM_OPCODE, 1}, {ANIM_GROUPS, 3}, {ANIM_SET, 41}}, 3, 9, {}, -1, -1, ANIM_GOTO, 94},
    {94, {{ANIM_OPCODE, 1}, {ANIM_GROUPS, 1}, {ANIM_SET, 41}}, 1, 1, {}, -1, -1, ANIM_BACK, 1},
    {95, {{ANIM_OPCODE, 1}, {ANIM_GROUPS, 2}, {ANIM_SET, 41}}, 6, 16, {}, -1, -1, ANIM_GOTO, 93},
    {96, {{ANIM_OPCODE, 1}, {ANIM_GROUPS, 7}, {ANIM_SET, 41}}, 7, 16, {{BOTH, 126, 14}, {BOTH, 127, 16}}, -1, -1, ANIM_GOTO, 94},
    {97, {{ANIM_OPCODE, 10}, {ANIM_GROUPS, 5}, {ANIM_SET, 43}}, 5, 12, {{BOTH, 126, 8}, {BOTH, 127, 12}}, -1, -1, ANIM_GOTO, 94},
    {98, {}, 1, 0, {}, -1, -1, ANIM_BACK, 1},
    {99, {}, 1, 0, {}, -1, -1, ANIM_BACK, 1},
    {100, {{ANIM_OPCODE, 1}, {ANIM_SET, 41}, {ANIM_GROUPS, 3}}, 7, 26, {{BOTH, 142, 8}, {BOTH, 73, 17}}, 0, 8, ANIM_BACK, 1},
    {101, {}, 1, 0, {}, -1, -1, ANIM_BACK, 1},
    {102, {{ANIM_OPCODE, 10}, {ANIM_GROUPS, 7}}, 7, 7, {}, -1, -1, ANIM_BACK, 7},
    {103, {{ANIM_OPCODE, 1}, {ANIM_GROUPS, 10}, {ANIM_SET, 45}}, 19, 85, {{BOTH, 112, 76}}, -1, -1, ANIM_BACK, 1},
    {104, {{ANIM_OPCODE, 1}, {ANIM_GROUPS, 4}, {ANIM_SET, 45}}, 12, 42, {{BOTH, 112, 33}}, -1, -1, ANIM_BACK, 1},
    {105, {{ANIM_OPCODE, 1}, {ANIM_GROUPS, 4}, {ANIM_SET, 46}}, 10, 48, {{BOTH, 112, 39}}, -1, -1, ANIM_BACK, 1},
    {106, {{ANIM_OPCODE, 1}, {ANIM_GROUPS, 8}, {ANIM_SET, 46}}, 18, 83, {{BOTH, 112, 74}}, -1, -1, ANIM_BACK, 1},
    {107, {{ANIM_OPCODE, 1}, {ANIM_GROUPS, 5}, {ANIM_SET, 47}}, 14, 61, {{BOTH, 112, 52}}, -1, -1, ANIM_BACK, 1},
    {108, {{ANIM_OPCODE, 1}, {ANIM_GROUPS, 4}, {ANIM_SET, 47}}, 12, 47, {{BOTH, 112, 38}}, -1, -1, ANIM_BACK, 1},
    {109, {{ANIM_OPCODE, 1}, {ANIM_GROUPS, 4}, {ANIM_SET, 48}}, 8, 37, {{BOTH, 112, 28}}, -1, -1, ANIM_BACK, 1},
    {110, {{ANIM_OPCODE, 1}, {ANIM_GROUPS, 6}, {ANIM_SET, 48}}, 11, 62, {{BOTH, 112, 53}}, -1, -1, ANIM_BACK, 1},
    {111, {{ANIM_OPCODE, 1}, {ANIM_SET, 60}}, 10, 19, {{BOTH, 145, 18}}, -1, -1, ANIM_BACK, 2},
    {112, {{ANIM_OPCODE, 1}, {ANIM_SET, 60}}, 8, 28, {{BOTH, 145, 27}}, -1, -1, ANIM_BACK, 2},
    {113, {{ANIM_OPCODE, 1}, {ANIM_SET, 63}}, 10, 20, {{BOTH, 145, 19}}, -1, -1, ANIM_BACK, 2},
    {114, {{ANIM_OPCODE, 1}, {ANIM_SET, 63}}, 6, 21, {{BOTH, 145, 20}}, -1, -1, ANIM_BACK, 2},
    {115, {{ANIM_OPCODE, 1}, {ANIM_SET, 66}}, 7, 19, {{BOTH, 145, 18}}, -1, -1, ANIM_BACK, 2},
    {116, {{ANIM_OPCODE, 1}, {ANIM_SET, 66}}, 8, 22, {{BOTH, 145, 21}}, -1, -1, ANIM_BACK, 2},
    {117, {{ANIM_SET, 70}, {ANIM_OPCODE, 26}}, 8, 16, {}, -1, -1, ANIM_BACK, 8},
    {118, {{ANIM_SET, 70}, {ANIM_OPCODE, 26}}, 1, 2, {}, -1, -1, ANIM_BACK, 1},
    {119, {}, 8, 16, {}, -1, -1, ANIM_BACK, 8},
    {120, {{ANIM_OPCODE, 1}}, 2, 4, {{BOTH, 114, 2}}, -1, -1, ANIM_BACK, 1},
    {121, {{ANIM_OPCODE, 9}, {ANIM_GROUPS, 3}}, 3, 9, {}, 0, 9, ANIM_GOTO, 46},
    {122, {{ANIM_OPCODE, 9}, {ANIM_GROUPS, 3}}, 3, 9, {}, 0, 9, ANIM_GOTO, 47},
    {123, {{ANIM_SET, 17}}, 30, 30, {}, -1, -1, ANIM_BACK, 30},
    {124, {{ANIM_OPCODE, 10}, {ANIM_GROUPS, 6}}, 8, 29, {{BOTH, 106, 12}, {BOTH, 73, 20}}, 0, 12, ANIM_BACK, 1},
    {125, {{ANIM_OPCODE, 10}, {ANIM_GROUPS, 6}}, 8, 35, {{BOTH, 106, 18}, {BOTH, 73, 26}}, 0, 18, ANIM_BACK, 1},
    {126, {{ANIM_OPCODE, 1}}, 16, 50, {{BOTH, 106, 6}, {BOTH, 107, 49}}, 0, 6, ANIM_BACK, 1},
    {127, {{ANIM_OPCODE, 1}}, 16, 50, {{BOTH, 106, 12}, {BOTH, 107, 49}}, 0, 12, ANIM_BACK, 1},
    {128, {{ANIM_OPCODE, 1}}, 16, 45, {{BOTH, 106, 16}, {BOTH, 107, 44}}, 0, 16, ANIM_BACK, 1},
    {129, {{ANIM_GROUPS, 5}}, 7, 18, {{BOTH, 106, 7}, {BOTH, 73, 9}}, 0, 7, ANIM_BACK, 1},
    {130, {{ANIM_GROUPS, 5}}, 7, 18, {{BOTH, 106, 7}, {BOTH, 73, 9}}, 0, 7, ANIM_BACK, 1},
    };
    return rows;
}

// Scripts lie one after another in a single array and the span gives the start. Byte 0 is a tick
// count or a command code, byte 1 the pose or operand. The index is not checked, so callers keep
// it below the span's `pairs`.
const uint8_t* Pair(int animation, int i) { return anim_script_pairs[anim_scripts[animation].first_pair + i]; }

using Seen = std::set<std::pair<int, int>>;  // (kind, event)

// What one call posted or returned; the lists are emptied for the next.
Seen Collect(int16_t returned) {
    // A set, so an event posted several times in one call counts once: animation 64 at 7 ticks a
    // call posts event 129 at ticks 1, 2, 3, 4 and 6, and one entry remains.
    Seen seen;
    // The low bit of `current` picks the list of this frame; the other one is the list of the
    // next.
    const GameEvent* now = game_events.list[game_events.current & 1];
    const GameEvent* next = game_events.list[(game_events.current & 1) ^ 1];
    for (int i = 0; i < game_events.count_now; ++i) {
        // The search starts from the current list, so an event found in the next list alone is not
        // reported.
        const bool both = std::find(next, next + game_events.count_next, now[i]) != next + game_events.count_next;
        seen.insert({both ? BOTH : NOW, now[i]});
    }
    // Drops the return values that are not events. The stop code is compared as a byte because
    // that is how anim_advance hands it on.
    if (returned >= 0 && returned != ANIM_NO_EVENT && returned != static_cast<uint8_t>(ANIM_READ_STOP))
        seen.insert({RET, returned});
    reset_event_lists();
    return seen;
}

// The events of a row by the call in which they fire at `step` ticks a call,
// through `calls` calls (call 0 is the start).
std::vector<Seen> Expected(const Row& r, int step, int calls) {
    // One slot more than `calls`, since slot 0 belongs to anim_start.
    std::vector<Seen> out(calls + 1);
    // A copy, because the events of a following script may be added to it.
    std::vector<Event> events = r.events;
    // Row 30 ends after 42 ticks by going to 25, whose event 70 stands at tick 0, so event 70 is
    // also expected at tick 42.
    if (r.end == ANIM_GOTO)  // the next script's events of its first tick come with the switch
        for (const Event& e : Rows()[r.end_value].events)
            if (e.tick == 0) events.push_back({e.kind, e.event, static_cast<int16_t>(r.ticks)});
    for (const Event& e : events) {
        // Rounds up to the first call that has played the tick. At 7 ticks a call, tick 13 gives
        // 19 / 7 = 2 and tick 0 gives 6 / 7 = 0, the start itself.
        const int call = (e.tick + step - 1) / step;
        // Events due after the last call that is played are left out, such as tick 13 of row 3 at
        // 7 ticks a call, where one call is made.
        if (call <= calls) out[call].insert({e.kind, e.event});
    }
    return out;
}

// The event lists and physics_step are globals shared by the tests, so the lists are reset before
// each test and the steps after it.
class Anim : public ::testing::Test {
protected:
    void SetUp() override { reset_event_lists(); }
    void TearDown() override { reset_sim_steps(); }
};

TEST_F(Anim, EveryScriptAsItsTableRowSays) {
    // Animations 0 to 130. The size is checked first because the rows are also used as an index.
    ASSERT_EQ(Rows().size(), 131u);
    for (const Row& r : Rows()) {
        SCOPED_TRACE(r.animation);
        const AnimScriptSpan& span = anim_scripts[r.animation];
        int frames = 0, ticks = 0, i = 0;
        // Codes above ANIM_MAX_TICKS are commands, so this walk covers what stands before the
        // first frame. Until it ends, `frames` counts header commands and not frames.
        for (; i < span.pairs && Pair(r.animation, i)[0] > ANIM_MAX_TICKS; ++i) {
            const uint8_t a = Pair(r.animation, i)[0];
            // Loop marks and events may also stand before the first frame, as the mark in
            // animation 54 and event 70 in animation 25 do; they are passed over here.
            if (a == ANIM_SET || a == ANIM_OPCODE || a == ANIM_GROUPS) {
                // Stops the test before a script with more header commands than its row would
                // index past the row's list.
                ASSERT_LT(frames, static_cast<int>(r.header.size()));
                EXPECT_EQ(a, r.header[frames].code);
                EXPECT_EQ(Pair(r.animation, i)[1], r.header[frames].value);
                ++frames;
            }
        }
        EXPECT_EQ(frames, static_cast<int>(r.header.size())) << "header commands";
        frames = 0;
        // The second walk takes in the whole script, since events and marks also stand between
        // frames.
        for (i = 0; i < span.pairs; ++i)
            if (Pair(r.animation, i)[0] <= ANIM_MAX_TICKS) ++frames, ticks += Pair(r.animation, i)[0];
        EXPECT_EQ(frames, r.frames);
        EXPECT_EQ(ticks, r.ticks);
        EXPECT_EQ(Pair(r.animation, span.pairs - 1)[0], r.end);
        EXPECT_EQ(Pair(r.animation, span.pairs - 1)[1], r.end_value);
        // With both marks the duration is the distance between them, otherwise the whole script: 3
        // for row 31, although its frames add up to 50, and 14 for row 3.
        EXPECT_EQ(anim_duration(static_cast<uint8_t>(r.animation)),
                  r.loop_from >= 0 ? r.loop_to - r.loop_from : r.ticks);

        // One tick a call tests the exact tick of an event; seven make a single call run through
        // several frames and gather their events.
        for (int step : {1, 7}) {
            SCOPED_TRACE(step);
            // anim_advance is given no tick count; the number of ticks it plays is set through
            // this global.
            physics_step = {static_cast<int16_t>(step), 0, static_cast<int16_t>(step), 0};
            // A back row reposts its looping events once its ticks are played: stop before.
            const int limit = r.end == ANIM_BACK ? r.ticks - 1 : r.ticks;
            // Row 56 has no ticks and ends with ANIM_BACK, so its limit is -1. Without the max, a
            // step of 1 would give -1 calls and an empty list, and expected[0] below would not
            // exist.
            const int calls = std::max(0, limit) / step;
            const std::vector<Seen> expected = Expected(r, step, calls);
            // ANIM_NONE marks the sequence as playing nothing. Left on the same animation,
            // anim_start would answer ANIM_UNCHANGED instead of starting it.
            ActorSequence seq{ANIM_NONE, 0, 0, 0, 0, 0, 0};
            // The start is checked too, because it reads up to the first frame and so fires the
            // events of tick 0.
            EXPECT_EQ(Collect(anim_start(static_cast<uint8_t>(r.animation), &seq, 0)), expected[0]) << "start";
            for (int c = 1; c <= calls; ++c) EXPECT_EQ(Collect(anim_advance(&seq)), expected[c]) << "call " << c;
        }
    }
}

TEST_F(Anim, TellingRowsByteForByte) {
    struct Telling {
        int animation;
        std::vector<std::pair<int, int>> pairs;
    };
    // In animation 3 nine frames of 1 tick and two of 2 make 13 ticks before event 68, and the
    // last frame makes 14, as in its row. In animation 54 the marks 245 and 244 enclose three
    // frames of 2 ticks, hence its loop from 0 to 6; event 125 follows at tick 6 and event 124 at
    // tick 10.
    const Telling rows[] = {
        {3, {{249, 1}, {1, 25}, {1, 26}, {1, 27}, {1, 28}, {1, 29}, {1, 30}, {1, 31}, {1, 32}, {1, 33}, {2, 34},
             {2, 35}, {247, 68}, {1, 35}, {253, 1}}},
        {8, {{249, 1}, {1, 47}, {1, 46}, {247, 117}, {1, 45}, {1, 44}, {247, 116}, {1, 44}, {253, 2}}},
        {25, {{249, 1}, {247, 70}, {1, 44}, {1, 45}, {1, 46}, {1, 47}, {1, 48}, {247, 69}, {1, 48}, {253, 1}}},
        {54, {{249, 5}, {248, 6}, {245, 0}, {2, 120}, {2, 121}, {2, 122}, {244, 0}, {242, 125}, {2, 123}, {2, 124},
              {247, 124}, {9, 125}, {253, 1}}},
        {117, {{255, 70}, {249, 26}, {2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}, {2, 6}, {2, 7}, {253, 8}}},
    };
    for (const Telling& t : rows) {
        const AnimScriptSpan& span = anim_scripts[t.animation];
        // A shorter script would make the loop read into the one stored after it, so a wrong
        // length ends the test.
        ASSERT_EQ(span.pairs, t.pairs.size()) << t.animation;
        for (size_t i = 0; i < t.pairs.size(); ++i) {
            EXPECT_EQ(Pair(t.animation, static_cast<int>(i))[0], t.pairs[i].first) << t.animation << " pair " << i;
            // For the two loop marks the code alone is compared; their second byte is left free.
            if (t.pairs[i].first != 244 && t.pairs[i].first != 245) {
                EXPECT_EQ(Pair(t.animation, static_cast<int>(i))[1], t.pairs[i].second) << t.animation << " pair " << i;
            }
        }
    }
}

TEST_F(Anim, RestartSwitchAndSeveralFramesAtOnce) {
    ActorSequence seq{ANIM_NONE, 0, 0, 0, 0, 0, 0};
    anim_start(3, &seq, 0);
    physics_step = {3, 0, 3, 0};
    // Three ticks pass three frames of 1 tick, so the sequence has left its first frame and a
    // restart can be told from no change.
    anim_advance(&seq);
    const ActorSequence playing = seq;
    // With 0 as the last argument, asking for the animation already playing must leave the
    // sequence where it is.
    EXPECT_EQ(anim_start(3, &seq, 0), ANIM_UNCHANGED);
    EXPECT_EQ(seq.pair, playing.pair);
    EXPECT_EQ(seq.pose, playing.pose);
    anim_start(3, &seq, 1);  // a restart goes back to the first frame
    // Pair 0 of animation 3 is its header command, so the first frame is pair 1.
    EXPECT_EQ(seq.pair, 1);
    EXPECT_EQ(seq.pose, 25);

    // Animation 10 shows one frame of 2 ticks and switches to 8, read in the same call.
    reset_event_lists();
    anim_start(10, &seq, 0);
    physics_step = {2, 0, 2, 0};
    anim_advance(&seq);
    EXPECT_EQ(seq.animation, 8);
    EXPECT_EQ(seq.pair, 1);
    EXPECT_EQ(seq.pose, 47);
    // The two ticks were used up by animation 10, so the first frame of 8 still has its full tick,
    // and pair 1 is again the one after the header.
    EXPECT_EQ(seq.ticks_left, 1);

    // Seven ticks of animation 64 pass its frames and post its events of ticks 1 to 7 in one frame.
    reset_event_lists();
    // A different animation starts without a restart being asked for, even with 0 as the last
    // argument.
    anim_start(64, &seq, 0);
    physics_step = {7, 0, 7, 0};
    anim_advance(&seq);
    EXPECT_TRUE(event_is_set(129));
}

TEST_F(Anim, OneSharedLoopingPoseAndTheHeldStop) {
    // These animations must not merely look like 56: they point at the same stored pairs, so a
    // change to one changes them all.
    for (int a : {74, 75, 77, 98, 99, 101}) {
        EXPECT_EQ(anim_scripts[a].first_pair, anim_scripts[56].first_pair) << a;
        EXPECT_EQ(anim_scripts[a].pairs, anim_scripts[56].pairs) << a;
    }
    // The pairs read below exist only if this holds.
    ASSERT_EQ(anim_scripts[56].pairs, 2);
    EXPECT_EQ(Pair(56, 0)[0], 0);
    EXPECT_EQ(Pair(56, 0)[1], 0);
    EXPECT_EQ(Pair(56, 1)[0], ANIM_BACK);
    ActorSequence seq{ANIM_NONE, 0, 0, 0, 0, 0, 0};
    anim_start(56, &seq, 0);
    physics_step = {1, 0, 1, 0};
    // The count starts at 0 and wraps below it, so 255 calls of one tick leave 1.
    for (int t = 0; t < 255; ++t) anim_advance(&seq);
    EXPECT_EQ(seq.pair, 0);  // a pose of 0 ticks lasts 256
    EXPECT_EQ(seq.ticks_left, 1);
    // The 256th tick brings the count to 0. ANIM_BACK in pair 1 then leads back to pair 0, which
    // loads 0 again, and the pose goes on for as long as it is advanced.
    anim_advance(&seq);
    EXPECT_EQ(seq.pair, 0);
    EXPECT_EQ(seq.ticks_left, 0);
}

TEST_F(Anim, DamagedPairIndexReadsAsAStop) {
    // The first two fields are the animation and the index of the pair within it.
    ActorSequence seq{3, 200, 0, 0, 0, 0, 0};  // past the 15 pairs of animation 3
    EXPECT_EQ(anim_read(&seq), ANIM_READ_STOP);
    // The bad index is left as it was, so a later read stops in the same way.
    EXPECT_EQ(seq.pair, 200);
    // With one tick left, a step of one tick makes anim_advance read the next pair and meet the
    // bad index itself.
    seq.ticks_left = 1;
    physics_step = {1, 0, 1, 0};
    // The same stop comes back as a byte here, while anim_read returns it at full width.
    EXPECT_EQ(anim_advance(&seq), static_cast<uint8_t>(ANIM_READ_STOP));
}

TEST_F(Anim, DurationsWithoutBothMarksCountEveryFrame) {
    // Animations 60 and 63 lack the pair of marks and get the sum of their frames. 54 and 73 have
    // both and get the stretch between them: 6 of 19 ticks and 16 of 34.
    EXPECT_EQ(anim_duration(60), 21);
    EXPECT_EQ(anim_duration(63), 16);
    EXPECT_EQ(anim_duration(54), 6);
    EXPECT_EQ(anim_duration(73), 16);
    // This is not the longest duration of all scripts: animation 103 has no loop marks and lasts
    // 85 ticks.
    EXPECT_EQ(max_anim_length(), 16);
}

TEST_F(Anim, PositionsBoxThePosesBeforeTheFirstGoBack) {
    // Animation 0 shows poses 0..3 of its set, then goes back 4.
    SpriteImage frames[4] = {};
    // Each pose gets its own width, so the right edge tells which pose set it. The hot spot is
    // subtracted from the position: 8 moves pose 2 left and -5 moves pose 3 down.
    for (int i = 0; i < 4; ++i) {
        frames[i].width = static_cast<uint16_t>(10 + i);
        frames[i].height = 20;
        frames[i].hot_x = static_cast<int16_t>(i == 2 ? 8 : 0);
        frames[i].hot_y = static_cast<int16_t>(i == 3 ? -5 : 0);
    }
    SpriteSet& set = sprite_sets[SET_SICO];
    // The set is a global, and below it points at an array local to this test, so it must be put
    // back before the array goes out of scope.
    const SpriteSet saved = set;
    set.frames = frames;
    set.frame_count = 4;
    int16_t x0, y0, x1, y1;
    // The box is the union of the four poses at (100, 50). Pose 2 spans x 92 to 104 and pose 3
    // spans 100 to 113, giving 92 to 113. Pose 3 spans y 55 to 75 and the others 50 to 70, giving
    // 50 to 75.
    anim_positions(0, SET_SICO, 100, 50, &x0, &y0, &x1, &y1);
    EXPECT_EQ(x0, 92);   // pose 2 sits 8 pixels left
    EXPECT_EQ(y0, 50);
    EXPECT_EQ(x1, 113);  // pose 3 is 13 wide
    EXPECT_EQ(y1, 75);   // and 5 lower
    set.frame_count = 0;  // no frames: the point itself
    anim_positions(0, SET_SICO, 100, 50, &x0, &y0, &x1, &y1);
    EXPECT_EQ(x0, 100);
    EXPECT_EQ(x1, 100);
    // The checks above are EXPECTs, which do not return on failure, so this line is reached even
    // when one fails.
    set = saved;
}

TEST(AnimDeathTest, NoAnimationAbove130) {
    // In this style gtest runs the test binary again for each death statement instead of
    // continuing in a bare fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ActorSequence seq{ANIM_NONE, 0, 0, 0, 0, 0, 0};
    // 131 is the first number past the last animation. The exit happens in a child process, so
    // this process goes on to the next check.
    EXPECT_EXIT(anim_start(131, &seq, 0), ::testing::ExitedWithCode(255),
                "Tried to init an anim\\. with a NULL_ANIM_HANDLE, didn't you\\.  Wanker\\.");
    // The sequence still holds ANIM_NONE, since nothing done in the child changes this copy, and
    // reading it has to end the program as well.
    EXPECT_EXIT(anim_read(&seq), ::testing::ExitedWithCode(255), "NULL_ANIM_HANDLE");
}

}  // namespace
