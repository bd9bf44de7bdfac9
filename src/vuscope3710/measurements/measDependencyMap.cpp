#include "measDependencyMap.h"

#include <new>

void measDependencyMap::reset(uint32_t bucketCount, baseMeas* defaultObject) {
    buckets_.clear();
    default_ = defaultObject;
    try {
        buckets_.resize(bucketCount);
    } catch (const std::bad_alloc&) {
        buckets_.clear();
    }
}

uint32_t measDependencyMap::bucketOf(int32_t key) const {
    return static_cast<uint32_t>(key) % static_cast<uint32_t>(buckets_.size());
}

int32_t measDependencyMap::insert(int32_t key, baseMeas* object) {
    if (buckets_.empty()) return 1;
    try {
        buckets_[bucketOf(key)].push_back(Node{key, object});
    } catch (const std::bad_alloc&) {
        return 1;
    }
    return 0;
}

baseMeas* measDependencyMap::lookup(int32_t key) const {
    if (buckets_.empty()) return default_;
    const std::vector<Node>& bucket = buckets_[bucketOf(key)];
    for (auto it = bucket.rbegin(); it != bucket.rend(); ++it) {
        if (it->key == key) return it->object;
    }
    return default_;
}
