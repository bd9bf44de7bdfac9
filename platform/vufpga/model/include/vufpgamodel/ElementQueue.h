// A growable ring of FIFO elements that serves a board FIFO as its source:
// appended in bulk by a model block, read and dropped from the front without
// allocating once it has grown to its working size. An optional poll hook runs
// whenever the host asks how many elements there are (with the count it wants).
// The queue knows the FIFO's configured depth; the block that fills it checks
// room() and decides what a full FIFO means for it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

#include "vufpgamodel/FifoSource.h"

namespace vufpgamodel {

template <typename T>
class ElementQueue : public iFifoSource {
  public:
    void setPollHook(std::function<void(size_t wanted)> hook) { pollHook_ = std::move(hook); }

    size_t available(size_t wanted) override {
        if (pollHook_) pollHook_(wanted);
        return size_;
    }
    size_t size() const { return size_; }

    void copy(void* out, size_t offset, size_t count) const override {
        T* target = static_cast<T*>(out);
        size_t from = wrap(head_ + offset);
        while (count > 0) {
            const size_t run = std::min(count, ring_.size() - from);
            std::memcpy(target, ring_.data() + from, run * sizeof(T));
            target += run;
            count -= run;
            from = 0;
        }
    }
    void drop(size_t count) override {
        count = std::min(count, size_);
        head_ = wrap(head_ + count);
        size_ -= count;
    }
    void clear() override { head_ = size_ = 0; }
    void setDepth(size_t depth) override { depth_ = depth; }
    // Elements that still fit (unbounded until the FIFO is configured).
    size_t room() const { return depth_ == 0 ? SIZE_MAX : depth_ - std::min(depth_, size_); }

    void push(T element) { append(&element, 1); }
    void append(const T* elements, size_t count) {
        reserve(size_ + count);
        size_t to = wrap(head_ + size_);
        size_ += count;
        while (count > 0) {
            const size_t run = std::min(count, ring_.size() - to);
            std::memcpy(ring_.data() + to, elements, run * sizeof(T));
            elements += run;
            count -= run;
            to = 0;
        }
    }
    // Room for count elements without growing.
    void reserve(size_t count) {
        if (count <= ring_.size()) return;
        std::vector<T> grown(std::max(count, ring_.size() * 2));
        copy(grown.data(), 0, size_);
        ring_ = std::move(grown);
        head_ = 0;
    }

  private:
    size_t wrap(size_t index) const { return index >= ring_.size() ? index - ring_.size() : index; }

    std::vector<T> ring_;
    size_t head_ = 0;
    size_t size_ = 0;
    size_t depth_ = 0;
    std::function<void(size_t)> pollHook_;
};

}  // namespace vufpgamodel
