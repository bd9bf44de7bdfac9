// The dependencies of one measurement object by key: a small hash of bucket
// lists (newest first) with a default object for missing keys.
#pragma once

#include <cstdint>
#include <vector>

class baseMeas;

class measDependencyMap {
  public:
    // Drops every entry and makes bucketCount empty buckets.
    void reset(uint32_t bucketCount, baseMeas* defaultObject);
    // Pushes key at the front of its bucket: 0, or 1 without buckets or memory.
    int32_t insert(int32_t key, baseMeas* object);
    // The first object under key in its bucket, else the default object.
    baseMeas* lookup(int32_t key) const;

  private:
    struct Node {
        int32_t key;
        baseMeas* object;
    };
    uint32_t bucketOf(int32_t key) const;
    std::vector<std::vector<Node>> buckets_;  // each bucket's front is its back
    baseMeas* default_ = nullptr;
};
