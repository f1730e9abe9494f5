/*
 * Implements the circular lists and the data nodes that own a heap block. Linking needs no test
 * for an empty list or an end, because a head is linked like any node and an empty head points at
 * itself. Walks end when they come back to the head, which LST_Next turns into null. Heads and
 * nodes must be initialised before other calls touch them.
 */
#include "engine/platform/lists.h"

#include "engine/platform/memory.h"

[[maybe_unused]] static const char kListId[] = "$ID List Support V1.0 $";

void LST_InitList(ListNode* head) {
    head->next = head;
    head->prev = head;
    // A head must stay at this address: a copy elsewhere would fail LST_IsHead, and its neighbours
    // would still point here.
    head->pri = reinterpret_cast<uintptr_t>(head);
}

void LST_InitNode(ListNode* node) {
    node->next = node;
    node->prev = node;
    node->pri = 0;
}

void LST_InsertBefore(ListNode* position, ListNode* node) {
    node->next = position;
    node->prev = position->prev;
    position->prev->next = node;
    position->prev = node;
}

void LST_InsertAfter(ListNode* position, ListNode* node) {
    node->prev = position;
    node->next = position->next;
    position->next->prev = node;
    position->next = node;
}

void LST_InsertByPriority(ListNode* head, ListNode* node) {
    // Descending unsigned order; a new node goes before older ones of equal priority.
    ListNode* at = head->next;
    // Only the low 32 bits count. With priorities 9, 5, 5, 2 a new 5 stops at the first 5 and
    // lands right after the 9.
    const uint32_t pri = static_cast<uint32_t>(node->pri);
    while (at != head && static_cast<uint32_t>(at->pri) > pri) at = at->next;
    LST_InsertBefore(at, node);
}

void LST_Remove(ListNode* node) {
    node->prev->next = node->next;
    node->next->prev = node->prev;
    // Linking the node to itself makes LST_IsLinked false and a second removal harmless.
    node->next = node;
    node->prev = node;
}

ListNode* LST_Next(ListNode* node) {
    ListNode* n = node->next;
    return LST_IsHead(n) ? nullptr : n;
}

uint32_t LST_Count(const ListNode* head) {
    uint32_t n = 0;
    for (const ListNode* p = head->next; p != head; p = p->next) ++n;
    return n;
}

// The node held in iter must stay linked until the next step, since a removed node is its own
// successor and would be returned again.
ListNode* LST_IterFirst(ListNode* head, ListNode** iter) {
    *iter = head;
    return LST_IterNext(iter);
}

ListNode* LST_IterNext(ListNode** iter) {
    if (!*iter) return nullptr;
    ListNode* n = LST_Next(*iter);
    *iter = n;
    return n;
}

void LST_InitDataNode(ListDataNode* dn) {
    LST_InitNode(&dn->node);
    dn->size = 0;
    dn->block = nullptr;
}

ListDataNode* LST_NewDataNode(uint32_t mem_flags) {
    auto* dn = static_cast<ListDataNode*>(MEM_Alloc(sizeof(ListDataNode), mem_flags | 0x4200));
    if (dn) LST_InitDataNode(dn);
    return dn;
}

void* LST_AllocData(ListDataNode* dn, uint32_t size, uint32_t mem_flags) {
    dn->block = MEM_Alloc(size, mem_flags);
    // The size is stored even when the allocation failed, so test block, not size.
    dn->size = size;
    return dn->block;
}

void LST_FreeData(ListDataNode* dn) {
    if (dn->block) MEM_Free(dn->block);
    dn->block = nullptr;
}

ListDataNode* LST_AddDataNode(ListNode* head, uint32_t size, uint32_t mem_flags) {
    ListDataNode* dn = LST_NewDataNode(mem_flags);
    if (!dn) return nullptr;
    // Inserting before the head appends at the tail. A failed block allocation, which includes
    // size 0, takes the node out again.
    LST_InsertBefore(head, &dn->node);
    if (!LST_AllocData(dn, size, mem_flags)) {
        LST_Remove(&dn->node);
        MEM_Free(dn);
        return nullptr;
    }
    return dn;
}

void LST_FreeDataNode(ListDataNode* dn) {
    // Unlinking comes first because it reads and writes the node that is freed below.
    LST_Remove(&dn->node);
    LST_FreeData(dn);
    MEM_Free(dn);
}

void LST_FreeDataNodes(ListNode* head) {
    while (!LST_IsEmpty(head)) LST_FreeDataNode(reinterpret_cast<ListDataNode*>(head->next));
}
