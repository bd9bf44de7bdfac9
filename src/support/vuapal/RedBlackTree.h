// Intrusive red-black tree: records embed an rbtree_Node and the caller supplies
// the ordering; the tree never allocates or frees.
#pragma once

#include <cstdint>

// Node embedded in the caller's record. parentAndColour holds the parent's
// address with the colour in bit 0 (1 black, 0 red); child[0] is the smaller
// side, child[1] the larger side.
struct rbtree_Node {
    uintptr_t parentAndColour = 0;
    rbtree_Node* child[2] = {nullptr, nullptr};
};

// Tree header, laid out like a node: its own word stays 0 and header.child[0]
// is the root. The root's parent word holds the header's address with the
// black bit set, so walking up from any node ends at a word below 2.
struct rbtree_Tree {
    rbtree_Node header;
};

// Returns true when newNode belongs before existingNode.
using rbtree_Comparator = bool (*)(const rbtree_Node* newNode, const rbtree_Node* existingNode,
                                   void* context);

// Inserts node, which must not be linked into a tree. Nodes that compare
// equal to existing ones are placed after them.
void rbtree_insert(rbtree_Tree* tree, rbtree_Node* node, rbtree_Comparator comparator,
                   void* context) noexcept;

// Unlinks node from its tree and clears its links.
void rbtree_erase(rbtree_Node* node) noexcept;

// Returns the in-order neighbour of node in direction (0 towards child[0], the
// predecessor; 1 towards child[1], the successor), null past the end. For a
// null node returns the first (direction 1) or last (direction 0) node, null
// when the tree is empty.
rbtree_Node* rbtree_next(rbtree_Tree* tree, rbtree_Node* node, int direction) noexcept;
