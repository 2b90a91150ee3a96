#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

struct AsyncLoadRequest;

// The load queue: a ring over one buffer, so pushes at either end and pops at the head cost
// no allocation once the buffer has grown to the queue's size.
class RequestQueue {
 public:
  using Item = std::shared_ptr<AsyncLoadRequest>;

  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  void push_back(Item item) {
    Grow();
    ring_[(head_ + size_) & (ring_.size() - 1)] = std::move(item);
    ++size_;
  }
  void push_front(Item item) {
    Grow();
    head_ = (head_ + ring_.size() - 1) & (ring_.size() - 1);
    ring_[head_] = std::move(item);
    ++size_;
  }
  const Item& front() const { return ring_[head_]; }
  Item& front() { return ring_[head_]; }
  void pop_front() {
    ring_[head_].reset();
    head_ = (head_ + 1) & (ring_.size() - 1);
    --size_;
  }
  // Keeps the buffer for the next requests.
  void clear() {
    while (!empty()) pop_front();
    head_ = 0;
  }
  // Position 0 is the head.
  const Item& operator[](std::size_t i) const { return ring_[(head_ + i) & (ring_.size() - 1)]; }

  template <class F>
  bool any_of(F&& pred) const {
    for (std::size_t i = 0; i < size_; ++i)
      if (pred((*this)[i])) return true;
    return false;
  }

 private:
  void Grow() {
    if (size_ < ring_.size()) return;
    std::vector<Item> bigger(ring_.empty() ? 16 : ring_.size() * 2);
    for (std::size_t i = 0; i < size_; ++i) bigger[i] = std::move(ring_[(head_ + i) & (ring_.size() - 1)]);
    ring_ = std::move(bigger);
    head_ = 0;
  }

  std::vector<Item> ring_;  // size is zero or a power of two
  std::size_t head_ = 0;
  std::size_t size_ = 0;
};
