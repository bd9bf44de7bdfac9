// The dependencies of one measurement object by key: a short list of room
// made once (the objects a measurement reads are few and known when it is
// made), the newest entry under a key first, with a default object for
// missing keys.
#pragma once

#include <cstdint>
#include <memory>

class baseMeas;

class measDependencyMap {
  public:
    // Drops every entry and makes room for capacity entries (none without
    // memory).
    void reset(uint32_t capacity, baseMeas* defaultObject);
    // Adds an entry under key, ahead of any before it: 0, or 1 without room
    // (before any reset, or beyond the capacity).
    int32_t insert(int32_t key, baseMeas* object);
    // The newest object under key, else the default object.
    baseMeas* lookup(int32_t key) const;

  private:
    struct Node {
        int32_t key;
        baseMeas* object;
    };
    std::unique_ptr<Node[]> nodes_;  // in the order inserted
    uint32_t count_ = 0;
    uint32_t capacity_ = 0;
    baseMeas* default_ = nullptr;
};
