// Small stacks of words for the node walker and the walk compiler. A push onto
// a full stack is dropped and counted, and the pop that matches it pops
// nothing, so pushes and pops stay paired.
#pragma once
#include <cstdint>

struct IntStack {
    uint32_t capacity;
    uint32_t count;
    uint32_t dropped;  // pushes dropped and not yet matched by a pop
    uintptr_t* entries;
};

IntStack* STK_Create(uint32_t capacity);  // null when memory runs out
void STK_Destroy(IntStack* stack);        // null allowed
int STK_IsEmpty(const IntStack* stack);   // 1 for a null stack
uintptr_t STK_Peek(const IntStack* stack);  // the top; 0 when empty
uint32_t STK_Top(const IntStack* stack);    // the number of entries
// 0 when the value was dropped (full or null stack).
int STK_Push(uintptr_t value, IntStack* stack);
// The popped value; 0 when empty, null, or matching a dropped push.
uintptr_t STK_Pop(IntStack* stack);
