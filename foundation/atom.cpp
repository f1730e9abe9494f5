/*
 * Wraps the platform heap for list nodes, turning a failed allocation into a fatal error.
 */
#include "foundation/atom.h"

#include "engine/platform/memory.h"
#include "foundation/fatal.h"

void* atom_alloc(uint32_t size) {
    void* block = MEM_Alloc(size, 0);
    if (!block) fatal_error("Couldn't get atom in my_AddAtom code.", -1);
    return block;
}

void atom_free(void* block) { MEM_Free(block); }
