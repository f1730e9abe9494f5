// The atom list: heap blocks that begin with two links (previous, next), held
// by a head and a tail that belong to the caller. The actor list is one.
#pragma once
#include <cstdint>
#include <new>
#include <type_traits>

struct Atom {
    Atom* prev;
    Atom* next;
};

// A block of at least size bytes from the game's heaps; out of memory is fatal.
void* atom_alloc(uint32_t size);
void atom_free(void* block);

// Appends a new zeroed node at the tail: its previous link is the old tail,
// its next link null; the head is set when the list was empty.
template <class Node>
Node* my_AddAtom(Node** head, Node** tail, uint32_t size) {
    static_assert(std::is_trivial_v<Node>, "atoms are plain records");
    if (size < sizeof(Node)) size = sizeof(Node);
    Node* node = new (atom_alloc(size)) Node{};
    node->prev = *tail;
    node->next = nullptr;
    if (*tail) (*tail)->next = node;
    if (!*head) *head = node;
    *tail = node;
    return node;
}

// Unlinks the node from its neighbours and frees it. The caller updates its
// head and tail when the node was first or last.
template <class Node>
void remove_atom(Node* node) {
    if (node->prev) node->prev->next = node->next;
    if (node->next) node->next->prev = node->prev;
    atom_free(node);
}
