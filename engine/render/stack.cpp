/*
 * Allocates and works bounded stacks of words; every call that takes a stack accepts null. While
 * any dropped push is outstanding the stack is full, because STK_Pop settles dropped pushes before
 * it removes an entry.
 */
#include "engine/render/stack.h"

#include "engine/platform/memory.h"

IntStack* STK_Create(uint32_t capacity) {
    auto* s = static_cast<IntStack*>(MEM_Alloc(sizeof(IntStack), 0x4200));
    if (!s) return nullptr;
    s->capacity = capacity;
    if (capacity) {
        s->entries = static_cast<uintptr_t*>(MEM_Alloc(sizeof(uintptr_t) * capacity, 0x2200));
        if (!s->entries) {
            MEM_Free(s);
            return nullptr;
        }
    }
    return s;
}

void STK_Destroy(IntStack* stack) {
    if (!stack) return;
    if (stack->entries) MEM_Free(stack->entries);
    MEM_Free(stack);
}

int STK_IsEmpty(const IntStack* stack) { return !stack || stack->count == 0 ? 1 : 0; }

uintptr_t STK_Peek(const IntStack* stack) { return STK_IsEmpty(stack) ? 0 : stack->entries[stack->count - 1]; }

uint32_t STK_Top(const IntStack* stack) { return stack ? stack->count : 0; }

int STK_Push(uintptr_t value, IntStack* stack) {
    if (!stack) return 0;
    if (stack->count >= stack->capacity) {
        stack->dropped++;
        return 0;
    }
    stack->entries[stack->count++] = value;
    return 1;
}

uintptr_t STK_Pop(IntStack* stack) {
    if (!stack) return 0;
    // With capacity 2, a third push is dropped; the first pop then answers 0 and the next one
    // gives the second value.
    if (stack->dropped) {
        stack->dropped--;
        return 0;
    }
    return stack->count ? stack->entries[--stack->count] : 0;
}
