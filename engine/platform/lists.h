// Circular doubly-linked lists with a sentinel head. A head's third word holds
// its own address; a node's third word is its priority.
#pragma once
#include "engine/platform/eng_types.h"

struct ListNode {
    ListNode* next;
    ListNode* prev;
    uintptr_t pri;  // priority in a node, the head's own address in a head
};

// A node that owns one memory block of `size` bytes.
struct ListDataNode {
    ListNode node;
    uint32_t size;
    void* block;
};

void LST_InitList(ListNode* head);
void LST_InitNode(ListNode* node);
inline bool LST_IsHead(const ListNode* n) { return n->pri == reinterpret_cast<uintptr_t>(n); }
inline bool LST_IsEmpty(const ListNode* head) { return head->next == head; }
inline bool LST_IsLinked(const ListNode* n) { return n->next != n; }
void LST_InsertBefore(ListNode* position, ListNode* node);
void LST_InsertAfter(ListNode* position, ListNode* node);
void LST_InsertByPriority(ListNode* head, ListNode* node);
void LST_Remove(ListNode* node);
ListNode* LST_Next(ListNode* node);
uint32_t LST_Count(const ListNode* head);
ListNode* LST_IterFirst(ListNode* head, ListNode** iter);
ListNode* LST_IterNext(ListNode** iter);

void LST_InitDataNode(ListDataNode* dn);
ListDataNode* LST_NewDataNode(uint32_t mem_flags);
void* LST_AllocData(ListDataNode* dn, uint32_t size, uint32_t mem_flags);
void LST_FreeData(ListDataNode* dn);
ListDataNode* LST_AddDataNode(ListNode* head, uint32_t size, uint32_t mem_flags);
void LST_FreeDataNode(ListDataNode* dn);
void LST_FreeDataNodes(ListNode* head);
